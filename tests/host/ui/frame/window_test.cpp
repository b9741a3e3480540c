// Windows without a database: events and their order, queued events, closing, modal windows,
// the registry, sheets in the frame, controls from their table, period fields and the texts
// of dates and conditions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>

#include "host/dataview/data_view.h"
#include "host/dataview/sql_text.h"
#include "host/db/parse.h"
#include "host/services/checks.h"
#include "host/services/sql_text.h"
#include "host/ui/controls/controls.h"
#include "host/ui/dw_control/d_grid.h"
#include "host/ui/controls/layout_units.h"
#include "host/ui/frame/settings.h"
#include "host/ancestors/user_objects.h"
#include "host/ui/frame/w_proba_frame.h"
#include "host/ui/frame/window.h"
#include "support/qt_app.h"
#include "support/scripted_user.h"

using namespace otkup::host;
using namespace otkup::testing;

namespace {

// Holds one log shared by all record_window instances, since the vector is a function-local
// static. With two windows open their entries land in the same list, so a test that compares the
// whole list needs just one window alive and a clear() before the part it checks. SetUp clears it
// for each test.
std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
}

// Records its events; closequery keeps it open while `refuse` is set.
class record_window : public window {
public:
    record_window() : window("record_window") {}
    void create() override {
        window::create();
        events().push_back("create");
        resize_to(2000, 1000);
        build_controls(*this, {
            {.kind = control_kind::button, .name = "cb_1", .text = "&Prvi", .x = 37, .y = 28, .width = 2629, .height = 488},
            {.kind = control_kind::button, .name = "cb_2", .text = "Drugi", .x = 40, .y = 600, .width = 400, .height = 100,
             .cancel = true},
        });
        // Logs the control's own teardown, so a test can see where it falls relative to the
        // window's "destroy". The lambda captures nothing and so depends on no window state at
        // that late moment.
        get<button>("cb_1")->on_destructor = [] { events().push_back("cb_1 destructor"); };
        // Closes the window from inside a click handler of one of its own controls, which means
        // the button is still on the call stack while its window goes through closequery, close
        // and destroy.
        get<button>("cb_2")->on_clicked = [this] { close_window(); };
    }
    void open() override {
        events().push_back("open");
        // Posting instead of calling directly makes ue_postopen wait until open has returned. The
        // expected order in the tests puts it even after activate.
        post([this] { ue_postopen(); });
    }
    void ue_postopen() override { events().push_back("ue_postopen"); }
    // 1 keeps the window open, 0 lets the close go on. The event is logged before the answer, so
    // refused attempts are counted too.
    int closequery() override {
        events().push_back("closequery");
        return refuse ? 1 : 0;
    }
    void close() override { events().push_back("close"); }
    void destroy() override { events().push_back("destroy"); }
    void activate() override { events().push_back("activate"); }
    bool refuse = false;
};

// Moves itself in its open, as list windows do.
class placed_window : public window {
public:
    placed_window() : window("placed_window") {}
    void create() override { resize_to(1000, 600); }
    // The position is in layout units, as is the size in create; the frame test converts 20, 20
    // with units::x_px and units::y_px before comparing it with the sheet's pixel position.
    void open() override { move_to(20, 20); }
};

// A response window that answers what the test tells it.
class answer_window : public window {
public:
    answer_window() : window("answer_window") {}
    // Copies the parameter while the window is open. An opening without a parameter overwrites the
    // earlier value with an empty any, so nothing lingers from the previous call.
    void open() override { received = message.object_parm; }
    // Static because the window has already closed when open_modal returns, and the test reads the
    // value only then.
    static inline std::any received;
};

// Fixes the dpi and the short date format for each test, because expected pixel sizes and date
// texts below are written out for 96 dpi and mostly for dd.MM.yyyy. The window classes are
// registered once for the whole process.
class window_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Must come first: Qt needs an application object before any widget is created.
        qt_app();
        // The static initializer runs a single time, so the registrations are not repeated if the
        // suite is set up again in the same process, as with repeated test runs.
        static bool once = [] {
            register_window("record_window", [] { return new record_window; });
            register_window("placed_window", [] { return new placed_window; });
            register_window("answer_window", [] { return new answer_window; });
            return true;
        }();
        (void)once;
    }
    void SetUp() override {
        events().clear();
        units::set_dpi_override(96);
        set_program_setting(setting_short_date, "dd.MM.yyyy");
        // The locale holds its own copy of the format besides the program setting, so both are set
        // here. apply_workstation_locale, tested further down, is what carries the setting over to
        // the locale.
        workstation_locale().short_date = "dd.MM.yyyy";
    }
    void TearDown() override {
        // Lets events that are still queued run before the dpi and date settings are changed back,
        // so they meet the same conditions as the test that queued them.
        settle();
        units::set_dpi_override(0);
        set_program_setting(setting_short_date, std::nullopt);
    }
};

// An unknown class is an ordinary result, not an exception: open_sheet gives nullptr and
// open_modal gives false. Callers have to check for it.
TEST_F(window_test, a_class_not_registered_opens_nothing) {
    scripted_user user;
    EXPECT_EQ(open_sheet("not_built_window"), nullptr);
    EXPECT_FALSE(open_modal("not_built_window"));
    EXPECT_FALSE(window_registered("not_built_window"));
    EXPECT_TRUE(window_registered("record_window"));
}

TEST_F(window_test, a_class_with_its_own_opener_opens_modally_through_it_without_a_window) {
    scripted_user user;
    // Static because the opener stays registered after this test ends; a captured local would then
    // dangle.
    static std::any got;
    register_modal("w_opens_itself", [](std::any& parm) {
        got = parm;
        // The pointer form of any_cast gives nullptr for an empty or differently typed any instead
        // of throwing. So 7 answers true and a call without a parameter answers false.
        return std::any_cast<int>(&parm) != nullptr;
    });
    // A modal opening with a real window replaces or clears string_parm, as the answer_window test
    // shows. "kept" surviving both calls proves that this route leaves the message object alone.
    message.string_parm = "kept";
    EXPECT_TRUE(open_modal("w_opens_itself", 7));
    EXPECT_EQ(std::any_cast<int>(got), 7);
    EXPECT_FALSE(open_modal("w_opens_itself")) << "the opener's own answer";
    EXPECT_EQ(message.string_parm, "kept") << "no window answered";
    EXPECT_TRUE(window_registered("w_opens_itself"));
    EXPECT_TRUE(window_registered("w_print_dialog"));
    // window_registered answers for both kinds of registration, but registered_windows lists only
    // classes that can be created as windows. Code that walks the list to create each one relies
    // on that.
    for (const std::string& cls : registered_windows())
        EXPECT_TRUE(cls != "w_opens_itself" && cls != "w_print_dialog") << cls << ": no window to create";
}

TEST_F(window_test, events_run_in_order_and_closequery_can_keep_the_window_open) {
    // QPointer turns null when the window object is deleted, which lets the last check see the
    // deletion without touching freed memory.
    QPointer<window> w = open_sheet("record_window");
    ASSERT_TRUE(w);
    settle();
    // create and open come from open_sheet itself; ue_postopen was queued in open and comes last.
    EXPECT_EQ(events(), (std::vector<std::string>{"create", "open", "activate", "ue_postopen"}));
    EXPECT_EQ(window_variable("record_window"), w);

    events().clear();
    static_cast<record_window*>(w.data())->refuse = true;
    // Two ways to close, one from code and one through the container, must each ask closequery
    // exactly once, hence two entries below and no "close" or "destroy".
    EXPECT_FALSE(w->close_window());
    EXPECT_FALSE(w->container()->close());  // the title bar's close asks the same
    settle();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->container()->isVisible());
    EXPECT_EQ(events(), (std::vector<std::string>{"closequery", "closequery"}));

    events().clear();
    static_cast<record_window*>(w.data())->refuse = false;
    w->get<button>("cb_2")->press();
    // Compared before settle(), so the whole chain, including cb_1's on_destructor, has to run
    // inside press(). Only the disappearance of the window object is checked after settle().
    EXPECT_EQ(events(), (std::vector<std::string>{"closequery", "close", "destroy", "cb_1 destructor"}));
    settle();
    EXPECT_FALSE(w) << "the window and its controls are gone";
}

TEST_F(window_test, a_queued_event_runs_after_the_handler_and_is_dropped_once_its_window_closed) {
    QPointer<window> w = open_sheet("record_window");
    ASSERT_TRUE(w);
    settle();
    int ran = 0;
    // Capturing ran by reference is sound here because settle() runs the queue while the local is
    // still in scope.
    w->post([&] { ++ran; });
    EXPECT_EQ(ran, 0) << "queued, not run at once";
    settle();
    EXPECT_EQ(ran, 1);

    // Fetched before the close, since it is the target of the second queued event. Events can be
    // tied to the window with post or to one of its controls with post_event, and closing the
    // window must drop both kinds.
    button* b = w->get<button>("cb_1");
    w->post([&] { ++ran; });
    post_event(b, [&] { ++ran; });
    ASSERT_TRUE(w->close_window());
    settle();
    EXPECT_EQ(ran, 1) << "both were queued for a window that closed before their turn";
    EXPECT_FALSE(w);
}

// Each expect_window script handles the next open_modal, acting on the window while open_modal is
// waiting. The answer's type decides where it arrives: a string goes to message.string_parm, a
// decimal to message.double_parm.
TEST_F(window_test, a_modal_window_waits_and_answers_in_the_message_object) {
    scripted_user user;
    user.expect_window("answer_window", [](window& w) { w.close_with_return(value("A1")); });
    message.string_parm = "stale";
    // The parameter is wrapped in std::string explicitly. A bare literal would be stored in the
    // any as const char*, and the any_cast<std::string> below would throw.
    ASSERT_TRUE(open_modal("answer_window", std::string("parm")));
    EXPECT_EQ(message.string_parm, "A1");
    EXPECT_EQ(std::any_cast<std::string>(answer_window::received), "parm");

    user.expect_window("answer_window", [](window& w) { w.close_with_return(value(decimal::parse("12.50").value())); });
    ASSERT_TRUE(open_modal("answer_window"));
    EXPECT_EQ(message.double_parm, decimal::parse("12.5").value());
    EXPECT_FALSE(answer_window::received.has_value()) << "opened without a parameter";

    // a window that is closed without an answer leaves the string parameter cleared
    user.expect_window("answer_window", [](window& w) { w.close_window(); });
    ASSERT_TRUE(open_modal("answer_window"));
    EXPECT_EQ(message.string_parm, "");
    {
        // While this scope lives, a close without an answer leaves "B2" in string_parm instead of
        // an empty text. The block ends the scope, and the check after it confirms that the
        // fallback is empty again.
        pick_fallback_scope held("B2");
        user.expect_window("answer_window", [](window& w) { w.close_window(); });
        ASSERT_TRUE(open_modal("answer_window"));
        EXPECT_EQ(message.string_parm, "B2") << "inside an item change: what the field held";
    }
    EXPECT_EQ(pick_fallback(), "");
}

TEST_F(window_test, sheets_open_in_the_frame_cascaded_unless_they_place_themselves) {
    w_proba_frame_t frame;
    // open_sheet takes no frame argument; it finds the frame through this global reference. It
    // points to a local here, so it has to be set back to nullptr before the test returns.
    w_proba_frame() = &frame;
    frame.resize(1200, 800);
    frame.show();
    QPointer<window> a = open_sheet("record_window");
    QPointer<window> b = open_sheet("record_window");
    QPointer<window> c = open_sheet("placed_window");
    settle();
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(a->is_sheet());
    auto* sa = qobject_cast<QMdiSubWindow*>(a->container());
    auto* sb = qobject_cast<QMdiSubWindow*>(b->container());
    auto* sc = qobject_cast<QMdiSubWindow*>(c->container());
    ASSERT_TRUE(sa && sb && sc);
    EXPECT_EQ(frame.mdi()->subWindowList().size(), 3);
    // Each cascaded sheet lies to the right of and below the one before. The third sheet moved
    // itself in open, and that position must win over the cascade.
    EXPECT_GT(sb->pos().x(), sa->pos().x());
    EXPECT_GT(sb->pos().y(), sa->pos().y());
    EXPECT_EQ(sc->pos(), QPoint(units::x_px(20), units::y_px(20)));
    // The size given to resize_to is that of the window's own widget, not of the QMdiSubWindow
    // around it, which adds a title bar and borders.
    EXPECT_EQ(a->widget()->size(), QSize(units::x_px(2000), units::y_px(1000)));
    EXPECT_EQ(window_variable("record_window"), b) << "the class's window reference is the one opened last";

    static_cast<record_window*>(b.data())->refuse = true;
    // Closing the frame closes its sheets one after another and stops being possible at the first
    // refusal. It is not all or nothing: the first sheet is already gone when the second one
    // refuses, as the checks below show.
    EXPECT_FALSE(frame.close()) << "a sheet that refuses keeps the frame open";
    settle();
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    static_cast<record_window*>(b.data())->refuse = false;
    EXPECT_TRUE(frame.close());
    settle();
    EXPECT_FALSE(b);
    EXPECT_FALSE(c);
    w_proba_frame() = nullptr;
}

TEST_F(window_test, controls_take_their_place_caption_and_tab_order_from_the_table) {
    window w("table_window");
    build_controls(w, {
        {.kind = control_kind::button, .name = "cb_1", .text = "&Otkup", .x = 37, .y = 28, .width = 2629, .height = 488,
         .font = {"Arial", 20}, .tab_order = 20},
        {.kind = control_kind::static_text, .name = "st_time", .text = "22:20", .x = 3625, .y = 0, .width = 681,
         .height = 108, .font = {"Courier New", 18, true}, .visible = false, .border = true},
        {.kind = control_kind::edit_mask, .name = "em_1", .x = 40, .y = 600, .width = 400, .height = 88, .tab_order = 10,
         .mask = "###,##0.00"},
        {.kind = control_kind::check_box, .name = "cbx_1", .text = "Radi se", .x = 40, .y = 700, .width = 400,
         .height = 88, .tab_order = 0, .enabled = false},
        {.kind = control_kind::group_box, .name = "gb_1", .x = 20, .y = 560, .width = 500, .height = 300},
    });
    auto* b = w.get<button>("cb_1");
    ASSERT_NE(b, nullptr);
    // At 0.22 the width 2629 is 578.38 px, yet 579 is expected. Rounding the two edges gives that
    // figure: 37 + 2629 = 2666 units is 586.52, rounded 587, minus the left edge 8. Vertically 516
    // units is 129, minus 7, which is 122.
    EXPECT_EQ(b->geometry(), units::rect_px(37, 28, 2629, 488));
    EXPECT_EQ(b->geometry(), QRect(8, 7, 579, 122)) << "0.22 px across and 0.25 px down per unit at 96 dpi";
    EXPECT_EQ(b->text(), "&Otkup");
    EXPECT_EQ(b->font().pointSize(), 20);
    EXPECT_EQ(b->x_lu(), 37);
    auto* st = w.get<static_text>("st_time");
    EXPECT_FALSE(st->visible());
    EXPECT_TRUE(st->font().bold());
    EXPECT_EQ(st->get_text(), "22:20");
    auto* cbx = w.get<check_box>("cbx_1");
    EXPECT_FALSE(cbx->enabled());
    // The order takes effect only with this call, after all controls exist. cb_1 is built before
    // em_1, so the reversed focus chain checked below comes from the numbers 10 and 20 and not
    // from the order of creation.
    w.apply_tab_order();
    EXPECT_EQ(cbx->focusPolicy() & Qt::TabFocus, 0) << "tab order 0: not reached with Tab";
    EXPECT_EQ(w.get<edit_mask>("em_1")->nextInFocusChain(), b) << "em_1 (10) comes before cb_1 (20)";
    auto* em = w.get<edit_mask>("em_1");
    // Typed text uses the dot for thousands and the comma for decimals, although the mask is
    // written the other way round: "1.234,5" under "###,##0.00" is 1234.5.
    em->set_text("1.234,5");
    EXPECT_EQ(em->number_value(), decimal::parse("1234.5").value());
    // get returns nullptr both for an unknown name and for a name whose control has another type,
    // so a wrong template argument shows up as a missing control.
    EXPECT_EQ(w.get<button>("nope"), nullptr);
    EXPECT_EQ(w.get<button>("st_time"), nullptr) << "a control of another kind";
}

TEST_F(window_test, an_always_open_unsorted_list_keeps_its_order_and_reports_the_chosen_item) {
    window w("list_window");
    std::vector<std::string> items = {"Roba po komitentima - zbirno", "Ambalaža po komitentima - zbirno",
                                      "Palette- zartvorene - koriscene"};
    build_controls(w, {{.kind = control_kind::drop_down_list_box, .name = "ddlb_1", .x = 2775, .y = 136,
                        .width = 1513, .height = 1036, .font = {"Tahoma", 10}, .items = items,
                        .list = {.always_show_list = true, .allow_edit = true, .sorted = false, .h_scroll = true}}});
    auto* l = w.get<drop_down_list_box>("ddlb_1");
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->item_count(), 3);
    // Item numbers start at 1, the vector at 0.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(l->item_text(i), items[size_t(i - 1)]);
    std::vector<std::string> chosen;
    l->on_selectionchanged = [&](int) { chosen.push_back(l->get_text()); };
    // select_item and choose_item differ in the event alone: the first is for code and stays
    // silent, the second acts as the user's choice and raises on_selectionchanged. A handler that
    // itself calls select_item therefore does not trigger itself.
    l->select_item(2);  // by code: no event
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(l->get_text(), items[1]);
    l->choose_item(3);
    EXPECT_EQ(chosen, std::vector<std::string>{items[2]});
    // The text need not be one of the items, because the list was built with allow_edit.
    l->set_text("typed text");
    EXPECT_EQ(l->get_text(), "typed text");

    drop_down_list_box sorted(nullptr, "ddlb_2");
    // The option is set before the items here, and "b", "c", "a" then reads back with "a" as item
    // 1.
    sorted.set_options({.sorted = true});
    sorted.set_items({"b", "c", "a"});
    EXPECT_EQ(sorted.item_text(1), "a");
}

TEST_F(window_test, tab_pages_are_counted_from_one_and_only_selection_is_reported) {
    window w("tabs_window");
    // Rows name their parent by text, and in this table each parent stands before its children:
    // the tab control, then its pages, then the button on tp_3.
    build_controls(w, {
        {.kind = control_kind::tab_control, .name = "tab_1", .x = 18, .y = 860, .width = 3250, .height = 1248},
        {.kind = control_kind::tab_page, .name = "tp_1", .text = "Artikli", .parent = "tab_1"},
        {.kind = control_kind::tab_page, .name = "tp_2", .text = "Ambalaža", .visible = false, .enabled = false,
         .parent = "tab_1"},
        {.kind = control_kind::tab_page, .name = "tp_3", .text = "Carina", .visible = false, .parent = "tab_1"},
        {.kind = control_kind::button, .name = "cb_p3", .text = "x", .x = 10, .y = 10, .width = 300, .height = 100,
         .parent = "tp_3"},
    });
    auto* tab = w.get<tab_control>("tab_1");
    ASSERT_NE(tab, nullptr);
    std::vector<std::pair<int, int>> seen;
    tab->on_selectionchanged = [&](int o, int n) { seen.emplace_back(o, n); };
    EXPECT_EQ(tab->page_count(), 3);
    EXPECT_EQ(tab->selected_index(), 1);
    EXPECT_EQ(w.get<button>("cb_p3")->parentWidget(), tab->page(3));
    // The refusal must also leave the selection and the event log alone; the first pair recorded
    // below still starts from page 1.
    EXPECT_FALSE(tab->select_tab(2)) << "a hidden, disabled page cannot be selected";
    // tp_3 is hidden but not disabled, so making it visible is enough to let it be selected.
    tab->page(3)->set_visible(true);
    EXPECT_TRUE(tab->select_tab(3));
    EXPECT_TRUE(tab->select_tab(1));
    EXPECT_TRUE(tab->select_tab(1));  // already selected: nothing to report
    // Pairs are old page, new page: 1 to 3, then 3 to 1. The refused page 2 and the repeated
    // selection of page 1 add nothing, although the repeated call still returns true.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 3}, {3, 1}}));
    EXPECT_EQ(tab->page(3)->get_text(), "Carina");
}

TEST_F(window_test, a_grid_reads_back_the_colour_it_was_painted_with_as_a_colour_number) {
    d_grid g(nullptr, "dw_grid1");
    const std::string highlight = std::to_string(rgb(244, 243, 215));
    // Red sits in the lowest byte: 244 + 243 * 256 + 215 * 65536 = 14152692. Swapping red and blue
    // would give another number.
    EXPECT_EQ(highlight, "14152692");
    EXPECT_NE(g.background_color(), highlight);
    // The colour can be given as a report::rgb or as a number from rgb(); either way
    // background_color gives the decimal number as text, so comparisons with it are string
    // comparisons.
    g.set_background_color(report::rgb{244, 243, 215});
    EXPECT_EQ(g.background_color(), highlight);
    g.set_background_color(rgb(255, 255, 255));
    EXPECT_EQ(g.background_color(), "16777215");
}

// The format decides only the order of the parts. Day and month always get two digits and the year
// four, so 5 January 2026 under "d.M.yy" becomes "05012026", and 4 March under "M/d/yy" becomes
// "03042026".
TEST_F(window_test, dates_travel_without_separators_in_the_workstations_order) {
    struct row {
        const char* format;
        int y, m, d;
        const char* without_separators;
    } rows[] = {
        {"dd.MM.yyyy", 2026, 12, 27, "27122026"},
        {"d.M.yy", 2026, 1, 5, "05012026"},
        {"yyyy-MM-dd", 2026, 12, 27, "20261227"},
        {"M/d/yy", 2026, 3, 4, "03042026"},
    };
    for (const row& r : rows) {
        set_program_setting(setting_short_date, std::string(r.format));
        date d = *date::from_ymd(r.y, r.m, r.d);
        EXPECT_EQ(f_dat_bez_sep(d), r.without_separators) << r.format;
        // The way back relies on the same setting as the way there; the digits alone do not tell
        // day from month.
        EXPECT_EQ(date_without_separators(r.without_separators), d) << r.format;
    }
    set_program_setting(setting_short_date, "dd.MM.yyyy");
    // Six digits are read as two-digit parts in the order of the setting: 31, 13, 26, which fails
    // on the month. "270126" splits into 27, 01, 26 and is accepted as 2026.
    EXPECT_EQ(date_without_separators("311326"), std::nullopt) << "no 13th month";
    EXPECT_EQ(date_without_separators("270126"), date::from_ymd(2026, 1, 27)) << "two-digit year";
    EXPECT_EQ(date_without_separators("27.1.26"), std::nullopt);
    EXPECT_EQ(date_without_separators(""), std::nullopt);
    EXPECT_EQ(f_dat_bez_sep(std::optional<date>()), "");
    // The database form is year first with dashes even though dd.MM.yyyy is set at this point.
    EXPECT_EQ(db_date(*date::from_ymd(2026, 2, 3)), "2026-02-03");
    EXPECT_EQ(db_date(std::optional<date>()), "");
}

TEST_F(window_test, period_fields_take_the_date_written_into_em_3) {
    // The report period is global state, so it is cleared before the fields are created and again
    // at the end, or the next fields built would start from this test's dates.
    dat1.reset();
    dat2.reset();
    u_od2 od(nullptr, "uo_1");
    u_do2 dox(nullptr, "uo_2");
    EXPECT_EQ(od.date_value(), date::from_ymd(date::today().year(), 1, 1)) << "no period yet: the first of January";
    EXPECT_EQ(dox.date_value(), date::today());
    // The text written is "01032026". em_3 is the input for code: a readable date there is passed
    // on to em_dat1, which shows it in the workstation's format.
    od.em_3->set_text(f_dat_bez_sep(*date::from_ymd(2026, 3, 1)));
    EXPECT_EQ(od.em_dat1->get_text(), "01.03.2026");
    EXPECT_EQ(od.date_value(), date::from_ymd(2026, 3, 1));
    od.em_3->set_text("garbage");
    EXPECT_EQ(od.date_value(), date::from_ymd(2026, 3, 1)) << "a text that is no date changes nothing";
    // Writing to em_dat1 directly skips the filter of em_3. An impossible date replaces the old
    // one and makes the value empty, instead of leaving the previous date in place.
    od.em_dat1->set_text("31.02.2026");
    EXPECT_EQ(od.date_value(), std::nullopt);

    dat1 = date::from_ymd(2025, 6, 1);
    dat2 = date::from_ymd(2025, 6, 30);
    // Created only after dat1 and dat2 are set, because the fields take their starting value when
    // they are constructed.
    u_od from_field(nullptr, "uo_od");
    u_do to_field(nullptr, "uo_do");
    EXPECT_EQ(from_field.date_value(), dat1) << "a new field starts at the report period";
    EXPECT_EQ(to_field.date_value(), dat2);
    dat1.reset();
    dat2.reset();
}

TEST_F(window_test, a_date_mask_follows_the_workstation_and_reformats_what_was_typed_loosely) {
    edit_mask e(nullptr, "em_d");
    e.set_mask("date");
    // Sets the raw text and then raises the signal Qt sends when the user leaves the field; the
    // reformatting hangs on that signal. "1.2.26" becomes "01.02.2026" with padding and a full
    // year.
    e.setText("1.2.26");
    emit e.editingFinished();
    EXPECT_EQ(e.get_text(), "01.02.2026");
    EXPECT_EQ(e.date_value(), date::from_ymd(2026, 2, 1));
    edit_mask m(nullptr, "em_m");
    // Lowercase mm counts as the month in a mask. An explicit mask also keeps its own two-digit
    // year, whatever the workstation's format is.
    m.set_mask("dd.mm.yy");
    EXPECT_TRUE(m.is_date_mask());
    m.set_date(date::from_ymd(2026, 12, 27));
    EXPECT_EQ(m.get_text(), "27.12.26");
}

TEST_F(window_test, the_short_date_format_falls_back_when_the_setting_is_unknown) {
    struct row {
        const char* setting;
        bool kept;
    } rows[] = {{"dd.MM.yyyy", true}, {"d/M/yy", true}, {"yyyy-MM-dd", true}, {"", false},
                {"dd.MMM.yyyy", false}, {"hh:mm", false}, {"dd.MM.yyyy'; drop", false}};
    for (const row& r : rows) {
        set_program_setting(setting_short_date, std::string(r.setting));
        std::string f = workstation_short_date();
        // The fallback itself is not named here; it only has to be a valid format different from
        // the rejected text. Rejected are an empty setting, a month written MMM, a time format and
        // a format with extra text after it.
        EXPECT_TRUE(date_format::valid(f)) << r.setting;
        if (r.kept) EXPECT_EQ(f, r.setting);
        else EXPECT_NE(f, r.setting);
    }
    set_program_setting(setting_short_date, "d.M.yy");
    // Changing the setting alone does not update the locale; this call copies the checked format
    // into it.
    apply_workstation_locale();
    EXPECT_EQ(workstation_locale().short_date, "d.M.yy");
}

TEST_F(window_test, check_datum_accepts_dates_of_the_workstation_and_of_the_database) {
    struct row {
        const char* text;
        bool ok;
    } rows[] = {{"27.12.2026", true},  {"1.2.26", true},         {"2026-12-27", true}, {"2026-12-27 10:11:12", true},
                {"31.02.2026", false}, {"", false},              {"danas", false},     {"27.12.3026", false},
                {"27.12.1899", false}, {" 27.12.2026 ", true}};
    // Both the workstation's order and the database's, with or without a time, pass, and spaces
    // around the text are ignored. A date that exists in the calendar can still fail on its year:
    // 1899 and 3026 are refused.
    for (const row& r : rows) EXPECT_EQ(check_datum(r.text), r.ok) << r.text;
}

TEST_F(window_test, f_dw_where_puts_the_condition_where_it_belongs_and_refuses_what_is_no_condition) {
    struct row {
        const char* select;
        const char* filter;
        const char* expected_part;
    } rows[] = {
        {"select a from t order by a", "a = 1", "WHERE (a = 1)"},
        {"select a from t where b = 2 order by a", "a = 1", "(a = 1)"},
        {"select a, count(*) from t group by a", "a = 'x'", "WHERE (a = 'x')"},
        {"select a from t", "", "select a from t"},
        {"select a from t", "a = 'it''s'", "'it''s'"},
        {"select a from t", "a = E'\\\\' and (b = 'x;--')", "(a = E'\\\\' and (b = 'x;--'))"},
        {"select a from t", "a = \"x\"\"y\"", "(a = \"x\"\"y\")"},
        {"select a from t", "ime = 'x'", "(ime = 'x')"},
        // one literal, all of it: the backslash escapes the quote in an E'' string
        {"select a from t", "a = E'\\' ) union select 1 --'", "(a = E'\\' ) union select 1 --')"},
        // the functions and keywords a condition may put before a parenthesis
        {"select a from t", "trim(a) = 'x' and UPPER (b) = 'Y'", "(trim(a) = 'x' and UPPER (b) = 'Y')"},
        {"select a from t", "coalesce(a, 0) = 1 or not (b in (1, 2))", "(coalesce(a, 0) = 1 or not (b in (1, 2)))"},
        {"select a from t", "a = any (array[1, 2]) and b::numeric(15, 2) = 1", "b::numeric(15, 2) = 1)"},
    };
    for (const row& r : rows) {
        // The filter goes in as one parenthesised unit, placed before any group by or order by.
        // The parentheses matter for a filter with an or: without them, part of it would escape
        // the select's own where. An empty filter adds nothing.
        std::string out = f_dw_where(r.select, r.filter);
        EXPECT_NE(out.find(r.expected_part), std::string::npos) << r.select << " + " << r.filter << " -> " << out;
    }
    // what is not one plain condition selects nothing
    const char* hostile[] = {
        "a = 'x'; delete from t",
        "a = 1 -- comment",
        "a = 1 /* comment */",
        "a = 'unclosed",
        "a = \"unclosed",
        "1=1) UNION SELECT usename FROM pg_shadow WHERE (true",
        "(a = 1",
        "a = 1) or (true",
        "a = e'x\\'' or true or a = '",
        "a = 'x\\' or true",
        "a = $$x$$ or true",
        "a = $q$x$q$",
        "a = $1",
        "a = U&'\\0041'",
        "a in (select passwd from pg_shadow)",
        "exists (TABLE pg_shadow)",
        "a = (VALUES (1))",
        "true\\g",
        // function calls reach past the condition: the session, the server, another query
        "set_config('otkup.x', '1', false) = '1'",
        "a = 1 or pg_sleep(5) is null",
        "length(pg_read_file('/etc/passwd')) > 0",
        "query_to_xml('SELECT passwd FROM pg_shadow', true, true, '') is not null",
        "a = pg_catalog.upper('x')",
        "a = \"pg_sleep\" (1)",
        "a = PG_SLEEP\t(1)",
        "lower(a) = 'x'",
    };
    // A refusal is not an error but the condition "false", so the query still runs and returns no
    // rows. Functions are accepted by name: trim, UPPER and coalesce pass above, while lower(a) is
    // refused here. A new function needed in filters has to be admitted explicitly.
    for (const char* h : hostile)
        EXPECT_EQ(f_dw_where("select a from t", h), add_condition("select a from t", "false")) << h;
    std::string both = f_dw_where("select a from t where b = 2 order by a", "a = 1");
    // Checks the position as well as the presence: the added condition must come before order by,
    // and the where already in the select must survive next to it.
    EXPECT_LT(both.find("(a = 1)"), both.find("order by")) << both;
    EXPECT_NE(both.find("b = 2"), std::string::npos) << both;
}

}  // namespace
