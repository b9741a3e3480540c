// Round trips per action of the road of one purchase: a purchase point reaches the server over
// a slow link, where each round trip costs more than the work. The counts are the transaction's
// own and do not depend on timing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "host/db/transaction.h"
#include "purchase/w_otkupm.h"
#include "purchase_road_driver.h"
#include "support/qt_db_test.h"
#include "support/scripted_user.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;

constexpr int64_t k_most = 5;

// The steps the clerk waits for; typing and opening a child form are not counted.
const std::set<std::string> counted = {
    "number a new document", "save a header", "open a new line form", "save the line's crates",
    "open-pallet pick list with a new pallet", "save an allocation", "save a line with crates and allocations",
    "print layout of the purchase form", "post",
};

class road_trips : public window_db_test {
protected:
    void TearDown() override {
        walked.close();
        for (auto it = opened.rbegin(); it != opened.rend(); ++it)
            if (*it && !(*it)->is_closed()) (*it)->close_window();
        settle();
        window_db_test::TearDown();
    }
    // The round trips `fn` takes, the event loop's turns after it included.
    int64_t trips(const std::string& action, const std::function<void()>& fn) {
        const int64_t before = sqlca().counters.round_trips;
        fn();
        settle();
        const int64_t n = sqlca().counters.round_trips - before;
        taken[action] = n;
        return n;
    }

    purchase_road_driver walked;
    std::vector<window_ref> opened;
    std::map<std::string, int64_t> taken;
};

TEST_F(road_trips, every_action_of_the_road_takes_at_most_five_round_trips) {
    scripted_user user;
    auto* list = dynamic_cast<w_otkupm*>(open_sheet("w_otkupm"));
    ASSERT_NE(list, nullptr);
    opened.push_back(list);
    while (list->dw_browse->dv().fetching()) QCoreApplication::processEvents();
    settle();

    purchase_road_driver& r = walked;
    const purchase_road_driver::checks after = {
        {"save a header", [&] { ASSERT_TRUE(r.doc->tab_1->isEnabled()); }},
        {"save the line's crates",
         [&] {
             EXPECT_EQ(r.line->dw_1->dv().get_item_number(1, "kolicina"), decimal(105)) << "130 - 1 - 40 x 0,6";
             EXPECT_EQ(r.line->em_nerasporedjeno->get_text(), "40");
         }},
        {"open-pallet pick list with a new pallet",
         [&] { EXPECT_EQ(r.alloc->dw_1->dv().get_item_string(1, "sif_pal"), r.pallet); }},
        {"save an allocation", [&] { EXPECT_EQ(r.line->em_nerasporedjeno->get_text(), "0"); }},
        {"save a line with crates and allocations",
         [&] {
             user.verify();
             EXPECT_TRUE(r.line_window.isNull());
             const std::string key = std::to_string(r.line_key);
             EXPECT_EQ(admin_exec(db_name(), "SELECT kolicina || ':' || (SELECT string_agg(kolicina || ':' || dug, ',')"
                                             " FROM otkupm1_palete WHERE otkupm1_auto_id = " + key +
                                             ") FROM otkupm1 WHERE auto_id = " + key),
                       "105.000:105.00:true");
         }},
        {"print layout of the purchase form", [&] { user.verify(); }},
        {"post", [&] { user.verify(); }},
    };
    ASSERT_TRUE(r.walk(*list, user, after, [&](const std::string& step, const std::function<void()>& act) {
        if (counted.count(step)) trips(step, act);
        else act();
    }));

    for (auto& [action, n] : taken) EXPECT_LE(n, k_most) << action;
    EXPECT_EQ(taken.size(), 9u);
}

}  // namespace
}  // namespace otkup::testing
