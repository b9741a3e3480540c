// The settings window: the one row of sistem, each code column routed to its host check.
#include <gtest/gtest.h>

#include <QCheckBox>

#include <string>

#include "host/db/transaction.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/frame/window.h"
#include "shell/w_otkup_podesavanje.h"
#include "support/qt_db_test.h"
#include "support/scripted_user.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;

// Opens the settings window on register rows that the picks can choose from, such as goods account
// 1321 and partner account 4355. Tests type into the grid or press its buttons, then read either
// the grid's row or the table itself.
class podesavanje_test : public qt_db_test {
protected:
    void SetUp() override {
        db_test::SetUp();
        // the main window's test may have put a probe under this name
        register_window("w_otkup_podesavanje", [] { return new w_otkup_podesavanje; });
        // Rows that already exist are left as they are, so the set-up can run before each test
        // although nothing here deletes them again.
        const char* rows[] = {
            "INSERT INTO kon_plan (konto, naziv, kom_konto, rob_konto) VALUES"
            " ('1321', 'Roba test', false, true), ('4355', 'Dobavljači test', true, false) ON CONFLICT DO NOTHING",
            "INSERT INTO tip_rj (tip_rj, naziv) VALUES ('40', 'Test') ON CONFLICT DO NOTHING",
            "INSERT INTO tip_rob (tip_rob, naziv) VALUES ('TT', 'Test') ON CONFLICT DO NOTHING",
            "INSERT INTO rj (rj, naziv_rj, tip_rj) VALUES ('TR01', 'Test', '10') ON CONFLICT DO NOTHING",
        };
        // the registers are the rest of the application's to write
        for (const char* sql : rows) ASSERT_NO_THROW(admin_exec(db_name(), sql)) << sql;
        w = dynamic_cast<w_otkup_podesavanje*>(open_sheet("w_otkup_podesavanje"));
        ASSERT_NE(w, nullptr);
        settle();
    }
    void TearDown() override {
        // The window is closed before the database part is taken down, as it still shows a row
        // read through that connection. A test may have closed it already, hence the check.
        if (w && !w->is_closed()) w->close_window();
        settle();
        db_test::TearDown();
    }
    // Rows count from 1, and the single row of sistem is row 1. Values are compared as display
    // text, so one helper serves codes, numbers and dates.
    std::string item(const std::string& column) { return w->dw_1->dv().get_item(1, column).display(); }

    w_otkup_podesavanje* w = nullptr;
};

TEST_F(podesavanje_test, shows_the_one_row_of_sistem) {
    EXPECT_EQ(w->title(), "Podešavanje za otkup");
    EXPECT_EQ(w->dw_1->data_object(), "d_otkup_podesavanje");
    ASSERT_EQ(w->dw_1->dv().row_count(), 1);
    std::vector<value> db;
    // The columns stand in the order of the grid's definition, because the comparison below goes
    // by position. A column added to the grid has to be added here at the same place.
    ASSERT_EQ(sqlca().select_into(
                  "SELECT otkupm_konto_rob, otkupm_kon_kom, t, tip_rj_za_otkupna_mesta, tip_robe_za_nizu_cenu, auto_id,"
                  " poslepodnevna_smena, otkup_datum_isplate_print, saldo_ambalaze_u_otkupnom_listu,"
                  " max_broj_ambalaze_po_paleti, rj_ulaz_otkup, otkup_sledljivost FROM sistem",
                  {}, db),
              sql_ok);
    const auto& cols = w->dw_1->dv().def().columns;
    // Stops on a different number of columns, since the loop uses one index for both lists.
    ASSERT_EQ(cols.size(), db.size());
    for (size_t i = 0; i < cols.size(); ++i)
        EXPECT_EQ(item(cols[i].name), db[i].display()) << cols[i].name;
}

TEST_F(podesavanje_test, each_code_column_goes_to_its_own_check) {
    struct route_case {
        const char* column;
        const char* typed;      // a code of another register: only the right check refuses it
        const char* pick_list;  // empty: no check
        const char* result;
    };
    // For example, 4354 typed as the goods account is refused, the goods account list opens, and
    // the picked 1321 ends up in the field. Column t takes SV as typed, although the same text is
    // refused as a unit type two rows earlier.
    const route_case cases[] = {
        {"otkupm_konto_rob", "4354", "goods_account_pick_list", "1321"},
        {"otkupm_kon_kom", "1320", "partner_account_pick_list", "4355"},
        {"tip_rj_za_otkupna_mesta", "SV", "rj_type_pick_list", "40"},
        {"tip_robe_za_nizu_cenu", "20", "goods_type_pick_list", "TT"},
        {"rj_ulaz_otkup", "20", "rj_pick_list", "TR01"},
        {"t", "SV", "", "SV"},
        {"max_broj_ambalaze_po_paleti", "300", "", "300"},
    };
    for (const auto& c : cases) {
        scripted_user user;
        // Tests the first character: an empty name means that no list is expected, and any list
        // that opens then fails the case.
        if (*c.pick_list) user.expect_pick(c.pick_list, c.result);
        EXPECT_TRUE(type(*w->dw_1, c.column, c.typed)) << c.column;
        EXPECT_EQ(item(c.column), c.result) << c.column;
        user.verify();
    }
    // a code its check accepts is taken without a pick list
    scripted_user user;
    EXPECT_TRUE(type(*w->dw_1, "rj_ulaz_otkup", "MG01"));
    EXPECT_EQ(item("rj_ulaz_otkup"), "MG01");
}

TEST_F(podesavanje_test, a_cancelled_pick_list_keeps_the_saved_code) {
    const std::string before = item("otkupm_kon_kom");
    // With an empty saved code, a field wiped by the cancelled list would look the same as one
    // that was kept.
    ASSERT_FALSE(before.empty());
    scripted_user user;
    user.expect_pick_cancel("partner_account_pick_list");
    type(*w->dw_1, "otkupm_kon_kom", "NEMA");
    EXPECT_EQ(item("otkupm_kon_kom"), before);
}

TEST_F(podesavanje_test, a_check_box_changes_only_its_column) {
    // The check box is found by its object name, which is the name of its column.
    auto* box = w->dw_1->findChild<QCheckBox*>("poslepodnevna_smena");
    ASSERT_NE(box, nullptr);
    std::vector<std::string> before;
    for (const auto& c : w->dw_1->dv().def().columns) before.push_back(item(c.name));
    const std::string was = item("poslepodnevna_smena");
    scripted_user user;  // no pick list
    box->click();
    settle();
    // Only a change is asked for, not a certain value, because the stored setting decides whether
    // the click ticks or clears the box.
    EXPECT_NE(item("poslepodnevna_smena"), was);
    const auto& cols = w->dw_1->dv().def().columns;
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].name != "poslepodnevna_smena") {
            EXPECT_EQ(item(cols[i].name), before[i]) << cols[i].name;
        }
}

TEST_F(podesavanje_test, snimi_writes_the_one_row) {
    {
        // The script covers the typing only and is gone before the save, so no answer is prepared
        // for a window that saving might open.
        scripted_user user;
        user.expect_pick("rj_type_pick_list", "40");
        // NEMA is refused and 40 is picked instead, so the saved row must hold the picked code and
        // not the typed one.
        type(*w->dw_1, "tip_rj_za_otkupna_mesta", "NEMA");
        type(*w->dw_1, "max_broj_ambalaze_po_paleti", "180");
        type(*w->dw_1, "otkup_datum_isplate_print", "01.09.24");
    }
    w->cb_ok->press();
    settle();
    EXPECT_TRUE(reported.empty()) << (reported.empty() ? "" : reported[0]);
    // Reads the table and not the grid, so it sees what was really written. With a count of 1,
    // each min is simply that row's value, and one query gives the count and the values together.
    auto r = sqlca().exec(
        "SELECT count(*), min(tip_rj_za_otkupna_mesta), min(max_broj_ambalaze_po_paleti), "
        "min(otkup_datum_isplate_print) FROM sistem");
    ASSERT_EQ(r.rows(), 1);
    EXPECT_EQ(r.get(0, 0).display(), "1");
    EXPECT_EQ(r.get(0, 1).display(), "40");
    EXPECT_EQ(r.get(0, 2).display(), "180");
    // 01.09.24 was typed as day, month and two-digit year, so the stored date is 1 September 2024
    // and not 9 January.
    EXPECT_EQ(r.get(0, 3).as_date(), date::from_ymd(2024, 9, 1));
}

}  // namespace
}  // namespace otkup::testing
