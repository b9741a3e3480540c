// The printed purchase form read from its laid-out pages: the producer's face and the
// purchaser's face, the crate and pallet blocks, the statutory paragraphs, the total, and the
// company heading with columns left empty.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/dataview/data_view.h"
#include "host/db/transaction.h"
#include "host/report/engine.h"
#include "host/ui/frame/settings.h"
#include "support/qt_db_test.h"

using namespace otkup;
using namespace otkup::host;
using namespace otkup::testing;
namespace rep = otkup::host::report;

namespace {

// Rows for one test: pending on sqlca, which the form reads through, and rolled back after it.
void setup(const std::string& sql) {
    // Cuts the text at each semicolon and runs the pieces one by one in the pending transaction.
    // The split knows nothing of SQL quoting, so the texts given here must keep semicolons out of
    // string literals and function bodies.
    size_t a = 0;
    while (a < sql.size()) {
        size_t e = sql.find(';', a);
        // A last statement without a semicolon runs to the end of the text; a then becomes size +
        // 1 and the loop ends.
        if (e == std::string::npos) e = sql.size();
        std::string one = sql.substr(a, e - a);
        a = e + 1;
        // A piece of nothing but blanks is skipped, not sent as an empty statement. Line breaks
        // and tabs do not count as blanks here.
        if (one.find_first_not_of(' ') == std::string::npos) continue;
        sqlca().exec(one);
        // ASSERT_EQ leaves setup alone, not the test that called it: the failure is recorded,
        // later statements are not run, and the test goes on with the rows it has. The statement
        // is printed with the error, since one call may carry many.
        ASSERT_EQ(sqlca().sqlcode == sql_error, false) << one << ": " << sqlca().sqlerrtext;
    }
}

// Beginnings of the paragraphs in the order they must stand down the page; the producer test
// relies on that order. They are compared letter for letter, so the spelling has to stay as the
// form prints it. The last one ends with a blank because the company name follows.
const char* const k_statutory_starts[] = {
    "Ukoliko zakonski propisi nalože obračun poreza",
    "Ako otkupna cena nije upisana u ovaj otkupni list",
    "Ako proizvodjač ne dostavi Zakonom propisanu dokumentaciju",
    "Svojim potpisom proizvodjač daje saglasnnost na sve odredbe ovog otkupnog lista.",
    "Poptisivanjem ovog lista izjavljujem",
    "Roba ispunjava uslove ",
};

// Fixture that keeps the view and the row count of the latest lay_out_form, so that a test can
// check what was retrieved apart from what was printed.
class purchase_print : public qt_db_test {
protected:
    void SetUp() override {
        db_test::SetUp();
        // The date pattern is fixed in both the stored setting and the workstation locale, because
        // the expected texts, such as 08.07.2024, are written in it and must not depend on the
        // machine.
        set_program_setting(setting_short_date, "dd.MM.yyyy");
        workstation_locale().short_date = "dd.MM.yyyy";
    }
    void TearDown() override {
        // The setting is emptied before the base class takes its database down, so that the
        // pattern does not stay behind for the next test.
        set_program_setting(setting_short_date, std::nullopt);
        db_test::TearDown();
    }

    // The form of the document with journal number `nalog`, as "&Stampa" retrieves it.
    std::vector<rep::page> lay_out_form(const std::string& nalog, const char* datum, int saldo = 1) {
        // The view is a member and so outlives the call. A second call in the same test replaces
        // it and overwrites rows, so both have to be checked before the next call.
        dv = std::make_unique<data_view>("d_otkupm_print");
        dv->set_transaction(sqlca());
        // The arguments go by position: journal number, date, kind of document, balance switch.
        // The parsed date is dereferenced unchecked, so datum must be a valid ISO date.
        rows = dv->retrieve({value(nalog), value(*date::parse_iso(datum)), value("600"), value(saldo)});
        // A negative count is a failed retrieve. EXPECT is used because gtest's ASSERT macros need
        // a function that returns void, and this one returns the pages.
        EXPECT_GE(rows, 0) << sqlca().sqlerrtext;
        return rep::lay_out(*dv);
    }

    // Joins the texts of all pages, one to a line. The tests hand it to SCOPED_TRACE, so that a
    // failed check shows the whole form and not just the text that was missing.
    static std::string all_text(const std::vector<rep::page>& pages) {
        std::string s;
        for (const auto& p : pages)
            for (const auto& t : p.texts()) s += t + "\n";
        return s;
    }
    // Finds a paragraph by its beginning, as the rest depends on company data. The result points
    // into the page's items, so it is valid while the page lives, and it is null when nothing
    // matches.
    static const rep::primitive* find_starting(const rep::page& p, std::string_view start) {
        for (const auto& it : p.items)
            if (it.kind == rep::prim_kind::text && it.text.rfind(start, 0) == 0) return &it;
        return nullptr;
    }

    std::unique_ptr<data_view> dv;
    // Needed beside the pages because a document without lines still gives one page: the number of
    // pages does not tell whether anything was found.
    long rows = 0;
};

TEST_F(purchase_print, a_producers_form_shows_its_title_lines_crates_paragraphs_and_total) {
    auto pages = lay_out_form("1/600", "2024-07-08");
    // Stops here if the demo document does not have its two lines, since the positions and amounts
    // below depend on both.
    ASSERT_EQ(rows, 2);
    ASSERT_EQ(pages.size(), 1u);
    const rep::page& p = pages[0];
    SCOPED_TRACE(all_text(pages));

    // company heading at the top left, the producer's frame under it, the title on the right
    const rep::primitive* firma = p.find("compute_3");
    // The pointer is dereferenced from here on, so a missing heading must end the test and not
    // crash it.
    ASSERT_TRUE(firma);
    EXPECT_EQ(firma->text, "Zlatna malina d.o.o. za otkup i preradu voća");
    EXPECT_TRUE(firma->font.bold);
    EXPECT_TRUE(p.contains_text("Svetozara Markovića 12, 31230 Arilje"));
    // Two bank accounts are printed as one text, joined by a semicolon and a blank.
    EXPECT_TRUE(p.contains_text("160-0000000123456-78; 205-0000000098765-43"));
    const rep::primitive* naslov = p.find("c_naslov");
    ASSERT_TRUE(naslov);
    EXPECT_EQ(naslov->text, "Prijemnica - otkupni list:");
    EXPECT_EQ(naslov->font.points, 12);
    // The title must start more than 1500 layout units to the right of the company name, which
    // keeps the two blocks side by side.
    EXPECT_GT(naslov->x, firma->x + 1500);
    EXPECT_GT(naslov->y, firma->y);
    // These two headings belong to the purchaser's face. The purchaser test checks the opposite,
    // so that between them neither face can show the other's title.
    EXPECT_FALSE(p.contains_text("Ulaz u magacin:"));
    EXPECT_FALSE(p.contains_text("Roba je smeštena na sledeće palete:"));
    EXPECT_TRUE(p.contains_text("Milan Jovanović"));
    EXPECT_TRUE(p.contains_text("Brekovo bb"));
    EXPECT_TRUE(p.contains_text("1203975780015"));
    EXPECT_TRUE(p.contains_text("712345000123"));
    EXPECT_TRUE(p.contains_text("Otkupno mesto Brekovo"));
    EXPECT_EQ(p.find_all("datum").size(), 2u);  // "Datum:" and "Datum prometa:"
    EXPECT_EQ(p.find("datum")->text, "08.07.2024");

    // the lines in the order they were entered, with their amounts
    const rep::primitive* l1 = p.find_text("Malina Vilamet I klasa");
    const rep::primitive* l2 = p.find_text("Kupina Čačanska bestrna");
    ASSERT_TRUE(l1 && l2);
    EXPECT_LT(l1->y, l2->y);
    EXPECT_EQ(l1->band, rep::band_kind::detail);
    std::vector<std::string> values;
    // Items in different bands share the name compute_2. The left edge of the value column's
    // heading separates them: the account lies to the left of it and is skipped, the line amounts
    // start at it or beyond.
    const int x_value = p.find_text("Vrednost sa ")->x;  // the heading's compute_2 is the account
    for (const auto* v : p.find_all("compute_2"))
        if (v->x >= x_value) values.push_back(v->text);
    // The order matters as well as the values, because the vector is filled in the page's item
    // order.
    EXPECT_EQ(values, (std::vector<std::string>{"10.000,00", "2.304,00"}));
    EXPECT_TRUE(p.contains_text("52,40"));      // gross weight
    EXPECT_TRUE(p.contains_text("231,48"));     // price without VAT
    // The amounts of the first line hang together: base 9.259,26 plus VAT 740,74, which is 8
    // percent of it, gives the 10.000,00 checked above.
    EXPECT_TRUE(p.contains_text("9.259,26"));   // base
    EXPECT_TRUE(p.contains_text("740,74"));     // VAT
    EXPECT_TRUE(p.contains_text("%"));
    const rep::primitive* ukupno = p.find("compute_3");
    ASSERT_TRUE(ukupno);
    const auto totals = p.find_all("compute_3");
    // Both carry the name compute_3 and the heading comes first, so index 1, or back() in the
    // other tests, is the total.
    ASSERT_EQ(totals.size(), 2u);  // the company name in the heading and the total
    // 10.000,00 + 2.304,00 from the two lines.
    EXPECT_EQ(totals[1]->text, "12.304,00");
    EXPECT_TRUE(totals[1]->font.bold);
    // y grows down the page, so a greater y means the total is printed below the last line.
    EXPECT_GT(totals[1]->y, l2->y);

    // crate block: one line per kind, the document's crates and the partner's whole balance
    const rep::primitive* gdr = p.find_text("Drvena gajbica");
    const rep::primitive* gpl = p.find_text("Plastična gajbica za malinu");
    ASSERT_TRUE(gdr && gpl);
    EXPECT_TRUE(p.contains_text("Uku.Saldo"));
    // Collects what stands to the right of a crate name on exactly the same y. The texts come in
    // item order and are not sorted by x, so the expected lists also fix the order in which the
    // columns are laid out.
    auto row_texts = [&](const rep::primitive* at) {
        std::vector<std::string> out;
        for (const auto& it : p.items)
            if (it.kind == rep::prim_kind::text && it.y == at->y && it.x > at->x) out.push_back(it.text);
        return out;
    };
    // The third number is the first less the second: 0 - 20 = -20 here and 0 - 10 = -10 below. The
    // fourth covers all of the partner's documents and so does not follow from the other three.
    EXPECT_EQ(row_texts(gpl), (std::vector<std::string>{"0", "20", "-20", "30"}));
    EXPECT_EQ(row_texts(gdr), (std::vector<std::string>{"0", "10", "-10", "10"}));

    // the statutory paragraphs in their order, the tick box, the signatures at the bottom
    int last_y = -1;
    // last_y starts at -1 so that a paragraph at y 0 would still pass; after that each must lie
    // strictly lower than the one before. When the loop ends it holds the y of the last paragraph,
    // which the signatures are compared with below.
    for (const char* start : k_statutory_starts) {
        const rep::primitive* t = find_starting(p, start);
        ASSERT_TRUE(t) << start;
        EXPECT_GT(t->y, last_y) << start;
        EXPECT_EQ(t->font.points, 7);
        last_y = t->y;
    }
    // The whole text is compared, so the double blank before "d.o.o." is part of the expectation,
    // and so is the single one in the other paragraphs. It also shows the company name, the
    // payment deadline and the payment terms put in at their places.
    EXPECT_EQ(find_starting(p, "Ako otkupna cena")->text,
              "Ako otkupna cena nije upisana u ovaj otkupni list ili je upisana pogrešna cena, proizvodjaču će biti "
              "isplaćena otkupna cena čija je visina utvrdjena važećom odlukom Zlatna malina  d.o.o. za otkup i "
              "preradu voća. Rok isplate 15.08.2024. Uslovi plaćanja bezgotovinski (preko tekućeg računa).");
    EXPECT_EQ(find_starting(p, "Poptisivanjem")->text,
              "Poptisivanjem ovog lista izjavljujem da sam upoznat sa načinom berbe i higijenom prilikom transporta i "
              "berbe od strane  Zlatna malina d.o.o. za otkup i preradu voća");
    EXPECT_EQ(find_starting(p, "Roba ispunjava")->text, "Roba ispunjava uslove Zlatna malina d.o.o. za otkup i preradu voća");
    // A rectangle has no text to search for, so the box is found by its kind and name.
    EXPECT_TRUE(std::any_of(p.items.begin(), p.items.end(), [](const rep::primitive& it) {
        return it.kind == rep::prim_kind::rectangle && it.name == "r_kvacica";
    }));
    const rep::primitive* handed_over = p.find_text("Robu predao");
    const rep::primitive* received = p.find_text("Robu primio");
    ASSERT_TRUE(handed_over && received);
    EXPECT_EQ(handed_over->font.face, "Tahoma");
    EXPECT_EQ(handed_over->y, received->y);
    EXPECT_GT(handed_over->y, last_y);
    EXPECT_LT(handed_over->x, received->x);
}

// The line gets the fixed auto_id 300 because its pallet and crate rows refer to it. Six generated
// allocations, P-1 to P-6, and one more for P-1 with another kind of crate make seven allocations
// on six pallets.
TEST_F(purchase_print, a_purchasers_form_lists_its_pallets_five_to_a_line_and_no_paragraphs) {
    // the purchaser that owns OM02 brings goods stored on seven pallets (one of them twice)
    setup("INSERT INTO otkupm (dokument, vrsta, godina, datum, nalog, rj, konto, konto_rob, komitent, u_pdv, status, "
          "otkupljivac) VALUES ('30', '600', 2024, '2024-07-20', '30/600', 'OM02', '4350', '1320', 'K00010', '1', 1, 1);"
          "INSERT INTO otkupm1 (auto_id, dokument, vrsta, godina, roba, jm, stopa, bruto, kolicina, fakturna, s_pdv, "
          "s_fakt, fakt_cena_sa_pdv) VALUES (300, '30', '600', 2024, '100002', 'kg', 10, 210, 200, 172.73, 3454.55, "
          "34545.45, 190);"
          "INSERT INTO paleta_sif (sif_pal, naz_pal, zatvorena) SELECT 'P-' || g, '', 0 FROM generate_series(1, 6) g;"
          "INSERT INTO otkupm1_palete (otkupm1_auto_id, nalog, vrsta, datum, sif_pal, sif_amb, kol_amb) "
          "SELECT 300, '30/600', '600', '2024-07-20', 'P-' || g, 'GPL', 10 FROM generate_series(1, 6) g;"
          "INSERT INTO otkupm1_palete (otkupm1_auto_id, nalog, vrsta, datum, sif_pal, sif_amb, kol_amb) "
          "VALUES (300, '30/600', '600', '2024-07-20', 'P-1', 'GDR', 2);"
          "INSERT INTO amb_promet (datum, komitent, sif_amb, razduzenje, nalog, vrsta, otkupm1_auto_id) VALUES "
          "('2024-07-20', 'K00010', 'GPL', 60, '30/600', '600', 300);");
    // The last argument 0 turns off the column with the partner's whole balance, which the other
    // tests leave at its default of 1.
    auto pages = lay_out_form("30/600", "2024-07-20", 0);
    // One line of goods gives one row: its seven allocations must not multiply it.
    ASSERT_EQ(rows, 1);
    ASSERT_EQ(pages.size(), 1u);
    const rep::page& p = pages[0];
    SCOPED_TRACE(all_text(pages));

    EXPECT_EQ(p.find("c_naslov")->text, "Ulaz u magacin:");
    EXPECT_FALSE(p.contains_text("Prijemnica - otkupni list:"));
    const rep::primitive* heading = p.find_text("Roba je smeštena na sledeće palete:");
    ASSERT_TRUE(heading);
    EXPECT_GT(heading->x, p.find_text("Tekući račun:")->x + 1500);  // beside the company heading
    std::vector<const rep::primitive*> pallet_codes = p.find_all("sif_pal");
    // Seven and not six: the two allocations on P-1 are printed separately, not merged by pallet.
    ASSERT_EQ(pallet_codes.size(), 7u);
    // Starts at 1 because each code is also compared with the one before it. Codes 0 to 4 share
    // one y and move to the right, which makes a full line of five.
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(pallet_codes[size_t(i)]->y, pallet_codes[0]->y) << i;
        EXPECT_GT(pallet_codes[size_t(i)]->x, pallet_codes[size_t(i) - 1]->x) << i;
    }
    // The sixth code opens the second line, under the first one.
    EXPECT_GT(pallet_codes[5]->y, pallet_codes[0]->y);
    EXPECT_EQ(pallet_codes[5]->x, pallet_codes[0]->x);
    EXPECT_EQ(pallet_codes[5]->text, "P-6");
    // The repeated pallet comes last, in the order the allocations were entered and not beside the
    // first P-1.
    EXPECT_EQ(pallet_codes[6]->text, "P-1");
    // the producer's frame and the column headings stay below the pallet list
    EXPECT_GT(p.find_text("Proizvođač:")->y, pallet_codes[5]->y);

    // no paragraph and no tick box; the note label and the signatures stay, with room to sign
    // between them
    for (const char* start : k_statutory_starts) EXPECT_FALSE(find_starting(p, start)) << start;
    EXPECT_FALSE(std::any_of(p.items.begin(), p.items.end(), [](const rep::primitive& it) {
        return it.name == "r_kvacica" || it.name == "l_kvacica1";
    }));
    const rep::primitive* note = p.find_text("Napomena: ");
    const rep::primitive* handed_over = p.find_text("Robu predao");
    ASSERT_TRUE(note && handed_over);
    // The gap is bounded on both sides: more than 300 units leaves room for a signature, less than
    // 600 shows that the space of the absent paragraphs has been closed up.
    EXPECT_GT(handed_over->y - note->y, 300);
    EXPECT_LT(handed_over->y - note->y, 600);

    // the crate balance column is hidden when the setting is 0
    EXPECT_FALSE(p.contains_text("Uku.Saldo"));
    EXPECT_TRUE(p.contains_text("Saldo"));
    // The one crate movement, with 60 in razduzenje, shows in the balance as 0 - 60.
    EXPECT_TRUE(p.contains_text("-60"));
    // 34.545,45 without VAT plus 3.454,55 VAT, the same as 200 kg at 190.
    EXPECT_EQ(p.find_all("compute_3").back()->text, "38.000,00");
}

// SET LOCAL lasts until the transaction ends, so it has to be the first statement and share the
// transaction with the insert it serves. In the replica role PostgreSQL does not fire ordinary
// triggers.
TEST_F(purchase_print, missing_company_parts_and_deadline_print_what_is_there) {
    // a line of goods that are not in the register is left out of the lines and the total
    // the demo document is posted and takes no lines: triggers are off for this setup
    setup("SET LOCAL session_replication_role = replica;"
          "INSERT INTO otkupm1 (dokument, vrsta, godina, roba, kolicina, s_pdv, s_fakt) "
          "VALUES ('1', '600', 2024, 'NEMA', 5, 1, 10);"
          "UPDATE firma SET naziv1 = NULL, mesto = NULL, ziro1 = NULL;"
          "UPDATE sistem SET otkup_datum_isplate_print = NULL;"
          // a second company row does not print the lines twice
          "INSERT INTO firma (naziv, pib) VALUES ('Druga firma', '999999999');");
    auto pages = lay_out_form("1/600", "2024-07-08");
    // The document now has three lines and the database two company rows. A count of 2 shows that
    // the unknown goods drop out and that the second company does not double the rest to 4.
    ASSERT_EQ(rows, 2);
    const rep::page& p = pages.at(0);
    SCOPED_TRACE(all_text(pages));

    // The line that drops out carries 10 + 1, so counting it would give 12.315,00.
    EXPECT_EQ(p.find_all("compute_3").back()->text, "12.304,00");
    EXPECT_EQ(p.find_all("roba").size(), 2u);
    // A null joined to text with SQL's || makes the whole result null. These checks make sure that
    // an empty column removes its own part and leaves the rest of the name, address and accounts.
    EXPECT_TRUE(p.contains_text("Zlatna malina"));
    EXPECT_TRUE(p.contains_text("Svetozara Markovića 12"));
    EXPECT_TRUE(p.contains_text("160-0000000123456-78"));
    // Without a deadline the whole "Rok isplate" sentence goes, not just its date, and the full
    // stop after the company name stays in place.
    EXPECT_EQ(find_starting(p, "Ako otkupna cena")->text,
              "Ako otkupna cena nije upisana u ovaj otkupni list ili je upisana pogrešna cena, proizvodjaču će biti "
              "isplaćena otkupna cena čija je visina utvrdjena važećom odlukom Zlatna malina. Uslovi plaćanja "
              "bezgotovinski (preko tekućeg računa).");
    EXPECT_EQ(find_starting(p, "Roba ispunjava")->text, "Roba ispunjava uslove Zlatna malina");
}

// The 120 added lines differ in quantity but are worth 11 each, which keeps the expected total
// easy to work out. They join the two lines the demo document already has.
TEST_F(purchase_print, a_long_document_repeats_its_heading_on_every_page_and_totals_once_at_the_end) {
    setup("SET LOCAL session_replication_role = replica;"  // the demo document is posted
          "INSERT INTO otkupm1 (dokument, vrsta, godina, roba, jm, kolicina, s_pdv, s_fakt) "
          "SELECT '1', '600', 2024, '100002', 'kg', g, 1, 10 FROM generate_series(1, 120) g");
    auto pages = lay_out_form("1/600", "2024-07-08");
    ASSERT_EQ(rows, 122);
    ASSERT_GE(pages.size(), 2u);
    long lines = 0;
    int ukupno = 0;
    std::string total;
    // Headings are checked on each page, while lines and totals are gathered across pages and
    // compared after the loop.
    for (size_t i = 0; i < pages.size(); ++i) {
        const rep::page& p = pages[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(p.number, int(i) + 1);
        EXPECT_TRUE(p.contains_text("Prijemnica - otkupni list:"));
        EXPECT_TRUE(p.contains_text("Naziv robe"));
        EXPECT_TRUE(p.contains_text("Zlatna malina d.o.o. za otkup i preradu voća"));
        // The view's row count says nothing about page breaks. Adding up the goods codes per page
        // shows that no line is lost or printed twice where one page ends and the next begins.
        lines += long(p.find_all("roba").size());
        // Nothing may reach below the lower edge of the page, whichever band it comes from.
        for (const auto& it : p.items) EXPECT_LE(it.bottom(), p.height) << it.name << " " << it.text;
        // Counts the pages that carry the total. The amount is read from the same page, where
        // back() skips the company name in the heading.
        if (p.contains_text("Ukupno:")) {
            ++ukupno;
            total = p.find_all("compute_3").back()->text;
        }
    }
    EXPECT_EQ(lines, 122);
    EXPECT_EQ(ukupno, 1);
    EXPECT_TRUE(pages.back().contains_text("Robu primio"));
    EXPECT_FALSE(pages.front().contains_text("Ukupno:"));
    // 10 000 + 2 304 + 120 x 11
    EXPECT_EQ(total, "13.624,00");
}

TEST_F(purchase_print, a_document_without_lines_or_key_prints_its_headings_only) {
    // The first case has no journal number. The second has the number of the demo document with
    // the date one day off, which shows that the number alone does not find it.
    for (auto [nalog, datum] : {std::pair{"", "2024-07-08"}, std::pair{"1/600", "2024-07-09"}}) {
        auto pages = lay_out_form(nalog, datum);
        EXPECT_EQ(rows, 0) << nalog;
        // No rows must still give a page, and the first one is indexed below.
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_TRUE(pages[0].contains_text("Prijemnica - otkupni list:"));
        EXPECT_TRUE(pages[0].contains_text("Šifra"));
        // The sum over no lines is printed as zero and not left blank.
        EXPECT_EQ(pages[0].find_all("compute_3").back()->text, "0,00");
    }
}

}  // namespace
