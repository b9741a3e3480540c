// The opening shared by a purchase line's child forms: record, title, new row or retrieved row,
// the beep, the workstation's short date on date columns, the database user in "korisnik"
// columns, and a caller that closes first.
#include <gtest/gtest.h>

#include "form_support.h"
#include "host/services/checks.h"
#include "host/ui/frame/settings.h"
#include "packaging/w_otkup_amb_d.h"
#include "shell/otkupm1_child_form.h"

namespace otkup::testing::packaging {
namespace {

// A child form over a view with a date, a date-time and a "korisnik" column, as another
// subsystem builds one on the shared opening.
class test_child_form : public otkupm1_child_form {
public:
    test_child_form() : otkupm1_child_form("test_child_form") {}
    // The one record of this form. record() hands out a reference to it, so what the shared
    // opening writes there is what record_taken() reads back as own.m_roba.
    stru_azur_otkup_amb own;
    // A log in call order. Each hook appends one text, so a single comparison checks which hooks
    // ran, how often, in what sequence and with which row number.
    std::vector<std::string> steps;
    // The inherited create() goes first because the next line already works through dw_1. The view
    // has to be set here, before the opening adds or retrieves a row in it.
    void create() override {
        otkupm1_child_form::create();
        dw_1->set_data_object("test_child_view");
    }

protected:
    stru_azur_otkup_amb& record() override { return own; }
    void record_taken() override { steps.push_back("record " + own.m_roba); }
    void new_row_appended(long row) override { steps.push_back("appended " + std::to_string(row)); }
    // Reads the user column at the moment of the call and not at the end of the test. The logged
    // text therefore holds the name only if the opening filled the column before calling this
    // hook.
    void new_row_opened(long row) override {
        steps.push_back("opened " + std::to_string(row) + " " + dw_1->dv().get_item_string(row, "Korisnik_unosa"));
    }
};

// The select gives a null user, so a name found in that column was put there by the form. The
// column is spelt with a capital K, which also tries the search for "korisnik" columns on a name
// that is not all lower case.
data_view_def make_test_child_view() {
    data_view_def d;
    d.name = "test_child_view";
    d.presentation = presentation_kind::freeform;
    d.select = "SELECT auto_id, datum, NULL::text AS korisnik_unosa, now()::timestamp AS vreme"
               " FROM public.amb_promet WHERE auto_id = :m_auto_id";
    d.arguments = {{"m_auto_id", col_type::number}};
    // datum has no format of its own while vreme brings one. The date test relies on this
    // difference: the first must receive the short date and the second must keep its text.
    d.columns = {{.name = "auto_id", .type = col_type::integer, .key = true},
                 {.name = "datum", .type = col_type::date},
                 {.name = "Korisnik_unosa", .type = col_type::text},
                 {.name = "vreme", .type = col_type::datetime, .format = "[SHORTDATE] [TIME]"}};
    return d;
}
// Both registrars are namespace-scope objects, so the names are registered during static
// initialization. The strings must stay equal to those passed to set_data_object, open_child and
// find_data_view.
const data_view_registrar reg_dv{make_test_child_view};
const window_registrar reg{"test_child_form", [] { return new test_child_form; }};

// Months are capital M in the workstation's pattern and small m in the picture, so "d.M.yy"
// becomes "d.m.yy". The fallback is "dd.mm.yyyy", the same text that "dd.MM.yyyy" translates to;
// only the rows with another result tell a translation from a fallback.
TEST(short_date_picture, checked_patterns_are_translated_and_anything_else_falls_back) {
    struct c {
        const char* workstation;
        const char* picture;
    };
    for (const c& x : std::initializer_list<c>{
             {"dd.MM.yyyy", "dd.mm.yyyy"},
             {"d.M.yy", "d.m.yy"},
             {"yyyy-MM-dd", "yyyy-mm-dd"},
             {"MM/dd/yyyy", "mm/dd/yyyy"},
             {"", "dd.mm.yyyy"},
             {"   ", "dd.mm.yyyy"},
             {"dd.mm.yyyy", "dd.mm.yyyy"},           // minutes, not months: not a date pattern
             {"dddd, MMMM d, yyyy", "dd.mm.yyyy"},   // a long form
             {"dd.MM.yyyy\"~tx", "dd.mm.yyyy"},      // quotes could end the text they went into
             {"dd.MM.yyyy hh:mm", "dd.mm.yyyy"},
             {"dd.MM-yyyy", "dd.mm.yyyy"},           // two separators
             {"yyyyy.MM.dd", "dd.mm.yyyy"},
         })
        EXPECT_EQ(short_date_picture(x.workstation), x.picture) << "[" << x.workstation << "]";
}

// The text is tested for blanks but never trimmed: three blanks come back as three blanks without
// a dash, and the blank after "Paleta 3 " survives behind the added "- ".
TEST(child_form_suffix, dash_only_before_a_naslov_that_is_not_blank) {
    EXPECT_EQ(child_form_suffix(""), "");
    EXPECT_EQ(child_form_suffix("   "), "   ");
    EXPECT_EQ(child_form_suffix("Paleta 3 "), "- Paleta 3 ");
}

// Fixes the surroundings of an opening: the beep becomes a counter, sounds are off and the short
// date is known, so results do not depend on the workstation. Tests that need other settings
// change them before they open the form.
class child_opening : public form_world {
protected:
    void SetUp() override {
        form_world::SetUp();
        beeps = 0;
        child_form_beep() = [this] { ++beeps; };
        set_program_setting(setting_sounds, "0");
        set_program_setting(setting_short_date, "dd.MM.yyyy");
    }
    void TearDown() override {
        // Passing nullopt instead of a text withdraws the values set for the test, so they do not
        // reach the tests that run later in the same program.
        set_program_setting(setting_sounds, std::nullopt);
        set_program_setting(setting_short_date, std::nullopt);
        form_world::TearDown();
    }
    int beeps = 0;
};

TEST_F(child_opening, title_by_mode_and_naslov) {
    // Mode 2 needs a stored movement and a current row in the panel, otherwise there would be
    // nothing to retrieve for the change.
    store_movement("A1", "3");
    panel->retrieve({value(line_key)});
    panel->set_row(1);
    struct c {
        int izbor;
        const char* naslov;
        const char* title;
    };
    // The title is the mode's text, which ends in a blank, followed by the suffix. " Nova stavka "
    // and "- Paleta" give " Nova stavka - Paleta"; " Izmena stavke " and two blanks end in three
    // blanks. Mode 3 is neither new nor change: it gets no title, even with a naslov, and no row.
    for (const c& x : std::initializer_list<c>{{1, "", " Nova stavka "},
                                              {2, "", " Izmena stavke "},
                                              {1, "Paleta", " Nova stavka - Paleta"},
                                              {2, "  ", " Izmena stavke   "},
                                              {3, "Paleta", ""}}) {
        scripted_user user;
        stru_azur_otkup_amb s = record(x.izbor);
        s.naslov = x.naslov;
        auto* w = open_child<w_otkup_amb_d>("w_otkup_amb_d", s);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->title(), x.title) << x.izbor << " [" << x.naslov << "]";
        EXPECT_FALSE(w->cb_ok->enabled()) << "Snimi is disabled after the opening";
        EXPECT_EQ(w->dw_1->dv().row_count(), x.izbor == 3 ? 0 : 1);
        w->close_window();
        settle();
    }
}

TEST_F(child_opening, new_crate_row_is_tied_to_the_line_and_the_record_is_taken) {
    scripted_user user;
    panel->retrieve({value(line_key)});
    auto* w = open_child<w_otkup_amb_d>("w_otkup_amb_d", record(1));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(message.object_parm.has_value()) << "the message's copy is destroyed";
    EXPECT_EQ(w->dw_parent, panel.get());
    EXPECT_EQ(w->dw1, line.get());
    EXPECT_EQ(w->m_otkupm1_auto_id, line_key);
    EXPECT_EQ(w->stru_amb.m_nalog, "N1");
    const data_view& v = w->dw_1->dv();
    ASSERT_EQ(v.row_count(), 1);
    EXPECT_EQ(w->red1, 1);
    EXPECT_EQ(v.get_item(1, "vrsta").display(), "LIN");
    EXPECT_EQ(v.get_item(1, "nalog").display(), "N1");
    EXPECT_EQ(v.get_item(1, "datum").display(), "2024-06-01") << "the document's date, not today";
    EXPECT_EQ(v.get_item(1, "komitent").display(), "P1");
    EXPECT_EQ(v.get_item(1, "otkupm1_auto_id").whole(), line_key);
    // Both counts start at zero and not null, while the crate code below stays null until the user
    // enters one.
    EXPECT_EQ(v.get_item(1, "zaduzenje").num(), decimal(0));
    EXPECT_EQ(v.get_item(1, "razduzenje").num(), decimal(0));
    EXPECT_TRUE(v.get_item(1, "sif_amb").is_null());
    EXPECT_EQ(v.get_item(1, "auto_id").is_null(), true) << "the database numbers it when it is stored";
}

TEST_F(child_opening, change_retrieves_the_callers_current_row_by_its_key) {
    store_movement("A1", "3");
    store_movement("A2", "5");
    panel->retrieve({value(line_key)});
    // Row 2 is chosen because the form's own view holds one row. A red1 taken from the form
    // instead of the caller would be 1 and fail the check below.
    panel->set_row(2);
    const value key = panel->dv().get_item(2, "auto_id");
    scripted_user user;
    auto* w = open_child<w_otkup_amb_d>("w_otkup_amb_d", record(2));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(host::arg, key);
    EXPECT_EQ(w->red1, 2) << "the caller's current row";
    ASSERT_EQ(w->dw_1->dv().row_count(), 1);
    EXPECT_EQ(w->dw_1->dv().get_item_string(1, "sif_amb"), "A2");
    EXPECT_EQ(w->dw_1->dv().get_item_string(1, "naziv"), "Petar Petrović");
    // the balance of P1 and A2 over every stored movement: 5 handed out (N1), 5 brought back here
    EXPECT_EQ(w->dw_1->dv().get_item_number(1, "saldo"), decimal(0));
    EXPECT_FALSE(w->cb_ok->enabled());
}

TEST_F(child_opening, one_beep_per_opening_when_sounds_are_on) {
    store_movement("A1", "3");
    panel->retrieve({value(line_key)});
    // Only the exact text "1" turns the sound on; "yes" counts as off, just like "0".
    for (const char* sounds : {"1", "0", "yes"}) {
        for (int izbor : {1, 2}) {
            set_program_setting(setting_sounds, std::string(sounds));
            // Reset before every opening, so the expected 1 also catches a form that beeps twice.
            beeps = 0;
            scripted_user user;
            auto* w = open_child<w_otkup_amb_d>("w_otkup_amb_d", record(izbor));
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(beeps, std::string(sounds) == "1" ? 1 : 0) << sounds << " mode " << izbor;
            w->close_window();
            settle();
        }
    }
}

TEST_F(child_opening, date_columns_take_the_workstation_short_date_and_korisnik_the_user) {
    // Must be set before the form opens, since the opening is what writes the picture into the
    // date columns.
    set_program_setting(setting_short_date, "yyyy-MM-dd");
    scripted_user user;
    stru_azur_otkup_amb s = record(1);
    s.m_roba = "R7";
    auto* w = open_child<test_child_form>("test_child_form", s);
    ASSERT_NE(w, nullptr);
    const data_view_def& def = w->dw_1->dv().def();
    EXPECT_EQ(def.column("datum")->format, "yyyy-mm-dd");
    EXPECT_EQ(def.column("datum")->edit_mask, "yyyy-mm-dd");
    EXPECT_EQ(def.column("vreme")->format, "[SHORTDATE] [TIME]") << "a date-time column is left alone";
    // The form changes the definition held by its own dw_1. Were the registered one altered, the
    // first form's picture would stay in it for every later user of the view.
    EXPECT_TRUE(find_data_view("test_child_view")->column("datum")->format.empty()) << "the registered view is untouched";
    // the order of the descendant's steps, and the user set before the crate-style fill
    const std::string user_name = sqlca().select_value("select current_user").str();
    EXPECT_EQ(w->steps, (std::vector<std::string>{"record R7", "appended 1", "opened 1 " + user_name}));
    data_view& v = w->dw_1->dv();
    // The picture must work in both directions. Set as a date, 31 December shows as "2024-12-31";
    // typed as "2025-01-02" it must be read as 2 January. Day and month are both below 13 there,
    // so swapping them would give a valid but different date and fail the comparison.
    ASSERT_TRUE(v.set_item(1, "datum", value(day(2024, 12, 31))));
    EXPECT_EQ(v.display_text(1, "datum"), "2024-12-31");
    EXPECT_TRUE(v.accept_text(1, "datum", "2025-01-02").accepted);
    EXPECT_EQ(v.get_item(1, "datum"), value(day(2025, 1, 2)));
    w->close_window();
    settle();

    // a pattern that is no date pattern leaves the form in the default
    set_program_setting(setting_short_date, "dd\"~t.MM.yyyy");
    w = open_child<test_child_form>("test_child_form", s);
    ASSERT_NE(w, nullptr);
    const std::string f = w->dw_1->dv().def().column("datum")->format;
    EXPECT_EQ(f.find('"'), std::string::npos) << f;
    EXPECT_FALSE(f.empty());
}

TEST_F(child_opening, host_record_from_a_list_gives_grid_record_mode_and_title) {
    store_movement("A2", "4");
    panel->retrieve({value(line_key)});
    panel->set_row(1);
    // This record is given no line key. The 7001 expected in m_otkupm1_auto_id can therefore come
    // only from the row the form retrieves.
    stru_azur h;
    h.dw = panel.get();
    h.dw1 = line.get();
    h.izbor = 2;
    h.naslov = "Otkup";
    scripted_user user;
    window* opened_w = open_sheet("w_otkup_amb_d", h, 2);
    opened.push_back(opened_w);
    settle();
    // open_sheet returns the general window type. The cast yields null if another class was
    // opened, and the assertion then stops the test before w is used.
    auto* w = dynamic_cast<w_otkup_amb_d*>(opened_w);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->title(), " Izmena stavke - Otkup");
    EXPECT_EQ(w->m_otkupm1_auto_id, line_key) << "the line key of the retrieved row";
    EXPECT_EQ(w->dw_1->dv().get_item_string(1, "sif_amb"), "A2");
}

TEST_F(child_opening, a_child_whose_line_form_closed_does_not_touch_it) {
    scripted_user user;
    auto* w = open_child<w_otkup_amb_d>("w_otkup_amb_d", record(1));
    ASSERT_NE(w, nullptr);
    // The form may be destroyed once it closes, so the last check goes through this reference
    // instead of the plain pointer w.
    window_ref alive(w);
    // Destroys the caller's two grids while the child is still open. The child's references have
    // to turn null by themselves; a plain pointer would still hold the old address and be followed
    // on saving or leaving.
    panel.reset();
    line.reset();
    EXPECT_EQ(w->caller_grid(), nullptr);
    EXPECT_EQ(w->dw_parent, nullptr);
    EXPECT_EQ(w->dw1, nullptr);
    // saving still stores the movement; leaving closes without re-reading anything
    user.expect_pick("w_ambalazah", "A1");
    // "nema" is not a registered crate code, so the pick list opens and the scripted answer A1
    // becomes the code that is saved.
    type(*w->dw_1, "sif_amb", "nema");
    type(*w->dw_1, "razduzenje", "2");
    w->cb_ok->press();
    settle();
    EXPECT_EQ(admin_exec(db_name(), "SELECT count(*) FROM public.amb_promet WHERE otkupm1_auto_id = 7001"), "1");
    w->cb_cancel->press();
    settle();
    // Either outcome is accepted: already destroyed, or still there but closed. The order matters,
    // because is_closed() may only be asked of a window that still exists.
    EXPECT_TRUE(!alive || alive->is_closed());
}

}  // namespace
}  // namespace otkup::testing::packaging
