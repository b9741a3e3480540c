// Sample windows on each ancestor, driven along their roads: add, change, delete, save and exit
// through a register list and its form; a document window opened from its list; pick lists that
// answer and that are left; a report; the settings form; the date dialog; printing.
#include <gtest/gtest.h>

#include "host/db/transaction.h"
#include "host/ancestors/startup.h"
#include "host/ui/frame/settings.h"
#include "host/ancestors/w_mat_uldat.h"
#include "support/qt_db_test.h"
#include "support/scripted_user.h"
#include "support/ui_samples.h"

using namespace otkup::host;
using namespace otkup::testing;
using namespace otkup::testing::ui;

namespace {

// Drives sample windows built on the shared ancestors as a user would, by pressing buttons and
// typing into fields, and checks both what the windows show and what reached the tables. A list
// opens its form or document through win::w_azur1, where the tests pick it up, while modal dialogs
// leave their answer in the shared message object. Questions, messages, picks and prints are
// scripted on scripted_user before the step that raises them. Opening and closing finish in queued
// events, so settle comes before a window is looked at or expected to be gone.
long count(const std::string& sql) { return std::stol(admin_exec(db_test::db_name(), sql)); }

class ancestors : public sample_screen_test {
protected:
    // Lets the queued part of the opening run before the window is examined. The cast gives null
    // both for a null window and for one of another class, so callers assert on the result.
    template <class W>
    static W* opened(window* w) {
        settle();
        return dynamic_cast<W*>(w);
    }
};

TEST_F(ancestors, a_register_list_adds_changes_deletes_and_leaves) {
    scripted_user user;
    QPointer<window> lw = open_sheet("sample_list");
    auto* list = opened<sample_list>(lw);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->dw_browse->dv().row_count(), 3) << "the ancestor's open fills the list";

    // add
    list->cb_dodaj->press();
    QPointer<window> fw = win::w_azur1;
    auto* form = opened<sample_form>(fw);
    ASSERT_NE(form, nullptr);
    // izbor tells the form its mode: 1 adds a row, 2 changes the current one, as the second half
    // of this test shows.
    EXPECT_EQ(form->izbor, 1);
    EXPECT_EQ(form->kljuc, "sif");
    EXPECT_EQ(form->title(), " Nova stavka ");
    // The form holds on to the caller's grid; that is how saving can read the list again and move
    // it to the saved row.
    EXPECT_EQ(form->dw_parent, list->dw_browse);
    EXPECT_EQ(form->red1, 1);
    EXPECT_EQ(form->calls, std::vector<std::string>{"ue_postopen"});
    ASSERT_TRUE(type(*form->dw_1, "sif", "D4"));
    ASSERT_TRUE(type(*form->dw_1, "naziv", "Četvrti"));
    form->cb_ok->press();
    EXPECT_EQ(count("select count(*) from t_ui_sif where sif = 'D4' and naziv = 'Četvrti'"), 1);
    EXPECT_EQ(list->dw_browse->dv().row_count(), 4) << "the list was read again";
    EXPECT_EQ(list->dw_browse->dv().get_item_string(list->dw_browse->get_row(), "sif"), "D4")
        << "and stands on the new row";
    // Saving left the form open, so leaving it is a step of its own. The QPointer turns null once
    // the closed form is really deleted, hence the settle before the check.
    form->cb_cancel->press();
    settle();
    EXPECT_FALSE(fw);

    // change the current row
    list->dw_browse->set_row(1);
    list->cb_izmena->press();
    fw = win::w_azur1;
    form = opened<sample_form>(fw);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->izbor, 2);
    EXPECT_EQ(form->title(), " Izmena stavke ");
    ASSERT_EQ(form->dw_1->dv().row_count(), 1);
    EXPECT_EQ(form->dw_1->dv().get_item_string(1, "sif"), "A1");
    // The key identifies the stored row, so a change may not touch it; in add mode the same column
    // was typed into above.
    EXPECT_TRUE(form->dw_1->column_locked("sif"));
    ASSERT_TRUE(type(*form->dw_1, "naziv", "Prvi, drugi put"));
    form->cb_ok->press();
    EXPECT_EQ(count("select count(*) from t_ui_sif where naziv = 'Prvi, drugi put'"), 1);
    EXPECT_EQ(list->dw_browse->dv().get_item_string(1, "naziv"), "Prvi, drugi put");
    form->cb_cancel->press();
    settle();

    // delete, asked first
    list->dw_browse->set_row(2);
    // The second argument is the scripted answer: 0 declines and B2 stays in the table, 1 confirms
    // and the row goes.
    user.expect_question("Brisati podatak?", 0);
    list->cb_brisi->press();
    EXPECT_EQ(count("select count(*) from t_ui_sif where sif = 'B2'"), 1);
    user.expect_question("Brisati podatak?", 1);
    list->cb_brisi->press();
    EXPECT_EQ(count("select count(*) from t_ui_sif where sif = 'B2'"), 0);
    EXPECT_EQ(list->dw_browse->dv().row_count(), 3);

    // "I&zmeni" on an empty list opens nothing
    list->dw_browse->dv().reset();
    // Cleared first, because the slot could otherwise still hold something from the earlier forms
    // and hide whether this press opened a new one.
    win::w_azur1 = nullptr;
    list->cb_izmena->press();
    settle();
    EXPECT_FALSE(win::w_azur1);

    list->cb_izlaz->press();
    settle();
    EXPECT_FALSE(lw);
}

TEST_F(ancestors, a_form_that_refuses_to_close_stays_and_a_queued_click_after_its_close_is_dropped) {
    QPointer<window> lw = open_sheet("sample_list");
    auto* list = opened<sample_list>(lw);
    ASSERT_NE(list, nullptr);
    list->cb_dodaj->press();
    QPointer<window> fw = win::w_azur1;
    auto* form = opened<sample_form>(fw);
    ASSERT_NE(form, nullptr);
    // The refusal has to hold on both ways out, the form's own button and the closing of its
    // container. The form is checked after settle, since a close that went through would delete it
    // only then.
    form->keep_open = true;
    form->cb_cancel->press();
    EXPECT_FALSE(form->container()->close());
    settle();
    ASSERT_TRUE(fw);
    form->keep_open = false;
    int clicks = 0;
    // Both calls are queued before the form closes, one on the window and one on a button inside
    // it. They come up for running after the close, and the counter staying at 0 shows that both
    // were dropped.
    form->post([&] { ++clicks; });
    post_event(form->cb_ok, [&] { ++clicks; });
    form->cb_cancel->press();
    settle();
    EXPECT_FALSE(fw);
    EXPECT_EQ(clicks, 0);
    list->close_window();
}

TEST_F(ancestors, an_item_change_runs_of_valid_which_may_open_a_pick_list_modally) {
    scripted_user user;
    QPointer<window> lw = open_sheet("sample_list");
    auto* list = opened<sample_list>(lw);
    ASSERT_NE(list, nullptr);
    list->dw_browse->set_row(1);  // A1, partner K1
    list->cb_izmena->press();
    QPointer<window> fw = win::w_azur1;
    auto* form = opened<sample_form>(fw);
    ASSERT_NE(form, nullptr);
    dw_control& dw = *form->dw_1;

    // K9 is no known partner, so the handler opens the pick list in the middle of the item change.
    // The field can be read as K2 right after typing because the change does not return until the
    // list has answered.
    user.expect_pick("partner_pick_list", "K2");
    ASSERT_TRUE(type(dw, "komitent", "K9"));
    EXPECT_EQ(dw.dv().get_item_string(1, "komitent"), "K2") << "the handler waited for the pick list";
    settle();

    user.expect_pick_cancel("partner_pick_list");
    ASSERT_TRUE(type(dw, "komitent", "nema"));
    EXPECT_EQ(dw.dv().get_item_string(1, "komitent"), "K2") << "left without a choice: the field keeps its value";
    settle();

    // A known partner is taken as typed: no pick is scripted for it, and the handler is still
    // called, as the recorded calls show.
    ASSERT_TRUE(type(dw, "komitent", "K1"));
    EXPECT_EQ(dw.dv().get_item_string(1, "komitent"), "K1");
    EXPECT_EQ(form->calls, (std::vector<std::string>{"ue_postopen", "komitent=K9", "komitent=nema", "komitent=K1"}));

    // of_valid refusing: the previous value comes back
    ASSERT_TRUE(type(dw, "kolicina", "5"));
    // The result is not asserted because the change is meant to be refused; what counts is that
    // the 5 accepted before is still in the field.
    type(dw, "kolicina", "-1");
    EXPECT_EQ(dw.dv().get_item_number(1, "kolicina"), decimal::of("5"));
    form->close_window();
    list->close_window();
}

TEST_F(ancestors, a_form_opened_with_snimi_disabled_gets_it_back_with_the_first_change) {
    // A static switch, as the form does not exist yet; it has to be set before the list opens the
    // form, since it acts during the opening.
    sample_form::disable_ok_at_open = true;
    QPointer<window> lw = open_sheet("sample_list");
    auto* list = opened<sample_list>(lw);
    ASSERT_NE(list, nullptr);
    list->cb_dodaj->press();
    QPointer<window> fw = win::w_azur1;
    auto* form = opened<sample_form>(fw);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->cb_ok->enabled());
    ASSERT_TRUE(type(*form->dw_1, "sif", "E5"));
    EXPECT_TRUE(form->cb_ok->enabled());
    form->cb_ok->press();
    EXPECT_EQ(count("select count(*) from t_ui_sif where sif = 'E5'"), 1);
    form->close_window();
    list->close_window();
}

TEST_F(ancestors, f_parent_position_finds_the_new_row_after_reading_the_callers_grid_again) {
    QPointer<window> lw = open_sheet("sample_list");
    auto* list = opened<sample_list>(lw);
    ASSERT_NE(list, nullptr);
    list->cb_dodaj->press();
    QPointer<window> fw = win::w_azur1;
    auto* form = opened<sample_form>(fw);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(type(*form->dw_1, "sif", "AA"));
    // Saving and positioning are called apart here, whereas the OK button does both. A result of 0
    // from f_snimi means the row was saved.
    ASSERT_EQ(f_snimi(*form->dw_1), 0);
    EXPECT_EQ(list->dw_browse->dv().row_count(), 3) << "f_snimi alone does not touch the caller";
    // The answer is the row number in the grid once it is read again: AA sorts after A1 and before
    // B2, so it stands at 2.
    EXPECT_EQ(form->f_parent_position(*form->dw_1, form->dw_parent, form->kljuc, form->izbor), 2);
    EXPECT_EQ(list->dw_browse->get_row(), 2);
    list->close_window();
    settle();
    EXPECT_EQ(form->f_parent_position(*form->dw_1, form->dw_parent, form->kljuc, form->izbor), 0)
        << "the caller has closed: nothing to position";
    form->close_window();
}

TEST_F(ancestors, a_document_window_shows_its_lines_once_its_condition_is_set_and_posts_only_what_is_saved) {
    scripted_user user;
    QPointer<window> lw = open_sheet("sample_document_list");
    auto* list = opened<sample_document_list>(lw);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->dw_browse->dv().row_count(), 3);

    // The quote in the document number has to survive being put into the condition of the lines;
    // otherwise the header would show but its line R3 would not be found.
    list->dw_browse->set_row(2);  // dokument 1'2
    list->cb_izmena->press();
    QPointer<window> dw = win::w_azur1;
    auto* doc = opened<sample_document>(dw);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->izbor, 2);
    EXPECT_EQ(doc->red1, 1);
    EXPECT_EQ(doc->dw_1->dv().get_item_string(1, "dokument"), "1'2");
    EXPECT_EQ(doc->selections, std::vector<int>{1}) << "page 1 reported once the condition is set";
    EXPECT_EQ(doc->dw_current, doc->dw_grid1);
    ASSERT_EQ(doc->dw_grid1->dv().row_count(), 1);
    EXPECT_EQ(doc->dw_grid1->dv().get_item_string(1, "roba"), "R3");
    // Called by hand to repeat a page change. The counter reaches 3, one from the opening and two
    // from here, while the condition is put on the defined select afresh each time instead of
    // piling up.
    doc->tab_1_selectionchanged(1, 1);
    doc->tab_1_selectionchanged(1, 1);
    EXPECT_EQ(doc->br_tab1, 3);
    EXPECT_EQ(doc->dw_grid1->dv().row_count(), 1) << "narrowed from the select as defined, never twice";
    EXPECT_FALSE(doc->tp_2->visible());

    // A result of 0 lets posting go on. A changed header gives 1 and a message until it is saved,
    // because posting works from what is stored.
    EXPECT_EQ(doc->cb_knjizi_clicked(), 0);
    ASSERT_TRUE(type(*doc->dw_1, "vrsta", "601"));
    user.expect_message("Dokument nije snimljen! Snimite ga pre knjiženja.");
    EXPECT_EQ(doc->cb_knjizi_clicked(), 1);
    user.verify();
    // The row is still marked as modified after this press, so the test saves with f_snimi itself
    // before posting is allowed again.
    doc->cb_snimi->press();
    EXPECT_EQ(doc->dw_1->dv().modified_count(), 1) << "the ancestor's step does not save";
    ASSERT_EQ(f_snimi(*doc->dw_1), 0);
    EXPECT_EQ(doc->cb_knjizi_clicked(), 0);
    doc->cb_cancel->press();
    settle();
    EXPECT_FALSE(dw);

    // a new document: an empty header, the line buttons wait for the first save
    list->cb_dodaj->press();
    dw = win::w_azur1;
    doc = opened<sample_document>(dw);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->izbor, 1);
    EXPECT_EQ(doc->dw_1->dv().row_count(), 1);
    EXPECT_EQ(doc->dw_1->dv().status(1), row_status::new_row);
    // Lines belong to a stored header, and this one exists only in the form so far, so lines can
    // be neither added nor deleted.
    EXPECT_FALSE(doc->cb_dodaj->enabled());
    EXPECT_FALSE(doc->cb_brisi->enabled());
    EXPECT_EQ(doc->dw_grid1->dv().row_count(), 0);
    EXPECT_TRUE(doc->selections.empty()) << "no condition yet: nothing to report";
    EXPECT_EQ(doc->status, 1);
    // A row that was never saved is refused just like a changed one, with the same message.
    user.expect_message("Dokument nije snimljen! Snimite ga pre knjiženja.");
    EXPECT_EQ(doc->cb_knjizi_clicked(), 1);
    doc->close_window();
    list->close_window();
}

TEST_F(ancestors, a_pick_list_answers_its_key_column_or_what_the_field_held) {
    scripted_user user;
    user.expect_pick("sample_pick_list", "B2");
    ASSERT_TRUE(open_modal("sample_pick_list"));
    EXPECT_EQ(message.string_parm, "B2");

    // open_modal is true here too: it says that the dialog ran, not that something was chosen. The
    // choice has to be read from message.
    user.expect_pick_cancel("sample_pick_list");
    ASSERT_TRUE(open_modal("sample_pick_list"));
    EXPECT_EQ(message.string_parm, "") << "the last answer is not given again";

    // While this object lives, a list left without a choice answers C3, the value the field is
    // taken to hold. It stays in force to the end of the test, yet the choice of A1 below wins
    // over it.
    pick_fallback_scope held("C3");
    user.expect_pick_cancel("sample_pick_list");
    ASSERT_TRUE(open_modal("sample_pick_list"));
    EXPECT_EQ(message.string_parm, "C3");

    user.expect_window("sample_pick_list", [](window& w) {
        auto& h = dynamic_cast<w_help&>(w);
        EXPECT_EQ(h.title(), "Šifarnik");
        EXPECT_EQ(h.dw_browse->dv().row_count(), 3);
        // With three rows there is no row 9: choose refuses and the list stays open, so the
        // following choice can still answer.
        EXPECT_FALSE(h.choose(9));
        h.choose(1);
    });
    ASSERT_TRUE(open_modal("sample_pick_list"));
    EXPECT_EQ(message.string_parm, "A1");
}

TEST_F(ancestors, a_report_runs_over_the_period_of_its_fields_and_prints_its_view) {
    scripted_user user;
    QPointer<window> rw = open_sheet("sample_report");
    auto* rep = opened<sample_report>(rw);
    ASSERT_NE(rep, nullptr);
    // em_3 takes the date without separators, em_dat1 further down takes it with dots; both lead
    // to the same period. Pressing the button carries the fields into the shared dat1 and dat2.
    rep->uo_1->em_3->set_text(f_dat_bez_sep(*date::from_ymd(2026, 1, 1)));
    rep->uo_2->em_3->set_text(f_dat_bez_sep(*date::from_ymd(2026, 12, 31)));
    rep->cb_obradi->press();
    EXPECT_EQ(dat1, date::from_ymd(2026, 1, 1));
    EXPECT_EQ(dat2, date::from_ymd(2026, 12, 31));
    EXPECT_EQ(rep->dw_1->dv().row_count(), 3);
    user.expect_print("sample_report_view", 1);
    rep->cb_stampaj->press();
    user.verify();

    // A period whose end lies before its start is accepted but matches nothing, so the three rows
    // read before have to disappear.
    rep->uo_1->em_dat1->set_text("31.12.2026");
    rep->uo_2->em_dat1->set_text("01.01.2026");
    rep->cb_obradi->press();
    EXPECT_EQ(rep->dw_1->dv().row_count(), 0);
    rep->cb_1->press();
    settle();
    EXPECT_FALSE(rw);
    // The period is shared by the whole process, so it is emptied here to keep it from reaching
    // the tests that follow.
    dat1.reset();
    dat2.reset();
}

TEST_F(ancestors, a_settings_form_over_an_empty_table_starts_a_row_that_snimi_inserts) {
    QPointer<window> sw = open_sheet("sample_settings_form");
    auto* form = opened<sample_settings_form>(sw);
    ASSERT_NE(form, nullptr);
    // The table has no row yet, so the form supplies one to type into; it is stored when OK is
    // pressed. On the second opening the stored row is found and no further one is started.
    ASSERT_EQ(form->dw_1->dv().row_count(), 1);
    EXPECT_EQ(form->dw_1->dv().get_item_date(1, "datum"), date::today()) << "the data view's initial value";
    ASSERT_TRUE(type(*form->dw_1, "naziv", "Podešavanje"));
    form->cb_ok->press();
    EXPECT_EQ(count("select count(*) from t_ui_slog where naziv = 'Podešavanje'"), 1);
    form->cb_cancel->press();
    settle();
    EXPECT_FALSE(sw);

    sw = open_sheet("sample_settings_form");
    form = opened<sample_settings_form>(sw);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->dw_1->dv().row_count(), 1);
    EXPECT_EQ(form->dw_1->dv().status(1), row_status::not_modified) << "the stored row, not a new one";
    form->close_window();
}

TEST_F(ancestors, the_date_dialog_answers_a_date_or_that_it_was_left) {
    scripted_user user;
    user.expect_date(*date::from_ymd(2026, 12, 27));
    ASSERT_TRUE(open_modal("w_mat_uldat"));
    // The pointer form of any_cast gives null instead of throwing when message holds another type.
    // It points into message itself, so it is fetched again after each dialog.
    auto* a = std::any_cast<s_mat_uldat>(&message.object_parm);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ret, 1);
    EXPECT_EQ(a->dat, date::from_ymd(2026, 12, 27));

    user.expect_date_cancel();
    ASSERT_TRUE(open_modal("w_mat_uldat"));
    a = std::any_cast<s_mat_uldat>(&message.object_parm);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ret, 0);

    // The steps run while the dialog is open, as open_modal does not return before it closes. The
    // message is therefore scripted from inside, just before the press that raises it.
    user.expect_window("w_mat_uldat", [&](window& w) {
        auto& d = dynamic_cast<w_mat_uldat&>(w);
        EXPECT_EQ(d.date_edit->date_value(), date::today());
        d.date_edit->set_text("31.02.2026");
        user.expect_message("Datum nije ispravan!");
        d.cb_ok->press();
        EXPECT_FALSE(d.is_closed());
        // Short forms are accepted as day, month and two-digit year, so this is read as 1 March
        // 2026.
        d.date_edit->set_text("1.3.26");
        d.cb_ok->press();
    });
    ASSERT_TRUE(open_modal("w_mat_uldat"));
    a = std::any_cast<s_mat_uldat>(&message.object_parm);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->dat, date::from_ymd(2026, 3, 1));
}

TEST_F(ancestors, the_print_dialog_takes_the_control_or_the_print_parameters) {
    scripted_user user;
    QPointer<window> lw = open_sheet("sample_list");
    auto* list = opened<sample_list>(lw);
    ASSERT_NE(list, nullptr);
    user.expect_print("sample_list_view", 1);
    list->cb_stampa->press();  // no print view of its own: the list prints
    // From here on the list has a print view of its own, which is used in place of the grid; its
    // print_copies sets the number of copies the dialog prints.
    list->dw_print->set_data_object("sample_list_view");
    list->dw_print->print_copies = 2;
    user.expect_print("sample_list_view", 2);
    list->cb_stampa->press();
    EXPECT_EQ(list->dw_print->dv().row_count(), 3) << "a print view without arguments is read first";
    user.expect_print("sample_list_view", 3);
    EXPECT_TRUE(open_modal("w_print_dialog", stru_param{list->dw_browse, 3}));
    // Without a control there is nothing to print: the dialog reports false, and no print is
    // scripted for it.
    EXPECT_FALSE(open_modal("w_print_dialog", stru_param{nullptr, 3}));
    list->close_window();
}

}  // namespace
