// The main window: each button and report item opens its window as a sheet, by exact text.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QRegularExpression>

#include <string>
#include <vector>

#include "host/ancestors/startup.h"
#include "host/ui/frame/w_proba_frame.h"
#include "host/ui/frame/window.h"
#include "shell/w_otkup_glavni.h"
#include "support/qt_app.h"
#include "support/scripted_user.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;

// Every window the main window opens, replaced by a probe that records its opening.
std::vector<std::string> opened;
// How one window was opened, kept apart from its name so that the tests can compare the list of
// names on its own.
struct opened_as {
    bool sheet = false;
    bool modal = false;
    bool had_parameter = false;
};
// Runs parallel to the list of names: entry 0 here belongs to name 0 there. The two must be
// cleared together.
std::vector<opened_as> how;

class probe : public window {
public:
    explicit probe(std::string name) : window(std::move(name)) {}
    void open() override {
        opened.push_back(class_name());
        how.push_back({});
        // Read at once, since the message is shared and a later opening may change it.
        how.back().had_parameter = message.object_parm.has_value();
        // Sheet and modal state are read in a posted step, after this function has returned. The
        // step writes to the last entry, which is the right one as long as a single window opens
        // before the events are handled.
        post([this] {
            how.back().sheet = is_sheet();
            how.back().modal = is_modal();
        });
    }
};

// The ten windows of the buttons come first, then the fourteen of the report list. A window added
// to either needs its name here, or the real class would be opened in place of a probe.
const char* const targets[] = {
    "w_otkupm", "w_paleta_sif", "w_ambalaza", "w_amb_promet", "w_paletne_liste", "w_otkup_podesavanje",
    "w_otkup_uporedni_otkupljivac_proizv", "w_otkup_obr_rob", "w_otkup_kepu", "w_otkup_zbirni",
    "w_amb_po_komitentu", "w_otkup_promet_robe_po_komitentima", "w_otkup_promet_robe_po_komitentu_detail",
    "w_amb_po_komitentu_detail", "w_amb_bez_otkupljivaca", "w_uku_amb_bez_otkupljivaca", "w_uku_amb_otkupljivaci",
    "w_otkup_promet_robe_zbirno", "w_otkup_uporedni_opsti", "w_otkup_kartica_ambalaze", "w_otkup_obr_rob_izv",
    "w_otkup_uporedni_opsti_zb", "w_proizvodjaci_teren_po_komitentima", "w_palete_zatvorene_koriscene"};

class glavni_test : public ::testing::Test {
protected:
    // Done once for all tests of this suite: the probes are registered, then the frame in which
    // the sheets open is created. Each probe factory holds its own copy of the name.
    static void SetUpTestSuite() {
        qt_app();
        for (const char* t : targets) register_window(t, [n = std::string(t)] { return new probe(n); });
        open_frame();
    }
    static void TearDownTestSuite() {
        close_frame();
        // the real classes come back for whatever runs next in this binary
    }
    void SetUp() override {
        opened.clear();
        how.clear();
        // The cast gives null both when nothing opened and when another class is registered under
        // this name, and the next line stops the test in either case.
        w = dynamic_cast<w_otkup_glavni*>(open_sheet("w_otkup_glavni"));
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        // Closes the probes along with the main window, so the next test finds the frame without
        // sheets.
        close_sheets(*w_proba_frame());
    }
    w_otkup_glavni* w = nullptr;
};

TEST_F(glavni_test, each_button_opens_its_window_as_a_sheet_without_a_parameter) {
    struct button_case {
        const char* control;
        const char* caption;
        const char* opens;
    };
    const button_case cases[] = {
        {"cb_1", "&Otkup", "w_otkupm"},
        {"cb_2", "Šifarnik &paleta", "w_paleta_sif"},
        {"cb_3", "Šifarnik &ambalaže", "w_ambalaza"},
        {"cb_4", "&Zaduženje ambalaže", "w_amb_promet"},
        {"cb_5", "Paletne &liste", "w_paletne_liste"},
        {"cb_podesavanje", "Podešavanje", "w_otkup_podesavanje"},
        {"cb_6", "&Uporedni pregled - otkupljivač - proizvodjači ", "w_otkup_uporedni_otkupljivac_proizv"},
        {"cb_7", "Obrada robe", "w_otkup_obr_rob"},
        {"cb_8", "Kep knjiga", "w_otkup_kepu"},
        {"cb_9", "Zbirni otkupni list", "w_otkup_zbirni"},
    };
    scripted_user user;  // nothing modal may open
    for (const auto& c : cases) {
        auto* b = w->get<button>(c.control);
        ASSERT_NE(b, nullptr) << c.control;
        EXPECT_EQ(b->get_text(), c.caption);
        opened.clear();
        how.clear();
        b->press();
        // Lets the probe's posted step run, as the sheet and modal values checked below are filled
        // in only there.
        settle();
        // Comparing the whole list demands exactly one opening, and stopping here on a mismatch
        // protects the reads of entry 0 that follow.
        ASSERT_EQ(opened, std::vector<std::string>{c.opens}) << c.control;
        EXPECT_TRUE(how[0].sheet) << c.opens;
        EXPECT_FALSE(how[0].modal) << c.opens;
        EXPECT_FALSE(how[0].had_parameter) << c.opens;
    }
}

TEST_F(glavni_test, each_report_item_opens_its_window_by_its_exact_text) {
    ASSERT_EQ(w->ddlb_izvestaji->item_count(), 14);
    const auto& items = w_otkup_glavni::report_items;
    // The list control counts from 1 and the table from 0, so item 1 is compared with entry 0 and
    // item 14 with entry 13.
    for (int i = 1; i <= 14; ++i) {
        // stored order, not sorted
        EXPECT_EQ(w->ddlb_izvestaji->item_text(i), items[size_t(i - 1)].first);
        opened.clear();
        w->ddlb_izvestaji->choose_item(i);
        settle();
        EXPECT_EQ(opened, std::vector<std::string>{std::string(items[size_t(i - 1)].second)})
            << items[size_t(i - 1)].first;
    }
    // The spelling is part of the key. The similar text with zatvorene is among those that must
    // open nothing in the next test.
    EXPECT_EQ(w->ddlb_izvestaji->item_text(14), "Palette- zartvorene - koriscene");
    EXPECT_EQ(items[13].second, "w_palete_zatvorene_koriscene");
}

TEST_F(glavni_test, a_text_that_is_no_item_opens_nothing) {
    // Near misses of real items: a blank at the end, a small first letter, a plain z for ž, and a
    // differently spelled word. The lookup must neither trim nor fold the text.
    const char* texts[] = {"", "Kartice ambalaže ", "kartice ambalaže", "Kartice ambalaze",
                           "Palette- zatvorene - koriscene", "Izveštaji"};
    for (const char* t : texts) {
        opened.clear();
        w->ddlb_izvestaji->set_text(t);
        // The handler is called directly because these texts cannot be chosen from the list. Its
        // index is 0 for every text, so only the text can decide.
        w->ddlb_izvestaji_selectionchanged(0);
        settle();
        EXPECT_TRUE(opened.empty()) << '"' << t << '"';
    }
}

TEST_F(glavni_test, a_window_not_built_yet_opens_nothing) {
    register_window("w_otkup_zbirni", nullptr);
    EXPECT_NO_FATAL_FAILURE(w->cb_9->press());
    settle();
    EXPECT_TRUE(opened.empty());
    // The registry outlives this test and the other tests press the same button, so the probe has
    // to be put back.
    register_window("w_otkup_zbirni", [] { return new probe("w_otkup_zbirni"); });
}

TEST_F(glavni_test, the_hidden_clock_holds_the_time_of_the_last_open_or_timer) {
    EXPECT_FALSE(w->st_time->visible());
    const QRegularExpression hhmmss("^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$");
    EXPECT_TRUE(hhmmss.match(QString::fromStdString(w->st_time->get_text())).hasMatch()) << w->st_time->get_text();
    // A value that is no time, so the match below proves that the timer wrote a new one. The
    // handler is called directly, which avoids waiting for a tick.
    w->st_time->set_text("x");
    w->timer();
    EXPECT_TRUE(hhmmss.match(QString::fromStdString(w->st_time->get_text())).hasMatch());
    EXPECT_FALSE(w->st_time->visible());
}

TEST_F(glavni_test, snimi_is_hidden_and_izlaz_closes_the_main_window) {
    EXPECT_FALSE(w->cb_ok->visible());
    EXPECT_FALSE(w->cb_ok->enabled());
    EXPECT_EQ(w->cb_cancel->get_text(), "Izlaz");
    // A guarded reference that turns null when the window is destroyed. The plain pointer must not
    // be used after the press, and the clean-up goes through the frame for that reason.
    window_ref gone(w);
    w->cb_cancel->press();
    settle();
    EXPECT_TRUE(gone.isNull()) << "closed and gone";
}

}  // namespace
}  // namespace otkup::testing
