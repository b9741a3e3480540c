// Round trips per action of the road of one purchase: a purchase point reaches the server over
// a slow link, where each round trip costs more than the work. The counts are the transaction's
// own and do not depend on timing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <functional>
#include <map>

#include "host/db/transaction.h"
#include "lines/w_otkupm1_d.h"
#include "packaging/w_otkup_amb_d.h"
#include "pallets/w_otkupm1_palete_d.h"
#include "pallets/w_otvorene_paleteh.h"
#include "purchase/w_otkupm.h"
#include "purchase/w_otkupm_d.h"
#include "support/qt_db_test.h"
#include "support/scripted_user.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;

constexpr int64_t k_most = 5;

class road_trips : public window_db_test {
protected:
    void TearDown() override {
        settle();
        for (auto it = opened.rbegin(); it != opened.rend(); ++it)
            if (*it && !(*it)->is_closed()) (*it)->close_window();
        settle();
        window_db_test::TearDown();
    }
    template <class W>
    W* opened_form() {
        settle();
        auto* w = dynamic_cast<W*>(win::w_azur1.data());
        if (w) opened.push_back(w);
        return w;
    }
    // The round trips `fn` takes, the event loop's turns after it included.
    int64_t trips(const char* action, const std::function<void()>& fn) {
        const int64_t before = sqlca().counters.round_trips;
        fn();
        settle();
        const int64_t n = sqlca().counters.round_trips - before;
        taken[action] = n;
        return n;
    }
    static void focus(w_otkupm1_d& line, button& b) {
        line.widget()->activateWindow();
        b.setFocus();
        QApplication::processEvents();
    }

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

    w_otkupm_d* doc = nullptr;
    trips("number a new document", [&] {
        list->cb_dodaj->press();
        doc = opened_form<w_otkupm_d>();
    });
    ASSERT_NE(doc, nullptr);
    type(*doc->dw_1, "komitent", "K00004");
    type(*doc->dw_1, "rj", "PR01");
    trips("save a header", [&] { doc->cb_snimi->press(); });
    ASSERT_TRUE(doc->tab_1->isEnabled());

    w_otkupm1_d* line = nullptr;
    trips("open a new line form", [&] {
        doc->cb_dodaj->press();
        line = opened_form<w_otkupm1_d>();
    });
    ASSERT_NE(line, nullptr);
    const long key = line->otkupm1_auto_id;
    type(*line->dw_1, "roba", "100001");
    type(*line->dw_1, "bruto", "130");
    type(*line->dw_1, "ostalo_tara", "1");

    line->cb_amb_plus->press();
    auto* crates = opened_form<w_otkup_amb_d>();
    ASSERT_NE(crates, nullptr);
    type(*crates->dw_1, "sif_amb", "GPL");
    type(*crates->dw_1, "razduzenje", "40");
    trips("save the line's crates", [&] {
        crates->cb_ok->press();
        settle();
        crates->cb_cancel->press();
        focus(*line, *line->cb_pal_plus);
    });
    EXPECT_EQ(line->dw_1->dv().get_item_number(1, "kolicina"), decimal(105)) << "130 - 1 - 40 x 0,6";
    EXPECT_EQ(line->em_nerasporedjeno->get_text(), "40");

    line->cb_pal_plus->press();
    auto* alloc = opened_form<w_otkupm1_palete_d>();
    ASSERT_NE(alloc, nullptr);
    std::string pallet;
    user.expect_window("w_otvorene_paleteh", [&](window& w) {
        auto& l = dynamic_cast<w_otvorene_paleteh&>(w);
        l.cb_dodaj_paletu->press();
        pallet = l.em_nova_paleta->get_text();
        l.cb_potvrdi->press();
        ASSERT_TRUE(l.choose_value(pallet));
    });
    trips("open-pallet pick list with a new pallet", [&] { type(*alloc->dw_1, "sif_pal", "NOVA"); });
    EXPECT_EQ(alloc->dw_1->dv().get_item_string(1, "sif_pal"), pallet);
    user.expect_pick("w_amb_raspodelah", "GPL");
    type(*alloc->dw_1, "sif_amb", "?");
    trips("save an allocation", [&] {
        alloc->cb_ok->press();
        settle();
        alloc->cb_cancel->press();
        focus(*line, *line->cb_pal_plus);
    });
    EXPECT_EQ(line->em_nerasporedjeno->get_text(), "0");

    window_ref line_ref(line);
    trips("save a line with crates and allocations", [&] { line->cb_ok->press(); });
    user.verify();
    EXPECT_TRUE(line_ref.isNull());
    EXPECT_EQ(admin_exec(db_name(), "SELECT kolicina || ':' || (SELECT string_agg(kolicina || ':' || dug, ',')"
                                    " FROM otkupm1_palete WHERE otkupm1_auto_id = " + std::to_string(key) +
                                    ") FROM otkupm1 WHERE auto_id = " + std::to_string(key)),
              "105.000:105.00:true");

    user.expect_print("d_otkupm_print", 2);
    trips("print layout of the purchase form", [&] { doc->cb_stampa->press(); });
    user.verify();
    trips("post", [&] { doc->cb_knjizi->press(); });
    user.verify();

    for (auto& [action, n] : taken) EXPECT_LE(n, k_most) << action;
    EXPECT_EQ(taken.size(), 9u);
}

}  // namespace
}  // namespace otkup::testing
