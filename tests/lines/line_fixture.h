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
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/frame/window.h"
#include "lines/w_otkupm1_d.h"
#include "support/builders.h"
#include "support/qt_db_test.h"
#include "support/scripted_user.h"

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

struct doc_fields {
    std::string rj = "PR01";
    std::string komitent = "K00004";
    std::string u_pdv = "1";
    int status = 1;
    int radi_se_raspored = 1;
};

struct line_fields {
    std::string roba = "100001";
    std::string t = "2";
    const char* bruto = "0";
    const char* ostalo_tara = "0";
    const char* kolicina = "0";
    const char* cena = "0";
    std::vector<crate> crates;
    std::vector<allocation> allocations;
};

class line_db_test : public qt_db_test {
protected:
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
    long make_doc(const doc_fields& d) {
        static int next = 100;
        ++next;
        const std::string number = std::to_string(next);
        transaction& t = sqlca();
        purchase_header h;
        h.dokument = number;
        h.datum = "2024-07-15";
        h.nalog = number + "/600";
        h.rj = d.rj;
        h.konto = "4354";
        h.konto_rob = "1320";
        h.komitent = d.komitent;
        h.u_pdv = d.u_pdv;
        h.status = d.status;
        h.radi_se_raspored = d.radi_se_raspored;
        const long long id = insert_header(t, h);
        EXPECT_NE(t.sqlcode, sql_error) << t.sqlerrtext;
        commit();
        docs_[id] = number;
        return long(id);
    }

    // A line of document `doc` with its crates and allocations; answers the line's auto_id.
    long make_line(long doc, const line_fields& l) {
        transaction& t = sqlca();
        purchase_line row;
        row.dokument = docs_[doc];
        row.roba = l.roba;
        row.jm = "kg";
        row.t = l.t;
        row.stopa = "10";
        row.bruto = l.bruto;
        if (l.ostalo_tara) row.ostalo_tara = l.ostalo_tara;
        row.kolicina = l.kolicina;
        row.fakt_cena_sa_pdv = l.cena;
        row.pdv_moze = "1";
        const long long id = insert_line(t, row);
        EXPECT_NE(t.sqlcode, sql_error) << t.sqlerrtext;
        add_rows(doc, long(id), l.crates, l.allocations);
        return long(id);
    }

    // Crate movements and allocations of a line, as the child forms store them (committed).
    void add_rows(long doc, long line, const std::vector<crate>& crates, const std::vector<allocation>& allocations) {
        const std::string number = docs_[doc];
        transaction& t = sqlca();
        for (const crate& c : crates)
            ASSERT_TRUE(insert_crate(t, {line, c.sif_amb, c.razduzenje, c.foreign}, number)) << t.sqlerrtext;
        for (const allocation& a : allocations)
            ASSERT_TRUE(insert_allocation(t, {line, a.sif_pal, a.sif_amb, a.kol_amb, a.kolicina}, number)) << t.sqlerrtext;
        commit();
    }

    std::map<int64_t, std::string> docs_;
};

// The line form's suites: day shift, the intake unit PR01, 240 crates to a pallet, and option
// 44 (where the focus goes after other tare and price) off.
class line_form_db_test : public line_db_test {
protected:
    void SetUp() override {
        line_db_test::SetUp();
        exec("UPDATE sistem SET poslepodnevna_smena = 0, rj_ulaz_otkup = 'PR01', max_broj_ambalaze_po_paleti = 240");
        commit();
        seen("UPDATE opcije SET stanje = 0 WHERE id = 44");  // a register: the owner's
    }
    void TearDown() override {
        settle();
        line_db_test::TearDown();
    }
    static bool is_open(const window_ref& w) { return w && !w->is_closed(); }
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

}  // namespace otkup::testing
