// The road of one purchase through the program, as a clerk of the demo company walks it: from
// "&Otkup" in the main window, a new document of the intake unit, a line of raspberries with
// the crates brought back, the crates put on a pallet opened on the way, the line saved, the
// purchase form printed, to "&Knjiži".
#include <gtest/gtest.h>

#include <map>

#include "host/db/transaction.h"
#include "host/ancestors/startup.h"
#include "host/ui/controls/layout_units.h"
#include "host/ui/frame/settings.h"
#include "purchase/w_otkupm.h"
#include "purchase_road_driver.h"
#include "shell/w_otkup_glavni.h"
#include "support/qt_db_test.h"
#include "support/scripted_user.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;

class purchase_road : public window_db_test {
protected:
    void TearDown() override {
        walked.close();
        for (auto it = opened.rbegin(); it != opened.rend(); ++it)
            if (*it && !(*it)->is_closed()) (*it)->close_window();
        settle();
        window_db_test::TearDown();
    }
    std::string seen(const std::string& sql) { return admin_exec(db_name(), sql); }

    purchase_road_driver walked;
    std::vector<window_ref> opened;
};

TEST_F(purchase_road, from_otkup_to_knjizi) {
    scripted_user user;
    // "&Otkup" opens the document list
    auto* main_window = dynamic_cast<w_otkup_glavni*>(open_sheet("w_otkup_glavni"));
    ASSERT_NE(main_window, nullptr);
    opened.push_back(main_window);
    settle();
    main_window->cb_1->press();
    settle();
    auto* list = dynamic_cast<w_otkupm*>(window_variable("w_otkupm").data());
    ASSERT_NE(list, nullptr);
    opened.push_back(list);

    purchase_road_driver& r = walked;
    const purchase_road_driver::checks after = {
        {"number a new document", [&] { EXPECT_FALSE(r.doc->tab_1->isEnabled()); }},
        // saved once its partner and unit are in
        {"save a header",
         [&] {
             user.verify();
             ASSERT_TRUE(r.doc->tab_1->isEnabled());
             EXPECT_EQ(seen("SELECT radi_se_raspored || '/' || status FROM otkupm WHERE nalog = '" + r.nalog + "'"),
                       "1/1")
                 << "the intake unit's documents distribute their crates";
         }},
        {"open a new line form", [&] { ASSERT_GT(r.line_key, 0); }},
        {"type the line",
         [&] {
             EXPECT_EQ(r.line->dw_1->dv().get_item_number(1, "fakt_cena_sa_pdv"), decimal(240)) << "the goods' price";
         }},
        {"save the line's crates",
         [&] {
             EXPECT_EQ(r.line->dw_1->dv().get_item_number(1, "kolicina"), decimal(105)) << "130 - 1 - 40 x 0,6";
             EXPECT_EQ(r.line->em_nerasporedjeno->get_text(), "40");
         }},
        {"open-pallet pick list with a new pallet",
         [&] {
             EXPECT_EQ(r.pallet.rfind("PR01-", 0), 0u) << r.pallet;
             EXPECT_EQ(r.alloc->dw_1->dv().get_item_string(1, "sif_pal"), r.pallet);
         }},
        {"crate pick list of the line",
         [&] { EXPECT_EQ(r.alloc->dw_1->dv().get_item_number(1, "kol_amb"), decimal(40)); }},
        {"save an allocation",
         [&] {
             EXPECT_EQ(r.line->em_nerasporedjeno->get_text(), "0");
             user.expect_message("Raspored je završen!");
             r.line->cb_pal_plus->press();
             settle();
             user.verify();
         }},
        {"save a line with crates and allocations",
         [&] {
             user.verify();
             EXPECT_TRUE(r.line_window.isNull()) << "closed and gone";
             EXPECT_EQ(seen("SELECT kolicina FROM otkupm1 WHERE auto_id = " + std::to_string(r.line_key)), "105.000");
             EXPECT_EQ(seen("SELECT sif_pal || ':' || kol_amb || ':' || kolicina || ':' || dug FROM otkupm1_palete"
                            " WHERE otkupm1_auto_id = " + std::to_string(r.line_key)),
                       r.pallet + ":40.00:105.00:true");
             EXPECT_EQ(r.doc->dw_grid1->dv().row_count(), 1) << "the document lists its own line, not every document's";
         }},
        {"print layout of the purchase form", [&] { user.verify(); }},
        {"post",
         [&] {
             user.verify();
             EXPECT_EQ(seen("SELECT status FROM otkupm WHERE nalog = '" + r.nalog + "'"), "0");
             EXPECT_FALSE(r.doc->cb_knjizi->isEnabled()) << "a posted document opens read-only";
         }},
    };
    // each step as the clerk takes it, what it queued run before the checks
    ASSERT_TRUE(r.walk(*list, user, after, [&](const std::string&, const std::function<void()>& act) {
        act();
        settle();
    }));
}

}  // namespace
}  // namespace otkup::testing
