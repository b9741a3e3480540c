// The pallet register: the list with its goods names and order, the form's proposed code, the
// refusal of a code that exists, saving a new pallet and locking a stored pallet's code.
#include <gtest/gtest.h>

#include "fixture.h"
#include "host/ancestors/w_azur.h"
#include "host/ancestors/w_azur1.h"

namespace otkup::testing::pallets {
namespace {

// Drives the pallet list window and its edit form through their own buttons and columns, then
// compares what they show and save with paleta_sif. Each test inserts its pallets with pallet()
// and commits them before open_list() shows the list. The tests of the form then press a button on
// the list, pick the form up with form(), and call settle() after cb_ok before they read the saved
// row.
class pallet_register : public pallet_test {
protected:
    w_azur* open_list() {
        auto* w = open_as_sheet<w_azur>("w_paleta_sif");
        EXPECT_NE(w, nullptr);
        return w;
    }
    // The form is looked up in the global win::w_azur1, so settle() has to come first. A missing
    // window or one of another type gives null, which the callers assert on.
    w_azur1* form() {
        settle();
        auto* f = dynamic_cast<w_azur1*>(win::w_azur1.data());
        if (f) opened.push_back(f);
        return f;
    }
    // Rows count from 1, so a result above 0 means that the code is listed.
    static long row_of(const data_view& v, const std::string& code) {
        return v.find([&](const row_ctx& c) { return c.text("sif_pal") == code; }, 1, v.row_count());
    }
};

TEST_F(pallet_register, lists_every_pallet_by_code_as_text_with_its_goods_name) {
    pallet("9", 0, "100001");
    pallet("10", 1, "XXXXXX", 1);  // goods missing from rob_sif
    pallet("11");                  // no goods
    commit();
    w_azur* w = open_list();
    const data_view& v = w->dw_browse->dv();
    ASSERT_EQ(v.row_count(), 3);
    // Codes sort as text, so "10" and "11" come before "9"; sorted as numbers, 9 would be first.
    EXPECT_EQ(v.get_item_string(1, "sif_pal"), "10");
    EXPECT_EQ(v.get_item_string(2, "sif_pal"), "11");
    EXPECT_EQ(v.get_item_string(3, "sif_pal"), "9");
    EXPECT_EQ(v.get_item_string(1, "rob_sif_roba_naziv"), "");
    EXPECT_EQ(v.get_item_string(3, "rob_sif_roba_naziv"), "Malina Vilamet I klasa");
}

TEST_F(pallet_register, new_pallet_takes_the_proposed_code_or_a_typed_one_that_is_no_pallet_yet) {
    pallet("PX");
    commit();
    scripted_user user;
    w_azur* w = open_list();
    w->cb_dodaj->press();
    w_azur1* f = form();
    ASSERT_NE(f, nullptr);
    data_view& v = f->dw_1->dv();
    const std::string proposed = v.get_item_string(1, "sif_pal");
    EXPECT_EQ(proposed.size(), 8u) << proposed;  // "P" and seven digits: no unit
    EXPECT_EQ(proposed[0], 'P');
    EXPECT_EQ(v.get_item_number(1, "zatvorena"), decimal(0));
    EXPECT_EQ(v.get_item_number(1, "mix"), decimal(0));

    // The message is announced before typing because the refusal comes while type() enters the
    // code.
    user.expect_message("Šifra već postoji!");
    type(*f->dw_1, "sif_pal", "PX");
    EXPECT_EQ(v.get_item_string(1, "sif_pal"), proposed) << "a refused code is not taken";
    user.verify();

    type(*f->dw_1, "sif_pal", "PN1");
    // The weight is typed with a decimal comma and read back as 22.50; the goods stay null, shown
    // as "-".
    type(*f->dw_1, "tezina", "22,5");
    f->cb_ok->press();
    settle();
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(seen("SELECT zatvorena || '/' || mix || '/' || tezina || '/' || coalesce(roba, '-')"
                   " FROM paleta_sif WHERE sif_pal = 'PN1'"),
              "0/0/22.50/-");
    EXPECT_GT(row_of(w->dw_browse->dv(), "PN1"), 0) << "the list shows the saved pallet";
}

TEST_F(pallet_register, a_stored_pallets_code_is_locked_and_its_switches_change) {
    pallet("PA");
    pallet("PB");
    commit();
    scripted_user user;
    w_azur* w = open_list();
    // Row 2 is PB in code order. PA is read at the end to show that only the edited pallet
    // changed.
    w->dw_browse->set_row(2);
    w->cb_izmena->press();
    w_azur1* f = form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->dw_1->dv().get_item_string(1, "sif_pal"), "PB");
    EXPECT_TRUE(f->dw_1->column_locked("sif_pal"));
    f->dw_1->dv().set_item(1, "zatvorena", value(1));
    f->dw_1->dv().set_item(1, "mix", value(1));
    f->cb_ok->press();
    settle();
    EXPECT_EQ(seen("SELECT zatvorena || '/' || mix FROM paleta_sif WHERE sif_pal = 'PB'"), "1/1");
    EXPECT_EQ(seen("SELECT zatvorena || '/' || mix FROM paleta_sif WHERE sif_pal = 'PA'"), "0/0");
}

}  // namespace
}  // namespace otkup::testing::pallets
