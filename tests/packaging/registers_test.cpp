// The crate-kind register and the hand-entered crate movements: their lists, forms and receipt.
#include <gtest/gtest.h>

#include "form_support.h"
#include "host/ancestors/w_azur.h"
#include "host/ancestors/w_azur1.h"

namespace otkup::testing::packaging {
namespace {

// Works the crate-kind register and the list of hand-entered movements as a clerk would, then
// checks what reached the tables. A test opens a list, presses its add or change button, and picks
// up the resulting form through the shared win::w_azur1, so form() has to follow the button press.
// Dialogs are scripted before the step that raises them. Every window is put in the base fixture's
// opened list, which TearDown closes even when a test stops halfway.
class registers : public form_world {
protected:
    w_azur* open_list(const char* cls) {
        window* w = open_sheet(cls);
        opened.push_back(w);
        settle();
        return dynamic_cast<w_azur*>(w);
    }
    // The window is recorded before the cast, so one of an unexpected type is still closed at the
    // end, while the test gets null and stops.
    w_azur1* form() {
        opened.push_back(win::w_azur1);
        settle();
        return dynamic_cast<w_azur1*>(win::w_azur1.data());
    }
    // Looks through all rows, numbered from 1, for the first whose text equals v, so tests need
    // not rely on the list's order.
    static long row_of(dw_control& dw, const char* column, const char* v) {
        return dw.dv().find([&](const row_ctx& c) { return c.text(column) == v; }, 1, dw.dv().row_count());
    }
};

TEST_F(registers, crate_kind_code_already_in_the_register_is_refused_and_locked_when_changed) {
    scripted_user user;
    w_azur* list = open_list("w_ambalaza");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), "Šifarnik ambalaže");
    EXPECT_EQ(list->dw_browse->dv().row_count(), 2);

    list->cb_dodaj->press();
    w_azur1* f = form();
    ASSERT_NE(f, nullptr);
    user.expect_message("Vrednost nije ispravna.");
    type(*f->dw_1, "sif_amb", "A1");
    EXPECT_TRUE(f->dw_1->dv().get_item(1, "sif_amb").is_null()) << "an existing code is not taken";
    // The refusal left the field null and the form usable, so a free code can be typed straight
    // over it.
    type(*f->dw_1, "sif_amb", "A7");
    // The apostrophes check that quotes in a name reach the table unchanged.
    type(*f->dw_1, "naz_amb", "Gajba 'crvena'");
    // Typed with a decimal comma; the table gives it back with three decimals, as 1.250.
    type(*f->dw_1, "tezina", "1,25");
    f->cb_ok->press();
    settle();
    EXPECT_EQ(admin_exec(db_name(), "SELECT naz_amb || '|' || tezina FROM public.ambalaza WHERE sif_amb = 'A7'"),
              "Gajba 'crvena'|1.250");
    f->close_window();
    settle();

    // The list was read before A7 was added, so it is read again and the row is looked up by its
    // code.
    list->dw_browse->retrieve();
    list->dw_browse->set_row(row_of(*list->dw_browse, "sif_amb", "A2"));
    list->cb_izmena->press();
    f = form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->dw_1->dv().get_item_string(1, "naz_amb"), "Gajba zelena");
    EXPECT_TRUE(f->dw_1->column_locked("sif_amb"));
    user.verify();
}

TEST_F(registers, hand_movement_takes_a_fresh_number_todays_date_and_checked_codes) {
    scripted_user user;
    w_azur* list = open_list("w_amb_promet");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), "Promet ambalaže");
    // every movement whose partner and kind are registered, by date, partner and kind
    EXPECT_EQ(list->dw_browse->dv().row_count(), 7);
    // Of the nine fixture movements, the one of P3 and the one of kind A9 drop out, which leaves
    // seven; P2 stays although its name is empty. The 31 May movement of P1 is the earliest, so it
    // comes first.
    EXPECT_EQ(list->dw_browse->dv().get_item_string(1, "amb_promet_komitent"), "P1");
    EXPECT_EQ(list->dw_browse->dv().get_item(1, "datum"), value(day(2024, 5, 31)));

    list->cb_dodaj->press();
    w_azur1* f = form();
    ASSERT_NE(f, nullptr);
    data_view& v = f->dw_1->dv();
    EXPECT_EQ(v.get_item(1, "datum"), value(date::today()));
    // The number is there before anything is saved, which lets the stored row be found by it
    // below.
    const int64_t id = v.get_item(1, "auto_id").whole();
    EXPECT_GT(id, 0);
    EXPECT_EQ(v.get_item_number(1, "amb_promet_razduzenje"), decimal(0));
    // " nema " is not a registered code even without its blanks, so the pick list opens and the
    // answer A2 replaces what was typed. The partner code below needs only trimming, so no pick is
    // scripted for it.
    user.expect_pick("w_ambalazah", "A2");
    type(*f->dw_1, "sif_amb", " nema ");
    EXPECT_EQ(v.get_item_string(1, "sif_amb"), "A2");
    EXPECT_EQ(v.get_item_string(1, "naz_amb"), "Gajba zelena");
    type(*f->dw_1, "komitent", " P1 ");
    EXPECT_EQ(v.get_item_string(1, "komitent"), "P1");
    EXPECT_EQ(v.get_item_string(1, "naziv"), "Petar Petrović");
    type(*f->dw_1, "amb_promet_razduzenje", "3");
    type(*f->dw_1, "nalog", "R-1");
    f->cb_ok->press();
    settle();
    // A movement entered by hand belongs to no purchase line, so its kind and line key stay null.
    // The side that was not typed is stored as 0.00, not null.
    EXPECT_EQ(admin_exec(db_name(), "SELECT concat_ws('|', sif_amb, komitent, zaduzenje, razduzenje, nalog,"
                                    " vrsta IS NULL, otkupm1_auto_id IS NULL) FROM public.amb_promet WHERE auto_id = " +
                                        std::to_string(id)),
              "A2|P1|0.00|3.00|R-1|t|t");
    user.verify();
}

TEST_F(registers, changing_a_line_movement_by_hand_keeps_its_line) {
    // Stored before the list opens, so that the list's first read already holds it.
    store_movement("A1", "4");
    scripted_user user;
    w_azur* list = open_list("w_amb_promet");
    ASSERT_NE(list, nullptr);
    // The fixture has another N1 movement of P1 with 4 returned, but with 10 on the other side;
    // only the test for zero tells the two apart.
    auto the_lines = [](const row_ctx& c) {
        return c.text("nalog") == "N1" && c.text("amb_promet_komitent") == "P1" && c.number("razduzenje") == decimal(4) &&
               c.number("zaduzenje") == decimal(0);
    };
    long r = list->dw_browse->dv().find(the_lines, 1, list->dw_browse->dv().row_count());
    ASSERT_GT(r, 0);
    list->dw_browse->set_row(r);
    list->cb_izmena->press();
    w_azur1* f = form();
    ASSERT_NE(f, nullptr);
    type(*f->dw_1, "amb_promet_razduzenje", "6");
    f->cb_ok->press();
    settle();
    // The row is selected by its line key, so a save that cleared the key would give an empty
    // result instead of 6.00.
    EXPECT_EQ(admin_exec(db_name(), "SELECT concat_ws('|', razduzenje, vrsta, otkupm1_auto_id) FROM public.amb_promet"
                                    " WHERE otkupm1_auto_id = 7001"),
              "6.00|LIN|7001");
}

TEST_F(registers, receipt_of_the_current_movement_and_none_without_one) {
    scripted_user user;
    w_azur* list = open_list("w_amb_promet");
    ASSERT_NE(list, nullptr);
    // The second row, so that a receipt always made for the first one would fail the argument
    // check below.
    list->dw_browse->set_row(2);
    const int64_t id = list->dw_browse->dv().get_item(2, "auto_id").whole();
    user.expect_print("d_amb_promet_print", 1);
    list->cb_stampa->press();
    settle();
    user.verify();
    EXPECT_EQ(list->dw_print->dv().row_count(), 1);
    EXPECT_EQ(list->dw_print->dv().last_arguments(), (std::vector<value>{value(id)}));

    sqlca().exec("SET session_replication_role = replica");  // also the posted demo document's
    sqlca().exec("DELETE FROM public.amb_promet");
    // A plain SET lasts beyond the commit, so the role is put back here for the statements that
    // follow on this connection.
    sqlca().exec("SET session_replication_role = DEFAULT");
    ASSERT_EQ(sqlca().f_commit(), 0);
    list->dw_browse->retrieve();
    list->cb_stampa->press();  // nothing to print: no dialog
    settle();
}

}  // namespace
}  // namespace otkup::testing::packaging
