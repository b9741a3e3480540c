#pragma once
// The pallet tests' world: the demo company's units, goods, partners and crate kinds, with the
// pallets and allocations each test writes for itself; typing into data view controls; windows
// opened as the program opens them and closed after each test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <memory>
#include <string>
#include <vector>

#include "host/dataview/data_view.h"
#include "host/db/transaction.h"
#include "host/report/engine.h"
#include "host/report/page_model.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/frame/window.h"
#include "support/qt_db_test.h"
#include "support/scripted_user.h"

namespace otkup::testing::pallets {

using namespace otkup::host;

class pallet_test : public qt_db_test {
protected:
    void SetUp() override {
        db_test::SetUp();
        dw_control::message_sink = [](const std::string& m) { ui().message(m, false); };
        // each test starts without the demo's pallets and allocations, and without its posted
        // document, whose lines would refuse the allocations the tests make
        // (the posted document goes only with the triggers skipped: the superuser's to do)
        admin_exec(db_name(), "SET session_replication_role = replica;"
                              " DELETE FROM public.otkupm1 WHERE dokument = '1' AND vrsta = '600' AND godina = 2024;"
                              " DELETE FROM public.otkupm WHERE dokument = '1' AND vrsta = '600' AND godina = 2024;"
                              " SET session_replication_role = DEFAULT");
        exec("DELETE FROM public.otkupm1_palete");
        // the document the allocations below belong to
        exec("INSERT INTO public.otkupm (dokument, vrsta, godina, datum, nalog, status)"
             " VALUES ('T', 'TP', 2024, '2024-07-09', 'T/600', 1) ON CONFLICT DO NOTHING");
        exec("DELETE FROM public.paleta_sif");
        commit();
    }
    void TearDown() override {
        settle();
        for (auto& w : opened)
            if (w && !w->is_closed()) w->close_window();
        settle();
        sqlca().rollback();
        db_test::TearDown();
    }

    void exec(const std::string& sql, const std::vector<value>& params = {}) {
        transaction& t = sqlca();
        t.exec(sql, params);
        ASSERT_NE(t.sqlcode, sql_error) << sql << ": " << t.sqlerrtext;
    }
    void commit() { ASSERT_EQ(sqlca().f_commit(), 0) << sqlca().sqlerrtext; }
    // What another session sees.
    std::string seen(const std::string& sql) { return admin_exec(db_name(), sql); }

    void pallet(const std::string& sif_pal, int zatvorena = 0, const char* roba = nullptr, int mix = 0,
                const char* tezina = "25") {
        exec("INSERT INTO public.paleta_sif (sif_pal, naz_pal, roba, zatvorena, mix, tezina)"
             " VALUES ($1, '', $2, $3, $4, $5::numeric)",
             {value(sif_pal), roba ? value(roba) : value(), value(zatvorena), value(mix), value(tezina)});
    }
    // An allocation as the allocation form stores it, with the net weight the line worked out.
    void allocation(long line, const std::string& sif_pal, const char* kol_amb, const char* kolicina = "0",
                    const char* komitent = "K00004", const char* datum = "2024-07-09", const char* roba = "100001",
                    const char* sif_amb = "GPL") {
        exec("INSERT INTO public.otkupm1_palete (otkupm1_auto_id, nalog, vrsta, datum, komitent, roba, sif_pal,"
             " sif_amb, kol_amb, kolicina, dug) VALUES ($1, 'T/600', '600', $2::date, $3, $4, $5, $6, $7::numeric,"
             " $8::numeric, true)",
             {value(line), value(datum), value(komitent), value(roba), value(sif_pal), value(sif_amb), value(kol_amb),
              value(kolicina)});
    }

    template <class W>
    W* open_as_sheet(const std::string& cls, std::any parm = {}) {
        window* w = open_sheet(cls, std::move(parm), 2);
        opened.push_back(w);
        settle();
        return dynamic_cast<W*>(w);
    }

    std::vector<window_ref> opened;
};

// The texts of the items named `name`, over all pages.
inline std::vector<std::string> texts_of(const std::vector<report::page>& pages, std::string_view name) {
    std::vector<std::string> out;
    for (const auto& p : pages)
        for (const auto& it : p.items)
            if (it.kind == report::prim_kind::text && it.name == name) out.push_back(it.text);
    return out;
}
inline bool has_text(const std::vector<report::page>& pages, std::string_view text) {
    for (const auto& p : pages)
        if (p.contains_text(text)) return true;
    return false;
}

}  // namespace otkup::testing::pallets
