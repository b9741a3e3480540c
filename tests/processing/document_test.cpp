// The processing document window: its header rules and save, the grids narrowed to the document
// (also for a number that holds a quote), the current grid that the line buttons work on, the
// line delete and the refresh on activation.
#include "fixture.h"
#include "processing/w_otkup_obr_rob.h"
#include "processing/w_otkup_obr_rob2_d.h"
#include "processing/w_otkup_obr_rob_palete_d.h"
#include "processing/w_otkup_obr_robd.h"

namespace otkup::testing::processing {
namespace {

// Drives the processing document window by typing into its header and pressing its buttons, then
// compares the header, the two grids and the committed rows. A test commits its documents first,
// because the window is reached through the list, whose rows open_saved searches; open_new uses
// the list's add button instead. A press leaves the window it opened in win::w_azur1, which the
// helpers clear beforehand and read afterwards. Dialogs are queued on scripted_user before the
// action that raises them, and verify checks them afterwards. Database checks run in another
// session, so they see what the window has committed.
class document_window : public processing_test {
protected:
    w_otkup_obr_rob* open_list() { return keep<w_otkup_obr_rob>(open_sheet("w_otkup_obr_rob")); }
    // Clearing win::w_azur1 first makes a press that opens nothing end in a null result, which the
    // caller's ASSERT_TRUE catches, instead of a window left from earlier.
    w_otkup_obr_robd* open_new(w_otkup_obr_rob& l) {
        win::w_azur1 = nullptr;
        l.cb_dodaj->press();
        return keep<w_otkup_obr_robd>(win::w_azur1.data());
    }
    // The document must be committed before this call. A number the list does not hold is recorded
    // with EXPECT_GT, since the ASSERT macros cannot be used in a function that returns a value.
    w_otkup_obr_robd* open_saved(const std::string& dokument) {
        w_otkup_obr_rob* l = open_list();
        data_view& v = l->dw_browse->dv();
        long r = v.find([&](const row_ctx& c) { return c.text("dokument") == dokument; });
        EXPECT_GT(r, 0) << dokument;
        l->dw_browse->set_row(r);
        win::w_azur1 = nullptr;
        l->cb_izmena->press();
        return keep<w_otkup_obr_robd>(win::w_azur1.data());
    }
    // The class of the form the button opened, and the grid it got.
    static std::pair<std::string, dw_control*> opened_by(button* b) {
        // Class name and parent grid are copied into the pair before the form is closed, so the
        // result does not depend on a closed window. A press that opens nothing gives an empty
        // name and a null grid.
        win::w_azur1 = nullptr;
        b->press();
        window* f = win::w_azur1.data();
        if (!f) return {"", nullptr};
        auto* form = dynamic_cast<w_azur1*>(f);
        std::pair<std::string, dw_control*> out{f->class_name(), form ? form->dw_parent : nullptr};
        f->close_window();
        settle();
        return out;
    }
    // A saved document with two consumed pallets and two obtained-goods lines, and another
    // document whose lines must never show in it.
    static void two_documents(const std::string& dokument) {
        // Document 40 shares pallets S-A and M-1 with this one, so a grid narrowed by less than
        // the document's key would show three rows instead of two. The number passed in must not
        // be 40, or both sets of lines fall under one key.
        document(dokument, 1);
        consumed(dokument, "S-A");
        consumed(dokument, "S-B");
        line(dokument, "M-1", "200001", "10", "10", "100");
        line(dokument, "M-2", "100004", "5", "10", "50");
        document("40", 1);
        consumed("40", "S-A");
        line("40", "M-1", "100001", "1", "1", "1");
    }
};

TEST_F(document_window, the_header_trims_the_journal_number_and_names_the_units) {
    scripted_user user;
    w_otkup_obr_robd* w = open_new(*open_list());
    ASSERT_TRUE(w);
    dw_control& h = *w->dw_1;
    ASSERT_TRUE(type(h, "dokument", "  77 "));
    EXPECT_EQ(item(h, "dokument").str(), "  77 ");
    // The field keeps its blanks, while nalog joins the trimmed number, a slash and the kind.
    EXPECT_EQ(item(h, "nalog").str(), "77/605");
    // a code that is no unit is replaced by the one picked; the name follows it
    user.expect_pick("rj_pick_list", "OM03");
    ASSERT_TRUE(type(h, "rj", "XX"));
    user.verify();
    EXPECT_EQ(item(h, "rj").str(), "OM03");
    EXPECT_EQ(item(h, "rj_naziv_rj").str(), "Otkupno mesto Kruščica");
    // the date changes nothing else
    const value nalog = item(h, "nalog");
    ASSERT_TRUE(type(h, "datum", "01.02.2024"));
    EXPECT_EQ(item(h, "nalog"), nalog);
    // rj_izl was never typed, so null shows that neither the picked unit nor the date fills it.
    EXPECT_TRUE(item(h, "rj_izl").is_null());
}

TEST_F(document_window, without_the_kind_of_605_a_new_document_has_an_empty_kind) {
    admin("UPDATE vrste SET sifra = '605x' WHERE sifra = '605'");
    scripted_user user;
    w_otkup_obr_robd* w = open_new(*open_list());
    // The code is put back before the first ASSERT, which on failure would leave the test with the
    // renamed kind still committed.
    admin("UPDATE vrste SET sifra = '605' WHERE sifra = '605x'");
    ASSERT_TRUE(w);
    EXPECT_EQ(item(*w->dw_1, "vrsta").str(), "");
    ASSERT_TRUE(type(*w->dw_1, "dokument", "78"));
    // Kind 605 exists again by now, yet nothing follows the slash: the number is built from the
    // header's empty kind, not from a fresh look at the table.
    EXPECT_EQ(item(*w->dw_1, "nalog").str(), "78/");
}

TEST_F(document_window, a_save_needs_the_marked_fields_and_a_failing_one_unlocks_nothing) {
    scripted_user user;
    document("50", 1);
    w_otkup_obr_robd* w = open_new(*open_list());
    ASSERT_TRUE(w);
    dw_control& h = *w->dw_1;
    ASSERT_TRUE(type(h, "datum", "15.07.2024"));
    ASSERT_TRUE(type(h, "rj", "PR01"));
    user.expect_message("Unesite podatak!");
    w->cb_snimi->press();
    user.verify();
    // The refused save also moves the cursor to the field that is still empty.
    EXPECT_EQ(h.get_column_name(), "rj_izl");

    ASSERT_TRUE(type(h, "rj_izl", "MG01"));
    ASSERT_TRUE(type(h, "dokument", "50"));  // the number of a stored document of that year
    user.expect_message_containing("otkup_obr_rob_pkey");
    w->cb_snimi->press();
    user.verify();
    // After the refused insert the window must not take 50 as its key: with the tab and buttons
    // enabled or the filter set, lines could be added to the other document 50.
    EXPECT_FALSE(w->tab_1->isEnabled());
    EXPECT_FALSE(w->cb_dodaj->isEnabled() || w->cb_brisi->isEnabled());
    EXPECT_TRUE(w->filter.empty());
    EXPECT_TRUE(w->m_dokument.empty());

    // PostgreSQL refuses further statements in a failed transaction until a rollback, so this save
    // going through also shows that the earlier failure was rolled back.
    ASSERT_TRUE(type(h, "dokument", "51"));
    w->cb_snimi->press();
    user.verify();
    EXPECT_TRUE(w->tab_1->isEnabled());
    EXPECT_EQ(w->m_dokument, "51");
    EXPECT_EQ(count("SELECT count(*) FROM otkup_obr_rob WHERE dokument = '51' AND godina = 2024 AND nalog = '51/605'"),
              1);
}

TEST_F(document_window, a_saved_document_keeps_its_year_and_lines_when_its_date_or_number_moves) {
    scripted_user user;
    two_documents("60");
    w_otkup_obr_robd* w = open_saved("60");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->dw_2->dv().row_count(), 2);
    // Date and number move in one save. The lines are found afterwards under 60A and still 2024; a
    // year taken from the new date would make the key 2025 and part the document from them.
    ASSERT_TRUE(type(*w->dw_1, "datum", "03.01.2025"));
    ASSERT_TRUE(type(*w->dw_1, "dokument", "60A"));
    w->cb_snimi->press();
    user.verify();
    EXPECT_EQ(count("SELECT count(*) FROM otkup_obr_rob WHERE dokument = '60A' AND godina = 2024"
                    " AND datum = '2025-01-03' AND nalog = '60A/605'"),
              1);
    EXPECT_EQ(w->m_godina, 2024);
    EXPECT_EQ(count("SELECT count(*) FROM otkup_obr_rob2 WHERE dokument = '60A' AND godina = 2024"), 2);
    // the grids follow the document's key as it now stands
    w->tab_1_selectionchanged(1, 1);
    EXPECT_EQ(w->dw_2->dv().row_count(), 2);
    EXPECT_EQ(w->dw_grid1->dv().row_count(), 2);
}

TEST_F(document_window, the_grids_show_only_the_documents_lines_even_for_a_number_with_a_quote) {
    scripted_user user;
    const std::string dokument = "7' OR '1'='1";
    two_documents(dokument);
    w_otkup_obr_robd* w = open_saved(dokument);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->dw_grid1->dv().row_count(), 2);
    EXPECT_EQ(w->dw_2->dv().row_count(), 2);
    // Each quote inside the number is doubled, so the whole text stays one literal. Undoubled, the
    // number would end at 7 and the rest would become a condition that is true for document 40 as
    // well.
    EXPECT_NE(w->filter.find("'7'' OR ''1''=''1'"), std::string::npos) << w->filter;
    // selecting the page again narrows the select as defined, not the narrowed one
    w->tab_1_selectionchanged(1, 1);
    w->tab_1_selectionchanged(1, 1);
    const std::string sql = w->dw_2->dv().select_text();
    // Equal first and last positions mean the condition does not occur twice, as it would if each
    // selection added its own to the last. The two positions would also agree if it were absent,
    // which the row count below rules out.
    EXPECT_EQ(sql.find("dokument = "), sql.rfind("dokument = ")) << sql;
    EXPECT_EQ(w->dw_2->dv().row_count(), 2);
    EXPECT_TRUE(reported.empty());
}

TEST_F(document_window, the_line_buttons_work_on_the_grid_that_last_had_the_focus) {
    scripted_user user;
    two_documents("61");
    w_otkup_obr_robd* w = open_saved("61");
    ASSERT_TRUE(w);
    const std::string marked = std::to_string(w_otkup_obr_robd::highlight);
    const std::string white = std::to_string(w_otkup_obr_robd::white);
    // the page selected before any grid had the focus: the consumed pallets are current
    EXPECT_EQ(w->dw_current, w->dw_grid1);
    EXPECT_EQ(w->dw_grid1->background_color(), marked);
    // This grid has not lost the focus yet, so the check is just that it is unmarked; white is
    // expected once the other grid takes over.
    EXPECT_NE(w->dw_2->background_color(), marked);
    EXPECT_EQ(opened_by(w->cb_dodaj), std::make_pair(std::string("w_otkup_obr_rob_palete_d"),
                                                      static_cast<dw_control*>(w->dw_grid1)));

    w->dw_2->on_getfocus();
    EXPECT_EQ(w->dw_2->background_color(), marked);
    EXPECT_EQ(w->dw_grid1->background_color(), white);
    EXPECT_EQ(opened_by(w->cb_dodaj), std::make_pair(std::string("w_otkup_obr_rob2_d"),
                                                      static_cast<dw_control*>(w->dw_2)));
    w->dw_2->set_row(2);
    EXPECT_EQ(opened_by(w->cb_izmena).first, "w_otkup_obr_rob2_d");
    // a new page selection keeps the obtained goods current
    w->tab_1_selectionchanged(1, 1);
    EXPECT_EQ(w->dw_current, w->dw_2);
    // s_azuriraj holds the class of the line form and has to stay in step with dw_current, or the
    // buttons would open the wrong form for the grid.
    EXPECT_EQ(w->s_azuriraj, "w_otkup_obr_rob2_d");

    w->dw_grid1->on_getfocus();
    EXPECT_EQ(w->dw_2->background_color(), white);
    EXPECT_EQ(opened_by(w->cb_izmena).first, "w_otkup_obr_rob_palete_d");
}

TEST_F(document_window, the_line_delete_removes_exactly_the_current_row_of_the_current_grid) {
    scripted_user user;
    two_documents("62");
    w_otkup_obr_robd* w = open_saved("62");
    ASSERT_TRUE(w);
    w->dw_2->on_getfocus();
    w->dw_2->set_row(2);
    // Answer 0 declines and must leave both lines; answer 1 below deletes row 2, which is M-2.
    user.expect_question("Brisati slog?", 0);
    w->cb_brisi->press();
    user.verify();
    EXPECT_EQ(count("SELECT count(*) FROM otkup_obr_rob2 WHERE dokument = '62'"), 2);
    user.expect_question("Brisati slog?", 1);
    w->cb_brisi->press();
    user.verify();
    // The aggregate checks count and identity together: M-1 alone remains. The pallet count after
    // it shows that the other grid's table was not touched.
    EXPECT_EQ(admin("SELECT string_agg(sif_pal, ',') FROM otkup_obr_rob2 WHERE dokument = '62'"), "M-1");
    EXPECT_EQ(count("SELECT count(*) FROM otkup_obr_rob_palete WHERE dokument = '62'"), 2);
    EXPECT_EQ(w->dw_2->dv().row_count(), 1);
}

TEST_F(document_window, activation_rereads_the_obtained_goods_only_while_both_grids_hold_rows) {
    scripted_user user;
    two_documents("63");
    w_otkup_obr_robd* w = open_saved("63");
    ASSERT_TRUE(w);
    w->dw_2->set_row(2);
    // This line is committed behind the window's back, so the grid can reach three rows only by
    // reading again, and the current row must survive that.
    line("63", "M-1", "100003", "2", "2", "4");
    w->activate();
    EXPECT_EQ(w->dw_2->dv().row_count(), 3);
    EXPECT_EQ(w->dw_2->get_row(), 2);
    // without consumed pallets on the screen nothing is re-read
    admin("DELETE FROM otkup_obr_rob_palete WHERE dokument = '63'");
    // The rule looks at the rows the grid holds, not at the table, so the grid has to be emptied
    // by a retrieve first. The table then has four lines while dw_2 stays at three.
    w->dw_grid1->retrieve();
    line("63", "M-1", "100003", "2", "2", "4");
    w->activate();
    EXPECT_EQ(w->dw_2->dv().row_count(), 3);
}

TEST_F(document_window, posting_works_on_the_document_as_stored) {
    scripted_user user;
    two_documents("65");
    w_otkup_obr_robd* w = open_saved("65");
    ASSERT_TRUE(w);
    // an unsaved change: the ancestor refuses, and the window says the totals disagree
    ASSERT_TRUE(type(*w->dw_1, "rj", "OM01"));
    user.expect_message("Dokument nije snimljen! Snimite ga pre knjiženja.")
        .expect_message("Ne slažu se zbirovi vrednosti u izvornoj i dobijenoj robi!");
    w->cb_knjizi->press();
    user.verify();
    EXPECT_EQ(count("SELECT count(*) FROM roba WHERE rn = '65'"), 0);
    EXPECT_EQ(admin("SELECT status FROM otkup_obr_rob WHERE dokument = '65'"), "1");
    // saved, then posted from another workstation meanwhile: the stored status decides
    w->cb_snimi->press();
    admin("UPDATE otkup_obr_rob SET status = 0 WHERE dokument = '65'");
    user.expect_message("Dokument je već ranije proknjižen!!!");
    w->cb_knjizi->press();
    user.verify();
    EXPECT_EQ(count("SELECT count(*) FROM roba WHERE rn = '65'"), 0);
    EXPECT_EQ(w->status, 0);
}

TEST_F(document_window, a_new_documents_line_form_rereads_only_this_documents_lines) {
    scripted_user user;
    two_documents("64");
    w_otkup_obr_robd* w = open_new(*open_list());
    ASSERT_TRUE(w);
    ASSERT_TRUE(type(*w->dw_1, "datum", "15.07.2024"));
    ASSERT_TRUE(type(*w->dw_1, "rj", "PR01"));
    ASSERT_TRUE(type(*w->dw_1, "rj_izl", "MG01"));
    w->cb_snimi->press();
    win::w_azur1 = nullptr;
    w->cb_dodaj->press();
    auto* p = keep<w_otkup_obr_rob_palete_d>(win::w_azur1.data());
    ASSERT_TRUE(p);
    ASSERT_TRUE(type(*p->dw_1, "sif_pal", "S-B"));
    p->cb_ok->press();
    user.verify();
    // Three pallet rows of documents 64 and 40 are stored already, so a re-read without the new
    // document's key would show four. S-B is also on document 64, so the pallet alone does not
    // tell the lines apart.
    EXPECT_EQ(w->dw_grid1->dv().row_count(), 1);
    EXPECT_EQ(item(*w->dw_grid1, "sif_pal", 1).str(), "S-B");
}

}  // namespace
}  // namespace otkup::testing::processing
