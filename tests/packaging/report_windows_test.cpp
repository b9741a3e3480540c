// The crate report windows: "Obradi" reads the report for the period of the pickers, "Stampa"
// prints what is shown; the partner's card opens with the settings' account and f_obradi runs it.
#include <gtest/gtest.h>

#include "form_support.h"
#include "host/ancestors/w_pregled.h"
#include "packaging/w_amb_po_komitentu_detail.h"

namespace otkup::testing::packaging {
namespace {

// Opens the crate report windows and checks which period each reads and what it prints. In the
// plain report windows the dates go into the two pickers and cb_obradi runs the report. The
// partner's card is run by f_obradi instead, which takes account and partner as arguments and the
// period from the globals host::dat1 and host::dat2, then shows all of them in the window's own
// fields. Those globals outlive a window, so each card test sets them before its first call.
class report_windows : public form_world {
protected:
    // Defaults to the common ancestor; the card tests name their own class to reach its extra
    // fields. A window of another type gives null.
    template <class W = w_pregled>
    W* open(const char* cls) {
        window* w = open_sheet(cls);
        opened.push_back(w);
        settle();
        return dynamic_cast<W*>(w);
    }
};

TEST_F(report_windows, each_member_reads_its_report_for_the_period_and_prints_it) {
    struct c {
        const char* cls;
        const char* title;
        const char* report;
        long rows;
    };
    for (const c& x : std::initializer_list<c>{
             {"w_amb_po_komitentu", "Ambalaža po komitentu", "d_amb_po_komitentu", 5},
             {"w_amb_bez_otkupljivaca", "Ambalaža bez otkupljivača", "d_amb_bez_otkupljivača", 3},
             {"w_uku_amb_bez_otkupljivaca", "Ukupno ambalaža bez otkupljivača", "d_uku_amb_bez_otkupljivača", 2},
             {"w_uku_amb_otkupljivaci", "Ukupno ambalaža - otkupljivači", "d_uku_amb_otkupljivači", 2},
             {"w_otkup_kartica_ambalaze", "Kartice ambalaže", "d_otkup_kartice_ambalaze", 7},
         }) {
        SCOPED_TRACE(x.cls);
        // A new user for each window, so that expectations of one report cannot be met by the
        // next.
        scripted_user user;
        w_pregled* w = open(x.cls);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->title(), x.title);
        EXPECT_EQ(w->dw_1->data_object(), x.report);
        EXPECT_EQ(w->dw_2->data_object(), "d_amb_po_komitentu");
        // isVisibleTo asks whether dw_2 would show if the window did, so the check holds even when
        // the window itself is not on screen.
        EXPECT_FALSE(w->dw_2->isVisibleTo(w->widget()));
        // printed before any "Obradi": the empty report as it opened
        user.expect_print(x.report, 1);
        w->cb_stampaj->press();
        settle();
        w->uo_1->set_date(day(2024, 6, 1));
        w->uo_2->set_date(day(2024, 6, 30));
        w->cb_obradi->press();
        settle();
        EXPECT_EQ(w->dw_1->dv().row_count(), x.rows);
        EXPECT_EQ(w->dw_2->dv().row_count(), 0) << "dw_2 plays no part";
        // Only the end moves. The period now runs from 1 June back to 31 May and holds no day, so
        // even the 31 May movement must stay out.
        w->uo_2->set_date(day(2024, 5, 31));
        w->cb_obradi->press();
        EXPECT_EQ(w->dw_1->dv().row_count(), 0) << "each Obradi reads the report anew";
        user.verify();
        w->close_window();
        settle();
    }
}

TEST_F(report_windows, partner_card_opens_with_the_account_and_f_obradi_shows_a_partner) {
    // Set and committed before the window opens, because the account is expected in its field at
    // once, before any run.
    sqlca().exec("UPDATE public.sistem SET otkupm_kon_kom = '2020'");
    ASSERT_EQ(sqlca().f_commit(), 0);
    scripted_user user;
    auto* w = open<w_amb_po_komitentu_detail>("w_amb_po_komitentu_detail");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->title(), "Promet amblaže i robe po komitentu");
    EXPECT_EQ(w->uo_konto->em_konto->get_text(), "2020");
    EXPECT_EQ(w->dw_2->data_object(), "d_kom_kr1");

    host::dat1 = day(2024, 6, 1);
    host::dat2 = day(2024, 6, 30);
    // The account passed in replaces the 2020 that came from the settings.
    EXPECT_EQ(w->f_obradi("2021", "P1"), 1);
    settle();
    EXPECT_EQ(w->uo_konto->em_konto->get_text(), "2021");
    EXPECT_EQ(w->uo_komitent->st_naziv->get_text(), "Petar Petrović");
    EXPECT_EQ(w->uo_1->date_value(), day(2024, 6, 1));
    EXPECT_EQ(w->uo_2->date_value(), day(2024, 6, 30));
    EXPECT_EQ(w->dw_1->dv().row_count(), 2);

    // a code the register does not hold: no name, a card without lines
    EXPECT_EQ(w->f_obradi("2021", "P3"), 1);
    settle();
    // P1's name from the previous run must be cleared. The call still returns 1, so that result
    // does not mean that rows were found.
    EXPECT_EQ(w->uo_komitent->st_naziv->get_text(), "");
    EXPECT_EQ(w->dw_1->dv().row_count(), 0);

    // The card is empty at this point and is still printed.
    user.expect_print("d_amb_po_komitentu_detail", 1);
    w->cb_stampaj->press();
    settle();
    user.verify();
}

TEST_F(report_windows, partner_card_f_obradi_replaces_a_date_typed_since_the_last_run) {
    scripted_user user;
    auto* w = open<w_amb_po_komitentu_detail>("w_amb_po_komitentu_detail");
    ASSERT_NE(w, nullptr);
    host::dat1 = day(2024, 6, 1);
    host::dat2 = day(2024, 6, 30);
    ASSERT_EQ(w->f_obradi("2021", "P1"), 1);
    settle();
    ASSERT_EQ(w->dw_1->dv().row_count(), 2);
    // typed over, not run: the next call shows the report period again, not what was typed
    w->uo_1->set_date(day(2024, 6, 20));
    w->uo_2->set_date(day(2024, 6, 21));
    EXPECT_EQ(w->f_obradi("2021", "P1"), 1);
    settle();
    EXPECT_EQ(w->uo_1->date_value(), day(2024, 6, 1));
    EXPECT_EQ(w->uo_2->date_value(), day(2024, 6, 30));
    // P1 has no crate movement on 20 or 21 June, so the two rows also show that the run itself
    // used the June period, not just that the pickers were reset.
    EXPECT_EQ(w->dw_1->dv().row_count(), 2);
    user.verify();
}

}  // namespace
}  // namespace otkup::testing::packaging
