// The host's own data views that the module's windows name: each reads the demo company, the
// document window's page grids narrow to one document, the company headings print the
// company, and the forms' drop-downs find their lists.
#include <gtest/gtest.h>

#include <QComboBox>

#include <string>
#include <vector>

#include "host/dataview/data_view.h"
#include "host/report/engine.h"
#include "host/ancestors/pick_lists.h"
#include "host/services/sql_text.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/controls/layout_units.h"
#include "purchase/purchase_rules.h"
#include "support/qt_db_test.h"

using namespace otkup;
using namespace otkup::host;
using namespace otkup::testing;

namespace {

// The query must give a single number: std::stol throws on text that does not start with one,
// which fails the test. A constant such as "SELECT 2" works too, so expected counts can be written
// either way.
long count(const std::string& sql) { return std::stol(admin_exec(db_test::db_name(), sql)); }
// Gives the result as text, for joined code lists and for row ids that go back into a view as
// arguments.
std::string admin_value(const std::string& sql) { return admin_exec(db_test::db_name(), sql); }

// Three purchase documents that share parts of their key (the same number in another year,
// another number in the same year), with calculation, VAT-book, trade-book, ledger and stock
// processing rows; the demo company has none of these.
constexpr const char* k_rows = R"sql(
INSERT INTO vp_kal (dokument, vrsta, godina, datum, nalog) VALUES
    ('1', '600', 2024, '2024-07-08', '1/600'), ('2', '600', 2024, '2024-07-09', '2/600'),
    ('1', '600', 2023, '2023-07-10', '1/600');
INSERT INTO vp_kal_car (dokument, vrsta, godina, konto, komitent, rn, dpo, vrednost, pdv, pdv_moze) VALUES
    ('1', '600', 2024, '4350', 'K00004', 'C-1', '2024-07-08', 100.50, 20.10, true),
    ('1', '600', 2024, '4350', 'K00004', 'C-2', '2024-07-08', 10, 2, false),
    ('2', '600', 2024, '4350', 'K00004', 'C-3', '2024-07-09', 5, NULL, NULL),
    ('1', '600', 2023, '4350', 'K00004', 'C-4', '2023-07-10', 7, 1.4, true);
INSERT INTO vp_kalk (dokument, vrsta, godina, konto, komitent, rn, dpo, vrednost, pdv, pdv_moze)
    SELECT dokument, vrsta, godina, konto, komitent, rn, dpo, vrednost, pdv, pdv_moze FROM vp_kal_car;
INSERT INTO vp_kalav (dokument, vrsta, godina, konto, komitent, rn, dpo, vrednost, pdv, pdv_moze)
    SELECT dokument, vrsta, godina, konto, komitent, rn, dpo, vrednost, pdv, pdv_moze FROM vp_kal_car WHERE rn <> 'C-2';
INSERT INTO k_pdvu (dokument, vrsta, datum, konto, komitent, rn, nalog, dpo, naziv, pib, ukupno, pdv) VALUES
    ('1', '600', '2024-07-08', '4354', 'K00004', 'R1', '1/600', '2024-07-08', 'Zadruga', '101234567', 120.60, 20.10),
    ('1', '600', '2024-07-08', '4354', 'K00004', 'R1', '1/600', '2024-07-08', 'Zadruga', '101234567', 12, 2),
    ('2', '600', '2024-07-09', '4354', 'K00004', 'R2', '2/600', '2024-07-09', 'Zadruga', '101234567', 5, 0),
    ('1', '600', '2023-07-10', '4354', 'K00004', 'R3', '1/600', '2023-07-10', 'Zadruga', '101234567', 8.4, 1.4);
INSERT INTO k_pdvi (dokument, vrsta, datum, konto, komitent, broj_dok, nalog, dpo, rb13, rb15)
    SELECT dokument, vrsta, datum, konto, komitent, dokument, nalog, dpo, pdv, 0 FROM k_pdvu;
INSERT INTO kepu (datum, rj, nalog, opis, duguje, potrazuje, duguje_bezpdv, potrazuje_bezpdv, uplata) VALUES
    ('2024-07-08', 'OM01', '1/600', 'Otkup maline, dokument 1', 1200.00, 0, 1090.91, 0, 0),
    ('2024-07-09', 'OM02', '2/600', 'Uplata pazara', 0, 350.25, 0, 318.41, 350.25);
INSERT INTO komit (komitent, konto, datum, nalog, dug, vrednost) VALUES
    ('K00001', '4354', '2024-07-08', '1/600', false, 1200.00),
    ('K00001', '4354', '2024-07-20', 'I-7', true, 1200.00),
    ('K00002', '4354', '2024-07-09', '3/600', false, 50);
INSERT INTO obr_rob (dokument, datum, nalog, vrsta, godina, rj, rj_izl) VALUES
    ('7', '2024-07-25', '7/605', '605', 2024, 'MG01', 'PR01');
INSERT INTO obr_rob1 (dokument, roba, konto, kolicina, cena, vrednost, vrsta, godina) VALUES
    ('7', '100001', '1320', 100, 250, 25000, '605', 2024);
INSERT INTO obr_rob2 (dokument, roba, konto, kolicina, cena, vrednost, vrsta, godina) VALUES
    ('7', '100001', '1320', 60, 300, 18000, '605', 2024),
    ('7', '100001', '1320', 35, 185.714, 6500, '605', 2024);
)sql";

// The rows of k_rows go in once for the whole suite and are shared by the tests below. The tests
// rely on exact row counts, so one that adds or deletes rows here would upset the others.
class host_data_views : public qt_db_test {
protected:
    // The base set-up runs first because the rows are inserted into the database that db_name()
    // names. Registration also comes before the first test, which looks its views up by name.
    static void SetUpTestSuite() {
        qt_db_test::SetUpTestSuite();
        admin_exec(db_name(), k_rows);
        register_host_windows();
    }
    // Layout and number texts depend on global settings. The resolution is fixed at 96 dpi and the
    // locale set back to its defaults before each test, so that expected texts such as "25.000,00"
    // do not vary with the machine or with an earlier test.
    void SetUp() override {
        db_test::SetUp();
        units::set_dpi_override(96);
        workstation_locale() = locale_settings{};
    }
    // The dpi override is global and would otherwise stay at 96 for suites that run later in the
    // same program.
    void TearDown() override {
        units::set_dpi_override(0);
        db_test::TearDown();
    }

    // A name that is not found is recorded as a failure but still returned as null, since
    // ASSERT_NE cannot be used in a function that returns a value. The table-driven tests check
    // for null and go on to their next case.
    static std::shared_ptr<const data_view_def> def_of(const std::string& name) {
        auto d = find_data_view(name);
        EXPECT_NE(d, nullptr) << name << " is not registered";
        return d;
    }
};

// Joins the column in the order in which the view holds its rows, with a bare comma as
// string_agg(x, ',') does, so the two texts can be compared directly. Rows count from 1; a view
// without rows gives an empty string.
std::string column_list(const data_view& v, const char* column) {
    std::string out;
    for (long r = 1; r <= v.row_count(); ++r) out += (r > 1 ? "," : "") + v.get_item_string(r, column);
    return out;
}

// Compares the row count that retrieve() returns with a count taken straight from the tables, so a
// view that joins away or doubles rows is noticed.
TEST_F(host_data_views, each_view_reads_its_rows_of_the_demo_company) {
    struct view_case {
        const char* name;
        std::vector<value> args;
        const char* expected;  // SQL counting the rows it must read
        presentation_kind presentation;
    };
    // Fixed counts come from k_rows. d_kom_kr1 finds the entries of K00001 on 8 and 20 July and
    // leaves out the one of K00002. d_kepu2p finds the two trade-book rows of 8 and 9 July.
    // d_obr_robp1 finds one consumed and two obtained lines, 1 + 2 = 3.
    const view_case cases[] = {
        {"d_rob_sif", {}, "SELECT count(*) FROM rob_sif", presentation_kind::grid},
        {"d_rj", {}, "SELECT count(*) FROM rj", presentation_kind::grid},
        {"d_rj_vp", {}, "SELECT count(*) FROM rj", presentation_kind::grid},
        {"d_kon_dob", {}, "SELECT count(*) FROM kon_plan WHERE kom_konto", presentation_kind::grid},
        {"d_vp_kal_car", {}, "SELECT count(*) FROM vp_kal_car", presentation_kind::grid},
        {"d_vp_kalk", {}, "SELECT count(*) FROM vp_kalk", presentation_kind::grid},
        {"d_vp_kalav", {}, "SELECT count(*) FROM vp_kalav", presentation_kind::grid},
        {"d_pdvu", {}, "SELECT count(*) FROM k_pdvu", presentation_kind::grid},
        {"d_pdvi", {}, "SELECT count(*) FROM k_pdvi", presentation_kind::grid},
        {"d_kom_kr1", {value("K00001"), value(*date::from_ymd(2024, 7, 1)), value(*date::from_ymd(2024, 7, 31))},
         "SELECT 2", presentation_kind::grid},
        {"d_firma_zg_malo", {}, "SELECT count(*) FROM firma", presentation_kind::report},
        {"d_firma_zg_otkup", {}, "SELECT count(*) FROM firma", presentation_kind::report},
        {"d_rjp", {}, "SELECT count(*) FROM rj", presentation_kind::report},
        {"d_kepu2_d", {value(admin_value("SELECT min(auto_id) FROM kepu"))}, "SELECT 1", presentation_kind::freeform},
        {"d_kepu2p",
         {value(*date::from_ymd(2024, 7, 1)), value(*date::from_ymd(2024, 7, 31)), value(decimal()), value(decimal()),
          value("20")},
         "SELECT 2", presentation_kind::report},
        {"d_obr_robp1", {value("7"), value("605"), value(2024)}, "SELECT 3", presentation_kind::report},
        // nested without arguments, as the unused processing composite nests it: nothing, and no error
        {"d_obr_robp1", {}, "SELECT 0", presentation_kind::report},
    };
    for (const view_case& c : cases) {
        SCOPED_TRACE(c.name);
        auto def = def_of(c.name);
        if (!def) continue;
        EXPECT_EQ(def->presentation, c.presentation);
        data_view v(def);
        EXPECT_EQ(v.retrieve(c.args), count(c.expected)) << sqlca().sqlerrtext;
        // Reports are also laid out, because reading the rows does not show that the bands can be
        // built. This holds for d_obr_robp1 without arguments too: it reads 0 rows and must still
        // give at least one page.
        if (c.presentation == presentation_kind::report) {
            EXPECT_FALSE(report::lay_out(v).empty());
        }
    }
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(reported.empty()) << reported.front();
}

// Both sides are ordered lists joined into one text, so a missing code, an extra one or a wrong
// order all make the comparison fail. The views get no sort from the test: the order must come
// from their own definitions.
TEST_F(host_data_views, drop_down_lists_offer_every_code_in_code_order) {
    struct list_case {
        const char* name;
        const char* column;
        const char* expected;
    };
    const list_case cases[] = {
        {"d_rob_sif", "roba", "SELECT string_agg(roba, ',' ORDER BY roba) FROM rob_sif"},
        {"d_rj", "rj", "SELECT string_agg(rj, ',' ORDER BY rj) FROM rj"},
        {"d_rj_vp", "rj", "SELECT string_agg(rj, ',' ORDER BY rj) FROM rj"},
        {"d_kon_dob", "konto", "SELECT string_agg(konto, ',' ORDER BY konto) FROM kon_plan WHERE kom_konto"},
    };
    for (const list_case& c : cases) {
        auto def = def_of(c.name);
        if (!def) continue;
        data_view v(def);
        // Without at least one row the comparison below would prove nothing about order or
        // completeness.
        ASSERT_GT(v.retrieve(), 0) << c.name;
        EXPECT_EQ(column_list(v, c.column), admin_value(c.expected)) << c.name;
    }
}

// Takes the path of narrowing a page grid: the key becomes a condition through lines_filter,
// f_dw_where puts it into the view's own select, and the view then reads with the changed select.
TEST_F(host_data_views, page_grids_narrowed_by_a_document_key_show_only_that_document) {
    struct key_case {
        const char* dokument;
        int godina;
    };
    // the same number in another year, another number, a number with no rows, and a quote
    const key_case keys[] = {{"1", 2024}, {"1", 2023}, {"2", 2024}, {"9", 2024}, {"1' OR '1' = '1", 2024}};
    struct grid_case {
        const char* name;
        const char* table;
        const char* year;  // how the table holds the year
    };
    // The VAT-book rows are inserted with a date and no year, so the expected count takes the year
    // from datum. The views must still offer a godina column, which the row check below reads.
    const grid_case grids[] = {
        {"d_vp_kal_car", "vp_kal_car", "godina"}, {"d_vp_kalk", "vp_kalk", "godina"},
        {"d_vp_kalav", "vp_kalav", "godina"},     {"d_pdvu", "k_pdvu", "date_part('year', datum)"},
        {"d_pdvi", "k_pdvi", "date_part('year', datum)"},
    };
    for (const grid_case& g : grids) {
        auto def = def_of(g.name);
        if (!def) continue;
        for (const key_case& k : keys) {
            SCOPED_TRACE(std::string(g.name) + " " + k.dokument + "/" + std::to_string(k.godina));
            document_key key;
            key.dokument = k.dokument;
            key.vrsta = "600";
            key.godina = k.godina;
            // A new view for each key starts from the definition's select; reusing one would add
            // the next condition to the select already narrowed.
            data_view v(def);
            v.set_select(f_dw_where(v.select_text(), lines_filter(key)));
            const long n = v.retrieve();
            // Dollar quotes let the key with quotes stand in the SQL as plain text, so it matches
            // no document and the expected count is 0. For 1/2024, vp_kal_car gives 2 (C-1 and
            // C-2), while vp_kalav gives 1 because C-2 was not copied into it.
            EXPECT_EQ(n, count(std::string("SELECT count(*) FROM ") + g.table + " WHERE dokument = $$" + k.dokument +
                               "$$ AND vrsta = '600' AND " + g.year + " = " + std::to_string(k.godina)))
                << sqlca().sqlerrtext;
            // The count alone is not enough: in vp_kal_car, 2/2024 and 1/2023 have one row each,
            // so a mix-up of the two would give the right number.
            for (long r = 1; r <= n; ++r) {
                EXPECT_EQ(v.get_item_string(r, "dokument"), k.dokument);
                EXPECT_EQ(v.get_item(r, "godina").whole(), k.godina);
            }
        }
    }
    EXPECT_TRUE(reported.empty()) << reported.front();
}

// The key leaves the document number and the year unset and narrows by the other fields. Journal
// number 1/600 also stands on a row of 2023, so without the date three rows would come back
// instead of the two of 8 July 2024.
TEST_F(host_data_views, vat_book_grids_also_narrow_by_date_kind_and_journal_number) {
    for (const char* name : {"d_pdvu", "d_pdvi"}) {
        auto def = def_of(name);
        if (!def) continue;
        document_key key;
        key.vrsta = "600";
        key.datum = date::from_ymd(2024, 7, 8);
        key.nalog = "1/600";
        data_view v(def);
        v.set_select(f_dw_where(v.select_text(), crates_filter(key)));
        ASSERT_EQ(v.retrieve(), 2) << name << ": " << sqlca().sqlerrtext;
        EXPECT_EQ(column_list(v, "dokument"), "1,1") << name;
    }
}

// The texts are looked for on the first page. For d_kepu2p they can come only through the nested
// heading, so this also shows that the nested report reads its row when its parent is laid out.
TEST_F(host_data_views, company_headings_print_name_address_and_numbers) {
    const char* expected[] = {"Zlatna malina d.o.o. za otkup i preradu voća", "Svetozara Markovića 12, 31230 Arilje",
                              "PIB:", "108765432", "Mat.br.:", "21034567"};
    struct heading_case {
        const char* name;
        std::vector<value> args;
    };
    // on their own, and the small one nested at the top of the trade-book print
    const heading_case cases[] = {
        {"d_firma_zg_otkup", {}},
        {"d_firma_zg_malo", {}},
        {"d_kepu2p",
         {value(*date::from_ymd(2024, 7, 1)), value(*date::from_ymd(2024, 7, 31)), value(decimal()), value(decimal()),
          value("20")}},
    };
    for (const heading_case& c : cases) {
        auto def = def_of(c.name);
        if (!def) continue;
        data_view v(def);
        ASSERT_GE(v.retrieve(c.args), 1) << c.name;
        auto pages = report::lay_out(v);
        // Stops the test before pages[0] is read from an empty list.
        ASSERT_FALSE(pages.empty()) << c.name;
        for (const char* t : expected) EXPECT_TRUE(pages[0].contains_text(t)) << c.name << " lacks " << t;
    }
    // the purchase heading also gives the bank accounts
    data_view v(def_of("d_firma_zg_otkup"));
    v.retrieve();
    EXPECT_TRUE(report::lay_out(v)[0].contains_text("160-0000000123456-78; 205-0000000098765-43"));
}

// Consumed and obtained lines come back in one result of three rows, and the print must keep their
// sums apart.
TEST_F(host_data_views, processing_print_totals_consumed_and_obtained_goods_apart) {
    data_view v(def_of("d_obr_robp1"));
    ASSERT_EQ(v.retrieve({value("7"), value("605"), value(2024)}), 3);
    auto pages = report::lay_out(v);
    // With a single page, both totals are sure to be found on pages[0].
    ASSERT_EQ(pages.size(), 1u);
    for (const char* t : {"Izvorna roba", "Dobijena roba", "Dokument:", "7", "7/605"})
        EXPECT_TRUE(pages[0].contains_text(t)) << t;
    // each side's total stands under its own lines: 18.000 + 6.500 obtained
    std::vector<std::string> totals;
    // The consumed side is 100 x 250 = 25.000. The obtained side adds the stored values, 18.000 +
    // 6.500 = 24.500; multiplying 35 by the rounded price 185,714 would give 6.499,99 instead. One
    // sum over all the rows would show 49.500.
    for (const auto* p : pages[0].find_all("c_ukupno")) totals.push_back(p->text);
    EXPECT_EQ(totals, (std::vector<std::string>{"25.000,00", "24.500,00"}));
}

// Follows a drop-down from the form to its list: the form is read and shown, its column leads to
// the list's view, and the opened combo box must offer the same codes as the table.
TEST_F(host_data_views, form_drop_downs_find_their_lists) {
    struct form_case {
        const char* form;
        std::vector<value> args;
        const char* column;
        const char* list;
        const char* expected;  // the codes the opened list offers
    };
    // The database gives out auto_id, so the tests ask for an existing id instead of assuming one.
    const form_case cases[] = {
        // the line form's goods column
        {"d_otkupm1_d", {value(admin_value("SELECT min(auto_id) FROM otkupm1"))}, "roba", "d_rob_sif",
         "SELECT string_agg(roba, ',' ORDER BY roba) FROM rob_sif"},
        {"d_otkupm_d", {value(1)}, "rj", "d_rj_vp", "SELECT string_agg(rj, ',' ORDER BY rj) FROM rj"},
        {"d_kepu2_d", {value(admin_value("SELECT min(auto_id) FROM kepu"))}, "rj", "d_rj",
         "SELECT string_agg(rj, ',' ORDER BY rj) FROM rj"},
    };
    for (const form_case& c : cases) {
        SCOPED_TRACE(c.form);
        auto form = find_data_view(c.form);
        ASSERT_NE(form, nullptr);
        dw_control dw(nullptr, "dw_1");
        dw.set_data_object(form);
        dw.set_transaction(sqlca());
        // The definition and the transaction are set before this call, which needs both. Exactly
        // one row is expected, as each form shows a single record.
        ASSERT_EQ(dw.retrieve(c.args), 1) << sqlca().sqlerrtext;
        dw.resize(1600, 600);
        dw.show();
        // Checks the link itself before the combo box is tried: the column must lead to the list
        // named in the case, and that list must have a select to read from.
        data_view* rows = dw.dddw_child(c.column);
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows->def().name, c.list);
        EXPECT_FALSE(rows->def().select.empty());
        // opening the list as the clerk does reads it
        auto* combo = dw.findChild<QComboBox*>(c.column);
        // findChild goes by object name, so the combo box must carry the name of its column.
        ASSERT_NE(combo, nullptr);
        // The items are counted after the popup has been opened and closed again, so a list that
        // is read on opening has been filled by then.
        combo->showPopup();
        combo->hidePopup();
        std::string offered;
        // Joined in the same form as string_agg, so the order of the offered codes is checked
        // along with their number.
        for (int i = 0; i < combo->count(); ++i) offered += (i ? "," : "") + combo->itemText(i).toStdString();
        EXPECT_EQ(offered, admin_value(c.expected));
    }
}

}  // namespace
