#pragma once
// Purchase documents of their own for each test (header, lines, crates brought back, pallet
// allocations), written and committed through sqlca; and the document's header and lines grid
// as the purchase document window holds them, for opening the line form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/dataview/data_view.h"
#include "host/services/records.h"
#include "host/ui/dw_control.h"
#include "host/ui/window.h"
#include "lines/w_otkupm1_d.h"
#include "support/qt_app.h"
#include "support/scripted_user.h"
#include "support/test_db.h"

namespace otkup::testing {

using namespace otkup::host;

struct crate {
    std::string sif_amb;
    std::string razduzenje;
    // another nalog than the document's: such a movement does not weigh on the line
    bool foreign = false;
};
struct allocation {
    std::string sif_pal;
    std::string sif_amb;
    std::string kol_amb;
    std::string kolicina = "0";
};

struct doc_spec {
    std::string rj = "PR01";
    std::string komitent = "K00004";
    std::string u_pdv = "1";
    int status = 1;
    int radi_se_raspored = 1;
};

struct line_spec {
    std::string roba = "100001";
    std::string t = "2";
    const char* bruto = "0";
    const char* ostalo_tara = "0";
    const char* kolicina = "0";
    const char* cena = "0";
    std::vector<crate> crates;
    std::vector<allocation> allocations;
};

class line_db_test : public db_test {
protected:
    static void SetUpTestSuite() {
        qt_app();
        db_test::SetUpTestSuite();
    }

    void SetUp() override {
        db_test::SetUp();
        dw_control::message_sink = [](const std::string& m) { ui().message(m, false); };
    }

    void exec(const std::string& sql, const std::vector<value>& params = {}) {
        transaction& t = sqlca();
        t.exec(sql, params);
        ASSERT_NE(t.sqlcode, sql_error) << sql << ": " << t.sqlerrtext;
    }
    void commit() { ASSERT_EQ(sqlca().f_commit(), 0) << sqlca().sqlerrtext; }
    // Posts a document once its lines are in: a posted document takes no more.
    void post(long doc) {
        exec("UPDATE otkupm SET status = 0 WHERE auto_id = $1", {value(static_cast<long long>(doc))});
        commit();
    }

    // What another session sees.
    std::string seen(const std::string& sql) { return admin_exec(db_name(), sql); }
    long count_of(const std::string& table, long line) {
        return std::stol(seen("SELECT count(*) FROM public." + table + " WHERE otkupm1_auto_id = " + std::to_string(line)));
    }

    // A new document; answers its auto_id. Its dokument is unique, its nalog "<dokument>/600".
    long make_doc(const doc_spec& d) {
        static int next = 100;
        ++next;
        const std::string dok = std::to_string(next);
        transaction& t = sqlca();
        value id = t.select_value(
            "INSERT INTO otkupm (dokument, vrsta, godina, datum, nalog, rj, konto, konto_rob, komitent, u_pdv, status,"
            " radi_se_raspored) VALUES ($1::text, '600', 2024, DATE '2024-07-15', $1::text || '/600', $2, '4354', '1320',"
            " $3, $4, $5, $6) RETURNING auto_id",
            {value(dok), value(d.rj), value(d.komitent), value(d.u_pdv), value(d.status), value(d.radi_se_raspored)});
        EXPECT_NE(t.sqlcode, sql_error) << t.sqlerrtext;
        commit();
        docs_[id.whole()] = dok;
        return long(id.whole());
    }

    // A line of document `doc` with its crates and allocations; answers the line's auto_id.
    long make_line(long doc, const line_spec& l) {
        transaction& t = sqlca();
        const std::string dok = docs_[doc];
        value id = t.select_value(
            "INSERT INTO otkupm1 (dokument, vrsta, godina, roba, jm, t, stopa, bruto, ostalo_tara, kolicina,"
            " fakt_cena_sa_pdv, pdv_moze) VALUES ($1, '600', 2024, $2, 'kg', $3, 10, $4::numeric, $5::numeric,"
            " $6::numeric, $7::numeric, '1') RETURNING auto_id",
            {value(dok), value(l.roba), value(l.t), value(l.bruto), l.ostalo_tara ? value(l.ostalo_tara) : value(),
             value(l.kolicina), value(l.cena)});
        EXPECT_NE(t.sqlcode, sql_error) << t.sqlerrtext;
        add_rows(doc, long(id.whole()), l.crates, l.allocations);
        return long(id.whole());
    }

    // Crate movements and allocations of a line, as the child forms store them (committed).
    void add_rows(long doc, long line, const std::vector<crate>& crates, const std::vector<allocation>& allocations) {
        const std::string dok = docs_[doc];
        const value id(static_cast<long long>(line));
        for (const crate& c : crates)
            exec("INSERT INTO amb_promet (datum, komitent, sif_amb, zaduzenje, razduzenje, nalog, vrsta, otkupm1_auto_id)"
                  " SELECT datum, komitent, $1::text, 0, $2::numeric, CASE WHEN $3::boolean THEN 'drugi' ELSE nalog END,"
                 " vrsta, $4::bigint"
                 " FROM otkupm WHERE dokument = $5 AND vrsta = '600' AND godina = 2024",
                 {value(c.sif_amb), value(c.razduzenje), value(c.foreign), id, value(dok)});
        for (const allocation& a : allocations) {
            // an allocation names a pallet of the register
            exec("INSERT INTO paleta_sif (sif_pal, naz_pal, zatvorena) VALUES ($1, '', 0) ON CONFLICT DO NOTHING",
                 {value(a.sif_pal)});
            exec("INSERT INTO otkupm1_palete (otkupm1_auto_id, nalog, vrsta, datum, komitent, roba, sif_pal, sif_amb,"
                  " kol_amb, kolicina) SELECT $1::bigint, nalog, vrsta, datum, komitent, '100001', $2::text, $3::text, $4::numeric,"
                 " $5::numeric FROM otkupm WHERE dokument = $6 AND vrsta = '600' AND godina = 2024",
                 {id, value(a.sif_pal), value(a.sif_amb), value(a.kol_amb), value(a.kolicina), value(dok)});
        }
        commit();
    }

    std::map<int64_t, std::string> docs_;
};

// The purchase document window's header and lines grid, over views of the test's own.
class document_controls {
public:
    explicit document_controls(long doc);
    dw_control header{nullptr, "dw_1"};
    dw_control lines{nullptr, "dw_grid1"};
    // Opens the line form: a new line, or the grid's line `line`.
    w_otkupm1_d* open_new();
    w_otkupm1_d* open_line(long line);

private:
    w_otkupm1_d* open(int izbor);
    window_ref into_;
};

// Enters a field of the line, types over it and leaves it with Tab.
void type(w_otkupm1_d& w, const char* column, const std::string& text);
// The same in any form's data view (the line's crate and allocation forms).
void type(dw_control& dw, const char* column, const std::string& text);

}  // namespace otkup::testing
