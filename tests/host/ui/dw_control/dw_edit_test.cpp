// Editing through the data view control as a clerk does it: enter a field, type, leave with Tab.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>

#include "host/ui/dw_control/dw_control.h"
#include "host/ui/controls/layout_units.h"
#include "sample_views.h"
#include "support/qt_app.h"
#include "support/scripted_user.h"

using namespace otkup::host;
using namespace otkup::testing;

namespace {

// Each test opens a real control on a sample definition and drives it with key, mouse and focus
// events, then compares the editor, the row and the messages. A typed text travels from the editor
// through parsing and the column's rule into the row, and then to on_item_changed. The message
// sink and the dpi override are shared by all controls, so SetUp replaces them and TearDown puts
// them back; the forms need an active window, or no field would hold the focus.
class dw_edit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qt_app(); }
    void SetUp() override {
        saved_sink_ = dw_control::message_sink;
        // The lambda keeps a pointer to this fixture, so it must not outlive the test. Refusals
        // land in messages, where a test can count them, and no box waits for a click.
        dw_control::message_sink = [this](const std::string& m) { messages.push_back(m); };
        workstation_locale() = locale_settings{};
        units::set_dpi_override(96);
    }
    void TearDown() override {
        dw_control::message_sink = saved_sink_;
        units::set_dpi_override(0);
    }

    // A shown form with one row, as a window would open it.
    std::unique_ptr<dw_control> open_form(std::shared_ptr<const data_view_def> def) {
        auto dw = std::make_unique<dw_control>(nullptr, "dw_1");
        dw->set_data_object(std::move(def));
        // The row is there before the form is shown; without one there would be no item to enter
        // or change.
        dw->dv().insert_row();
        dw->resize(900, 600);
        dw->show();
        // Qt reports a focus widget only for the active window. Asking for activation and then
        // processing the events lets the window get there before a test enters a field.
        dw->activateWindow();
        QApplication::processEvents();
        return dw;
    }

    // The field widgets carry their column's name as object name. The result is null when the
    // column is drawn by some other kind of widget, such as a combo box.
    QLineEdit* editor(dw_control& dw, const char* column) { return dw.findChild<QLineEdit*>(column); }

    std::vector<std::string> messages;

private:
    std::function<void(const std::string&)> saved_sink_;
};

TEST_F(dw_edit, typed_text_is_parsed_for_the_column_or_refused_with_its_message) {
    struct row {
        std::shared_ptr<data_view_def> (*def)();
        const char* column;
        value before;
        const char* typed;
        bool taken;
        value after;  // what the row holds afterwards
    };
    // The fields start with a value, so a refusal that leaves the old value can be told from one
    // that empties the field.
    const value weight = value(decimal::of("100"));
    const auto day = [](int y, int m, int d) { return value(*date::from_ymd(y, m, d)); };
    // Number texts may use the comma or the point as decimal sign: 1.234,56 reads the point as
    // grouping, while 1234.5 reads it as the decimal sign. 12,3456 is rounded to the column's
    // three decimals, 12.346. An empty text is accepted and stored as null, and the year 24
    // becomes 2024.
    const row rows[] = {
        {line_form, "bruto", weight, "1234,5", true, value(decimal::of("1234.5"))},
        {line_form, "bruto", weight, "1.234,56", true, value(decimal::of("1234.56"))},
        {line_form, "bruto", weight, "1234.5", true, value(decimal::of("1234.5"))},
        {line_form, "bruto", weight, "12,3456", true, value(decimal::of("12.346"))},
        {line_form, "bruto", weight, "abc", false, weight},
        {line_form, "bruto", weight, "12,5kg", false, weight},
        {line_form, "bruto", weight, "", true, value()},
        {line_form, "roba", value("A1"), "ABCDEFG", false, value("A1")},  // 7 characters, the column holds 6
        {line_form, "roba", value("A1"), "B'2", true, value("B'2")},
        {line_form, "roba", value("A1"), "B2", true, value("B2")},
        {line_form, "roba", value("A1"), "", true, value()},
        {header_form, "datum", day(2024, 1, 2), "15.03.2024", true, day(2024, 3, 15)},
        {header_form, "datum", day(2024, 1, 2), "15.3.24", true, day(2024, 3, 15)},
        {header_form, "datum", day(2024, 1, 2), "31.02.2024", false, day(2024, 1, 2)},
        {header_form, "datum", day(2024, 1, 2), "01.01.2099", false, day(2024, 1, 2)},  // the column's rule
        {header_form, "dokument", value("7"), "12345678901", false, value("7")},
        {header_form, "dokument", value("7"), "1234567890", true, value("1234567890")},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.column) + " <- '" + r.typed + "'");
        messages.clear();
        // A fresh definition and form for each case, so a field left in refusal cannot disturb the
        // next one.
        auto dw = open_form(r.def());
        ASSERT_TRUE(dw->dv().set_item(1, r.column, r.before));
        int changes = 0;
        // Attached after the starting value is set, so only the typed text can be counted. The
        // comma expression counts the call and answers 0, which accepts the change.
        dw->on_item_changed = [&](const std::string&, const std::string&, long) { return ++changes, 0; };
        type(*dw, r.column, r.typed);
        EXPECT_EQ(dw->dv().get_item(1, r.column), r.after) << dw->dv().get_item(1, r.column).display();
        EXPECT_EQ(changes, r.taken ? 1 : 0);
        if (r.taken) {
            EXPECT_TRUE(messages.empty());
        } else {
            // Exactly one message: keeping the focus in the refused field must not set off a
            // second check of the same text.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_FALSE(messages[0].empty());
            // The focus stays in the field with the typed text, for the clerk to put right.
            EXPECT_EQ(dw->get_column_name(), r.column);
            EXPECT_EQ(editor(*dw, r.column)->text().toStdString(), r.typed);
            EXPECT_TRUE(dw->isActiveWindow());
            EXPECT_EQ(QApplication::focusWidget(), editor(*dw, r.column));
        }
        if (std::string(r.typed) == "01.01.2099") {
            EXPECT_EQ(messages.at(0), "Datum nije ispravan!");
        }
    }
}

TEST_F(dw_edit, rule_runs_before_the_item_change_which_sees_the_new_value) {
    auto def = line_form();
    std::vector<std::string> order;
    // The definition is changed before open_form, because the control takes it as const. Index 3
    // is the bruto column.
    def->columns[3].rule = [&](const row_ctx& ctx) {
        order.push_back("rule " + ctx.gettext());
        return ctx.gettext() != "0";
    };
    def->columns[3].rule_message = "Količina mora biti različita od 0!";
    auto dw = open_form(def);
    dw->on_item_changed = [&](const std::string& data, const std::string& column, long row) {
        // The handler reads the row as well as its argument: it is given the text as typed, 12,5,
        // while the row already holds the parsed number 12.5.
        order.push_back("changed " + column + " " + data + " row " + std::to_string(row) + " holds " +
                        dw->dv().get_item(row, column).number()->to_string(1));
        return 0;
    };
    type(*dw, "bruto", "12,5");
    type(*dw, "bruto", "0");
    // The second entry stops at the rule: "0" brings "rule 0" and no change event, so the row
    // still holds 12.5 from the first.
    EXPECT_EQ(order, (std::vector<std::string>{"rule 12,5", "changed bruto 12,5 row 1 holds 12.5", "rule 0"}));
    EXPECT_EQ(messages, std::vector<std::string>{"Količina mora biti različita od 0!"});
    EXPECT_EQ(dw->dv().get_item_number(1, "bruto"), decimal::of("12.5"));
}

TEST_F(dw_edit, item_change_answer_one_brings_the_old_value_back) {
    auto dw = open_form(line_form());
    dw->dv().set_item(1, "bruto", decimal::of("100"));
    // An answer of 1 refuses the value after it has gone into the row, so the control has to put
    // 100 back in the row and in the editor. Any other text is answered with 0 and accepted.
    dw->on_item_changed = [&](const std::string& data, const std::string&, long) { return data == "-5" ? 1 : 0; };
    type(*dw, "bruto", "-5");
    EXPECT_EQ(dw->dv().get_item_number(1, "bruto"), decimal::of("100"));
    EXPECT_EQ(editor(*dw, "bruto")->text().toStdString(), dw->dv().edit_text(1, "bruto"));
    EXPECT_EQ(dw->get_column_name(), "bruto");  // the clerk stays on the field
    // Shows that the refusal leaves the field usable: the next value is taken as usual.
    type(*dw, "bruto", "7");
    EXPECT_EQ(dw->dv().get_item_number(1, "bruto"), decimal::of("7"));
}

TEST_F(dw_edit, an_item_change_may_close_the_window_under_the_field) {
    auto dw = open_form(line_form());
    // Ownership is given up here, because the handler deletes the control itself; a unique_ptr
    // would delete it a second time.
    dw_control* raw = dw.release();
    bool destroyed = false;
    raw->on_destructor = [&] { destroyed = true; };
    raw->on_item_changed = [&](const std::string&, const std::string&, long) {
        // The handler is a member of the control it deletes, so its captures may be gone from here
        // on. Only the constant is returned, and nothing captured is used.
        delete raw;
        return 0;
    };
    ASSERT_TRUE(raw->set_column("bruto"));
    QLineEdit* e = editor(*raw, "bruto");
    e->setText("5");
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // Once the Tab is handled, raw and its child e must not be touched. The events processed next
    // run whatever was queued, so a late step aimed at the deleted control would show itself here;
    // destroyed is a local and can still be read.
    QApplication::sendEvent(e, &tab);
    QApplication::processEvents();
    EXPECT_TRUE(destroyed);
}

TEST_F(dw_edit, item_change_sees_the_typed_text_and_a_text_it_sets_is_what_the_row_keeps) {
    auto dw = open_form(header_form());
    std::string seen;
    // As a code check does: the typed code is replaced by the one picked.
    dw->on_item_changed = [&](const std::string&, const std::string& column, long row) {
        if (column != "komitent") return 0;
        // While the handler runs, the editor still has the typed k1. The text set below replaces
        // the value that had been taken, so the row ends with K001 and not with k1.
        seen = dw->get_text();
        dw->dv().set_item(row, "kom_naziv", value("Petar Petrović"));
        dw->set_text("K001");
        return 0;
    };
    type(*dw, "komitent", "k1");
    EXPECT_EQ(seen, "k1");
    EXPECT_EQ(dw->dv().get_item_string(1, "komitent"), "K001");
    // Nobody typed in this field: its editor follows the set_item made inside the handler.
    EXPECT_EQ(editor(*dw, "kom_naziv")->text().toStdString(), "Petar Petrović");
}

TEST_F(dw_edit, code_lists_and_check_boxes_store_their_codes) {
    auto def = header_form();
    // The sample form leaves status out of the tab order, which makes it display only. It needs a
    // place there before the form is opened, or it would take no input.
    for (auto& i : def->layout->bands[0].items)
        if (i.column == "status") i.tab_order = 80;
    auto dw = open_form(def);
    dw->dv().set_item(1, "status", value(1));
    std::vector<std::string> data;
    dw->on_item_changed = [&](const std::string& d, const std::string&, long) { return data.push_back(d), 0; };
    auto* status = dw->findChild<QComboBox*>("status");
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(status->count(), 2);
    EXPECT_EQ(status->currentText().toStdString(), "U pripremi ");
    status->setCurrentIndex(1);
    // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user, so
    // the test sends it itself.
    emit status->activated(1);
    EXPECT_EQ(dw->dv().get_item(1, "status"), value(0));
    // The handler receives the text of the chosen entry, while the row stores its code, 0.
    EXPECT_EQ(data, std::vector<std::string>{"Završen"});

    auto line = open_form(line_form());
    line->dv().set_item(1, "pdv_moze", value("0"));
    auto* box = line->findChild<QCheckBox*>("pdv_moze");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), "PDV se može odbiti");
    EXPECT_FALSE(box->isChecked());
    // The click goes through the widget as a clerk's would. The column stores the texts "1" and
    // "0", so both directions are checked.
    box->click();
    EXPECT_EQ(line->dv().get_item_string(1, "pdv_moze"), "1");
    box->click();
    EXPECT_EQ(line->dv().get_item_string(1, "pdv_moze"), "0");
}

TEST_F(dw_edit, locked_and_display_only_columns_take_no_input) {
    auto dw = open_form(header_form());
    dw->dv().set_item(1, "dokument", value("15"));
    dw->lock_column("dokument", true);
    EXPECT_TRUE(dw->column_locked("dokument"));
    // Locking works at three levels: set_column refuses the column, the editor is read-only, and
    // it can no longer take the focus from a click or from Tab.
    EXPECT_FALSE(dw->set_column("dokument"));
    EXPECT_TRUE(editor(*dw, "dokument")->isReadOnly());
    EXPECT_EQ(editor(*dw, "dokument")->focusPolicy(), Qt::NoFocus);
    // Not in the tab order: display only.
    EXPECT_FALSE(dw->set_column("kom_naziv"));
    EXPECT_TRUE(editor(*dw, "kom_naziv")->isReadOnly());
    EXPECT_FALSE(dw->set_column("status"));
    // Tab from the field before a locked one skips it.
    dw->lock_column("komitent", true);
    ASSERT_TRUE(dw->set_column("datum"));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(editor(*dw, "datum"), &tab);
    QApplication::processEvents();
    ASSERT_TRUE(dw->isActiveWindow());
    EXPECT_EQ(dw->get_column_name(), "rj");
    // Unlocking has to undo all of it, so the column is entered and typed into again.
    dw->lock_column("dokument", false);
    EXPECT_TRUE(dw->set_column("dokument"));
    type(*dw, "dokument", "16");
    EXPECT_EQ(dw->dv().get_item_string(1, "dokument"), "16");
}

TEST_F(dw_edit, text_set_by_code_is_taken_by_accept_text) {
    auto dw = open_form(header_form());
    ASSERT_TRUE(dw->set_column("dokument"));
    dw->set_text("44");
    EXPECT_EQ(dw->get_text(), "44");
    // set_text changes only the editor. The row stays null until accept_text parses the text and
    // stores it, and until then a reader of the buffer does not see 44.
    EXPECT_TRUE(dw->dv().get_item(1, "dokument").is_null());
    EXPECT_TRUE(dw->accept_text());
    EXPECT_EQ(dw->dv().get_item_string(1, "dokument"), "44");
    ASSERT_TRUE(dw->set_column("datum"));
    dw->set_text("not a date");
    // A text that cannot be parsed gives false, one message and a row that is still null, so a
    // caller has to look at the answer before it saves.
    EXPECT_FALSE(dw->accept_text());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(dw->dv().get_item(1, "datum").is_null());
}

TEST_F(dw_edit, focus_and_row_events_reach_the_window) {
    auto dw = open_form(header_form());
    std::vector<std::string> items;
    dw->on_item_focus_changed = [&](long row, const std::string& c) { items.push_back(std::to_string(row) + c); };
    ASSERT_TRUE(dw->set_column("datum"));
    // Entering the field that already has the focus is not a change, so the expected list has
    // datum once.
    ASSERT_TRUE(dw->set_column("datum"));
    ASSERT_TRUE(dw->set_column("rj"));
    EXPECT_EQ(items, (std::vector<std::string>{"1datum", "1rj"}));
    EXPECT_EQ(dw->get_column_name(), "rj");

    int downs = 0;
    dw->on_downkey = [&] { ++downs; };
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(editor(*dw, "rj"), &down);
    EXPECT_EQ(downs, 1);

    // Starts at -1, so a handler that was never called cannot pass for one that saw an empty
    // buffer.
    long rows_seen = -1;
    // The handler goes through raw because unique_ptr::reset clears its pointer before it deletes
    // the object; dw is already null when on_destructor runs.
    dw_control* raw = dw.get();
    dw->on_destructor = [&] { rows_seen = raw->dv().row_count(); };
    dw.reset();
    // The one row is still there, so on_destructor is called before the buffers are torn down and
    // a window may read them in it.
    EXPECT_EQ(rows_seen, 1);
}

TEST_F(dw_edit, drop_down_lists_the_rows_of_its_data_view_and_stores_the_data_column) {
    auto units_def = std::make_shared<data_view_def>();
    units_def->name = "test_units_view";
    units_def->columns = {col("rj", col_type::text, 4), col("naziv_rj", col_type::text, 35)};
    register_data_view(units_def);
    auto def = header_form();
    // Index 4 is the rj column. The three names are the view to list, the column shown and the
    // column whose value is stored.
    def->columns[4].dddw = {"test_units_view", "naziv_rj", "rj"};
    auto dw = open_form(def);
    data_view* units = dw->dddw_child("rj");
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(dw->dddw_child("datum"), nullptr);
    const char* rows[][2] = {{"R1", "Centrala"}, {"R2", "Otkupno mesto Arilje"}};
    for (auto& r : rows) {
        long n = units->insert_row();
        units->set_item(n, "rj", value(r[0]));
        units->set_item(n, "naziv_rj", value(r[1]));
    }
    auto* combo = dw->findChild<QComboBox*>("rj");
    ASSERT_NE(combo, nullptr);
    // The rows were added after the form was opened, so opening the list has to bring its entries
    // up to date before they are counted.
    combo->showPopup();
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1).toStdString(), "Otkupno mesto Arilje");
    combo->hidePopup();
    // Entry 1 shows the unit's name, but the row receives R2, the value of the data column in the
    // same line.
    emit combo->activated(1);
    EXPECT_EQ(dw->dv().get_item_string(1, "rj"), "R2");
    // The code can be typed as well.
    ASSERT_TRUE(dw->set_column("rj"));
    combo->lineEdit()->setText("R1");
    EXPECT_TRUE(dw->accept_text());
    EXPECT_EQ(dw->dv().get_item_string(1, "rj"), "R1");
}

// The text a drop-down has beside its arrow, as the style lays it out.
int text_room(const QComboBox& c) {
    // The style lays out a combo box by these options; one that differs from the real widget, say
    // in being editable, could give another width for the text.
    QStyleOptionComboBox o;
    o.initFrom(&c);
    o.editable = c.isEditable();
    o.frame = c.hasFrame();
    o.rect = c.rect();
    // Leaves out the frame and the arrow, since a code may fit the whole widget and still be cut
    // off by the arrow.
    return c.style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, &c).width() - 4;
}

TEST_F(dw_edit, drop_down_widens_until_its_value_shows_beside_the_arrow) {
    auto units_def = std::make_shared<data_view_def>();
    units_def->name = "test_unit_codes_view";
    units_def->columns = {col("rj", col_type::text, 4), col("naziv_rj", col_type::text, 35)};
    register_data_view(units_def);
    auto def = header_form();
    // The shown and the stored column are both rj here, so the text that has to fit is the code
    // itself.
    def->columns[4].dddw = {"test_unit_codes_view", "rj", "rj"};
    auto dw = open_form(def);
    auto* combo = dw->findChild<QComboBox*>("rj");
    ASSERT_NE(combo, nullptr);
    const int laid_out = combo->width();
    // OM03 is an ordinary code; WWWW is four wide letters, the most the column's four characters
    // can ask for.
    for (const char* code : {"OM03", "WWWW"}) {
        dw->dv().set_item(1, "rj", value(code));
        EXPECT_GE(text_room(*combo), combo->fontMetrics().horizontalAdvance(code)) << code;
    }
    // Shows that the box really grew; had the laid-out width been enough from the start, the loop
    // above would prove nothing about widening.
    EXPECT_GT(combo->width(), laid_out);
    // a narrower value keeps the width the widest one needed
    const int wide = combo->width();
    dw->dv().set_item(1, "rj", value("R1"));
    EXPECT_EQ(combo->width(), wide);
}

TEST_F(dw_edit, a_field_entered_by_the_keyboard_or_the_form_is_typed_over_and_a_click_places_the_caret) {
    struct c {
        const char* name;
        const char* column;  // entered from "datum", the field between them
        std::function<void(dw_control&)> enter;
        const char* shown;   // the field's text after typing "7"
    };
    auto by_key = [](int key, Qt::KeyboardModifiers m) {
        // The key goes to whichever widget has the focus and not to a named one, so the case
        // depends on the focus being where set_column put it.
        return [key, m](dw_control&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), m); };
    };
    const c cases[] = {
        {"Tab", "komitent", by_key(Qt::Key_Tab, Qt::NoModifier), "7"},
        {"Shift+Tab", "dokument", by_key(Qt::Key_Backtab, Qt::ShiftModifier), "7"},
        {"the form's own move", "komitent", [](dw_control& dw) { dw.set_column("komitent"); }, "7"},
        {"a click at the start", "komitent",
         [](dw_control& dw) {
             QLineEdit* e = dw.findChild<QLineEdit*>("komitent");
             // Three pixels from the left edge puts the caret before the K. A click must not
             // select the whole text, so the typed 7 goes in front and gives 7K0004.
             QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, QPoint(3, e->height() / 2));
         },
         "7K0004"},
    };
    for (const c& x : cases) {
        SCOPED_TRACE(x.name);
        auto dw = open_form(header_form());
        data_view& v = dw->dv();
        v.set_item(1, "komitent", value("K0004"));
        v.set_item(1, "dokument", value("15"));
        // datum lies between dokument and komitent in the tab order, so Tab and Shift+Tab from
        // here reach the two columns of the cases.
        ASSERT_TRUE(dw->set_column("datum"));
        x.enter(*dw);
        QApplication::processEvents();
        ASSERT_EQ(dw->get_column_name(), x.column);
        // One character tells the two ways of entering apart: with the old text selected it
        // replaces everything, with a caret it is added.
        QTest::keyClicks(QApplication::focusWidget(), "7");
        EXPECT_EQ(dw->findChild<QLineEdit*>(x.column)->text().toStdString(), x.shown);
        // Enter takes the value and leaves the focus where it is
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(dw->get_column_name(), x.column);
        EXPECT_EQ(v.get_item_string(1, x.column), x.shown);
    }
}

TEST_F(dw_edit, tab_goes_round_the_fields_in_their_tab_order) {
    auto dw = open_form(header_form());
    ASSERT_TRUE(dw->set_column("dokument"));
    std::vector<std::string> seen;
    // Five Tabs over four fields: the fourth comes back to dokument, and the fifth shows that the
    // round starts again.
    for (int i = 0; i < 5; ++i) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // The focus widget is asked for anew each time, because every Tab moves the focus to
        // another editor.
        QApplication::sendEvent(QApplication::focusWidget(), &tab);
        QApplication::processEvents();
        seen.push_back(dw->get_column_name());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"datum", "komitent", "rj", "dokument", "datum"}));
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &back);
    EXPECT_EQ(dw->get_column_name(), "dokument");
}

TEST_F(dw_edit, getfocus_and_losefocus_follow_the_focus_entering_and_leaving_the_control) {
    QWidget window;
    // The control and the line edit are children of window, which deletes them, so neither is held
    // by a smart pointer.
    auto* dw = new dw_control(&window, "dw_1");
    dw->set_data_object(header_form());
    dw->dv().insert_row();
    dw->setGeometry(0, 0, 700, 200);
    auto* other = new QLineEdit(&window);
    other->setGeometry(0, 300, 100, 24);
    window.show();
    window.activateWindow();
    // The focus starts outside the control, and the handlers are attached only after the events
    // are processed, so showing the window leaves nothing in the list.
    other->setFocus();
    QApplication::processEvents();
    std::vector<std::string> events;
    dw->on_getfocus = [&] { events.push_back("get"); };
    dw->on_losefocus = [&] { events.push_back("lose"); };
    dw->on_clicked = [&](long row, const std::string& c) { events.push_back("click " + std::to_string(row) + c); };
    ASSERT_TRUE(dw->set_column("datum"));
    // A move between two fields of the same control, which must give neither a lose nor a get.
    ASSERT_TRUE(dw->set_column("rj"));
    QPoint at = dw->findChild<QLineEdit*>("komitent")->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, dw->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dw->findChild<QLineEdit*>("komitent"), &press);
    // The first time the focus leaves the control as a whole, and so the only "lose" in the list.
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"get", "click 1komitent", "lose"}));
}

TEST_F(dw_edit, a_refusal_shown_in_a_message_box_brings_the_focus_back_to_the_field) {
    int shown = 0;
    // Replaces the fixture's sink with a real modal box, which takes the focus away from the field
    // while it is open. The timer closes it after 30 ms; without it exec would wait for a click
    // that never comes. TearDown puts the saved sink back.
    dw_control::message_sink = [&](const std::string&) {
        ++shown;
        QMessageBox box(QMessageBox::Warning, "otkup", "refused");
        QTimer::singleShot(30, &box, &QMessageBox::accept);
        box.exec();
    };
    auto dw = open_form(header_form());
    std::vector<std::string> events;
    dw->on_getfocus = [&] { events.push_back("get"); };
    dw->on_losefocus = [&] { events.push_back("lose"); };
    type(*dw, "datum", "99.99.9999");
    // Several rounds, because bringing the focus back may itself be queued by an event handled in
    // the round before.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(QApplication::focusWidget(), editor(*dw, "datum"));
    // Clicking into another field tries again, and again the clerk is brought back.
    editor(*dw, "rj")->setFocus(Qt::MouseFocusReason);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(QApplication::focusWidget(), editor(*dw, "datum"));
    EXPECT_TRUE(dw->dv().get_item(1, "datum").is_null());
    // The box and the way back are a detour inside the control: neither handler hears of it, or a
    // window would take it for a real leave and return.
    EXPECT_TRUE(events.empty());
    // Escape gives the old text back; then the clerk may leave.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // With the old text back there is nothing left to refuse, so the move to rj goes through and
    // shown stays at 2.
    QApplication::sendEvent(editor(*dw, "datum"), &esc);
    editor(*dw, "rj")->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(dw->get_column_name(), "rj");
}

}  // namespace
