// f_dodaj_otkup hands a copy of the record to a new sheet; VAT-book grids open it only from a
// VAT-book window.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <optional>

#include "host/dataview/data_view_def.h"
#include "host/ui/controls/controls.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/frame/window.h"
#include "shell/stru_azur_otkup_amb.h"
#include "support/qt_app.h"
#include "support/scripted_user.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;

// Empty means that the form did not open, or opened without a record. The tests decide from this
// whether the form was opened, so it is reset before each call that is judged by it.
std::optional<stru_azur_otkup_amb> child_received;

// Takes the place of the real form and copies the record while it opens, so the tests can read it
// independently of the window's life.
class child_form_stub : public window {
public:
    child_form_stub() : window("test_child_form") {}
    void open() override {
        if (const auto* s = received_stru_azur_otkup_amb()) child_received = *s;
    }
};
const window_registrar child_reg{"test_child_form", [] { return new child_form_stub; }};

// A caller: a grid and a button on the window, another button on a tab page.
class caller : public window {
public:
    caller() : window("test_caller_window") {}
    void create() override {
        resize_to(2000, 1500);
        build_controls(*this, {
            {.kind = control_kind::data_view, .name = "dw_grid", .x = 10, .y = 10, .width = 1500, .height = 600,
             .tab_order = 10},
            {.kind = control_kind::button, .name = "cb_plus", .text = "+", .x = 10, .y = 700, .width = 200,
             .height = 100, .tab_order = 20},
            {.kind = control_kind::tab_control, .name = "tab_1", .x = 10, .y = 850, .width = 1500, .height = 500},
            {.kind = control_kind::tab_page, .name = "tp_1", .text = "Strana", .parent = "tab_1"},
            {.kind = control_kind::button, .name = "cb_on_page", .text = "+", .x = 10, .y = 10, .width = 200,
             .height = 100, .tab_order = 30, .parent = "tp_1"},
        });
    }
};
const window_registrar caller_reg{"test_caller_window", [] { return new caller; }};

// The smallest definition a grid can work with here: one integer key column. The name is the part
// that matters, since the VAT-book rule depends on it.
std::shared_ptr<data_view_def> grid_def(std::string name) {
    auto d = std::make_shared<data_view_def>();
    d->name = std::move(name);
    d->columns = {{.name = "auto_id", .type = col_type::integer, .key = true}};
    return d;
}

class f_dodaj_otkup_test : public ::testing::Test {
protected:
    void SetUp() override {
        qt_app();
        child_received.reset();
        c = open_sheet("test_caller_window");
        ASSERT_NE(c, nullptr);
        grid = c->get<dw_control>("dw_grid");
        grid->set_data_object(grid_def("d_amb_razduzenje"));
        // Three rows with the second one current, so a stored row number of 2 cannot be mistaken
        // for the first row, the last row or an unset 0.
        for (int i = 0; i < 3; ++i) grid->dv().insert_row();
        grid->set_row(2);
    }
    void TearDown() override {
        // The child form goes before its caller. The reference turns null once its window is gone,
        // so a test that opened nothing needs no case of its own.
        if (window* k = win::w_azur1) k->close_window();
        // This runs even when the set-up stopped early, and the caller may then be null.
        if (c) c->close_window();
        settle();
    }
    // Puts the keyboard focus on `control` of the caller (none: nothing has the focus).
    void focus(const char* control) {
        QWidget* top = c->container()->window();
        // Qt gives the keyboard focus only to a widget in a shown, active window, so both steps
        // come before the focus is set.
        top->show();
        QApplication::setActiveWindow(top);
        if (control) c->control_widget(control)->setFocus();
        else if (QApplication::focusWidget()) QApplication::focusWidget()->clearFocus();
        settle();
    }
    // The choice starts at 2 on purpose: the form must receive 1, and a record already holding 1
    // would not show that it was changed.
    stru_azur_otkup_amb record() {
        stru_azur_otkup_amb s;
        s.dw = grid;
        s.izbor = 2;
        s.otkupm1_auto_id = 77;
        s.m_roba = "TJ";
        s.kol_amb = decimal::of("3.25");
        return s;
    }
    window* c = nullptr;
    dw_control* grid = nullptr;
};

TEST_F(f_dodaj_otkup_test, opens_the_form_with_a_copy_of_the_record_as_a_new_row) {
    stru_azur_otkup_amb s = record();
    // Set to 0 first, so that the 2 expected below can come only from this call storing the grid's
    // current row.
    red = 0;
    win::w_azur1 = nullptr;
    EXPECT_EQ(f_dodaj_otkup(s, std::string("auto_id"), "test_child_form", win::w_azur1), 0);
    ASSERT_TRUE(child_received.has_value());
    EXPECT_EQ(child_received->izbor, 1);
    EXPECT_EQ(s.izbor, 2);  // the caller's record is not changed
    // The copy is a shallow one as far as the grid goes: the form gets a pointer to the caller's
    // own grid, not a second grid.
    EXPECT_EQ(child_received->dw, grid);
    EXPECT_EQ(child_received->otkupm1_auto_id, 77);
    EXPECT_EQ(child_received->m_roba, "TJ");
    EXPECT_EQ(child_received->kol_amb, decimal::of("3.25"));
    EXPECT_EQ(red, 2);
    // Stops the test before the reference is followed, should no window have been stored.
    ASSERT_FALSE(win::w_azur1.isNull());
    EXPECT_EQ(win::w_azur1->class_name(), "test_child_form");
    EXPECT_TRUE(window_registered("test_child_form"));
}

TEST_F(f_dodaj_otkup_test, a_vat_book_grid_opens_its_form_only_from_a_vat_book_window) {
    struct vat_case {
        const char* grid;
        const char* title;
        const char* focused;  // null: nothing has the focus
        bool opens;
    };
    // Either VAT-book title serves either VAT-book grid, as the third case shows. The focus has to
    // be on a control that sits directly on the window: cb_plus and dw_grid do, cb_on_page sits on
    // a tab page. For d_otkupm1_palete neither the title nor the focus counts.
    const vat_case cases[] = {
        {"d_pdvu", "Knjiga ulaznih računa", "cb_plus", true},
        {"d_pdvi", "Knjiga izlaznih računa", "cb_plus", true},
        {"d_pdvu", "Knjiga izlaznih računa", "dw_grid", true},
        {"d_pdvu", "Otkup", "cb_plus", false},
        {"d_pdvi", "Knjiga ulaznih računa ", "cb_plus", false},   // titles compare exactly
        {"d_pdvu", "Knjiga izlaznih računa", "cb_on_page", false},  // the parent is a tab page
        {"d_pdvu", "Knjiga ulaznih računa", nullptr, false},
        {"d_otkupm1_palete", "Otkup", "cb_plus", true},
        {"d_otkupm1_palete", "Otkup", nullptr, true},
    };
    for (const auto& k : cases) {
        child_received.reset();
        // The form of the previous case is closed first, so each case starts without an open
        // child.
        if (window* old = win::w_azur1) old->close_window();
        settle();
        grid->set_data_object(grid_def(k.grid));
        // The newly set definition needs a row of its own to be the current one, and the row
        // number 1 expected at the end comes from here.
        grid->dv().insert_row();
        grid->set_row(1);
        c->set_title(k.title);
        focus(k.focused);
        red = 0;
        // The result is 0 whether or not the form opens, so a caller cannot tell a refusal from
        // it. The test looks at the received record instead.
        EXPECT_EQ(f_dodaj_otkup(record(), {}, "test_child_form", win::w_azur1), 0);
        EXPECT_EQ(child_received.has_value(), k.opens) << k.grid << " / " << k.title << " / "
                                                     << (k.focused ? k.focused : "no focus");
        EXPECT_EQ(red, 1);  // stored whether or not it opened
    }
}

TEST_F(f_dodaj_otkup_test, a_record_without_a_grid_opens_nothing) {
    stru_azur_otkup_amb s = record();
    s.dw = nullptr;
    // The missing grid must be noticed before its name or current row is asked for. The call still
    // answers 0, as it does when it opens the form.
    EXPECT_EQ(f_dodaj_otkup(s, {}, "test_child_form", win::w_azur1), 0);
    EXPECT_FALSE(child_received.has_value());
}

}  // namespace
}  // namespace otkup::testing
