// The purchase reports and the comparison of one unit on the hand-computed world: rows, group
// trailers and totals as they are laid out for print.
#include <gtest/gtest.h>

#include <algorithm>

#include "book_fixture.h"

namespace otkup::testing::book {
namespace {

class purchase_reports : public book_world {
protected:
    // Retrieves the report (June 2024 unless told) and lays it out.
    std::vector<report::page> run(const char* name, std::vector<value> args = {}) {
        dv = std::make_unique<data_view>(std::string_view(name));
        EXPECT_EQ(dv->def().name, name);
        if (args.empty()) args = {value(june1), value(june30)};
        EXPECT_GE(dv->retrieve(args), 0) << sqlca().sqlerrtext;
        return report::lay_out(*dv);
    }
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    std::unique_ptr<data_view> dv;
};

TEST_F(purchase_reports, turnover_per_partner_counts_posted_lines_of_registered_goods_in_groups) {
    auto pages = run("d_otkup_promet_robe_po_komitentima");
    // D3 and D9 are in preparation, D6 lies after the period, TRX is not a registered goods code;
    // the document of the other kind adds its own line once
    EXPECT_EQ(rows_of(*dv, {"komitent", "roba", "neto"}),
              (std::vector<std::string>{"TK1|TR1|120.000", "TK1|TR2|51.000", "TK2|TR2|40.000", "TK3|TR1|10.000",
                                        "TK9|TR1|200.000"}));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(texts(pages, "komitent"), (std::vector<std::string>{"TK1", "TK2", "TK3", "TK9"})) << "one header a partner";
    EXPECT_EQ(texts(pages, "naziv")[0], "Petar Petrović");
    EXPECT_EQ(texts(pages, "neto"), (std::vector<std::string>{"120", "51", "40", "10", "200"}));
    EXPECT_EQ(texts(pages, "c_od"), std::vector<std::string>{"01.06.2024"});
    EXPECT_TRUE(pages[0].contains_text("Neto količine po komitentima i robi"));
}

TEST_F(purchase_reports, turnover_per_goods_takes_the_intake_unit_and_the_units_purchasers) {
    auto pages = run("d_otkup_promet_robe_zbirno");
    // D4 at the intake unit, D2 from the purchaser of TA; the producers elsewhere do not count
    EXPECT_EQ(rows_of(*dv, {"roba", "neto"}), (std::vector<std::string>{"TR1|200.000", "TR2|40.000"}));
    EXPECT_EQ(texts(pages, "c_neto"), std::vector<std::string>{"240,00"});
}

struct comparison_case {
    const char* report;
    std::vector<std::string> key;           // columns naming a row
    std::vector<std::string> rows;          // key|ne_otk|da_otk|razlika, sorted
    std::vector<std::string> totals;        // c_ne_otk, c_da_otk, c_razlika
};

TEST_F(purchase_reports, comparisons_count_documents_in_preparation_outside_the_intake_unit) {
    const std::vector<comparison_case> cases{
        // per date, unit and goods; TRX counts by its code
        {"d_otkup_uporedni_opsti",
         {"datum", "rj", "roba"},
         {"2024-06-03|TA|TR1|100.000|200.000|100.000", "2024-06-03|TA|TR2|51.000|0.000|-51.000",
          "2024-06-05|TA|TR1|30.000|0.000|-30.000", "2024-06-06|TB|TR1|10.000|0.000|-10.000",
          "2024-06-06|TB|TRX|5.000|0.000|-5.000", "2024-06-07|TA|TR1|5.000|0.000|-5.000",
          "2024-06-10|TA|TR1|20.000|0.000|-20.000"},
         {"221,00", "200,00", "-21,00"}},
        // per goods over the period; TRX is not a registered goods code
        {"d_otkup_uporedni_opsti_zb",
         {"roba"},
         {"TR1|165.000|200.000|35.000", "TR2|51.000|0.000|-51.000"},
         {"216,00", "200,00", "-16,00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        auto pages = run(c.report);
        std::vector<std::string> cols = c.key;
        for (const char* s : {"ne_otk", "da_otk", "razlika"}) cols.push_back(s);
        auto got = rows_of(*dv, cols);
        // ordered by date and unit (the goods of one date and unit in the database's order)
        if (c.key.size() == 3) {
            for (size_t i = 1; i < got.size(); ++i) EXPECT_LE(got[i - 1].substr(0, 13), got[i].substr(0, 13));
        }
        EXPECT_EQ(sorted(got), c.rows);
        EXPECT_EQ(texts(pages, "c_ne_otk"), std::vector<std::string>{c.totals[0]});
        EXPECT_EQ(texts(pages, "c_da_otk"), std::vector<std::string>{c.totals[1]});
        EXPECT_EQ(texts(pages, "c_razlika"), std::vector<std::string>{c.totals[2]});
    }
}

TEST_F(purchase_reports, comparisons_without_an_intake_unit_exclude_no_unit) {
    exec_all({"UPDATE public.sistem SET rj_ulaz_otkup = NULL"});
    run("d_otkup_uporedni_opsti_zb");
    EXPECT_EQ(rows_of(*dv, {"roba", "ne_otk"}), (std::vector<std::string>{"TR1|165.000", "TR2|91.000"}))
        << "the intake unit's purchase counts like any other";
}

TEST_F(purchase_reports, field_report_lists_producers_of_units_of_type_20_per_unit_and_partner) {
    auto pages = run("d_proizvodjaci_teren_po_komitentu",
                     {value(june1), value(june30), value(0), value("20")});
    EXPECT_EQ(rows_of(*dv, {"rj", "komitent", "roba", "neto"}),
              (std::vector<std::string>{"TA|TK1|TR1|150.000", "TA|TK1|TR2|51.000", "TA|TK2|TR1|5.000",
                                        "TB|TK3|TR1|10.000"}));
    EXPECT_EQ(texts(pages, "rj"), (std::vector<std::string>{"TA", "TB"}));
    EXPECT_EQ(texts(pages, "komitent"), (std::vector<std::string>{"TK1", "TK2", "TK3"}));
    EXPECT_EQ(texts(pages, "neto"), (std::vector<std::string>{"150,00", "51,00", "5,00", "10,00"}));
    EXPECT_EQ(texts(pages, "c_do"), std::vector<std::string>{"30.06.2024 00:00:00"});
}

TEST_F(purchase_reports, a_period_that_ends_before_it_starts_shows_the_headings_only) {
    auto pages = run("d_otkup_promet_robe_zbirno", {value(june30), value(june1)});
    EXPECT_EQ(dv->row_count(), 0);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].contains_text("Neto količina"));
}

// ---- purchasers and producers of one unit ----

TEST_F(purchase_reports, one_unit_splits_its_purchaser_from_its_producers) {
    const std::vector<value> ta{value(june1), value(june30), value("TA")};
    auto side = [&](int otkupljivac) {
        std::vector<value> a = ta;
        a.push_back(value(otkupljivac));
        return run("d_otkup_uporedni_otkupljivac_proizv", a);
    };
    side(1);
    EXPECT_EQ(rows_of(*dv, {"komitent", "roba", "neto"}), std::vector<std::string>{"TK9|TR1|200.000"});
    auto pages = side(0);
    // grouped by goods first: each goods followed by its subtotal; the document in preparation counts
    EXPECT_EQ(rows_of(*dv, {"roba", "komitent", "neto"}),
              (std::vector<std::string>{"TR1|TK1|150.000", "TR1|TK2|5.000", "TR2|TK1|51.000"}));
    EXPECT_EQ(texts(pages, "c_neto_roba"), (std::vector<std::string>{"155,00", "51,00"}));

    run("d_otkup_uporedni_otkpro_roba", ta);
    EXPECT_EQ(sorted(rows_of(*dv, {"roba", "neto_otkupljivac", "neto_proizvodjac", "razlika"})),
              (std::vector<std::string>{"TR1|200.000|155.000|45.000", "TR2|0.000|51.000|-51.000"}));

    // crates brought back on purchases, in the period, by partners of the unit
    pages = run("d_otkup_uporedni_otkupljivac_amb", ta);
    EXPECT_EQ(rows_of(*dv, {"komitent", "kolicina"}), std::vector<std::string>{"TK9|7.00"});
    pages = run("d_otkup_uporedni_otkupljivac_proizv_amb", ta);
    EXPECT_EQ(rows_of(*dv, {"komitent", "kolicina"}), std::vector<std::string>{"TK1|5.00"})
        << "not TK2's crates without a purchase kind, not TK3 of another unit";
    EXPECT_EQ(texts(pages, "c_kolicina"), std::vector<std::string>{"5,00"});
}

TEST_F(purchase_reports, a_unit_without_a_purchaser_has_only_producers_crates) {
    const std::vector<value> tb{value(june1), value(june30), value("TB")};
    run("d_otkup_uporedni_otkupljivac_amb", tb);
    EXPECT_EQ(dv->row_count(), 0);
    run("d_otkup_uporedni_otkupljivac_proizv_amb", tb);
    EXPECT_EQ(rows_of(*dv, {"komitent", "kolicina"}), std::vector<std::string>{"TK3|6.00"});
    // a code that is no unit matches nothing
    for (const char* v : {"d_otkup_uporedni_otkpro_roba", "d_otkup_uporedni_otkupljivac_proizv_amb"}) {
        run(v, {value(june1), value(june30), value("")});
        EXPECT_EQ(dv->row_count(), 0) << v;
    }
}

}  // namespace
}  // namespace otkup::testing::book
