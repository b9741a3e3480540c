/*
 * Registers data views and windows under fixed names and supplies the fixture that rebuilds the
 * tables behind them. The parts are tied together by those names: a window picks its view with
 * set_data_object, and the lists name their edit window in s_azuriraj. Registration happens once
 * per process, while the tables are dropped and refilled before each test. The create and open
 * overrides call the ancestor first and then add the sample's own settings. Some windows also
 * record the calls they receive, for tests to read.
 */
#pragma once
// Small windows on each host ancestor, over small tables of their own, in the shape of the
// module's: a register list with its edit form, a document list with its document window, a
// report, a settings form and a pick list.
#include <memory>
#include <mutex>
#include <string>

#include "host/dataview/data_view.h"
#include "host/services/checks.h"
#include "host/services/records.h"
#include "host/services/sql_text.h"
#include "host/ancestors/w_azur.h"
#include "host/ancestors/w_azur1.h"
#include "host/ancestors/w_azur1_slog.h"
#include "host/ancestors/w_azur_doc.h"
#include "host/ancestors/w_azur_doc1.h"
#include "host/ancestors/w_help.h"
#include "host/ancestors/w_pregled.h"
#include "support/qt_db_test.h"
#include "support/scripted_user.h"
#include "support/test_db.h"

namespace otkup::testing::ui {

using namespace otkup::host;

// Tables of the samples, with their rows; run on a fresh connection before each test.
inline const char* sample_tables_sql = R"sql(
DROP TABLE IF EXISTS t_ui_sif, t_ui_doc1, t_ui_doc, t_ui_slog, t_ui_ref CASCADE;
CREATE TABLE t_ui_sif (sif varchar(10) PRIMARY KEY, naziv varchar(35), komitent varchar(6),
                       kolicina numeric(12,3),
                       CONSTRAINT t_ui_sif_naziv UNIQUE (naziv) DEFERRABLE INITIALLY DEFERRED);
CREATE TABLE t_ui_ref (sif varchar(10) REFERENCES t_ui_sif(sif));
INSERT INTO t_ui_sif VALUES ('A1', 'Prvi', 'K1', 1.5), ('B2', 'Drugi', NULL, 2), ('C3', 'Treći', NULL, 3);
INSERT INTO t_ui_ref VALUES ('C3');
CREATE TABLE t_ui_doc (auto_id serial PRIMARY KEY, dokument varchar(10), vrsta varchar(4), godina int, status int);
CREATE TABLE t_ui_doc1 (auto_id serial PRIMARY KEY, dokument varchar(10), vrsta varchar(4), godina int, roba varchar(6));
INSERT INTO t_ui_doc (dokument, vrsta, godina, status) VALUES ('1', '600', 2026, 1), ('1''2', '600', 2026, 1), ('3', '600', 2026, 0);
INSERT INTO t_ui_doc1 (dokument, vrsta, godina, roba) VALUES ('1', '600', 2026, 'R1'), ('1', '600', 2026, 'R2'),
    ('1''2', '600', 2026, 'R3'), ('1', '600', 2025, 'R4');
CREATE TABLE t_ui_slog (auto_id serial PRIMARY KEY, naziv varchar(35), datum date);
DELETE FROM kom_sif WHERE komitent IN ('K1', 'K2');
INSERT INTO kom_sif (komitent, naziv) VALUES ('K1', 'Komitent jedan'), ('K2', 'Komitent dva');
)sql";

// Columns start out updatable; a view that must not write one clears the flag afterwards, as the
// settings view does for auto_id.
inline column_def col(std::string name, col_type t, int width = 0, int scale = 0, std::string header = {}) {
    column_def c;
    c.name = std::move(name);
    c.type = t;
    c.width = width;
    c.scale = scale;
    c.updatable = true;
    c.header = std::move(header);
    return c;
}

// The default width fits the forms below: a label at x 20 ends at 380, 20 units short of the
// fields at 400.
inline report::item label(std::string text, int x, int y, int w = 360) {
    report::item i;
    i.kind = report::item_kind::text;
    i.text = std::move(text);
    i.x = x, i.y = y, i.width = w, i.height = 64;
    i.alignment = report::align::right;
    return i;
}

// The item takes its column's name, so a field is found under the same name as its data.
inline report::item field(std::string column, int x, int y, int w, int tab) {
    report::item i;
    i.kind = report::item_kind::column;
    i.name = i.column = std::move(column);
    i.x = x, i.y = y, i.width = w, i.height = 76;
    i.tab_order = tab;
    i.border = true;
    return i;
}

// Puts the items into a single detail band. The height has to cover the lowest one: in the
// register form the last field ends at 332 + 76 = 408, within 440.
inline std::shared_ptr<report::layout> form_layout(std::vector<report::item> items, int height) {
    auto l = std::make_shared<report::layout>();
    report::band b;
    b.kind = report::band_kind::detail;
    b.height = height;
    b.items = std::move(items);
    l->bands.push_back(std::move(b));
    return l;
}

inline void register_samples() {
    // Several suites may run in one process and each calls this from its suite set-up; the flag
    // keeps the views from being registered twice.
    static std::once_flag once;
    std::call_once(once, [] {
        auto list = std::make_shared<data_view_def>();
        list->name = "sample_list_view";
        // The fixed order makes row numbers predictable: after set-up the rows are A1, B2, C3.
        list->select = "select sif, naziv, komitent, kolicina from t_ui_sif order by sif";
        list->update_table = "t_ui_sif";
        list->columns = {col("sif", col_type::text, 10, 0, "Šifra"), col("naziv", col_type::text, 35, 0, "Naziv"),
                         col("komitent", col_type::text, 6, 0, "Komitent"),
                         col("kolicina", col_type::number, 0, 3, "Količina")};
        // The key is marked by position, so the key column has to stay first in the list.
        list->columns[0].key = true;
        register_data_view(list);

        // The copy brings along the columns, the key mark and the update table, so it must come
        // after they are set on the list. What differs for a form is replaced below.
        auto form = std::make_shared<data_view_def>(*list);
        form->name = "sample_form_view";
        form->select = "select sif, naziv, komitent, kolicina from t_ui_sif where sif = :a_sif";
        // The argument's name must match the :a_sif placeholder in the select.
        form->arguments = {{"a_sif", col_type::text}};
        form->presentation = presentation_kind::freeform;
        form->layout = form_layout({label("Šifra:", 20, 24), field("sif", 400, 20, 300, 10),
                                    label("Naziv:", 20, 128), field("naziv", 400, 124, 1100, 20),
                                    label("Komitent:", 20, 232), field("komitent", 400, 228, 260, 30),
                                    label("Količina:", 20, 336), field("kolicina", 400, 332, 420, 40)},
                                   440);
        register_data_view(form);

        auto docs = std::make_shared<data_view_def>();
        docs->name = "sample_document_list_view";
        // The tables are created anew for each test, so the serial restarts and the three
        // documents get auto_id 1, 2 and 3.
        docs->select = "select auto_id, dokument, vrsta, godina, status from t_ui_doc order by auto_id";
        docs->update_table = "t_ui_doc";
        docs->columns = {col("auto_id", col_type::integer), col("dokument", col_type::text, 10, 0, "Dokument"),
                         col("vrsta", col_type::text, 4), col("godina", col_type::number), col("status", col_type::integer)};
        docs->columns[0].key = true;
        register_data_view(docs);

        auto doc = std::make_shared<data_view_def>(*docs);
        doc->name = "sample_document_view";
        doc->select = "select auto_id, dokument, vrsta, godina, status from t_ui_doc where auto_id = :a_id";
        doc->arguments = {{"a_id", col_type::integer}};
        doc->presentation = presentation_kind::freeform;
        // Only two columns are shown, but status and godina are still selected, because
        // sample_document::open reads them from the row.
        doc->layout = form_layout({label("Dokument:", 20, 24), field("dokument", 400, 20, 300, 10),
                                   label("Vrsta:", 20, 128), field("vrsta", 400, 124, 200, 20)},
                                  240);
        register_data_view(doc);

        auto lines = std::make_shared<data_view_def>();
        lines->name = "sample_document_lines_view";
        // Takes no arguments and so fetches the lines of every document; sample_document::open
        // sets the filter meant to narrow them to one.
        lines->select = "select auto_id, dokument, vrsta, godina, roba from t_ui_doc1 order by auto_id";
        lines->update_table = "t_ui_doc1";
        lines->columns = {col("auto_id", col_type::integer), col("dokument", col_type::text, 10),
                          col("vrsta", col_type::text, 4), col("godina", col_type::number),
                          col("roba", col_type::text, 6, 0, "Roba")};
        lines->columns[0].key = true;
        register_data_view(lines);

        auto rep = std::make_shared<data_view_def>();
        rep->name = "sample_report_view";
        // The period picks no rows by date: the condition is the same for every row, so all three
        // come back when d1 is not after d2, and none when it is later or either date is null.
        rep->select = "select sif, naziv from t_ui_sif where :d1 <= :d2 order by sif";
        rep->arguments = {{"d1", col_type::date}, {"d2", col_type::date}};
        rep->columns = {col("sif", col_type::text, 10, 0, "Šifra"), col("naziv", col_type::text, 35, 0, "Naziv")};
        register_data_view(rep);

        auto slog = std::make_shared<data_view_def>();
        slog->name = "sample_settings_view";
        // No rows are inserted into t_ui_slog by the set-up, so each test starts with this table
        // empty.
        slog->select = "select auto_id, naziv, datum from t_ui_slog";
        slog->update_table = "t_ui_slog";
        slog->presentation = presentation_kind::freeform;
        slog->columns = {col("auto_id", col_type::integer), col("naziv", col_type::text, 35), col("datum", col_type::date)};
        slog->columns[0].key = true;
        // The database numbers auto_id through its serial default, so the column is taken out of
        // the updatable ones.
        slog->columns[0].updatable = false;
        slog->columns[2].initial = "today()";
        slog->layout = form_layout({label("Naziv:", 20, 24), field("naziv", 400, 20, 900, 10),
                                    label("Datum:", 20, 128), field("datum", 400, 124, 400, 20)},
                                   240);
        register_data_view(slog);
    });
}

// The register list and its edit form.
class sample_list : public w_azur {
public:
    sample_list() : w_azur("sample_list") {}
    void create() override {
        w_azur::create();
        set_title("Šifarnik");
        dw_browse->set_data_object("sample_list_view");
    }
    void open() override {
        w_azur::open();
        // Assigned after the ancestor's open, so these values stand whatever that open put there.
        // The name must be one that register_sample_windows registers.
        s_azuriraj = "sample_form";
        kljuc = "sif";
    }
};

class sample_form : public w_azur1 {
public:
    sample_form() : w_azur1("sample_form") {}
    void create() override {
        w_azur1::create();
        dw_1->set_data_object("sample_form_view");
    }
    void open() override {
        w_azur1::open();
        // Only an izbor of 2 locks the key field; with other values it stays as the ancestor's
        // open left it.
        if (izbor == 2) f_disable(*dw_1, "sif");
        if (disable_ok_at_open) cb_ok->set_enabled(false);
    }
    // Logs each call as column=data before any check, so refused values show up in `calls` as
    // well; typing K1 into komitent adds "komitent=K1".
    int of_valid(dw_control& dw, const std::string& data, const std::string& dwo, long row) override {
        calls.push_back(dwo + "=" + data);
        if (dwo == "komitent") {
            std::string k = check_kom(data);
            // What check_kom returns goes into both the row and the field's text, so the stored
            // and the shown value agree.
            dw.dv().set_item(row, "komitent", k);
            dw.set_text(k);
        }
        // Tests the number held in the row, not the text in `data`. The comparison is <=, so a
        // value equal to decimal() is refused along with lower ones.
        if (dwo == "kolicina" && dw.dv().get_item_number(row, "kolicina") <= decimal()) reject_value();
        return 0;
    }
    // Does not consult the ancestor: the answer depends on keep_open alone.
    int closequery() override { return keep_open ? 1 : 0; }
    void ue_postopen() override {
        w_azur1::ue_postopen();
        // Goes into the same list as the of_valid entries, so a test can check the order of the
        // two.
        calls.push_back("ue_postopen");
    }

    // Static because the registered factory builds the form without arguments, so a test can only
    // set this before the window exists. It outlives the window, and the fixture's SetUp resets
    // it.
    static inline bool disable_ok_at_open = false;
    // Belongs to one window, so a test sets it on the form once that is open.
    bool keep_open = false;
    std::vector<std::string> calls;
};

// The document list and its document window.
class sample_document_list : public w_azur_doc {
public:
    sample_document_list() : w_azur_doc("sample_document_list") {}
    void create() override {
        w_azur_doc::create();
        dw_browse->set_data_object("sample_document_list_view");
        // The document list sets these in create, whereas sample_list does so in open.
        s_azuriraj = "sample_document";
        kljuc = "auto_id";
    }
};

class sample_document : public w_azur_doc1 {
public:
    sample_document() : w_azur_doc1("sample_document") {}
    void create() override {
        w_azur_doc1::create();
        dw_1->set_data_object("sample_document_view");
        dw_grid1->set_data_object("sample_document_lines_view");
        tp_1->set_text("Artikli");
    }
    void open() override {
        w_azur_doc1::open();
        // Without a valid row number there is nothing to read, so status and filter are left as
        // they are.
        if (izbor == 2 && red1 > 0) {
            const data_view& h = dw_1->dv();
            status = int(h.get_item(red1, "status").whole(1));
            // All three columns are needed to single out a document's lines: document 1 of 2026
            // has R1 and R2, while R4 bears the same number and vrsta but godina 2025. Document
            // 1'2, which owns R3, brings a quote character into the filter value.
            filter = filter_equal({{"dokument", h.get_item(red1, "dokument")},
                              {"vrsta", h.get_item(red1, "vrsta")},
                              {"godina", h.get_item(red1, "godina")}});
        }
    }
    void tab_1_selectionchanged(int oldindex, int newindex) override {
        w_azur_doc1::tab_1_selectionchanged(oldindex, newindex);
        // Keeps the new tab indexes in the order they arrive, each after the ancestor has handled
        // the change.
        selections.push_back(newindex);
    }
    std::vector<int> selections;
};

// A report over the period.
class sample_report : public w_pregled {
public:
    sample_report() : w_pregled("sample_report") {}
    void create() override {
        w_pregled::create();
        dw_1->set_data_object("sample_report_view");
    }
    void cb_obradi_clicked() override {
        w_pregled::cb_obradi_clicked();
        // Values are passed by position, in the order the view declares its arguments: d1, then
        // d2.
        dw_1->retrieve({value(dat1), value(dat2)});
    }
};

class sample_settings_form : public w_azur1_slog {
public:
    sample_settings_form() : w_azur1_slog("sample_settings_form") {}
    void create() override {
        w_azur1_slog::create();
        dw_1->set_data_object("sample_settings_view");
    }
};

// A pick list as the module declares them: title, answer column, data view.
class sample_pick_list : public w_help {
public:
    sample_pick_list() : w_help("sample_pick_list") {}
    void create() override {
        w_help::create();
        set_title("Šifarnik");
        // The answer column. A test that expects the pick "A1" from this window means the row
        // whose sif is A1.
        kljuc = "sif";
        s_azuriraj = "sample_form";
        dw_browse->set_data_object("sample_list_view");
    }
};

inline void register_sample_windows() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The views come first, since the windows refer to them by name when they are created.
        register_samples();
        // Each name equals the one the class passes to its ancestor's constructor and must stay in
        // step with the s_azuriraj values. A factory call builds a new window.
        register_window("sample_list", [] { return new sample_list; });
        register_window("sample_form", [] { return new sample_form; });
        register_window("sample_document_list", [] { return new sample_document_list; });
        register_window("sample_document", [] { return new sample_document; });
        register_window("sample_report", [] { return new sample_report; });
        register_window("sample_settings_form", [] { return new sample_settings_form; });
        register_window("sample_pick_list", [] { return new sample_pick_list; });
    });
}

// Suites that drive the sample windows over their own database: the samples registered once,
// their tables fresh before each test, dates as dd.MM.yyyy and the host services that bring
// reports and refusals to the (scripted) user.
class sample_screen_test : public qt_db_test {
protected:
    static void SetUpTestSuite() {
        // This static function hides the base one, so the database is only created if it is called
        // here, before any test connects.
        qt_db_test::SetUpTestSuite();
        register_sample_windows();
    }
    void SetUp() override {
        db_test::SetUp();
        // Runs on a connection of its own, after db_test::SetUp has rolled sqlca back. An open
        // transaction there could still hold locks on these tables, and the DROP would wait for
        // them.
        test_tables(db_name(), sample_tables_sql);
        set_program_setting(setting_short_date, "dd.MM.yyyy");
        install_host_services();
        sample_form::disable_ok_at_open = false;
    }
    void TearDown() override {
        // Queued handlers and pending deletions run while sqlca still has its connection and
        // reporter; the rollback that follows then also discards uncommitted work they did on it.
        settle();
        db_test::TearDown();
    }
};

}  // namespace otkup::testing::ui
