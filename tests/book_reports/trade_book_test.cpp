// The trade book: the list of one unit type over a period, its entry form, and the two printed
// forms with their carry-overs read from the laid-out pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <cstdlib>

#include "book_fixture.h"
#include "host/dataview/format.h"
#include "host/report/paint.h"
#include "book_reports/w_otkup_kepu.h"
#include "book_reports/w_otkup_kepu2_d.h"
#include "host/services/host_data_views.h"
#include "support/page_checks.h"
#include "support/scripted_user.h"

namespace otkup::testing::book {
namespace {

// Fixture for the list, its entry form and the one-page print. It seeds five bookings, sets the
// period globals host::dat1 and host::dat2 that the prints read, and keeps the windows the tests
// open so that TearDown can close them.
class trade_book : public book_world {
protected:
    void SetUp() override {
        book_world::SetUp();
        host::register_host_data_views();  // the forms' company heading
        // TA and TB are of type "20", TC of type "10", ZZ is no unit
        exec_all({"INSERT INTO public.kepu (datum, rj, nalog, opis, duguje, potrazuje, duguje_bezpdv, potrazuje_bezpdv,"
                  " uplata) VALUES"
                  " ('2024-06-02', 'TA', 'N1', 'Prvi', 100, 0, 80, 0, 0),"
                  " ('2024-06-01', 'TB', 'N2', 'Drugi', 0, 40, 0, 32, 40),"
                  " ('2024-06-02', 'TC', 'N3', 'Druga vrsta', 500, 0, 400, 0, 0),"
                  " ('2024-06-03', 'ZZ', 'N4', 'Bez jedinice', 700, 0, 560, 0, 0),"
                  " ('2024-07-01', 'TA', 'N5', 'Posle perioda', 900, 0, 720, 0, 0)"});
        // Commits the seeded bookings, so a rollback later in a test cannot take them away. A
        // result of 0 means the commit succeeded.
        ASSERT_EQ(sqlca().f_commit(), 0);
        host::dat1 = june1;
        host::dat2 = june30;
    }
    // Events still queued run before the windows are closed, and the closing itself is settled
    // before the base fixture is torn down. Null references and windows a test has already closed
    // are skipped.
    void TearDown() override {
        settle();
        for (auto& w : opened)
            if (w && !w->is_closed()) w->close_window();
        settle();
        book_world::TearDown();
    }
    // The cast gives null if the sheet did not open or is of another class. The null is stored as
    // well, which TearDown tolerates, and callers assert on the result.
    w_otkup_kepu* open_list() {
        auto* w = dynamic_cast<w_otkup_kepu*>(open_sheet("w_otkup_kepu"));
        opened.push_back(w);
        settle();
        return w;
    }
    // The list run for type "20" over June.
    w_otkup_kepu* list_of_type_20() {
        w_otkup_kepu* w = open_list();
        if (!w) return nullptr;
        // Both dates and the type have to be in their fields before cb_1 is pressed, because the
        // press is what runs the list with them.
        w->uo_1->set_date(june1);
        w->uo_2->set_date(june30);
        w->em_tip_rj->set_text("20");
        w->cb_1->press();
        settle();
        return w;
    }
    // Fetches the entry form through the shared reference win::w_azur1, so call it after the press
    // that opens the form has settled. It gives null when the reference is empty or holds a window
    // of another class.
    w_otkup_kepu2_d* form() {
        auto* f = qobject_cast<w_otkup_kepu2_d*>(win::w_azur1.data());
        if (f) opened.push_back(f);
        return f;
    }
    // The condition goes into the statement as SQL text, so callers pass literal conditions. The
    // fallback of -1 cannot be mistaken for a real count.
    static long kepu_count(const char* where) {
        return sqlca().select_value(std::string("SELECT count(*) FROM public.kepu WHERE ") + where).whole(-1);
    }
    std::vector<window_ref> opened;
};

TEST_F(trade_book, the_list_opens_run_for_the_empty_type_and_lists_one_type_per_run) {
    scripted_user user;
    w_otkup_kepu* w = open_list();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->title(), "Kepu knjiga");
    EXPECT_EQ(w->cb_stampa->get_text(), "&Stampa sa PDV");
    EXPECT_EQ(w->dw_browse->dv().row_count(), 0) << "no unit has the empty type";
    // The list has no rows at this point, and the buttons are still expected to be enabled.
    for (button* b : {w->cb_dodaj, w->cb_izmena, w->cb_brisi, w->cb_stampa, w->cb_2}) EXPECT_TRUE(b->isEnabled());

    // typing a type runs nothing and changes nothing the prints use
    w->em_tip_rj->set_text("20");
    EXPECT_EQ(w->get_kepu_rj(), "");
    w->uo_1->set_date(june1);
    w->uo_2->set_date(june30);
    // This press moves the typed type into get_kepu_rj(), which was still empty just above. The
    // form and the later assertions depend on that stored type, not on the field.
    w->cb_1->press();
    settle();
    EXPECT_EQ(w->get_kepu_rj(), "20");
    // by date, then by id; TC is of another type, ZZ no unit, N5 after the period
    EXPECT_EQ(rows_of(w->dw_browse->dv(), {"nalog", "rj"}), (std::vector<std::string>{"N2|TB", "N1|TA"}));
    EXPECT_EQ(host::dat1, june1);

    // "&Briši" asks first and removes the current row
    w->dw_browse->set_row(2);
    // The answer is scripted before the press, since the question comes up while the press is
    // being handled. Answer 0 must leave N1 in the table; answer 1, scripted next, must delete it.
    user.expect_question("Brisati podatak?", 0);
    w->cb_brisi->press();
    EXPECT_EQ(kepu_count("nalog = 'N1'"), 1);
    user.expect_question("Brisati podatak?", 1);
    w->cb_brisi->press();
    settle();
    EXPECT_EQ(kepu_count("nalog = 'N1'"), 0);
    user.verify();
}

TEST_F(trade_book, a_new_booking_takes_the_lists_type_as_its_unit_and_is_saved_with_a_unit) {
    scripted_user user;
    w_otkup_kepu* list = list_of_type_20();
    ASSERT_NE(list, nullptr);
    list->em_tip_rj->set_text("10");  // not run: the form takes the type of the last run
    list->cb_dodaj->press();
    settle();
    w_otkup_kepu2_d* f = form();
    ASSERT_NE(f, nullptr);
    data_view& dv = f->dw_1->dv();
    EXPECT_EQ(f->dw_1->data_object(), "d_otkup_kepu2_d");
    EXPECT_EQ(dv.get_item_date(1, "datum"), date::today());
    // The list's type is copied into the unit field as a default. "20" is a type and not a unit
    // code, so the name next to it stays empty.
    EXPECT_EQ(dv.get_item_string(1, "rj"), "20");
    EXPECT_EQ(dv.get_item_string(1, "rj_naziv_rj"), "");
    dv.set_item(1, "opis", value("Nova"));
    dv.set_item(1, "duguje", value(decimal::of("12.50")));

    // "20" is no unit: saving asks for one, as typing a code that is none does
    user.expect_pick("rj_pick_list", "TB");
    // Saving finds that "20" is no unit and opens the pick list. The scripted choice TB replaces
    // it before the row is written, which the count below proves by asking for rj = 'TB'.
    f->cb_ok->press();
    settle();
    user.verify();
    EXPECT_EQ(kepu_count("opis = 'Nova' AND rj = 'TB' AND duguje = 12.50"), 1);
    EXPECT_EQ(dv.get_item_string(1, "rj_naziv_rj"), "Teren B");

    // left without a choice, a booking without a unit is not saved
    list->cb_dodaj->press();
    settle();
    w_otkup_kepu2_d* g = form();
    ASSERT_NE(g, nullptr);
    // The second booking needs a form of its own; with the first one again, the next line would
    // overwrite the description of the booking just saved.
    ASSERT_NE(g, f);
    g->dw_1->dv().set_item(1, "opis", value("Bez jedinice"));
    user.expect_pick_cancel("rj_pick_list");
    g->cb_ok->press();
    settle();
    user.verify();
    // The fixture's own N4 has this same description with unit ZZ, so it is left out of the count.
    // IS DISTINCT FROM is also true for a null unit, so a booking saved without one would be
    // counted, where <> would pass over it.
    EXPECT_EQ(kepu_count("opis = 'Bez jedinice' AND rj IS DISTINCT FROM 'ZZ'"), 0);
    // After the cancelled pick the form stays open with what was typed.
    EXPECT_FALSE(g->is_closed());
}

TEST_F(trade_book, a_form_opened_without_the_list_defaults_no_unit_and_quotes_stay_values) {
    scripted_user user;
    stru_azur s;
    s.izbor = 1;
    // Opened directly with a structure, while no list is open that could supply the type of its
    // last run. The unit field must therefore start empty.
    auto* f = dynamic_cast<w_otkup_kepu2_d*>(open_sheet("w_otkup_kepu2_d", s));
    opened.push_back(f);
    settle();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->dw_1->dv().get_item_string(1, "rj"), "");
    f->close_window();
    settle();

    // a unit type with quotes is a value like any other: it matches no unit
    w_otkup_kepu* w = open_list();
    ASSERT_NE(w, nullptr);
    // Read as part of a statement, this text would close the literal and make the condition true
    // for the other rows too. Zero rows below show that it is compared as one string, and the
    // empty report list shows that the statement ran without an error.
    w->em_tip_rj->set_text("20' OR '1'='1");
    w->cb_1->press();
    settle();
    EXPECT_EQ(w->dw_browse->dv().row_count(), 0);
    EXPECT_EQ(w->get_kepu_rj(), "20' OR '1'='1");
    EXPECT_TRUE(reported.empty());
}

TEST_F(trade_book, a_changed_booking_keeps_its_date_and_unit_and_its_unit_is_checked_when_typed) {
    scripted_user user;
    w_otkup_kepu* list = list_of_type_20();
    ASSERT_NE(list, nullptr);
    // The list is ordered by date, so N2 of 1 June is row 1 and N1 of 2 June is row 2.
    list->dw_browse->set_row(2);  // N1 of TA
    list->cb_izmena->press();
    settle();
    w_otkup_kepu2_d* f = form();
    ASSERT_NE(f, nullptr);
    dw_control& dw = *f->dw_1;
    EXPECT_EQ(dw.dv().get_item_string(1, "rj"), "TA");
    // The stored date must survive opening; a new booking gets today's date instead.
    EXPECT_EQ(dw.dv().get_item_date(1, "datum"), day(2024, 6, 2));
    EXPECT_EQ(dw.dv().get_item_string(1, "rj_naziv_rj"), "Teren A");
    // The unit's name is looked up and filled in while the form opens, and that must not mark the
    // row as modified.
    EXPECT_EQ(dw.dv().modified_count(), 0) << "opening a booking writes nothing";

    // a code that is no unit: the one picked stands in the field with its name
    ASSERT_TRUE(dw.set_column("rj"));
    // The text is so far only in the edit field. accept_text() below takes it and triggers the
    // unit check, so the pick has to be scripted between the two calls.
    dw.set_text("QQ");
    user.expect_pick("rj_pick_list", "TB");
    // The result is true although QQ is refused, because the picked TB takes its place as the
    // accepted value.
    EXPECT_TRUE(dw.accept_text());
    settle();
    user.verify();
    EXPECT_EQ(dw.dv().get_item_string(1, "rj"), "TB");
    EXPECT_EQ(dw.dv().get_item_string(1, "rj_naziv_rj"), "Teren B");
    // The form keeps the unit in a member of its own too, which has to follow the replacement.
    EXPECT_EQ(f->kepu_rj, "TB");

    // the description: trimmed and selected when entered, cleaned when changed
    dw.dv().set_item(1, "opis", value("  Prvi  "));
    // Entering the column does the trimming and selecting. The stored value keeps its blanks until
    // the edit is accepted, as the check after Ctrl+Enter shows.
    ASSERT_TRUE(dw.set_column("opis"));
    settle();
    EXPECT_EQ(f->dwime, "opis");
    EXPECT_EQ(dw.get_text(), "Prvi");
    auto* editor = dw.findChild<QPlainTextEdit*>("opis");
    ASSERT_NE(editor, nullptr) << "the description is edited on several lines";
    EXPECT_EQ(editor->textCursor().selectedText().toStdString(), "Prvi") << "typing replaces it";
    // Ctrl+Enter breaks the line; Enter alone takes the text
    editor->setFocus();
    // Moving the cursor drops the selection. Without this the line break would replace the
    // selected "Prvi" instead of following it.
    editor->moveCursor(QTextCursor::End);
    QKeyEvent ctrl_enter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    // sendEvent delivers the key at once and does not take ownership, so the event can live on the
    // stack.
    QApplication::sendEvent(editor, &ctrl_enter);
    editor->insertPlainText("drugi");
    EXPECT_EQ(dw.get_text(), "Prvi\ndrugi");
    EXPECT_EQ(dw.dv().get_item_string(1, "opis"), "  Prvi  ") << "not taken yet";
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    settle();
    EXPECT_EQ(dw.dv().get_item_string(1, "opis"), "Prvi\ndrugi");
    // The leading blanks and the two closing line breaks go, while the break between the two lines
    // stays.
    dw.set_text("  dva reda\ndrugi\r\n\r\n");
    EXPECT_TRUE(dw.accept_text());
    EXPECT_EQ(dw.dv().get_item_string(1, "opis"), "dva reda\ndrugi");

    f->cb_ok->press();
    settle();
    // chr(10) is the line feed inside the stored text. In PostgreSQL || binds tighter than =, so
    // the three pieces are joined before the comparison.
    EXPECT_EQ(kepu_count("nalog = 'N1' AND rj = 'TB' AND opis = 'dva reda' || chr(10) || 'drugi'"), 1);
}

// Two passes in a fixed order: blanks are stripped from both ends first, then line breaks from
// both ends. Blanks that the second pass uncovers stay.
TEST_F(trade_book, the_description_loses_blanks_at_its_ends_then_its_outer_line_breaks) {
    // Traced for "\n \n": the ends are line breaks, so the first pass removes nothing, and the
    // second leaves the single blank. For "  \r\n\r\n  " the blanks go first, then both breaks,
    // and nothing is left.
    const std::pair<const char*, const char*> cases[] = {
        {"  reči\r\n\r\n", "reči"},
        {"reči \n", "reči "},          // the blank stood before the line break
        {"\n\n reči", " reči"},        // and after the leading ones
        {"\n\n", ""},
        {"  \r\n\r\n  ", ""},
        {"\n \n", " "},
        {"prvi\r\ndrugi", "prvi\r\ndrugi"},
        {"\treči\t", "\treči\t"},      // tabs are not blanks
        {"", ""},
    };
    for (auto [typed, kept] : cases) EXPECT_EQ(cleaned_description(typed), kept) << '"' << typed << '"';
}

// ---- the printed forms ----

class trade_book_forms : public trade_book {
protected:
    // The base fixture's five bookings are deleted again, so row i of the print is booking i. All
    // 120 share one date, which leaves the id to decide their order, and both units are of type
    // "20".
    void SetUp() override {
        trade_book::SetUp();
        // 120 bookings of TA and TB on one day, in id order: charge i, discharge 10 * (i mod 3)
        // (every third one 0), without VAT 2i and i, payment 5 on odd rows
        exec_all({"DELETE FROM public.kepu",
                  "INSERT INTO public.kepu (datum, rj, nalog, opis, duguje, potrazuje, duguje_bezpdv, potrazuje_bezpdv,"
                  " uplata) SELECT '2024-06-15', CASE WHEN i % 2 = 1 THEN 'TA' ELSE 'TB' END, 'N' || i, 'Knjiženje ' || i,"
                  " i, 10 * (i % 3), 2 * i, i, 5 * (i % 2) FROM generate_series(1, 120) AS i ORDER BY i"});
        ASSERT_EQ(sqlca().f_commit(), 0);
    }
    // Sum of factor * i for i from 1 to row, by the formula for consecutive numbers. Up to row 40
    // that is 820 with factor 1 and 1640 with factor 2. One of row and row + 1 is even, so the
    // division is exact.
    static decimal charges_to(long row, int factor = 1) { return decimal(factor * row * (row + 1) / 2); }
    // The discharges repeat as 10, 20, 0, which makes 30 for three rows. Up to row 4 the sum is 10
    // + 20 + 0 + 10 = 40.
    static decimal discharges_to(long row) {
        long s = 0;
        for (long i = 1; i <= row; ++i) s += 10 * (i % 3);
        return decimal(s);
    }
    // Formats an expected amount with the pattern of the printed totals, so that the texts can be
    // compared directly.
    static std::string amount(const decimal& d) { return format_number(d, "#,##0.00"); }
};

TEST_F(trade_book_forms, three_pages_carry_their_totals_over_and_number_their_rows_on) {
    struct form_case {
        const char* print;
        // The handler behind the print button, called through a member pointer so that one loop
        // body serves both forms.
        void (w_otkup_kepu::*press)();
        const char* mark;
        int charge_factor;  // C = factor * i
        bool kep;
    };
    // KEP prints the amounts with VAT, where the charge is i. KEPU prints those without VAT, where
    // the charge is 2i, hence the factor 2.
    for (const form_case& c : {form_case{"d_otkup_kepu2p", &w_otkup_kepu::cb_stampa_clicked, "Obrazac KEP", 1, true},
                               form_case{"d_otkup_kepu2p_bez", &w_otkup_kepu::cb_2_clicked, "Obrazac KEPU", 2, false}}) {
        SCOPED_TRACE(c.print);
        scripted_user user;
        w_otkup_kepu* w = list_of_type_20();
        ASSERT_NE(w, nullptr);
        user.expect_print(c.print, 1);
        (w->*c.press)();
        settle();
        user.verify();
        ASSERT_EQ(w->dw_print->data_object(), c.print);
        ASSERT_EQ(w->dw_print->dv().row_count(), 120);
        std::vector<report::page> pages = report::lay_out(w->dw_print->dv());
        // Stops the test on another page count, since the checks below tell first, middle and last
        // page apart by index.
        ASSERT_EQ(pages.size(), 3u);
        auto C = [&](long r) { return charges_to(r, c.charge_factor); };
        // The KEPU discharge is i itself, so its running total is the plain sum 1 + ... + r; the
        // KEP discharge follows the cycle of three.
        auto R = [&](long r) { return c.kep ? discharges_to(r) : decimal(r * (r + 1) / 2); };
        for (size_t n = 0; n < pages.size(); ++n) {
            const report::page& p = pages[n];
            SCOPED_TRACE("page " + std::to_string(n + 1));
            // Rows count from 1, and 0 stands for a page without rows.
            ASSERT_GT(p.first_row, 0);
            EXPECT_TRUE(p.contains_text(c.mark));
            EXPECT_EQ(texts(p, "c_naziv").size(), 1u) << "the company heading";
            EXPECT_EQ(texts(p, "c_strana"), std::vector<std::string>{"Strana " + std::to_string(n + 1) + " od 3"});
            EXPECT_EQ(texts(p, "c_rb").front(), std::to_string(p.first_row) + ".") << "numbers run on";
            // Odd bookings belong to TA and even ones to TB, so the parity of the page's first row
            // tells the unit in its heading.
            EXPECT_EQ(texts(p, "rj"), std::vector<std::string>{p.first_row % 2 ? "TA" : "TB"}) << "the first row's unit";
            if (n == 0) {
                EXPECT_TRUE(p.contains_text("Donos pret.godine (saldo):"));
                EXPECT_EQ(texts(p, "c_donos_pret"), std::vector<std::string>{"0,00"});
                EXPECT_FALSE(p.contains_text("Donos:"));
            } else {
                EXPECT_FALSE(p.contains_text("Donos pret.godine (saldo):"));
                // The amount brought forward covers the rows up to the one before this page's
                // first. It is checked against the computed sum and then against the text the
                // previous page carried.
                EXPECT_EQ(texts(p, "c_donos_dug"), std::vector<std::string>{amount(C(p.first_row - 1))});
                EXPECT_EQ(texts(p, "c_donos_pot"), std::vector<std::string>{amount(R(p.first_row - 1))});
                EXPECT_EQ(texts(p, "c_donos_dug"), texts(pages[n - 1], "c_prenos_dug")) << "brought = carried";
                EXPECT_EQ(texts(p, "c_donos_pot"), texts(pages[n - 1], "c_prenos_pot"));
            }
            if (n + 1 < pages.size()) {
                EXPECT_EQ(texts(p, "c_prenos_dug"), std::vector<std::string>{amount(C(p.last_row))});
                EXPECT_EQ(texts(p, "c_saldo"), std::vector<std::string>{amount(C(p.last_row) - R(p.last_row))});
                EXPECT_TRUE(texts(p, "c_uk_prenos_dug").empty());
            } else {
                EXPECT_EQ(p.last_row, 120);
                EXPECT_TRUE(texts(p, "c_prenos_dug").empty()) << "no footer block on the last page";
                // The closing totals cover all 120 rows. For KEP that is 7260 charged, 1200
                // discharged and a balance of 6060; for KEPU it is 14520, 7260 and 7260.
                EXPECT_EQ(texts(p, "c_uk_prenos_dug"), std::vector<std::string>{amount(C(120))});
                EXPECT_EQ(texts(p, "c_uk_prenos_pot"), std::vector<std::string>{amount(R(120))});
                EXPECT_EQ(texts(p, "c_uk_saldo"), std::vector<std::string>{amount(C(120) - R(120))});
            }
        }
        // line patterns: KEP prints a zero charge or discharge without digits; KEPU so the payment
        const std::string zero_col = c.kep ? "potrazuje" : "uplata";
        std::vector<std::string> shown = texts(pages, zero_col);
        ASSERT_EQ(shown.size(), 120u);
        // Row 1 has discharge 10 * (1 mod 3) = 10 and payment 5 * (1 mod 2) = 5.
        EXPECT_EQ(shown[0], c.kep ? "10,00" : "5,00");
        // The first zero discharge is in row 3 (index 2), and the first zero payment in row 2
        // (index 1).
        EXPECT_EQ(shown[c.kep ? 2 : 1], format_number(decimal(0), "#,###.##")) << "a zero in the pattern without digits";
        if (!c.kep) {
            EXPECT_EQ(texts(pages, "potrazuje_bezpdv")[0], "1") << "the general number form";
        }
        // Closing the list here lets the second form start from a newly opened one.
        w->close_window();
        settle();
    }
}

TEST_F(trade_book, one_page_has_no_carry_over_but_the_closing_totals_of_the_period_then_set) {
    scripted_user user;
    w_otkup_kepu* w = list_of_type_20();
    ASSERT_NE(w, nullptr);
    struct run {
        date last_day;  // dat2 when the print is asked for
        long rows;
        const char* charge;
        const char* discharge;
        const char* balance;
    };
    // a report run in between changes the period the next print uses
    for (const run& r : {run{june30, 2, "100,00", "40,00", "60,00"}, run{june1, 1, "0,00", "40,00", "-40,00"}}) {
        // The list is not run again after this change, so the print must read the global period at
        // the moment of the press.
        host::dat2 = r.last_day;
        user.expect_print("d_otkup_kepu2p", 1);
        w->cb_stampa->press();
        settle();
        user.verify();
        std::vector<report::page> pages = report::lay_out(w->dw_print->dv());
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(w->dw_print->dv().row_count(), r.rows);
        EXPECT_EQ(texts(pages[0], "c_donos_pret"), std::vector<std::string>{"0,00"});
        EXPECT_FALSE(pages[0].contains_text("Donos:"));
        EXPECT_TRUE(texts(pages[0], "c_prenos_dug").empty()) << "no footer block";
        EXPECT_EQ(texts(pages[0], "c_uk_prenos_dug"), std::vector<std::string>{r.charge});
        EXPECT_EQ(texts(pages[0], "c_uk_prenos_pot"), std::vector<std::string>{r.discharge});
        EXPECT_EQ(texts(pages[0], "c_uk_saldo"), std::vector<std::string>{r.balance});
        EXPECT_EQ(texts(pages[0], "c_do"), std::vector<std::string>{format_value(value(r.last_day), col_type::date, "[SHORTDATE]")});
    }
}

// ---- carry-over for every length of book ----

// 130 bookings a year, one a day from 2 January: in 2024 plain single-line rows of 10,00 / 1,00;
// in 2025 cents, millions, zeros, empty amounts, descriptions of several lines and one longer
// than a page.
class trade_book_carry_over : public book_world {
protected:
    // One booking a day makes the length of the period equal to the number of rows, and the two
    // years never share a period. CASE takes its first matching branch: booking 130 of 2025 is
    // divisible by both 10 and 13 and gets the charge 0.
    void SetUp() override {
        book_world::SetUp();
        host::register_host_data_views();  // the forms' company heading
        exec_all({"DELETE FROM public.kepu",
                  "INSERT INTO public.kepu (datum, rj, nalog, opis, duguje, potrazuje, duguje_bezpdv, potrazuje_bezpdv,"
                  " uplata) SELECT date '2024-01-01' + i, CASE WHEN i % 2 = 1 THEN 'TA' ELSE 'TB' END, 'N' || i,"
                  " 'Knjiženje ' || i, 10, 1, 10, 1, 0 FROM generate_series(1, 130) AS i ORDER BY i",
                  "INSERT INTO public.kepu (datum, rj, nalog, opis, duguje, potrazuje, duguje_bezpdv, potrazuje_bezpdv,"
                  " uplata) SELECT date '2025-01-01' + i, CASE WHEN i % 3 = 0 THEN 'TB' ELSE 'TA' END, 'M' || i,"
                  " CASE WHEN i = 77 THEN repeat('vrlo dugačak opis knjiženja ', 300)"
                  " WHEN i % 9 = 0 THEN repeat('opis u više redova, ', 12 + i % 7) ELSE 'Knjiženje ' || i END,"
                  " CASE WHEN i % 17 = 0 THEN NULL WHEN i % 10 = 0 THEN 0 WHEN i % 13 = 0 THEN 1234567.89"
                  " ELSE i + (i % 100) / 100.0 END,"
                  " (i % 3) * 3.33,"
                  " CASE WHEN i % 19 = 0 THEN NULL ELSE round(i * 0.8, 2) END,"
                  " CASE WHEN i % 11 = 0 THEN 2500000.05 ELSE (i % 4) * 0.25 END,"
                  " i % 2 FROM generate_series(1, 130) AS i ORDER BY i"});
        ASSERT_EQ(sqlca().f_commit(), 0);
    }
    struct sums {
        std::string charge, discharge, balance;
    };
    // The totals of the first `rows` bookings of a year, summed by the database over the print's own join.
    static sums sql_sums(int year, long rows, const char* c, const char* r) {
        const std::string join = std::string(" FROM public.rj JOIN public.kepu ON kepu.rj = rj.rj"
                                             " WHERE kepu.datum BETWEEN $1 AND $2 AND rj.tip_rj = '20'");
        // The period runs from 2 January to 1 January plus `rows` days. With 0 rows it ends the
        // day before it starts and selects nothing.
        const std::vector<value> args{value(day(year, 1, 2)), value(day(year, 1, 1).add_days(int(rows)))};
        auto total = [&](const std::string& expr) {
            value v = sqlca().select_value("SELECT " + expr + join, args);
            return format_number(v.num(), "#,##0.00");
        };
        // sum() skips null amounts but is itself null over no rows, which coalesce turns into 0.
        const std::string C = std::string("coalesce(sum(kepu.") + c + "), 0)",
                          R = std::string("coalesce(sum(kepu.") + r + "), 0)";
        // The balance is the difference of two sums, not a sum of differences. Booking 17 of 2025
        // has no charge and a discharge of 6.66; subtracted row by row it would give null, and the
        // 6.66 would drop out of the balance.
        return {total(C), total(R), total(C + " - " + R)};
    }
};

TEST_F(trade_book_carry_over, every_page_brings_forward_what_the_page_before_carried_for_no_rows_and_1_to_130) {
    struct form {
        const char* name;
        const char* c;
        const char* r;
    };
    // Pairs each form with the charge and discharge columns it totals, so that sql_sums adds up
    // the same ones.
    for (const form f : {form{"d_otkup_kepu2p", "duguje", "potrazuje"},
                         form{"d_otkup_kepu2p_bez", "duguje_bezpdv", "potrazuje_bezpdv"}}) {
        for (int year : {2024, 2025}) {
            // One view serves the 131 lengths of a year. The retrieve below must return exactly n,
            // which also shows that no rows of the previous length are left in it.
            data_view dv(find_data_view(f.name));
            dv.set_transaction(sqlca());
            for (long n = 0; n <= 130; ++n) {  // none: the period ends before it starts
                SCOPED_TRACE(std::string(f.name) + " " + std::to_string(year) + ", " + std::to_string(n) + " rows");
                ASSERT_EQ(dv.retrieve({value(day(year, 1, 2)), value(day(year, 1, 1).add_days(int(n))), value(0),
                                       value(0), value("20")}),
                          n);
                const std::vector<report::page> pages = report::lay_out(dv);
                // Even a book without rows is laid out as a page with heading and closing totals.
                ASSERT_FALSE(pages.empty());
                long rows_seen = 0;
                for (size_t k = 0; k < pages.size(); ++k) {
                    const report::page& p = pages[k];
                    SCOPED_TRACE("page " + std::to_string(k + 1) + " of " + std::to_string(pages.size()));
                    EXPECT_EQ(texts(p, "c_naziv").size(), 1u) << "the company heading";
                    EXPECT_EQ(texts(p, "c_strana"),
                              std::vector<std::string>{"Strana " + std::to_string(k + 1) + " od " +
                                                       std::to_string(pages.size())});
                    const bool last = k + 1 == pages.size();
                    // The carried total stands on every page but the last, the brought one on
                    // every page but the first. A single page therefore has neither.
                    EXPECT_EQ(texts(p, "c_prenos_dug").size(), last ? 0u : 1u);
                    EXPECT_EQ(texts(p, "c_donos_dug").size(), k == 0 ? 0u : 1u);
                    if (k > 0) {
                        EXPECT_EQ(texts(p, "c_donos_dug"), texts(pages[k - 1], "c_prenos_dug")) << "brought = carried";
                        EXPECT_EQ(texts(p, "c_donos_pot"), texts(pages[k - 1], "c_prenos_pot"));
                    }
                    // the unit of the page's own first row, none on a page without rows
                    const std::string unit = p.first_row > 0 ? dv.get_item_string(p.first_row, "rj") : "";
                    EXPECT_EQ(texts(p, "rj"), std::vector<std::string>{unit});
                    if (p.first_row > 0) {
                        // Together with the comparison of rows_seen and n after the loop, this
                        // shows that the pages cover rows 1 to n without a gap or a repeat.
                        EXPECT_EQ(p.first_row, rows_seen + 1) << "each row on one page";
                        EXPECT_EQ(texts(p, "c_rb").front(), std::to_string(p.first_row) + ".");
                        rows_seen = p.last_row;
                    }
                }
                EXPECT_EQ(rows_seen, n);
                // The PDFs are written for two lengths, and only when the environment variable
                // names a directory; the checks do not depend on them.
                if (const char* out = std::getenv("OTKUP_PRINT_DIR"); out && (n == 52 || n == 130))
                    report::write_pdf(pages, std::string(out) + "/" + f.name + "_" + std::to_string(year) + "_" +
                                                 std::to_string(n) + ".pdf",
                                      f.name);
                if (n == 52 || n == 130) {  // a reader's look at a long book
                    for (const report::page& p : pages) {
                        // The helpers return one message for each finding, and ADD_FAILURE records
                        // it without stopping, so a single run lists them all.
                        for (const std::string& o : overlapping_texts(p)) ADD_FAILURE() << o;
                        for (const std::string& o : double_rules(p)) ADD_FAILURE() << o;
                        for (const std::string& o : texts_off_the_page(p)) ADD_FAILURE() << o;
                    }
                }
                if (year == 2025 && n >= 77) {
                    int parts = 0;
                    // Booking 77 is also row 77, as there is one a day. A description split over
                    // pages appears as several items with that row number, and at least two are
                    // expected.
                    for (const report::page& p : pages)
                        for (const report::primitive& it : p.items) parts += it.name == "opis" && it.row == 77;
                    EXPECT_GE(parts, 2) << "the description longer than a page goes on over the next";
                }
                const sums want = sql_sums(year, n, f.c, f.r);
                EXPECT_EQ(texts(pages.back(), "c_uk_prenos_dug"), std::vector<std::string>{want.charge});
                EXPECT_EQ(texts(pages.back(), "c_uk_prenos_pot"), std::vector<std::string>{want.discharge});
                EXPECT_EQ(texts(pages.back(), "c_uk_saldo"), std::vector<std::string>{want.balance});
                // Ends the test at the first length that fails, as later ones would mostly repeat
                // the same messages. The leading :: is needed because the enclosing otkup::testing
                // would otherwise be found first.
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
}

}  // namespace
}  // namespace otkup::testing::book
