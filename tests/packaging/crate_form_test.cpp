// The crate movement of a purchase line: accepting a crate code (trimmed, picked, refused, or
// warned about as a kind the line already holds), the previous balance, saving and leaving.
#include <gtest/gtest.h>

#include "form_support.h"
#include "packaging/w_otkup_amb_d.h"

namespace otkup::testing::packaging {
namespace {

class crate_form : public form_world {
protected:
    w_otkup_amb_d* open_new() {
        panel->retrieve({value(line_key)});
        auto* w = open_child<w_otkup_amb_d>("w_otkup_amb_d", record(1));
        EXPECT_NE(w, nullptr);
        return w;
    }
    static std::string item(w_otkup_amb_d& w, const char* c) { return w.dw_1->dv().get_item(1, c).display(); }
    static std::string shown(w_otkup_amb_d& w, const char* c) { return w.dw_1->dv().display_text(1, c); }
};

TEST_F(crate_form, accepted_code_brings_its_name_and_the_partners_balance) {
    struct c {
        const char* name;
        const char* typed;
        const char* picked;  // the crate pick list opens and answers this
        const char* code, *naz_amb, *saldo;
    };
    // P1's balance per kind over every movement: A1 10-4+50 = 56, A2 5; none of A9 is registered
    const c cases[] = {
        {"blanks around a known code", "  A1 ", nullptr, "A1", "Gajba plava", "56"},
        {"unknown code, one picked", "XX", "A2", "A2", "Gajba zelena", "5"},
    };
    for (const c& x : cases) {
        SCOPED_TRACE(x.name);
        scripted_user user;
        if (x.picked) user.expect_pick("w_ambalazah", x.picked);
        w_otkup_amb_d* w = open_new();
        ASSERT_NE(w, nullptr);
        type(*w->dw_1, "sif_amb", x.typed);
        EXPECT_EQ(item(*w, "sif_amb"), x.code);
        EXPECT_EQ(w->dw_1->dv().edit_text(1, "sif_amb"), x.code);
        EXPECT_EQ(item(*w, "naz_amb"), x.naz_amb);
        EXPECT_EQ(shown(*w, "saldo"), x.saldo);
        EXPECT_TRUE(w->cb_ok->enabled()) << "a change enables Snimi again";
        user.verify();
        w->close_window();
        settle();
    }
}

TEST_F(crate_form, partner_without_movements_of_the_kind_shows_zero) {
    sqlca().exec("INSERT INTO public.ambalaza VALUES ('A3', 'Kutija', 0.3)");
    ASSERT_EQ(sqlca().f_commit(), 0);
    scripted_user user;
    w_otkup_amb_d* w = open_new();
    type(*w->dw_1, "sif_amb", "A3");
    EXPECT_EQ(item(*w, "naz_amb"), "Kutija");
    EXPECT_EQ(w->dw_1->dv().get_item(1, "saldo"), value(decimal(0)));
    EXPECT_EQ(shown(*w, "saldo"), "0");
    // typed counts do not move the previous balance
    type(*w->dw_1, "razduzenje", "12");
    type(*w->dw_1, "zaduzenje", "3");
    EXPECT_EQ(shown(*w, "saldo"), "0");
    EXPECT_EQ(w->dw_1->dv().get_item_number(1, "razduzenje"), decimal(12));
}

TEST_F(crate_form, a_kind_the_line_holds_is_refused_as_typed_and_warned_about_when_picked) {
    store_movement("A1", "4");
    {
        // typed: the rule refuses it and of_valid never runs
        scripted_user user;
        user.expect_message("Već je upisana ambalaža");
        w_otkup_amb_d* w = open_new();
        type(*w->dw_1, "sif_amb", "A1");
        EXPECT_TRUE(w->dw_1->dv().get_item(1, "sif_amb").is_null());
        EXPECT_TRUE(w->dw_1->dv().get_item(1, "naz_amb").is_null());
        user.verify();
        w->close_window();
        settle();
    }
    {
        // with a blank the rule lets it through; once trimmed it is the line's kind: a warning,
        // the code stays with its name and balance, the cursor goes back to the code
        scripted_user user;
        user.expect_message("Već upisana ova ambalaža!");
        w_otkup_amb_d* w = open_new();
        type(*w->dw_1, "sif_amb", "A1 ");
        EXPECT_EQ(item(*w, "sif_amb"), "A1");
        EXPECT_EQ(item(*w, "naz_amb"), "Gajba plava");
        EXPECT_EQ(shown(*w, "saldo"), "52");
        EXPECT_EQ(w->dw_1->get_column_name(), "sif_amb");
        user.verify();
        w->close_window();
        settle();
    }
    {
        // picked from the list
        scripted_user user;
        user.expect_pick("w_ambalazah", "A1").expect_message("Već upisana ova ambalaža!");
        w_otkup_amb_d* w = open_new();
        type(*w->dw_1, "sif_amb", "?");
        EXPECT_EQ(item(*w, "sif_amb"), "A1");
        EXPECT_EQ(w->dw_1->get_column_name(), "sif_amb");
        user.verify();
    }
}

TEST_F(crate_form, saving_stores_the_line_movement_and_leaving_rereads_the_panel) {
    scripted_user user;
    w_otkup_amb_d* w = open_new();
    type(*w->dw_1, "sif_amb", "A2");
    type(*w->dw_1, "razduzenje", "7");
    w->cb_cancel->press();  // left without saving: nothing stored, the panel as it was
    settle();
    EXPECT_EQ(panel->dv().row_count(), 0);
    EXPECT_EQ(admin_exec(db_name(), "SELECT count(*) FROM public.amb_promet WHERE otkupm1_auto_id = 7001"), "0");

    w = open_new();
    type(*w->dw_1, "sif_amb", "A2");
    type(*w->dw_1, "razduzenje", "7");
    type(*w->dw_1, "zaduzenje", "1");
    w->cb_ok->press();
    settle();
    EXPECT_EQ(admin_exec(db_name(),
                         "SELECT string_agg(concat_ws('|', datum, komitent, sif_amb, zaduzenje, razduzenje, nalog, vrsta,"
                         " otkupm1_auto_id, auto_id IS NOT NULL), ',') FROM public.amb_promet WHERE otkupm1_auto_id = 7001"),
              "2024-06-01|P1|A2|1.00|7.00|N1|LIN|7001|t");
    EXPECT_EQ(panel->dv().row_count(), 1) << "the save shows the movement in the line's panel";
    w->cb_cancel->press();
    settle();
    ASSERT_EQ(panel->dv().row_count(), 1);
    EXPECT_EQ(panel->dv().get_item_string(1, "sif_amb"), "A2");
    EXPECT_EQ(panel->dv().get_item_number(1, "razduzenje"), decimal(7));
}

}  // namespace
}  // namespace otkup::testing::packaging
