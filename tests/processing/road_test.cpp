// The road of one processing document as the clerk walks it: a new document, its save, a
// consumed pallet and obtained goods through their forms, the pallet lists, the posting, the
// refusal to delete and the reversal of the posted document, and the deletion of one in
// preparation.
#include "fixture.h"
#include "processing/w_otkup_obr_rob.h"
#include "processing/w_otkup_obr_rob2_d.h"
#include "processing/w_otkup_obr_rob_palete_d.h"
#include "processing/w_otkup_obr_robd.h"

namespace otkup::testing::processing {
namespace {

// Walks the processing list, the document window and its two line forms through their buttons and
// typed fields, then checks the outcome both in the controls and by SQL. Dialogs are announced to
// scripted_user before the step that raises them, and verify() follows that step. The first test
// is one long sequence in which each stage works on the document the earlier ones left, so its
// stages cannot be reordered. The second puts its documents straight into the tables and works
// from the list alone.
class road : public processing_test {
protected:
    w_otkup_obr_rob* open_list() { return keep<w_otkup_obr_rob>(open_sheet("w_otkup_obr_rob")); }
    // Rows count from 1, so 0 or less means not found. That is recorded as a failure without
    // stopping the test, and the current row stays where it was, which is the row the next button
    // press would work on.
    static long list_row(w_otkup_obr_rob& l, const std::string& dokument) {
        data_view& v = l.dw_browse->dv();
        long r = v.find([&](const row_ctx& c) { return c.text("dokument") == dokument; });
        EXPECT_GT(r, 0) << dokument;
        if (r > 0) l.dw_browse->set_row(r);
        return r;
    }
    // The button pressed and the form it opened.
    template <class W>
    W* press_for(button* b) {
        // Cleared first, so that a press which opens nothing cannot hand back the form of an
        // earlier press.
        win::w_azur1 = nullptr;
        b->press();
        return keep<W>(win::w_azur1.data());
    }
};

TEST_F(road, one_processing_document_from_new_to_reversed) {
    scripted_user user;
    w_otkup_obr_rob* list = open_list();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "Otkup - obrada robe");

    // (2) a new document
    auto* w = press_for<w_otkup_obr_robd>(list->cb_dodaj);
    ASSERT_TRUE(w);
    dw_control& h = *w->dw_1;
    // The window assigns the number itself, so the test reads it here and builds every later query
    // and expected text from it.
    const std::string dokument = item(h, "dokument").str();
    ASSERT_FALSE(dokument.empty());
    // The round trip through a number accepts plain digits only: "007" would come back as "7" and
    // fail.
    EXPECT_EQ(std::to_string(std::stoll(dokument)), dokument);
    EXPECT_EQ(item(h, "vrsta").str(), "605");
    EXPECT_EQ(item(h, "datum").as_date(), date::today());
    EXPECT_EQ(item(h, "status").whole(), 1);
    EXPECT_EQ(item(h, "vrsta_obrade").whole(), 1);
    EXPECT_EQ(item(h, "nalog").str(), dokument + "/605");
    EXPECT_GT(item(h, "auto_id").whole(), 0);
    // The year stays empty until the save; the stored 2024 then agrees with the date typed below,
    // not with today's.
    EXPECT_TRUE(item(h, "godina").is_null());
    EXPECT_FALSE(w->tab_1->isEnabled());
    EXPECT_TRUE(h.column_locked("nalog"));

    // Replaces today's date with a fixed one, because the year 2024, the storage date on the
    // pallet list and the posting date are all compared as constants later.
    ASSERT_TRUE(type(h, "datum", "15.07.2024"));
    ASSERT_TRUE(type(h, "rj", "PR01"));
    ASSERT_TRUE(type(h, "rj_izl", "MG01"));
    EXPECT_EQ(item(h, "rj_naziv_rj").str(), "Prijemni centar Arilje");
    EXPECT_EQ(item(h, "rj_naziv_rj_izl").str(), "Hladnjača Arilje");

    // (3) saved: the page and the line buttons open up
    w->cb_snimi->press();
    // concat_ws leaves out nulls, so a column that was not filled would shorten the text and fail
    // the comparison.
    EXPECT_EQ(admin("SELECT concat_ws('|', vrsta, godina, datum, nalog, rj, rj_izl, status, vrsta_obrade)"
                    " FROM otkup_obr_rob WHERE dokument = '" + dokument + "'"),
              "605|2024|2024-07-15|" + dokument + "/605|PR01|MG01|1|1");
    EXPECT_TRUE(w->tab_1->isEnabled());
    EXPECT_TRUE(w->cb_dodaj->isEnabled() && w->cb_izmena->isEnabled() && w->cb_brisi->isEnabled());
    EXPECT_EQ(w->m_dokument, dokument);
    EXPECT_EQ(w->m_godina, 2024);

    // (4) a consumed pallet: an open pallet is refused and the closed one picked instead
    w->dw_grid1->on_getfocus();
    auto* p = press_for<w_otkup_obr_rob_palete_d>(w->cb_dodaj);
    ASSERT_TRUE(p);
    // The pick list opens while the code is being typed, so the answer has to be registered before
    // type() runs. The field then holds the picked S-A, not the typed S-O.
    user.expect_pick("w_zatvorene_paleteh", "S-A");
    ASSERT_TRUE(type(*p->dw_1, "sif_pal", "S-O"));
    user.verify();
    EXPECT_EQ(item(*p->dw_1, "sif_pal").str(), "S-A");
    EXPECT_EQ(item(*p->dw_1, "roba").str(), "100001");
    EXPECT_EQ(item(*p->dw_1, "roba_naziv").str(), "Malina Vilamet I klasa");
    p->cb_ok->press();
    // Cancel after OK only leaves the form: the count of 2 below shows that the line OK stored is
    // kept.
    p->cb_cancel->press();
    p = press_for<w_otkup_obr_rob_palete_d>(w->cb_dodaj);
    ASSERT_TRUE(p);
    ASSERT_TRUE(type(*p->dw_1, "sif_pal", "S-B"));
    p->cb_ok->press();
    p->cb_cancel->press();
    settle();
    EXPECT_EQ(count("SELECT count(*) FROM otkup_obr_rob_palete WHERE dokument = '" + dokument +
                    "' AND vrsta = '605' AND godina = 2024"),
              2);
    EXPECT_EQ(w->dw_grid1->dv().row_count(), 2);  // the grid shows this document's pallets

    // (5) obtained goods on a mixed pallet, priced from the ledger pool of the consumed goods
    w->dw_2->on_getfocus();
    auto* g = press_for<w_otkup_obr_rob2_d>(w->cb_dodaj);
    ASSERT_TRUE(g);
    dw_control& f = *g->dw_1;
    EXPECT_EQ(item(f, "konto").str(), "1320");
    EXPECT_TRUE(f.column_locked("konto"));
    // S-A was good enough as a consumed pallet, but obtained goods need a mixed one, so the same
    // code now leads to another pick list.
    user.expect_pick("w_miks_paleteh", "M-1");
    ASSERT_TRUE(type(f, "sif_pal", "S-A"));
    user.verify();
    EXPECT_EQ(item(f, "sif_pal").str(), "M-1");
    ASSERT_TRUE(type(f, "roba", "200001"));
    EXPECT_EQ(item(f, "roba_naziv").str(), "Malina smrznuta rolend");
    EXPECT_EQ(item(f, "cena").num(), decimal::of("10.833"));  // 1300.00 / 120
    // With 0 in the box count, the quantity typed next fills it in. The second line leaves the
    // field untouched, and there it stays null.
    ASSERT_TRUE(type(f, "br_kutija", "0"));
    ASSERT_TRUE(type(f, "kolicina", "120,5"));
    EXPECT_EQ(item(f, "br_kutija").num(), decimal(12));  // 12.05 boxes of 10 kg
    // The value uses the price already rounded to three places: 120.5 x 10.833 = 1305.3765, so
    // 1305.38. The unrounded price would give 1305.42.
    EXPECT_EQ(item(f, "vrednost").num(), decimal::of("1305.38"));
    g->cb_ok->press();
    g->cb_cancel->press();
    g = press_for<w_otkup_obr_rob2_d>(w->cb_dodaj);
    ASSERT_TRUE(g);
    ASSERT_TRUE(type(*g->dw_1, "sif_pal", "M-2"));  // mixed and closed: taken as typed
    ASSERT_TRUE(type(*g->dw_1, "roba", "100004"));
    ASSERT_TRUE(type(*g->dw_1, "kolicina", "50"));
    EXPECT_TRUE(item(*g->dw_1, "br_kutija").is_null());
    // 50 x 10.833 = 541.65, again from the rounded price; the unrounded one would give 541.67.
    EXPECT_EQ(item(*g->dw_1, "vrednost").num(), decimal::of("541.65"));
    g->cb_ok->press();
    g->cb_cancel->press();
    settle();
    // Sorting by auto_id keeps the order of entry. The second line's box count is null and
    // concat_ws drops it, so its text ends with the value and has no trailing bar.
    EXPECT_EQ(admin("SELECT string_agg(concat_ws('|', sif_pal, konto, roba, kolicina, cena, vrednost, br_kutija), ';'"
                    " ORDER BY auto_id) FROM otkup_obr_rob2 WHERE dokument = '" + dokument +
                    "' AND vrsta = '605' AND godina = 2024"),
              "M-1|1320|200001|120.500|10.833|1305.38|12;M-2|1320|100004|50.000|10.833|541.65");
    EXPECT_EQ(w->dw_2->dv().row_count(), 2);

    // (6) one pallet list per obtained-goods line
    user.expect_print("d_otkup_obr_robp1", 1);
    w->cb_stampa->press();
    user.verify();
    // The print data is laid out again here, so that the texts on the page can be checked and not
    // just the fact that a print was asked for.
    std::vector<report::page> pages = report::lay_out(w->dw_print->dv());
    ASSERT_EQ(pages.size(), 1u);
    const report::page& pg = pages[0];
    // Two blocks of three codes each: 2 x (1 + 2) = 6.
    EXPECT_EQ(pg.find_all("sif_pal").size(), 6u);  // each block's own code and its two consumed pallets
    std::vector<std::string> blocks;
    for (const report::primitive* x : pg.find_all("naziv")) blocks.push_back(x->text);
    EXPECT_EQ(blocks, (std::vector<std::string>{"Zlatna malina", "Zlatna malina"}));
    std::vector<std::string> codes, boxes, per_box, weights, harvest, places, storage_dates;
    for (const report::primitive* x : pg.find_all("br_kut")) boxes.push_back(x->text);
    for (const report::primitive* x : pg.find_all("neto_kutije")) per_box.push_back(x->text);
    for (const report::primitive* x : pg.find_all("kolicina")) weights.push_back(x->text);
    for (const report::primitive* x : pg.find_all("datum_berbe")) harvest.push_back(x->text);
    for (const report::primitive* x : pg.find_all("otkupno_mesto")) places.push_back(x->text);
    for (const report::primitive* x : pg.find_all("datum_skladistenja")) storage_dates.push_back(x->text);
    EXPECT_EQ(boxes, (std::vector<std::string>{"12", "10"}));  // stored, and 50 kg / 5 kg a box
    // Net weight per box is the quantity over the printed box count: 120.5 / 12 = 10.0417, shown
    // as 10,042, and 50 / 10 = 5.
    EXPECT_EQ(per_box, (std::vector<std::string>{"10,042", "5"}));
    // The weight prints in whole kilograms, so 120.5 shows as 121, while the weight per box above
    // still comes from 120.5.
    EXPECT_EQ(weights, (std::vector<std::string>{"121", "50"}));
    // Both blocks carry the same harvest text, because the consumed pallets belong to the document
    // and not to one obtained line.
    EXPECT_EQ(harvest, (std::vector<std::string>(2, "2024-07-09 -2024-07-11")));
    EXPECT_EQ(places, (std::vector<std::string>(2, "Hladnjača Arilje")));
    EXPECT_EQ(storage_dates, (std::vector<std::string>(2, "15.07.2024")));
    const std::vector<std::string> texts = pg.texts();
    auto times = [&](const char* t) { return std::count(texts.begin(), texts.end(), t); };
    EXPECT_EQ(times("PALETNI LIST"), 2);
    EXPECT_EQ(times("Palete:"), 2);
    // S-B was consumed, so it appears in both blocks; M-1 was obtained, so it appears only as the
    // code of its own block.
    EXPECT_EQ(times("S-B"), 2);
    EXPECT_EQ(times("M-1"), 1);

    // (7) posting: receipts into the receiving unit, the VAT rows, status 0, committed
    stock_rows(dokument);
    w->cb_knjizi->press();
    user.verify();
    // The receipts land in MG01, the unit typed into rj_izl, not in PR01, and rn and nalog tie
    // them to the document.
    EXPECT_EQ(admin("SELECT string_agg(concat_ws('|', roba, kolicina, cena, vrednost, dug, rj, vrsta, dpo, rn, nalog,"
                    " konto), ';' ORDER BY auto_id) FROM roba WHERE rn = '" + dokument + "'"),
              "200001|120.500|10.833|1305.38|t|MG01|605|2024-07-15|" + dokument + "|" + dokument + "/605|1320;" +
                  "100004|50.000|10.833|541.65|t|MG01|605|2024-07-15|" + dokument + "|" + dokument + "/605|1320");
    EXPECT_EQ(count("SELECT count(*) FROM k_pdvu WHERE dokument = '" + dokument + "'"), 2);
    EXPECT_EQ(admin("SELECT status FROM otkup_obr_rob WHERE dokument = '" + dokument + "'"), "0");
    // The open window has to follow the posting without being reopened: its own status, the header
    // row and the buttons all change.
    EXPECT_EQ(w->status, 0);
    EXPECT_EQ(item(h, "status").whole(), 0);
    EXPECT_FALSE(h.isEnabled());
    EXPECT_FALSE(w->cb_snimi->isEnabled() || w->cb_dodaj->isEnabled() || w->cb_brisi->isEnabled());
    user.expect_message("Dokument je već ranije proknjižen!!!");
    // The button still answers after posting, so the window itself must refuse. The unchanged
    // count of 2 shows that the stock was not received twice.
    w->cb_knjizi->press();
    user.verify();
    EXPECT_EQ(count("SELECT count(*) FROM roba WHERE rn = '" + dokument + "'"), 2);
    w->cb_cancel->press();

    // (8) the posted document opens read-only, with its lines, and its line forms change nothing
    list->dw_browse->retrieve();
    list_row(*list, dokument);
    w = press_for<w_otkup_obr_robd>(list->cb_izmena);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->dw_1->isEnabled());
    EXPECT_FALSE(w->cb_snimi->isEnabled() || w->cb_dodaj->isEnabled() || w->cb_brisi->isEnabled());
    EXPECT_EQ(w->dw_grid1->dv().row_count(), 2);
    EXPECT_EQ(w->dw_2->dv().row_count(), 2);
    // No grid of this newly opened window was given the focus by the test, and the button then
    // leads to the pallet form.
    auto* ro = press_for<w_otkup_obr_rob_palete_d>(w->cb_izmena);
    ASSERT_TRUE(ro);
    EXPECT_FALSE(ro->dw_1->isEnabled() || ro->cb_ok->isEnabled());
    ro->cb_cancel->press();
    w->cb_cancel->press();

    // it is not deleted but reversed: the negated copy in the stock module's tables, committed
    user.expect_question("Brisati podatak?", 1)
        .expect_message("Ne možete brisati proknjižen dokument, možete ga stornirati!!!");
    list->cb_brisi->press();
    user.verify();
    EXPECT_EQ(count("SELECT count(*) FROM otkup_obr_rob WHERE dokument = '" + dokument + "'"), 1);
    // The entered date rules the reversal: its year, dpo and valuta come out in 2025 although the
    // document is of 2024.
    user.expect_date(*date::from_ymd(2025, 1, 10));
    // Cleared here so that the last check of this test can tell whether the reversal opened a
    // form.
    win::w_azur1 = nullptr;
    list->cb_storno->press();
    user.verify();
    // Sorted by value, the largest negative amount comes first: -100, -50, -25, -20.
    EXPECT_EQ(admin("SELECT string_agg(concat_ws('|', pdv, vrednost, dpo, valuta), ';' ORDER BY vrednost) FROM obr_robk"
                    " WHERE godina = 2025"),
              "-8.00|-100.00|2025-01-10|2025-01-10;0.00|-50.00|2025-01-10|2025-01-10;"
              "-5.00|-25.00|2025-01-10|2025-01-10;-2.00|-20.00|2025-01-10|2025-01-10");
    // The reversal's own header has status 1: it is created in preparation, not posted.
    EXPECT_EQ(count("SELECT count(*) FROM obr_rob WHERE godina = 2025 AND status = 1"), 1);
    // the reversal is not a document of this list: nothing else opens in its place
    EXPECT_FALSE(win::w_azur1);
}

TEST_F(road, the_list_deletes_a_document_in_preparation_and_refuses_what_it_must) {
    scripted_user user;
    // Documents 30 and 31 are in place before the list opens, so its first read shows both; 32
    // comes later and needs a new retrieve.
    document("30", 1);
    stock_rows("30");
    line("30", "M-1", "200001", "1", "1", "1");
    document("31", 1);
    w_otkup_obr_rob* list = open_list();
    ASSERT_TRUE(list);

    // no: nothing changes
    list_row(*list, "30");
    user.expect_question("Brisati podatak?", 0);
    list->cb_brisi->press();
    user.verify();
    EXPECT_EQ(count("SELECT count(*) FROM otkup_obr_rob WHERE dokument = '30'"), 1);

    user.expect_question("Brisati podatak?", 1);
    list->cb_brisi->press();
    user.verify();
    EXPECT_EQ(count("SELECT count(*) FROM otkup_obr_rob WHERE dokument = '30'"), 0);
    // The delete clears the obr_robk rows of this number, while the obr_rob row stays.
    EXPECT_EQ(count("SELECT count(*) FROM obr_robk WHERE dokument = '30'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM obr_rob WHERE dokument = '30'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM otkup_obr_rob2 WHERE dokument = '30'"), 0);  // its lines go too
    // Only 31 is left, although the test did not read the list again: the delete itself brings the
    // list up to date.
    EXPECT_EQ(list->dw_browse->dv().row_count(), 1);

    // posted meanwhile from another workstation: refused, and the list shows it posted
    admin("UPDATE otkup_obr_rob SET status = 0 WHERE dokument = '31'");
    list_row(*list, "31");
    user.expect_question("Brisati podatak?", 1)
        .expect_message("Ne možete brisati proknjižen dokument, možete ga stornirati!!!");
    list->cb_brisi->press();
    user.verify();
    EXPECT_EQ(count("SELECT count(*) FROM otkup_obr_rob WHERE dokument = '31'"), 1);
    EXPECT_EQ(list->dw_browse->dv().get_item(1, "status").whole(), 0);

    // the reversal: a cancelled date comes first, an unposted document is refused after it
    document("32", 1);
    list->dw_browse->retrieve();
    list_row(*list, "32");
    // Document 32 is not posted, yet cancelling the date brings only the cancel message: the
    // status is not looked at until a date is given.
    user.expect_date_cancel().expect_message("Akcija je poništena!!!");
    list->cb_storno->press();
    user.verify();
    user.expect_date(*date::from_ymd(2024, 9, 1)).expect_message("Dokument nije proknjižen, ne možete ga stornirati!!!");
    list->cb_storno->press();
    user.verify();
    // The refused reversal must leave no header behind; the date it was given is used nowhere else
    // in this test, so it identifies one.
    EXPECT_EQ(count("SELECT count(*) FROM obr_rob WHERE godina = 2024 AND datum = '2024-09-01'"), 0);
}

}  // namespace
}  // namespace otkup::testing::processing
