// The report windows: each opens with its title and report, "Obradi" reads it for the period of
// the fields (and runs again on every click), "Stampa" prints what is shown; the comparison of
// one unit fills its five grids for the unit and the period of its own fields.
#include <gtest/gtest.h>

#include "book_fixture.h"
#include "book_reports/w_otkup_uporedni_otkupljivac_proizv.h"
#include "host/ancestors/w_pregled.h"
#include "support/scripted_user.h"

namespace otkup::testing::book {
namespace {

// Drives the report windows through their own fields and buttons and reads the results back from
// their grids. A test opens a window by class name, sets the period, presses a button and calls
// settle() before it looks at what the press changed. Prints are announced to the scripted user
// first and checked with verify() afterwards. Windows got through open() are also kept in a list,
// from which TearDown closes those still open before the base fixture is torn down.
class report_windows : public book_world {
protected:
    void TearDown() override {
        settle();
        for (auto& w : opened)
            if (w && !w->is_closed()) w->close_window();
        settle();
        book_world::TearDown();
    }
    // The window is listed before the cast, so one of an unexpected class is still closed at the
    // end; the cast then gives null, which the tests assert against.
    template <class W = w_pregled>
    W* open(const char* cls) {
        window* w = open_sheet(cls);
        opened.push_back(w);
        settle();
        return dynamic_cast<W*>(w);
    }
    std::vector<window_ref> opened;
};

TEST_F(report_windows, the_main_windows_names_open_these_windows) {
    for (const char* cls : {"w_otkup_kepu", "w_otkup_kepu2_d", "w_otkup_zbirni", "w_otkup_uporedni_otkupljivac_proizv",
                            "w_otkup_promet_robe_po_komitentima", "w_otkup_promet_robe_zbirno", "w_otkup_uporedni_opsti",
                            "w_otkup_uporedni_opsti_zb", "w_proizvodjaci_teren_po_komitentima"})
        EXPECT_TRUE(window_registered(cls)) << cls;
}

TEST_F(report_windows, each_report_runs_for_the_period_and_prints_what_it_shows) {
    // rows is the count for June 2024 on the shared test world and must agree with the rows the
    // report tests list, such as seven for d_otkup_uporedni_opsti.
    struct c {
        const char* cls;
        const char* title;
        const char* report;
        long rows;
    };
    for (const c& x : std::initializer_list<c>{
             {"w_otkup_promet_robe_po_komitentima", "Promet robe po komitentima", "d_otkup_promet_robe_po_komitentima", 5},
             {"w_otkup_promet_robe_zbirno", "Neto količine po robi", "d_otkup_promet_robe_zbirno", 2},
             {"w_otkup_uporedni_opsti", "Uporedni - otkupljivači i proizvodjači - zbirno po datumu i rj",
              "d_otkup_uporedni_opsti", 7},
             {"w_otkup_uporedni_opsti_zb", "Uporedni - otkupljivači i proizvodjači - po robi", "d_otkup_uporedni_opsti_zb", 2},
             {"w_proizvodjaci_teren_po_komitentima", "Proizvodjači - teren po komitentima",
              "d_proizvodjaci_teren_po_komitentu", 4},
         }) {
        SCOPED_TRACE(x.cls);
        scripted_user user;
        w_pregled* w = open(x.cls);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->title(), x.title);
        EXPECT_EQ(w->dw_1->data_object(), x.report);
        EXPECT_EQ(w->dw_1->dv().row_count(), 0) << "nothing is read before Obradi";
        w->uo_1->set_date(june1);
        w->uo_2->set_date(june30);
        w->cb_obradi->press();
        // A run that appended would leave 10 rows instead of 5 in the first window.
        w->cb_obradi->press();
        settle();
        EXPECT_EQ(w->dw_1->dv().row_count(), x.rows) << "a second run replaces the first";
        // The run leaves its period in these globals, which the trade book's prints read as well.
        EXPECT_EQ(host::dat1, june1);
        EXPECT_EQ(host::dat2, june30);
        user.expect_print(x.report, 1);
        w->cb_stampaj->press();
        settle();
        user.verify();
        w->close_window();
        settle();
    }
}

TEST_F(report_windows, the_unit_comparison_fills_five_grids_from_its_own_fields) {
    scripted_user user;
    auto* w = open<w_otkup_uporedni_otkupljivac_proizv>("w_otkup_uporedni_otkupljivac_proizv");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->title(), "Uporedni  otkupljivači - proizvodjači");
    w->uo_3->em_rj->set_text("TA");
    w->uo_1->set_date(june1);
    w->uo_2->set_date(june30);
    w->cb_obradi->press();
    settle();
    EXPECT_EQ(w->dw_1->dv().row_count(), 1) << "the purchaser";
    EXPECT_EQ(w->dw_4->dv().row_count(), 3) << "the producers";
    // One row for each goods code of TA, TR1 and TR2, whichever side traded it.
    EXPECT_EQ(w->dw_3->dv().row_count(), 2);
    EXPECT_EQ(w->dw_6->dv().get_item(1, "kolicina").num(), decimal(7));
    EXPECT_EQ(w->dw_5->dv().get_item(1, "kolicina").num(), decimal(5));

    // another unit: every grid is read again
    w->uo_3->em_rj->set_text("TB");
    w->cb_obradi->press();
    settle();
    // TB has no purchaser, so the row dw_1 held for TA must go; a grid that was not read again
    // would still show it.
    EXPECT_EQ(w->dw_1->dv().row_count(), 0);
    EXPECT_EQ(w->dw_4->dv().row_count(), 1);
    EXPECT_EQ(w->dw_6->dv().row_count(), 0);
    EXPECT_EQ(w->dw_5->dv().row_count(), 1);

    // the ancestor's print: what dw_1 shows
    user.expect_print("d_otkup_uporedni_otkupljivac_proizv", 1);
    // dw_1 is empty for TB at this point, and the print is expected all the same.
    w->cb_stampaj->press();
    settle();
    user.verify();
}

}  // namespace
}  // namespace otkup::testing::book
