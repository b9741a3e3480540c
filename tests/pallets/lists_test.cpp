// The lists of pallets: a line's allocations, the pallets of a period with their three prints,
// and the closed single-goods pallets with whether goods processing used them.
#include <gtest/gtest.h>

#include "fixture.h"
#include "host/ancestors/user_objects.h"
#include "host/ancestors/w_azur.h"
#include "host/ancestors/w_pregled.h"
#include "pallets/w_otkupm1_palete_d.h"
#include "shell/stru_azur_otkup_amb.h"

namespace otkup::testing::pallets {
namespace {

using pallet_lists = pallet_test;

// Rows count from 1 and the last one is included, so an empty view gives an empty vector. Cells
// are read as display text, which is why callers compare with "12" and not with a number; a
// changed display format changes the result.
std::vector<std::string> column_of(const data_view& v, const char* column) {
    std::vector<std::string> out;
    for (long r = 1; r <= v.row_count(); ++r) out.push_back(v.display_text(r, column));
    return out;
}

// Pallet A carries two allocations, 7101 with 12 crates and 7102 with 3, so a list filtered by
// pallet instead of by line would show two rows.
TEST_F(pallet_lists, a_lines_allocations_without_a_line_are_none) {
    pallet("A");
    allocation(7101, "A", "12");
    allocation(7102, "A", "3");
    commit();
    scripted_user user;
    stru_azur_otkup_amb s;
    s.otkupm1_auto_id = 7101;
    auto* w = open_as_sheet<w_azur>("w_otkupm1_palete", s);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->title(), "Raspored po paletama za stavku robe");
    EXPECT_EQ(column_of(w->dw_browse->dv(), "kol_amb"), std::vector<std::string>{"12"});
    EXPECT_EQ(w->stru.dw, w->dw_browse);
    EXPECT_EQ(w->stru.naslov, "Raspored po paletama za stavku robe");
    EXPECT_FALSE(message.object_parm.has_value()) << "the message's copy is destroyed";
    // add and change reach the allocation form with the line's record, pointed at this list
    w->cb_dodaj->press();
    // The form opened by the press is found through the global win::w_azur1, which is read after
    // settle() has returned.
    settle();
    auto* added = dynamic_cast<w_otkupm1_palete_d*>(win::w_azur1.data());
    ASSERT_NE(added, nullptr);
    opened.push_back(added);
    EXPECT_EQ(added->title(), " Nova stavka - Raspored po paletama za stavku robe");
    EXPECT_EQ(added->dw_1->dv().get_item(1, "otkupm1_auto_id").whole(), 7101);
    EXPECT_EQ(added->caller_grid(), w->dw_browse);
    w->cb_izmena->press();
    settle();
    // Both buttons leave their form in the same global, so the title and the crate count below are
    // what tell the change form from the add form.
    auto* changed = dynamic_cast<w_otkupm1_palete_d*>(win::w_azur1.data());
    ASSERT_NE(changed, nullptr);
    opened.push_back(changed);
    EXPECT_EQ(changed->title(), " Izmena stavke - Raspored po paletama za stavku robe");
    EXPECT_EQ(changed->dw_1->dv().get_item_number(1, "kol_amb"), decimal(12));
    auto* empty = open_as_sheet<w_azur>("w_otkupm1_palete");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->dw_browse->dv().row_count(), 0);
    // without a line "&Dodaj" would make an allocation of no line: nothing opens
    win::w_azur1 = nullptr;
    empty->cb_dodaj->press();
    settle();
    // The pointer was cleared before the press, so null here shows that this press opened no form.
    // Without the clearing, a form from the earlier presses could still be in it.
    EXPECT_EQ(win::w_azur1.data(), nullptr);
}

// In July 2024 P1 has 10 + 4 = 14 crates and 25.5 + 10 = 35.5 of weight, P2 has 6 and 15. The
// allocations of 1 July and 31 July sit on the two ends of the period and count; the one of 1
// August falls a day outside. Changing a quantity or date here changes the expected sums in the
// tests below.
class pallet_lists_period : public pallet_test {
protected:
    void SetUp() override {
        pallet_test::SetUp();
        pallet("P1", 0, nullptr, 0, "20");
        pallet("P2", 1);         // closed: listed as well
        pallet("NOGOODS");       // its allocations name no goods
        pallet("BADGOODS");      // goods missing from rob_sif
        allocation(9001, "P1", "10", "25.5", "K00004", "2024-07-01");
        allocation(9002, "P1", "4", "10", "K00001", "2024-07-31");
        allocation(9003, "P1", "100", "300", "K00001", "2024-08-01");  // after the period
        allocation(9004, "P2", "6", "15", "K00004", "2024-07-15", "100003");
        allocation(9005, "NOGOODS", "6", "15", "K00004", "2024-07-15", "");
        allocation(9006, "BADGOODS", "6", "15", "K00004", "2024-07-15", "ZZZZZZ");
        commit();
        w = open_as_sheet<w_pregled>("w_paletne_liste");
        // gtest skips the test body after a fatal failure in SetUp, so the tests use w without
        // checking it again.
        ASSERT_NE(w, nullptr);
        period(2024, 7, 1, 2024, 7, 31);
    }
    // Sets the two fields and nothing more. The list on the screen keeps its rows until "Obradi"
    // is pressed, which lets a test make the fields and the list disagree.
    void period(int y1, int m1, int d1, int y2, int m2, int d2) {
        w->get<u_od>("uo_od")->set_date(date::from_ymd(y1, m1, d1));
        w->get<u_do>("uo_do")->set_date(date::from_ymd(y2, m2, d2));
    }
    // Finds the pallet by its code, so the tests do not depend on the list's sort order. The
    // number returned holds only until the next retrieval.
    long row_of(const std::string& code) {
        const data_view& v = w->dw_1->dv();
        return v.find([&](const row_ctx& c) { return c.text("sif_pal") == code; }, 1, v.row_count());
    }
    w_pregled* w = nullptr;
};

TEST_F(pallet_lists_period, lists_pallets_with_goods_and_only_the_periods_crates) {
    scripted_user user;
    EXPECT_EQ(w->title(), "Paletne liste");
    EXPECT_FALSE(w->uo_1->visible());
    EXPECT_EQ(w->cb_stampaj->get_text(), "Stampa paletnog lista");
    w->cb_obradi->press();
    // A reference to the window's own view, not a copy: after the second press further down it
    // shows the new result.
    const data_view& v = w->dw_1->dv();
    ASSERT_EQ(v.row_count(), 2);
    long p1 = row_of("P1"), p2 = row_of("P2");
    ASSERT_GT(p1, 0);
    ASSERT_GT(p2, 0);
    EXPECT_EQ(v.display_text(p1, "sum_amb"), "14");
    EXPECT_EQ(v.display_text(p1, "sum_neto"), "35,5");
    EXPECT_EQ(v.get_item_string(p2, "roba_naziv"), "Kupina Čačanska bestrna");
    EXPECT_EQ(v.get_item_number(p2, "zatvorena"), decimal(1));
    std::vector<report::page> pages = report::lay_out(w->dw_1->dv());
    // The printed totals add the two listed pallets: 14 + 6 = 20 crates, and 35.5 + 15 = 50.5 of
    // weight.
    EXPECT_EQ(texts_of(pages, "compute_1"), std::vector<std::string>{"20"});
    EXPECT_EQ(texts_of(pages, "compute_2"), std::vector<std::string>{"50,5"});

    period(2024, 7, 31, 2024, 7, 1);  // first day after the last
    w->cb_obradi->press();
    // A reversed period is not an error, but the two rows of the previous run must go.
    EXPECT_EQ(v.row_count(), 0);
}

TEST_F(pallet_lists_period, prints_the_current_pallet_whole_and_the_list_of_the_fields_period) {
    scripted_user user;
    // before "Obradi" there is no pallet to print
    w->cb_stampaj->press();
    w->get<button>("pb_1")->press();
    user.verify();

    w->cb_obradi->press();
    // The pallet prints follow the list's current row, so P1 is chosen explicitly. Its allocation
    // of 1 August separates the whole pallet, 10 + 4 + 100 = 114 crates, from the 14 the July list
    // shows.
    w->dw_1->set_row(row_of("P1"));
    user.expect_print("d_paletna_lista_print", 1);
    w->cb_stampaj->press();
    std::vector<report::page> pages = report::lay_out(w->dw_2->dv());
    EXPECT_EQ(texts_of(pages, "sum_kol_amb"), std::vector<std::string>{"114"}) << "the whole pallet, any date";

    user.expect_print("d_paletna_lista_detail_print", 1);
    w->get<button>("pb_1")->press();
    dw_control* dw_3 = w->get<dw_control>("dw_3");
    // The detail has one row per komitent across all dates: K00001 has 4 + 100 = 104 crates and
    // K00004 has 10, although the allocation of K00004 was entered first.
    EXPECT_EQ(column_of(dw_3->dv(), "komitent"), (std::vector<std::string>{"K00001", "K00004"}));
    EXPECT_EQ(column_of(dw_3->dv(), "u_amb"), (std::vector<std::string>{"104", "10"}));

    // the list prints the period the fields hold now, not the one on the screen
    period(2024, 7, 15, 2024, 8, 31);
    user.expect_print("d_paletne_liste_p", 1);
    w->get<button>("pb_2")->press();
    dw_control* dw_4 = w->get<dw_control>("dw_4");
    // From 15 July to 31 August P1 keeps 4 + 100 = 104 crates, its 10 of 1 July dropping out, and
    // P2 keeps its 6.
    EXPECT_EQ(column_of(dw_4->dv(), "sum_amb").size(), 2u);
    pages = report::lay_out(dw_4->dv());
    EXPECT_TRUE(has_text(pages, "Palete od "));
    ASSERT_EQ(texts_of(pages, "compute_3").size(), 1u);
    // rfind from position 0 tests for a prefix: the text must begin with the new first day, and
    // what follows it is left open.
    EXPECT_EQ(texts_of(pages, "compute_3")[0].rfind("15.07.2024", 0), 0u) << texts_of(pages, "compute_3")[0];
    EXPECT_EQ(w->dw_1->dv().row_count(), 2) << "the screen keeps its list";
}

// The list reads the allocations summed per pallet and day by triggers: after each kind of
// write it shows what summing the allocations themselves shows, in the same order.
TEST_F(pallet_lists_period, shows_the_allocations_sums_after_every_kind_of_write) {
    struct write_case {
        const char* what;
        const char* sql;
    };
    // Each write works on what the earlier ones left, so the order matters and 9007 must be
    // inserted before it can be moved. P2 as an example: 6 crates and 15 of weight become 10 and
    // 25 when 9002 arrives, then 12 and 6.25, because both of its rows gain a crate and have their
    // weight quartered.
    const write_case cases[] = {
        {"a second allocation on a day that has one",
         "INSERT INTO public.otkupm1_palete (otkupm1_auto_id, nalog, vrsta, datum, komitent, roba, sif_pal, sif_amb,"
         " kol_amb, kolicina, dug) VALUES (9007, 'T/600', '600', '2024-07-01', 'K00004', '100001', 'P1', 'GPL', 5,"
         " 2.25, true)"},
        {"moved to another day", "UPDATE public.otkupm1_palete SET datum = '2024-07-20' WHERE otkupm1_auto_id = 9001"},
        {"moved into the period", "UPDATE public.otkupm1_palete SET datum = '2024-07-31' WHERE otkupm1_auto_id = 9003"},
        {"moved to another pallet", "UPDATE public.otkupm1_palete SET sif_pal = 'P2' WHERE otkupm1_auto_id = 9002"},
        {"crates and weight changed",
         "UPDATE public.otkupm1_palete SET kol_amb = kol_amb + 1, kolicina = kolicina / 4 WHERE sif_pal = 'P2'"},
        {"a changed row that moves nothing", "UPDATE public.otkupm1_palete SET dug = true"},
        {"one weight emptied", "UPDATE public.otkupm1_palete SET kolicina = NULL WHERE otkupm1_auto_id = 9004"},
        {"every weight of a pallet emptied", "UPDATE public.otkupm1_palete SET kolicina = NULL WHERE sif_pal = 'P2'"},
        {"moved to a pallet the list leaves out",
         "UPDATE public.otkupm1_palete SET sif_pal = 'NOGOODS' WHERE otkupm1_auto_id = 9007"},
        {"a value given back", "UPDATE public.otkupm1_palete SET kolicina = 1.5 WHERE otkupm1_auto_id = 9002"},
        {"a pallet's last allocation of the period deleted",
         "DELETE FROM public.otkupm1_palete WHERE sif_pal = 'P1' AND datum <= '2024-07-31'"},
        {"every allocation deleted", "DELETE FROM public.otkupm1_palete"},
    };
    // what summing the allocations gives, in the list's order, at the list's six decimals
    const std::string reference =
        "SELECT coalesce(string_agg(p.sif_pal || '|' || coalesce(k.a::numeric(20, 6)::text, '-') || '|'"
        " || coalesce(k.n::numeric(20, 6)::text, '-'),"
        " ';' ORDER BY p.sif_pal), '')"
        " FROM (SELECT sif_pal, sum(kol_amb) AS a, sum(pal_kolicina) AS n FROM public.palete_kolicina"
        "       WHERE datum BETWEEN '2024-07-01' AND '2024-07-31' GROUP BY sif_pal) k"
        " JOIN public.paleta_sif p ON p.sif_pal = k.sif_pal JOIN public.rob_sif r ON r.roba = p.roba";
    // Runs the list again and writes it in the form of the reference query: code, crates and
    // weight split by '|', rows split by ';', and '-' for a null sum. A null sum must stay apart
    // from zero, as when every weight of P2 is emptied.
    auto listed = [&] {
        w->cb_obradi->press();
        const data_view& v = w->dw_1->dv();
        std::string out;
        for (long r = 1; r <= v.row_count(); ++r) {
            // The separator goes between rows only, so an empty list gives an empty text, as the
            // query's outer coalesce does.
            if (r > 1) out += ';';
            out += v.get_item_string(r, "sif_pal") + '|' + v.get_item(r, "sum_amb").to_sql_text().value_or("-") + '|' +
                   v.get_item(r, "sum_neto").to_sql_text().value_or("-");
        }
        return out;
    };
    // Compares the two before any write of the cases, so that a later difference can be put down
    // to the write named in the message.
    ASSERT_EQ(listed(), seen(reference));
    for (const write_case& c : cases) {
        exec(c.sql);
        commit();
        EXPECT_EQ(listed(), seen(reference)) << c.what;
    }
    // The list leaves out pallets such as NOGOODS, so a sum left behind for one of them would not
    // show in the comparisons above; counting the table's rows finds it.
    EXPECT_EQ(seen("SELECT count(*) FROM public.palete_dan_zbir"), "0") << "no row is left without allocations";
}

// Three pallets each miss one condition: OPEN is not closed, MIX has the flag after its goods set,
// and NOGOODS has no goods. Two rows must remain.
TEST_F(pallet_lists, closed_single_goods_pallets_with_their_use_in_processing) {
    pallet("10", 1, "100001");
    pallet("9", 1, "100003");
    pallet("OPEN", 0, "100001");
    pallet("MIX", 1, "100001", 1);
    pallet("NOGOODS", 1);
    // Pallet 10 is used by two documents and must still be one row with koriscena 1, not two rows
    // or a count of 2. MIX is used as well, which must not bring it into the list.
    exec("INSERT INTO otkup_obr_rob_palete (dokument, vrsta, godina, sif_pal) VALUES"
         " ('1', '605', 2024, '10'), ('2', '605', 2024, '10'), ('3', '605', 2024, 'MIX')");
    commit();
    scripted_user user;
    auto* w = open_as_sheet<w_pregled>("w_palete_zatvorene_koriscene");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->title(), "Palete - zatvorene - korišćene");
    EXPECT_FALSE(w->uo_1->visible());
    EXPECT_FALSE(w->gb_1->enabled());
    w->cb_obradi->press();
    const data_view& v = w->dw_1->dv();
    // Codes sort as text, so "10" comes before "9".
    EXPECT_EQ(column_of(v, "sif_pal"), (std::vector<std::string>{"10", "9"}));
    EXPECT_EQ(v.get_item_number(1, "koriscena"), decimal(1));
    // A pallet that no document used is listed with 0; it is neither dropped nor left null.
    EXPECT_EQ(v.get_item_number(2, "koriscena"), decimal(0));
    user.expect_print("d_palete_zatvorene_koriscene", 1);
    w->cb_stampaj->press();
}

}  // namespace
}  // namespace otkup::testing::pallets
