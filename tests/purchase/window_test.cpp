// The purchase document list and window as a clerk uses them: a new document from opening to
// its first save, a failing save, a saved document whose date moves into another year, a
// posted document opened read-only, the lines page, deleting lines and documents, and the
// clean-up of the VAT book's working copy when the window closes.
#include <gtest/gtest.h>

#include <QPointer>

#include <libpq-fe.h>

#include "host/db/transaction.h"
#include "host/ancestors/startup.h"
#include "host/ui/controls/layout_units.h"
#include "host/ui/frame/settings.h"
#include "purchase/w_otkupm.h"
#include "purchase/w_otkupm_d.h"
#include "support/builders.h"
#include "support/qt_db_test.h"
#include "support/scripted_user.h"
#include "support/workstation.h"

using namespace otkup;
using namespace otkup::host;
using namespace otkup::testing;

namespace {

// The query runs through admin_exec, outside the window's own connection sqlca, so it sees only
// what has been committed. That is why the tests use it to tell a stored row from one still
// pending. The result must be a single number, as std::stol throws on anything else.
long count(const std::string& sql) { return std::stol(admin_exec(db_test::db_name(), sql)); }
std::string admin_value(const std::string& sql) { return admin_exec(db_test::db_name(), sql); }

// A document in preparation (or posted) with a line and its crates, committed from another
// connection.
void add_document(const std::string& dokument, int status, const std::string& datum = "2024-07-15",
                  const std::string& konto = "4354") {
    // The journal number has the same form as the one the window builds, the document number
    // followed by /600. Later checks find crate movements and allocations by it, for example R1
    // under R1/600, so the two must stay alike.
    const std::string n = dokument + "/600";
    workstation other(db_test::db_conninfo());
    transaction& t = other.tx();
    insert_header(t, {.dokument = dokument, .datum = datum, .nalog = n, .rj = "PR01", .konto = konto,
                      .konto_rob = "1320", .komitent = "K00004", .u_pdv = "1", .status = status});
    // A failed ASSERT leaves only this helper, not the test that called it. The test then goes on
    // without its document and usually fails next where it looks for the row in the list.
    ASSERT_NE(t.sqlcode, sql_error) << t.sqlerrtext;
    // The key returned for the line ties the crate and the allocation to it, so the line has to be
    // inserted before both.
    const long long line =
        insert_line(t, {.dokument = dokument, .roba = "100001", .kolicina = "40", .s_pdv = "10", .s_fakt = "100"});
    ASSERT_NE(t.sqlcode, sql_error) << t.sqlerrtext;
    ASSERT_TRUE(insert_crate(t, {.line = line, .sif_amb = "GPL", .razduzenje = "4"}, dokument)) << t.sqlerrtext;
    ASSERT_TRUE(insert_allocation(t, {.line = line, .sif_pal = "PR01-000001", .sif_amb = "GPL", .kol_amb = "4"}, dokument))
        << t.sqlerrtext;
    ASSERT_TRUE(post_documents(t)) << t.sqlerrtext;
    // Header, line, crate and allocation stay in this connection's transaction until here. Without
    // the commit the window, which reads over another connection, would not find the document.
    ASSERT_EQ(t.f_commit(), 0) << t.sqlerrtext;
}

// Drives the list and the document window through their buttons and keeps each window it opens, so
// that TearDown can close them. The helpers leave the database alone; documents are prepared with
// add_document before the list is opened, because the list is not read again afterwards.
class purchase_window : public window_db_test {
protected:
    void TearDown() override {
        // Windows close before the base class takes its own set-up down. An entry can be null,
        // either because the test closed that window itself or because the cast in an open helper
        // failed, hence the check.
        for (auto& w : opened)
            if (w) w->close_window();
        settle();
        window_db_test::TearDown();
    }

    w_otkupm* open_list() {
        auto* l = dynamic_cast<w_otkupm*>(open_sheet("w_otkupm"));
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so do
        // not compile in a function that returns a pointer.
        EXPECT_TRUE(l);
        opened.push_back(l);
        settle();
        return l;
    }
    // The list positioned on the document and "I&zmeni" pressed.
    w_otkupm_d* open_document(w_otkupm& list, const std::string& dokument) {
        data_view& v = list.dw_browse->dv();
        // Rows count from 1 and find gives 0 when no row matches, so a document missing from the
        // list fails at the next line instead of opening some other row.
        long r = v.find([&](const row_ctx& c) { return c.text("dokument") == dokument; });
        EXPECT_GT(r, 0) << dokument;
        list.dw_browse->set_row(r);
        // Cleared before the press, so that a window left there by an earlier opening cannot be
        // taken for the new one when the button opens nothing.
        win::w_azur1 = nullptr;
        list.cb_izmena->press();
        auto* w = dynamic_cast<w_otkupm_d*>(win::w_azur1.data());
        EXPECT_TRUE(w);
        opened.push_back(w);
        settle();
        return w;
    }
    w_otkupm_d* open_new(w_otkupm& list) {
        win::w_azur1 = nullptr;
        list.cb_dodaj->press();
        auto* w = dynamic_cast<w_otkupm_d*>(win::w_azur1.data());
        EXPECT_TRUE(w);
        opened.push_back(w);
        settle();
        return w;
    }
    static value item(w_otkupm_d& w, const char* column) { return w.dw_1->dv().get_item(1, column); }
    // True only when all three buttons are enabled. Its negation does not mean that all are
    // disabled, so the tests for locked buttons join the buttons with || and expect false.
    static bool line_buttons(w_otkupm_d& w) {
        return w.cb_dodaj->isEnabled() && w.cb_izmena->isEnabled() && w.cb_brisi->isEnabled();
    }

    // QPointer turns null when its Qt object is destroyed, so a window closed during a test leaves
    // no dangling entry here.
    std::vector<QPointer<window>> opened;
};

TEST_F(purchase_window, a_new_document_opens_with_its_defaults_and_unlocks_the_lines_once_saved) {
    scripted_user user;
    w_otkupm* list = open_list();
    // The value the sequence would give next, read before the window opens. With is_called true a
    // last_value of 7 means 8 comes next; on a fresh sequence is_called is false and last_value
    // itself comes next. The later check is >=, so numbers skipped in between do not matter.
    const int64_t next_id = std::stoll(admin_value(
        "SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END FROM otkupm_auto_id_seq"));
    w_otkupm_d* w = open_new(*list);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->title(), "Otkup proizvoda");
    EXPECT_EQ(item(*w, "vrsta").str(), "600");
    EXPECT_EQ(item(*w, "datum").as_date(), date::today());
    EXPECT_EQ(item(*w, "status").whole(), 1);
    EXPECT_EQ(item(*w, "konto_rob").str(), "1320");
    EXPECT_EQ(item(*w, "konto").str(), "4354");
    EXPECT_GE(item(*w, "auto_id").whole(), next_id);
    const std::string dokument = item(*w, "dokument").str();
    // The round trip through a number holds only for plain digits without blanks or leading zeros:
    // 007 would come back as 7 and fail.
    EXPECT_EQ(std::to_string(std::stoll(dokument)), dokument);
    EXPECT_EQ(item(*w, "nalog").str(), dokument + "/600");
    EXPECT_EQ(w->m_t, "5");
    EXPECT_FALSE(w->tab_1->isEnabled());
    EXPECT_FALSE(w->cb_dodaj->isEnabled() || w->cb_izmena->isEnabled() || w->cb_brisi->isEnabled());
    for (const char* c : {"nalog", "konto_rob", "konto"}) EXPECT_TRUE(w->dw_1->column_locked(c)) << c;
    EXPECT_FALSE(type(*w->dw_1, "nalog", "X/1"));

    // the number typed with blanks: the journal number without them, the number as typed
    const std::string stored = " 9" + dokument + " ";
    ASSERT_TRUE(type(*w->dw_1, "dokument", stored));
    EXPECT_EQ(item(*w, "dokument").str(), stored);
    // If the number offered was 12, the text typed is a blank, 912 and a blank. The document keeps
    // both blanks, while the journal number becomes 912/600.
    EXPECT_EQ(item(*w, "nalog").str(), "9" + dokument + "/600");
    // a partner sets the unit, the VAT flag and the name; the switches wait for the unit
    ASSERT_TRUE(type(*w->dw_1, "komitent", "K00010"));
    EXPECT_EQ(item(*w, "rj").str(), "OM02");
    EXPECT_EQ(item(*w, "u_pdv").str(), "1");
    EXPECT_EQ(item(*w, "kom_naziv").str(), "Otkup Ćosić d.o.o.");
    // The partner has already filled in the unit OM02, yet the switch is still null: it is typing
    // the unit that sets it. The next steps take it from null to 0 with PR01 and to 1 with OM02,
    // so a value left over from the previous unit would show.
    EXPECT_TRUE(item(*w, "otkupljivac").is_null());
    ASSERT_TRUE(type(*w->dw_1, "rj", "PR01"));
    EXPECT_EQ(item(*w, "otkupljivac").whole(), 0);
    EXPECT_EQ(item(*w, "radi_se_raspored").whole(), 1);
    ASSERT_TRUE(type(*w->dw_1, "rj", "OM02"));
    EXPECT_EQ(item(*w, "naziv_rj").str(), "Otkupno mesto Vigošte");
    EXPECT_EQ(item(*w, "otkupljivac").whole(), 1);
    EXPECT_EQ(item(*w, "radi_se_raspored").whole(), 1);
    // The filters and the m_ key fields describe the stored document, so they stay empty until a
    // save succeeds. The failing-save tests rely on the same rule.
    EXPECT_TRUE(w->filter.empty());

    w->cb_snimi->press();
    user.verify();
    const int year = date::today().year();
    EXPECT_EQ(item(*w, "godina").whole(), year);
    EXPECT_EQ(count("SELECT count(*) FROM otkupm WHERE dokument = '" + stored + "' AND godina = " + std::to_string(year) +
                    " AND otkupljivac = 1 AND radi_se_raspored = 1 AND status = 1 AND nalog = '9" + dokument + "/600'"),
              1);
    EXPECT_TRUE(w->tab_1->isEnabled());
    EXPECT_TRUE(line_buttons(*w));
    EXPECT_EQ(w->m_dokument, stored);
    EXPECT_EQ(w->m_vrsta, "600");
    EXPECT_EQ(w->m_godina, year);
    EXPECT_EQ(w->m_nal1, "9" + dokument + "/600");
    EXPECT_NE(w->filter.find("'" + stored + "'"), std::string::npos) << w->filter;
    EXPECT_NE(w->filter1.find(date::today().iso()), std::string::npos) << w->filter1;
    EXPECT_EQ(w->dw_grid1->dv().row_count(), 0);  // the save reads no grid

    // a second save after the date moved into another year keeps the year the document has
    ASSERT_TRUE(type(*w->dw_1, "datum", "03.01.2019"));
    w->cb_snimi->press();
    // The old year and the new date are looked for in one row. Had the save moved the document to
    // 2019, no row would match and the count would be 0.
    EXPECT_EQ(count("SELECT count(*) FROM otkupm WHERE dokument = '" + stored + "' AND godina = " + std::to_string(year) +
                    " AND datum = '2019-01-03'"),
              1);
    EXPECT_EQ(w->m_godina, year);
}

TEST_F(purchase_window, a_failing_save_unlocks_nothing_and_the_document_can_be_saved_again) {
    scripted_user user;
    add_document("F1", 1, "2024-07-10");
    w_otkupm* list = open_list();
    w_otkupm_d* w = open_new(*list);
    ASSERT_TRUE(w);
    // The year is part of the document's key and comes from the date at the first save. F1 is
    // stored under 2024, so the new document needs a 2024 date as well; under another year the
    // number would be free and the save would succeed.
    ASSERT_TRUE(type(*w->dw_1, "datum", "11.07.2024"));
    ASSERT_TRUE(type(*w->dw_1, "dokument", "F1"));
    ASSERT_TRUE(type(*w->dw_1, "komitent", "K00004"));
    ASSERT_TRUE(type(*w->dw_1, "rj", "PR01"));
    user.expect_message_containing("otkupm_pkey");
    w->cb_snimi->press();
    user.verify();
    EXPECT_FALSE(w->tab_1->isEnabled());
    EXPECT_FALSE(w->cb_dodaj->isEnabled() || w->cb_brisi->isEnabled());
    EXPECT_TRUE(w->filter.empty());
    EXPECT_TRUE(w->m_dokument.empty());

    // an empty unit is refused before anything is written
    ASSERT_TRUE(type(*w->dw_1, "dokument", "F2"));
    // The value is emptied in the data and not typed, so it is the save that has to notice the
    // missing unit.
    w->dw_1->dv().set_item(1, "rj", value());
    user.expect_message("Unesite podatak!");
    w->cb_snimi->press();
    user.verify();
    EXPECT_EQ(count("SELECT count(*) FROM otkupm WHERE dokument = 'F2'"), 0);

    // Only the unit is filled in again. The partner, the date and the number F2 are still in the
    // window after the refused save, and the document is stored under 2024.
    ASSERT_TRUE(type(*w->dw_1, "rj", "PR01"));
    w->cb_snimi->press();
    user.verify();
    EXPECT_EQ(count("SELECT count(*) FROM otkupm WHERE dokument = 'F2' AND godina = 2024"), 1);
    EXPECT_TRUE(w->tab_1->isEnabled());
    EXPECT_TRUE(line_buttons(*w));
    EXPECT_EQ(w->m_dokument, "F2");
}

TEST_F(purchase_window, a_save_over_a_dropped_connection_unlocks_nothing) {
    scripted_user user;
    w_otkupm* list = open_list();
    w_otkupm_d* w = open_new(*list);
    ASSERT_TRUE(w);
    ASSERT_TRUE(type(*w->dw_1, "komitent", "K00004"));
    ASSERT_TRUE(type(*w->dw_1, "rj", "OM01"));
    const std::string dokument = item(*w, "dokument").str();
    // The server process behind sqlca is ended from a separate session. The client learns nothing
    // at that moment; it is the next statement it sends, here the save, that meets the broken
    // connection.
    const std::string pid = std::to_string(PQbackendPID(sqlca().handle()));
    admin_exec("postgres", "SELECT pg_terminate_backend(" + pid + ")");
    user.expect_message_containing("Veza sa bazom podataka je prekinuta.");
    w->cb_snimi->press();
    user.verify();
    EXPECT_FALSE(w->tab_1->isEnabled());
    EXPECT_FALSE(w->cb_dodaj->isEnabled());
    EXPECT_TRUE(w->filter.empty());
    EXPECT_EQ(count("SELECT count(*) FROM otkupm WHERE dokument = '" + dokument + "'"), 0);
    // the next save reconnects and stores the header
    w->cb_snimi->press();
    user.verify();
    // Nothing was typed again between the two presses, so this row also shows that the header's
    // contents outlived the lost connection.
    EXPECT_EQ(count("SELECT count(*) FROM otkupm WHERE dokument = '" + dokument + "'"), 1);
    EXPECT_TRUE(w->tab_1->isEnabled());
}

TEST_F(purchase_window, bad_header_input_is_refused_and_an_unknown_partner_is_picked_from_the_list) {
    scripted_user user;
    w_otkupm* list = open_list();
    w_otkupm_d* w = open_new(*list);
    ASSERT_TRUE(w);
    const std::string dokument = item(*w, "dokument").str();
    struct c {
        const char* column;
        std::string text;
        std::string message;
    } cases[] = {
        {"datum", "01.01.2150", "Datum nije ispravan!"},
        {"datum", "32.13.2026", "Datum nije ispravan!"},
        {"datum", "31.02.2024", ""},
        {"dokument", "12345678901", "Tekst je duži od dozvoljenih 10 znakova."},
        {"dokument", "", "Unesite podatak!"},
    };
    for (auto& x : cases) {
        const value before = item(*w, x.column);
        // A case with an empty message asks only that some message appears, whatever its wording;
        // the others must match the text exactly.
        if (x.message.empty()) user.expect_message_containing("");
        else user.expect_message(x.message);
        EXPECT_FALSE(type(*w->dw_1, x.column, x.text)) << x.column << " " << x.text;
        user.verify();
        // Puts the stored value's own text back into the edit, so that the next case starts from
        // it and not from the refused input. A null value has no text to show and becomes an empty
        // edit.
        w->dw_1->set_text(before.is_null() ? "" : w->dw_1->dv().edit_text(1, x.column));
        EXPECT_EQ(item(*w, x.column), before) << x.column;
    }
    EXPECT_EQ(item(*w, "dokument").str(), dokument);

    // a code that is no partner: the pick list's choice is taken, its name and unit with it
    user.expect_pick("partner_pick_list", "K00002");
    // The quote and the dashes must reach the lookup as plain text. Pasted unescaped into a
    // statement, the code would end at the quote and the rest would be read as a comment.
    ASSERT_TRUE(type(*w->dw_1, "komitent", "K'--"));
    user.verify();
    EXPECT_EQ(item(*w, "komitent").str(), "K00002");
    EXPECT_EQ(item(*w, "kom_naziv").str(), "Dragana Petrović");
    EXPECT_EQ(item(*w, "u_pdv").str(), "0");
    EXPECT_EQ(item(*w, "rj").str(), "OM02");
}

TEST_F(purchase_window, a_saved_document_keeps_its_year_and_lines_when_its_date_moves) {
    scripted_user user;
    add_document("Y1", 1, "2024-12-30");
    w_otkupm* list = open_list();
    w_otkupm_d* w = open_document(*list, "Y1");
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->tab_1->isEnabled());
    EXPECT_TRUE(line_buttons(*w));
    EXPECT_EQ(w->dw_grid1->dv().row_count(), 1);  // shown from the opening on
    EXPECT_EQ(w->m_godina, 2024);
    ASSERT_TRUE(type(*w->dw_1, "datum", "02.01.2025"));
    w->cb_snimi->press();
    user.verify();
    EXPECT_EQ(count("SELECT count(*) FROM otkupm WHERE dokument = 'Y1' AND godina = 2024 AND datum = '2025-01-02'"), 1);
    EXPECT_EQ(w->m_godina, 2024);
    EXPECT_EQ(w->m_datum1, date::from_ymd(2025, 1, 2));
    // Selecting the page again makes the grid use the document's key once more. The lines are
    // stored under 2024, so a key that had followed the date to 2025 would leave the grid empty.
    w->tab_1->select_tab(1);
    EXPECT_EQ(w->dw_grid1->dv().row_count(), 1);
}

TEST_F(purchase_window, a_posted_document_opens_read_only_and_its_lines_cannot_be_deleted) {
    scripted_user user;
    w_otkupm* list = open_list();
    w_otkupm_d* w = open_document(*list, "1");  // demo document 1 is posted
    ASSERT_TRUE(w);
    // Status 0 marks a posted document and 1 one in preparation; add_document takes the same
    // values.
    EXPECT_EQ(w->status, 0);
    EXPECT_FALSE(w->dw_1->isEnabled());
    EXPECT_FALSE(w->cb_snimi->isEnabled());
    EXPECT_FALSE(w->cb_knjizi->isEnabled());
    EXPECT_TRUE(w->cb_izmena->isEnabled());
    EXPECT_EQ(w->cb_izmena->get_text(), "Pregled");
    EXPECT_FALSE(w->tp_3->visible());
    ASSERT_EQ(w->dw_grid1->dv().row_count(), 2);
    EXPECT_EQ(w->dw_grid1->dv().get_item_string(1, "roba_naziv"), "Malina Vilamet I klasa");

    // even pressed from code, the delete refuses the lines of a posted document
    w->cb_brisi->set_enabled(true);
    w->dw_grid1->set_row(1);
    // The number is the scripted answer: 1 agrees to the deletion and 0 declines it. The refusal
    // comes only after the clerk has agreed, so both must be scripted, in this order.
    user.expect_question("Brisati slog?", 1)
        .expect_message("Ne možete brisati proknjižen dokument, možete ga stornirati!!!");
    w->cb_brisi->press();
    user.verify();
    EXPECT_EQ(count("SELECT count(*) FROM otkupm1 WHERE dokument = '1' AND godina = 2024"), 2);
    EXPECT_EQ(w->dw_grid1->dv().row_count(), 2);
}

TEST_F(purchase_window, the_lines_page_narrows_once_however_often_it_is_selected) {
    scripted_user user;
    // Document 7 shares the start of 7'Q. A condition that lost the part from the quote on would
    // bring in the wrong line, which the check on the grid's document would catch.
    add_document("7'Q", 1);
    add_document("7", 1);
    w_otkupm* list = open_list();
    w_otkupm_d* w = open_document(*list, "7'Q");
    ASSERT_TRUE(w);
    for (int i = 0; i < 4; ++i) {
        w->tab_1_selectionchanged(1, 1);
    }
    // One selection from the opening and four from the loop. The counter grows each time, while
    // the condition below must still occur once.
    EXPECT_EQ(w->br_tab1, 5);
    const std::string sql = w->dw_grid1->dv().select_text();
    size_t n = 0;
    // The quote is doubled inside an SQL literal, so 7'Q is searched for as 7''Q. If each
    // selection added its condition again, n would be 5.
    for (size_t p = sql.find("7''Q"); p != std::string::npos; p = sql.find("7''Q", p + 1)) ++n;
    EXPECT_EQ(n, 1u) << sql;
    ASSERT_EQ(w->dw_grid1->dv().row_count(), 1);
    EXPECT_EQ(w->dw_grid1->dv().get_item_string(1, "dokument"), "7'Q");
    // another page changes only the page numbers; the line buttons stay on the lines
    w->tab_1_selectionchanged(1, 4);
    EXPECT_EQ(w->curr_tab, 4);
    EXPECT_EQ(w->old_tab, 1);
    EXPECT_EQ(w->dw_current, w->dw_grid1);
    EXPECT_EQ(w->s_azuriraj, "w_otkupm1_d");
}

// Stands in for the line form: keeps the record it was opened with.
class stand_in_line_form : public window {
public:
    stand_in_line_form() : window("stand_in_line_form") {}
    void open() override {
        // The pointer form of any_cast gives null when the message carries another type, so
        // received then keeps its empty record and the checks on it fail.
        if (auto* s = std::any_cast<stru_azur>(&message.object_parm)) received = *s;
    }
    // Static because the window is created by the registered factory and the test holds no pointer
    // to it; the record also outlasts the window.
    static inline stru_azur received;
};

TEST_F(purchase_window, the_line_buttons_hand_the_form_the_lines_grid_the_header_and_the_tariff) {
    scripted_user user;
    // Registration holds for the whole process, so the static keeps it to one run even when the
    // test is repeated.
    static bool once = [] {
        register_window("stand_in_line_form", [] { return new stand_in_line_form; });
        return true;
    }();
    (void)once;
    add_document("P1", 1);
    w_otkupm* list = open_list();
    w_otkupm_d* w = open_document(*list, "P1");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->s_azuriraj, "w_otkupm1_d");
    EXPECT_EQ(w->kljuc1, "auto_id");
    w->s_azuriraj = "stand_in_line_form";
    struct c {
        button* b;
        int izbor;
    } cases[] = {{w->cb_dodaj, 1}, {w->cb_izmena, 2}};
    for (auto& x : cases) {
        // Emptied before each press. Otherwise a press that opened nothing would still find the
        // grid, header and tariff of the press before.
        stand_in_line_form::received = {};
        w->dw_grid1->set_row(1);
        x.b->press();
        EXPECT_EQ(stand_in_line_form::received.izbor, x.izbor);
        EXPECT_EQ(stand_in_line_form::received.dw, w->dw_grid1);
        EXPECT_EQ(stand_in_line_form::received.dw1, w->dw_1);
        EXPECT_EQ(stand_in_line_form::received.m_t, "5");
        if (win::w_azur1) opened.push_back(win::w_azur1);
    }
    // focusing a grid of another page does not point the line buttons at it
    w->dw_grid_getfocus(*w->dw_grid3);
    EXPECT_EQ(w->dw_current, w->dw_grid1);
}

TEST_F(purchase_window, an_import_account_shows_the_customs_page) {
    scripted_user user;
    add_document("C1", 1, "2024-07-15", "4360");
    w_otkupm* list = open_list();
    w_otkupm_d* w = open_document(*list, "C1");
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->tp_3->visible());
    struct c {
        const char* konto;
        bool shown;
    } cases[] = {{"4361", true}, {"4354", false}, {"4350", false}, {"4360", true}};
    // The accounts switch the page on, off, off and on again, so both directions are covered.
    // of_valid is called directly and must also store the account in the header, which the last
    // check reads back.
    for (auto& x : cases) {
        w->of_valid(*w->dw_1, x.konto, "konto", 1);
        EXPECT_EQ(w->tp_3->visible(), x.shown) << x.konto;
        EXPECT_EQ(item(*w, "konto").str(), x.konto);
    }
}

TEST_F(purchase_window, deleting_a_line_takes_its_crates_and_allocations_in_one_commit) {
    scripted_user user;
    add_document("B1", 1);
    admin_exec(db_name(), "INSERT INTO otkupm1 (dokument, vrsta, godina, roba, kolicina) VALUES ('B1', '600', 2024, '100002', 5)");
    w_otkupm* list = open_list();
    w_otkupm_d* w = open_document(*list, "B1");
    ASSERT_TRUE(w);
    ASSERT_EQ(w->dw_grid1->dv().row_count(), 2);
    // Read before the deletion, since afterwards row 1 holds the other line.
    const int64_t first = w->dw_grid1->dv().get_item(1, "auto_id").whole();
    w->dw_grid1->set_row(1);

    user.expect_question("Brisati slog?", 0);
    w->cb_brisi->press();
    user.verify();
    EXPECT_EQ(w->dw_grid1->dv().row_count(), 2);

    user.expect_question("Brisati slog?", 1);
    w->cb_brisi->press();
    user.verify();
    EXPECT_EQ(w->dw_grid1->dv().row_count(), 1);
    const std::string id = std::to_string(first);
    EXPECT_EQ(count("SELECT count(*) FROM otkupm1 WHERE auto_id = " + id), 0);
    // Crates and allocations are looked up by the key of the deleted line. As count sees committed
    // data only, zero here means the deletions were committed and are not just pending in the
    // window's transaction.
    EXPECT_EQ(count("SELECT count(*) FROM amb_promet WHERE otkupm1_auto_id = " + id), 0);
    EXPECT_EQ(count("SELECT count(*) FROM otkupm1_palete WHERE otkupm1_auto_id = " + id), 0);
    EXPECT_EQ(count("SELECT count(*) FROM otkupm1 WHERE dokument = 'B1'"), 1);
}

TEST_F(purchase_window, the_list_deletes_a_document_in_preparation_and_refuses_a_posted_one) {
    scripted_user user;
    add_document("R1", 1);
    // max(auto_id) is the line inserted just before it, so R1 ends up with two lines and crate
    // movements on both. Deleting the document has to clear the crates of every line, not only of
    // the first.
    admin_exec(db_name(), "INSERT INTO otkupm1 (dokument, vrsta, godina, roba) VALUES ('R1', '600', 2024, '100002');"
                          "INSERT INTO amb_promet (datum, sif_amb, razduzenje, nalog, vrsta, otkupm1_auto_id)"
                          " SELECT '2024-07-15', 'GDR', 2, 'R1/600', '600', max(auto_id) FROM otkupm1;");
    add_document("R2", 0);
    w_otkupm* list = open_list();
    EXPECT_EQ(list->title(), "Otkup");
    EXPECT_FALSE(list->cb_stampa->isVisibleTo(list->widget()));
    EXPECT_FALSE(list->cb_stampa->isEnabled());
    ASSERT_TRUE(list->cb_storno);
    data_view& v = list->dw_browse->dv();
    auto row_of = [&](const char* d) { return v.find([&](const row_ctx& c) { return c.text("dokument") == d; }); };
    const long rows = v.row_count();

    list->dw_browse->set_row(row_of("R2"));
    user.expect_question("Brisati podatak?", 1)
        .expect_message("Ne možete brisati proknjižen dokument, možete ga stornirati!!!");
    list->cb_brisi->press();
    user.verify();
    EXPECT_EQ(count("SELECT count(*) FROM otkupm WHERE dokument = 'R2'"), 1);
    // The one crate movement from add_document is still there, so the refusal came before any of
    // the document's rows were removed.
    EXPECT_EQ(count("SELECT count(*) FROM amb_promet WHERE nalog = 'R2/600'"), 1);

    list->dw_browse->set_row(row_of("R1"));
    user.expect_question("Brisati podatak?", 0);
    list->cb_brisi->press();
    user.verify();
    EXPECT_EQ(count("SELECT count(*) FROM otkupm WHERE dokument = 'R1'"), 1);

    // The list still stands on R1 after the declined question, so the button is pressed again
    // without positioning first.
    user.expect_question("Brisati podatak?", 1);
    list->cb_brisi->press();
    user.verify();
    EXPECT_EQ(v.row_count(), rows - 1);
    EXPECT_EQ(row_of("R1"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM otkupm WHERE dokument = 'R1'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM amb_promet WHERE nalog = 'R1/600'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM otkupm1_palete WHERE nalog = 'R1/600'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM otkupm1 WHERE dokument = 'R1'"), 0);  // lines go with it
}

TEST_F(purchase_window, the_list_shows_status_colours_and_leaves_out_unknown_partners) {
    scripted_user user;
    add_document("S1", 1);
    admin_exec(db_name(), "INSERT INTO otkupm (dokument, vrsta, godina, komitent, status) VALUES ('S2', '600', 2024, 'NEMA', 1)");
    w_otkupm* list = open_list();
    data_view& v = list->dw_browse->dv();
    EXPECT_EQ(v.find([](const row_ctx& c) { return c.text("dokument") == "S2"; }), 0);
    const report::item* status = nullptr;
    for (auto& it : v.def().layout->find(report::band_kind::detail)->items)
        if (it.column == "status") status = &it;
    ASSERT_TRUE(status && status->background_expr);
    long posted = v.find([](const row_ctx& c) { return c.text("dokument") == "1"; });
    long open = v.find([](const row_ctx& c) { return c.text("dokument") == "S1"; });
    // The background is worked out for each row from its status: a reddish tint for a posted
    // document, a greenish one for a document in preparation.
    EXPECT_EQ(status->background_expr(row_ctx(v, posted)), (report::rgb{255, 230, 230}));
    EXPECT_EQ(status->background_expr(row_ctx(v, open)), (report::rgb{230, 254, 230}));
}

TEST_F(purchase_window, closing_a_document_in_preparation_clears_its_vat_working_rows_without_committing) {
    scripted_user user;
    add_document("K1", 1);
    add_document("K2", 0);
    admin_exec(db_name(), "INSERT INTO k_pdvu_temp (dokument, vrsta, datum, nalog) VALUES"
                          " ('K1', '600', '2024-07-15', 'K1/600'), ('K2', '600', '2024-07-15', 'K2/600'),"
                          " ('K1', '600', '2024-07-16', 'K1/600')");
    w_otkupm* list = open_list();
    w_otkupm_d* k2 = open_document(*list, "K2");
    ASSERT_TRUE(k2);
    k2->close_window();
    settle();
    // K2 is posted, so closing its window leaves its working row in place.
    EXPECT_EQ(sqlca().select_value("SELECT count(*) FROM k_pdvu_temp WHERE dokument = 'K2'").whole(), 1);

    w_otkupm_d* k1 = open_document(*list, "K1");
    ASSERT_TRUE(k1);
    k1->close_window();
    settle();
    // K1 has two working rows, and only the one dated 2024-07-15, the document's own date, is
    // removed: 2 - 1 = 1. sqlca sees its own pending deletion, while the separate connection in
    // the next check still counts 2.
    EXPECT_EQ(sqlca().select_value("SELECT count(*) FROM k_pdvu_temp WHERE dokument = 'K1'").whole(), 1);
    EXPECT_EQ(count("SELECT count(*) FROM k_pdvu_temp WHERE dokument = 'K1'"), 2);  // nothing committed
}

}  // namespace
