// The summary purchase list of a producer: its amounts, its sections as they print, and its
// header on the first printed page only.
#include <gtest/gtest.h>

#include "book_fixture.h"
#include "book_reports/w_otkup_zbirni.h"
#include "support/scripted_user.h"

namespace otkup::testing::book {
namespace {

// Opens the summary list window for a producer and a period, lets f_obradi fill it, prints it and
// compares the texts laid out on the pages with amounts that follow from the test documents. The
// fixture keeps the window in w: open_for sets the shared period and fills w, and printed works on
// that same window, so open_for has to succeed first. The first test goes round the window and
// reads the amounts straight from the database, which tells a wrong sum from a wrong print.
class summary_list : public book_world {
protected:
    // Queued events run first, since one of them may still use or close the window. The QPointer
    // turns null once the window is deleted, and is_closed covers one that is closed but not yet
    // deleted. The second settle lets the closing finish before the base fixture is taken down.
    void TearDown() override {
        settle();
        if (w && !w->is_closed()) w->close_window();
        settle();
        book_world::TearDown();
    }
    // Gives null when the sheet does not open or is of another class, so callers assert on the
    // result before they use w. A failing f_obradi marks the test as failed but still returns the
    // window.
    w_otkup_zbirni* open_for(const char* partner, date d1 = june1, date d2 = june30) {
        w = dynamic_cast<w_otkup_zbirni*>(open_sheet("w_otkup_zbirni"));
        settle();
        if (!w) return nullptr;
        host::dat1 = d1;
        host::dat2 = d2;
        EXPECT_EQ(w->f_obradi("4350", partner), 1);
        settle();
        return w;
    }
    // The print is scripted for one copy, and verify checks that it came. The pages are laid out
    // afterwards from what dw_1 holds; they are not captured from the print itself.
    std::vector<report::page> printed() {
        scripted_user user;
        user.expect_print("d_otkup_zbirni_list", 1);
        w->cb_stampaj->press();
        settle();
        user.verify();
        return report::lay_out(w->dw_1->dv());
    }
    QPointer<w_otkup_zbirni> w;
};

TEST_F(summary_list, amounts_of_a_producer) {
    struct c {
        const char* partner;
        const char *m_ot, *m_usl, *m_pla, *u_knjizna, *u_pisma_pdv, *za_uplatu;
    };
    for (const c& x : std::initializer_list<c>{
             // posted purchases with VAT 21330 (not D3 in preparation, not D6 of July); the service
             // invoice with status 0; cash on 4354 only; credit notes with odo_zad 3 only
             {"TK1", "21330", "1200", "3000", "500", "40", "17670"},
             // only purchases: the amount to pay is the purchases with VAT, of every posted line
             {"TK3", "1728", "0", "0", "0", "0", "1728"},
             // no purchase at all: what was paid in advance is owed back
             {"TK4", "0", "0", "1000", "0", "0", "-1000"},
         }) {
        SCOPED_TRACE(x.partner);
        auto a = read_summary_list_amounts(sqlca(), x.partner, june1, june30);
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->m_ot, decimal::of(x.m_ot));
        EXPECT_EQ(a->m_usl, decimal::of(x.m_usl));
        EXPECT_EQ(a->uku_ako(), decimal::of(x.m_pla));
        EXPECT_EQ(a->u_knjizna, decimal::of(x.u_knjizna));
        EXPECT_EQ(a->u_pisma_pdv, decimal::of(x.u_pisma_pdv));
        // Purchases less services and cash, plus both kinds of credit note: for TK1 21330 - 1200 -
        // 3000 + 500 + 40 = 17670.
        EXPECT_EQ(a->za_uplatu(), decimal::of(x.za_uplatu));
    }
}

TEST_F(summary_list, f_obradi_shows_the_partner_and_the_list_prints_its_sections) {
    ASSERT_NE(open_for("TK1"), nullptr);
    EXPECT_EQ(w->title(), "Zbirni otkupni list");
    EXPECT_EQ(w->uo_komitent->em_komitent->get_text(), "TK1");
    EXPECT_EQ(w->uo_komitent->st_naziv->get_text(), "Petar Petrović");
    EXPECT_EQ(w->uo_1->date_value(), june1);
    EXPECT_EQ(w->uo_2->date_value(), june30);
    EXPECT_EQ(w->m_kom, "TK1");
    // One row stands for the producer, although the page below prints five goods rows for it.
    ASSERT_EQ(w->dw_1->dv().row_count(), 1);

    auto pages = printed();
    ASSERT_EQ(pages.size(), 1u);
    const report::page& p = pages[0];
    EXPECT_EQ(texts(p, "c_dobavljac"), std::vector<std::string>{"Petar Petrović Gazdinstvo"});
    EXPECT_EQ(texts(p, "c_broj"), std::vector<std::string>{"TK1/2024"});
    EXPECT_EQ(texts(p, "c_datum"), std::vector<std::string>{"30.06.2024"});
    // goods delivered: one row per goods and pair of prices, the other kind's D1 counted once
    EXPECT_EQ(texts(p, "rob_sif_roba"), (std::vector<std::string>{"TR1", "TR1", "TR2", "TR2", "TR1"}))
        << "delivered TR1 at two prices and TR2, then the two lines of the advance in goods";
    // The three values add up to the purchases of the amounts test, 10800 + 2268 + 8262 = 21330.
    // The VAT contained in them at 8 percent is 21330 * 8 / 108 = 1580.
    EXPECT_EQ(texts(p, "vrednost_sa_pdv"), (std::vector<std::string>{"10.800,00", "2.268,00", "8.262,00"}));
    EXPECT_EQ(texts(p, "c_pdv")[0], "1.580,00");
    EXPECT_EQ(texts(p, "c_u_pisma"), std::vector<std::string>{"40,00"});
    // Both credit note amounts together, 500 + 40; with the purchases that makes the total 21330 +
    // 540 = 21870.
    EXPECT_EQ(texts(p, "c_knjizna"), std::vector<std::string>{"540,00"});
    EXPECT_EQ(texts(p, "c_ukupno"), std::vector<std::string>{"21.870,00"});
    // advances: every goods invoice whatever its status, every service invoice; cash on 4354
    EXPECT_EQ(texts(p, "cena_sa_pdv"), (std::vector<std::string>{"54,00", "", "600,00", ""}))
        << "no price for a line without a quantity";
    EXPECT_EQ(texts(p, "c_vrednost"), (std::vector<std::string>{"21.330,00", "600,00", "1.300,00", "3.000,00"}));
    // The two advance subtotals with VAT, goods then services: 600 at 8 percent gives 648, 1300 at
    // 20 percent gives 1560.
    EXPECT_EQ(texts(p, "c_sa_pdv"), (std::vector<std::string>{"648,00", "1.560,00"}));
    EXPECT_EQ(texts(p, "nalog"), std::vector<std::string>{"N-1"});
    EXPECT_EQ(texts(p, "c_uku_ako"), std::vector<std::string>{"3.000,00"});
    // 21870 - 1200 - 3000. The services taken off are the 1200 with status 0, not the 1560 printed
    // above, so the advance sections cannot be added up to check this amount.
    EXPECT_EQ(texts(p, "c_za_uplatu"), std::vector<std::string>{"17.670,00"});
    EXPECT_TRUE(p.contains_text("Obračun izvršio i isplatio"));
    EXPECT_EQ(texts(p, "c_strana"), std::vector<std::string>{"Strana 1 od 1"});
}

TEST_F(summary_list, the_number_takes_the_year_of_the_first_day_and_an_unknown_partner_prints_no_row) {
    ASSERT_NE(insert_header(setup_tx(), {.dokument = "Z1", .godina = 2023, .datum = "2023-12-20", .rj = "TA",
                                       .komitent = "TK1", .status = 0}),
              0)
        << sqlca().sqlerrtext;
    commit_setup();
    // The period crosses the new year so that its two ends differ in year: the number takes 2023
    // from the first day, while the printed date is the last day, in 2024.
    ASSERT_NE(open_for("TK1", day(2023, 12, 15), day(2024, 1, 15)), nullptr);
    auto pages = printed();
    EXPECT_EQ(texts(pages, "c_broj"), std::vector<std::string>{"TK1/2023"});
    EXPECT_EQ(texts(pages, "c_datum"), std::vector<std::string>{"15.01.2024"});

    // The same window is filled again, so the zero rows below also show that nothing of TK1 stays
    // behind. Joined into the SQL as text, the quotes in this code would change the condition or
    // break the statement.
    w->f_obradi("", "NEMA' OR '1'='1");
    settle();
    EXPECT_TRUE(reported.empty()) << "the partner code is a value, never SQL";
    EXPECT_EQ(w->uo_komitent->st_naziv->get_text(), "");
    EXPECT_EQ(w->dw_1->dv().row_count(), 0);
    pages = printed();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].contains_text("Zbirni otkupni list - PDV priznanica")) << "the header's texts";
    EXPECT_FALSE(pages[0].contains_text("Vrsta i količina isporučenih dobara")) << "no section";
}

TEST_F(summary_list, a_list_of_three_pages_has_its_header_on_the_first_only) {
    ASSERT_NE(insert_header(setup_tx(), {.dokument = "D50", .datum = "2024-06-12", .rj = "TA", .komitent = "TK5", .status = 0}),
              0)
        << sqlca().sqlerrtext;
    // Goods rows are grouped by goods and prices, so the price has to differ from line to line;
    // equal prices would fold the 150 lines into one row and the list would not reach three pages.
    exec_all({"INSERT INTO public.kom_sif (komitent, naziv) VALUES ('TK5', 'Veliki Proizvođač')"
              " ON CONFLICT (komitent) DO NOTHING",
              // 150 lines at 150 prices: 150 rows of goods delivered
              "INSERT INTO public.otkupm1 (dokument, vrsta, godina, roba, kolicina, s_fakt, s_pdv, fakturna,"
              " fakt_cena_sa_pdv) SELECT 'D50', '600', 2024, 'TR1', 1, 100 + i, 8, 100 + i, 108 + i"
              " FROM generate_series(1, 150) AS i"});
    commit_setup();
    ASSERT_NE(open_for("TK5"), nullptr);
    // The second round shows that printing leaves nothing behind in the control: the header comes
    // back on page one and the page numbers start again.
    for (int print = 1; print <= 2; ++print) {
        SCOPED_TRACE("print " + std::to_string(print));
        auto pages = printed();
        ASSERT_EQ(pages.size(), 3u);
        for (size_t n = 0; n < 3; ++n) {
            SCOPED_TRACE("page " + std::to_string(n + 1));
            EXPECT_EQ(pages[n].contains_text("Primalac priznanice:"), n == 0);
            EXPECT_EQ(texts(pages[n], "c_broj").size(), n == 0 ? 1u : 0u);
            EXPECT_EQ(texts(pages[n], "c_strana"),
                      std::vector<std::string>{"Strana " + std::to_string(n + 1) + " od 3"});
        }
        EXPECT_EQ(texts(pages, "rob_sif_roba").size(), 150u);
        // With a quantity of 1 the prices with VAT simply add up: 150 * 108 + (1 + ... + 150) =
        // 16200 + 11325 = 27525.
        EXPECT_EQ(texts(pages, "c_za_uplatu"), std::vector<std::string>{"27.525,00"});
    }
    // on screen the list keeps its header
    report::layout_options screen;
    screen.continuous = true;
    auto shown = report::lay_out(w->dw_1->dv(), screen);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].contains_text("Primalac priznanice:"));
}

}  // namespace
}  // namespace otkup::testing::book
