// The crate reports and the partner's crate card on the hand-computed fixture: their lines,
// the group trailers and the totals as they are laid out for print.
#include <gtest/gtest.h>

#include "fixture.h"
#include "support/qt_app.h"

namespace otkup::testing::packaging {
namespace {

class crate_reports : public crate_world {
protected:
    static void SetUpTestSuite() {
        qt_app();
        crate_world::SetUpTestSuite();
    }

    // Retrieves the report for June 2024 (or the period given) and lays it out.
    std::vector<report::page> run(const char* name, std::vector<value> args = {}) {
        dv = std::make_unique<data_view>(std::string_view(name));
        EXPECT_EQ(dv->def().name, name);
        if (args.empty()) args = {value(day(2024, 6, 1)), value(day(2024, 6, 30))};
        EXPECT_GE(dv->retrieve(args), 0) << sqlca().sqlerrtext;
        return report_pages(*dv);
    }
    // Each row of the buffers as "col=value|..." of the named columns.
    std::vector<std::string> rows(const std::vector<std::string>& cols) const {
        std::vector<std::string> out;
        for (long r = 1; r <= dv->row_count(); ++r) {
            std::string line;
            for (const auto& c : cols) line += (line.empty() ? "" : "|") + dv->get_item(r, c).display();
            out.push_back(line);
        }
        return out;
    }
    std::unique_ptr<data_view> dv;
};

struct balance_case {
    const char* report;
    std::vector<std::string> lines;     // code|name|u_razd|u_zad|saldo as the detail shows them
    std::vector<std::string> trailers;  // subtotal or total: u_razd|u_zad|saldo
};

TEST_F(crate_reports, balance_reports_list_their_movements_with_subtotals_or_a_total) {
    const std::vector<balance_case> cases{
        // every movement of the period whose partner and kind are registered; no grand total
        {"d_amb_po_komitentu",
         {"A1|Gajba plava|4|10|6", "A2|Gajba zelena|0|5|5", "A1|Gajba plava|5|7|2", "A2|Gajba zelena||6|6",
          "A2|Gajba zelena|1,5|2|0,5"},
         {"4|15|11", "5|13|8", "1,5|2|0,5"}},
        // documents of the intake unit only; N3 belongs to two of them and counts once
        {"d_amb_bez_otkupljivača", {"A1|Gajba plava|4|10|6", "A2|Gajba zelena|0|5|5", "A2|Gajba zelena|1,5|2|0,5"},
         {"4|15|11", "1,5|2|0,5"}},
        // per kind, the unknown partner P3 counts
        {"d_uku_amb_bez_otkupljivača", {"A1|Gajba plava|4|11|7", "A2|Gajba zelena|1,5|7|5,5"}, {"5,5|18|12,5"}},
        // partners that own a unit: P4 (two units, counted once) and P3 (not in kom_sif)
        {"d_uku_amb_otkupljivači", {"A1|Gajba plava|0|1|1", "A2|Gajba zelena|1,5|2|0,5"}, {"1,5|3|1,5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        auto pages = run(c.report);
        ASSERT_EQ(pages.size(), 1u);
        auto code = texts(pages, "sif_amb"), name = texts(pages, "naz_amb"), u_razd = texts(pages, "u_razd"),
             u_zad = texts(pages, "u_zad"), saldo = texts(pages, "saldo");
        ASSERT_EQ(code.size(), c.lines.size());
        for (size_t i = 0; i < code.size(); ++i)
            EXPECT_EQ(code[i] + "|" + name[i] + "|" + u_razd[i] + "|" + u_zad[i] + "|" + saldo[i], c.lines[i]);
        const bool grouped = std::string(c.report).find("uku") == std::string::npos;
        const std::string p = grouped ? "c_g_" : "c_";
        auto tr = texts(pages, p + "razd"), tz = texts(pages, p + "zad"), ts = texts(pages, p + "saldo");
        ASSERT_EQ(tr.size(), c.trailers.size());
        for (size_t i = 0; i < tr.size(); ++i) EXPECT_EQ(tr[i] + "|" + tz[i] + "|" + ts[i], c.trailers[i]);
        if (grouped) {
            EXPECT_TRUE(texts(pages, "c_razd").empty()) << "no grand total in a per-partner report";
        }
        EXPECT_TRUE(pages[0].contains_text("Ukupno:"));
        EXPECT_TRUE(pages[0].contains_text("od"));
    }
}

TEST_F(crate_reports, per_partner_groups_show_the_partner_and_an_empty_name) {
    auto pages = run("d_amb_po_komitentu");
    EXPECT_EQ(texts(pages, "komitent"), (std::vector<std::string>{"P1", "P2", "P4"}));
    EXPECT_EQ(texts(pages, "kom_sif_naziv"), (std::vector<std::string>{"Petar Petrović", "", "Otkupna Mesta"}));
    EXPECT_TRUE(pages[0].contains_text("Promet ambalaže po komitentima"));
}

TEST_F(crate_reports, crate_card_lists_movements_by_kind_with_rounded_sums) {
    auto pages = run("d_otkup_kartice_ambalaze");
    EXPECT_EQ(rows({"sif_amb", "datum", "nalog", "komitent"}),
              (std::vector<std::string>{"A1|2024-06-01|N1|P1", "A1|2024-06-02|N1|P3", "A1|2024-06-05|H|P2",
                                        "A1|2024-06-10|N2|P2", "A2|2024-06-01|N1|P1", "A2|2024-06-03|N3|P4",
                                        "A2|2024-06-30|N2|P2"}));
    // 1,5 crates show as 2; the whole card's 10,5 as 11
    EXPECT_EQ(texts(pages, "razduzenje"), (std::vector<std::string>{"4", "0", "3", "2", "0", "2", ""}));
    EXPECT_EQ(texts(pages, "c_g_razd"), (std::vector<std::string>{"9", "2"}));
    EXPECT_EQ(texts(pages, "c_g_zad"), (std::vector<std::string>{"18", "13"}));
    EXPECT_EQ(texts(pages, "c_razd"), (std::vector<std::string>{"11"}));
    EXPECT_EQ(texts(pages, "c_zad"), (std::vector<std::string>{"31"}));
    EXPECT_EQ(texts(pages, "c_od"), (std::vector<std::string>{"01.06.2024"}));
}

// The card's statement reads the movements kind by kind through an index of its own; its rows
// and their order are those of the plain join of the movements with the crate kinds.
TEST_F(crate_reports, crate_card_rows_and_order_are_those_of_the_plain_join) {
    // kinds whose codes sort by the Serbian alphabet, ties of kind, date and journal, an empty
    // journal number, a kind not in the register and counts left empty
    for (const char* sql : {
             "INSERT INTO public.ambalaza VALUES ('Č1', 'Čabar', 1), ('C2', 'Ceger', 1), ('Ć3', 'Ćup', 1),"
             " ('D', 'Drvena', 1), ('Dž', 'Džak', 1)",
             "INSERT INTO public.amb_promet (datum, komitent, sif_amb, zaduzenje, razduzenje, nalog)"
             " SELECT date '2024-06-01' + i % 30, 'P' || (1 + i % 4), (ARRAY['Č1', 'C2', 'Ć3', 'D', 'Dž', 'A1', 'ZZ'])[1 + i % 7],"
             " CASE WHEN i % 11 = 0 THEN NULL ELSE i % 5 END, i % 3,"
             " CASE WHEN i % 13 = 0 THEN NULL ELSE 'N' || (i % 4) END FROM generate_series(1, 600) AS i",
         }) {
        sqlca().exec(sql);
        ASSERT_NE(sqlca().sqlcode, sql_error) << sql << ": " << sqlca().sqlerrtext;
    }
    ASSERT_EQ(sqlca().f_commit(), 0);
    // read through the index in the kinds' order, as at a season's size
    sqlca().exec("SET enable_seqscan = off");
    sqlca().exec("SET enable_sort = off");
    run("d_otkup_kartice_ambalaze");
    sqlca().exec("RESET enable_seqscan");
    sqlca().exec("RESET enable_sort");
    const std::vector<std::string> cols{"sif_amb", "naz_amb", "datum", "nalog", "komitent", "razduzenje", "zaduzenje"};
    const std::vector<std::string> got = rows(cols), keys = rows({"sif_amb", "datum", "nalog"});

    data_view plain(std::string_view("d_otkup_kartice_ambalaze"));
    plain.set_select(
        "SELECT amb_promet.sif_amb, ambalaza.naz_amb, amb_promet.datum, amb_promet.nalog, amb_promet.komitent,"
        " amb_promet.razduzenje, amb_promet.zaduzenje FROM public.amb_promet"
        " JOIN public.ambalaza ON ambalaza.sif_amb = amb_promet.sif_amb"
        " WHERE amb_promet.datum BETWEEN :d1 AND :d2 ORDER BY amb_promet.sif_amb, amb_promet.datum, amb_promet.nalog");
    ASSERT_GE(plain.retrieve({value(day(2024, 6, 1)), value(day(2024, 6, 30))}), 0) << sqlca().sqlerrtext;
    std::vector<std::string> want, want_keys;
    for (long r = 1; r <= plain.row_count(); ++r) {
        std::string line, key;
        for (const auto& c : cols) line += (line.empty() ? "" : "|") + plain.get_item(r, c).display();
        for (const char* c : {"sif_amb", "datum", "nalog"}) key += (key.empty() ? "" : "|") + plain.get_item(r, c).display();
        want.push_back(line);
        want_keys.push_back(key);
    }
    ASSERT_GT(want.size(), 500u);
    // the same sequence of kind, date and journal; within a tie the database's order
    EXPECT_EQ(keys, want_keys);
    std::vector<std::string> a = got, b = want;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    // Č after C, Ć after Č, Dž after D; the unregistered kind is left out
    std::vector<std::string> kinds;
    for (long r = 1; r <= dv->row_count(); ++r) {
        std::string k = dv->get_item(r, "sif_amb").str();
        if (kinds.empty() || kinds.back() != k) kinds.push_back(k);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"A1", "A2", "C2", "Č1", "Ć3", "D", "Dž"}));
}

TEST_F(crate_reports, period_bounds_and_missing_settings) {
    // only the movements dated on the bounds
    run("d_otkup_kartice_ambalaze", {value(day(2024, 6, 30)), value(day(2024, 6, 30))});
    EXPECT_EQ(rows({"sif_amb", "komitent"}), (std::vector<std::string>{"A2|P2"}));
    run("d_amb_po_komitentu", {value(day(2024, 5, 31)), value(day(2024, 5, 31))});
    EXPECT_EQ(rows({"komitent", "sif_amb", "u_zad"}), (std::vector<std::string>{"P1|A1|50.000000"}));
    // a period that ends before it starts
    for (const char* r : {"d_amb_po_komitentu", "d_uku_amb_otkupljivači", "d_otkup_kartice_ambalaze"}) {
        run(r, {value(day(2024, 6, 30)), value(day(2024, 6, 1))});
        EXPECT_EQ(dv->row_count(), 0) << r;
    }
    // without an intake unit both intake-unit reports are empty
    sqlca().exec("UPDATE public.sistem SET rj_ulaz_otkup = NULL");
    ASSERT_EQ(sqlca().f_commit(), 0);
    for (const char* r : {"d_amb_bez_otkupljivača", "d_uku_amb_bez_otkupljivača"}) {
        auto pages = run(r);
        EXPECT_EQ(dv->row_count(), 0) << r;
        EXPECT_TRUE(texts(pages, "c_razd").empty() || texts(pages, "c_razd") == std::vector<std::string>{"0"});
    }
}

TEST_F(crate_reports, partner_card_sums_and_per_kind_saldo_of_the_opposite_sign) {
    auto pages = run("d_amb_po_komitentu_detail", {value("P1"), value(day(2024, 6, 1)), value(day(2024, 6, 30))});
    EXPECT_EQ(rows({"datum", "sif_amb", "razduzenje", "zaduzenje"}),
              (std::vector<std::string>{"2024-06-01|A1|4.00|10.00", "2024-06-01|A2|0.00|5.00"}));
    EXPECT_EQ(texts(pages, "c_razd"), (std::vector<std::string>{"4"}));
    EXPECT_EQ(texts(pages, "c_raz"), (std::vector<std::string>{"4"}));
    EXPECT_EQ(texts(pages, "u_raz"), (std::vector<std::string>{"4", "0"}));
    EXPECT_EQ(texts(pages, "c_zad"), (std::vector<std::string>{"15", "15"}));  // the card's, then the summary's
    // handed 10 and brought back 4: -6 under "Saldo"
    EXPECT_EQ(texts(pages, "saldo"), (std::vector<std::string>{"-6", "-5"}));
    EXPECT_EQ(texts(pages, "c_saldo"), (std::vector<std::string>{"-11"}));
    EXPECT_EQ(texts(pages, "komitent"), (std::vector<std::string>{"P1"}));
    EXPECT_TRUE(pages[0].contains_text("Ukupno po ambalazi"));

    // a partner without movements: no code, no name, no lines, a summary without rows
    pages = run("d_amb_po_komitentu_detail", {value("P9"), value(day(2024, 6, 1)), value(day(2024, 6, 30))});
    EXPECT_EQ(dv->row_count(), 0);
    EXPECT_TRUE(pages[0].contains_text("Komitent:"));
    for (const std::string& t : texts(pages, "komitent")) EXPECT_EQ(t, "");
    for (const std::string& t : texts(pages, "naziv")) EXPECT_EQ(t, "");
    EXPECT_TRUE(texts(pages, "saldo").empty());
}

TEST_F(crate_reports, receipt_shows_one_movement_with_its_partner) {
    value id = sqlca().select_value("select auto_id from public.amb_promet where komitent = 'P1' and sif_amb = 'A1'"
                                    " and datum = '2024-06-01'");
    auto pages = run("d_amb_promet_print", {id});
    ASSERT_EQ(dv->row_count(), 1);
    EXPECT_EQ(rows({"komitent", "naziv", "pib", "bpg", "sif_amb", "ambalaza_naz_amb", "razduzeno", "zaduzeno"}),
              (std::vector<std::string>{"P1|Petar Petrović|100200300|BPG-1|A1|Gajba plava|4.00|10.00"}));
    for (const char* t : {"Zaduženje - razduženje ambalaže", "Predao", "Primio", "Razduženo", "Zaduženo", "4", "10"})
        EXPECT_TRUE(pages[0].contains_text(t)) << t;
    EXPECT_FALSE(pages[0].contains_text("N1")) << "the journal reference is not printed";
}

}  // namespace
}  // namespace otkup::testing::packaging
