// The arithmetic of a purchase line, on the worked cases of the line's recomputation.
#include <gtest/gtest.h>

#include "lines/otkupm1_calc.h"

namespace otkup {
namespace {

using host::operator""_d;

// A null pointer stands for an empty column, so the tables below can tell an empty amount from a
// zero one.
opt_decimal d(const char* s) { return s ? opt_decimal(decimal::of(s)) : std::nullopt; }
std::string show(const opt_decimal& v) { return v ? v->to_string() : "null"; }

// Amounts are kept as text so that they become exact decimals. A null input is an empty column,
// and a null expected value means the result itself must be empty, not zero.
struct vat_case {
    const char* name;
    const char* cena;
    const char* kolicina;
    const char* pre_koef;
    const char* fakturna;
    const char* s_pdv;
    const char* pdv;
    const char* s_fakt;
};

class vat_splitting : public ::testing::TestWithParam<vat_case> {};

TEST_P(vat_splitting, amounts_from_price_and_net_weight) {
    const vat_case& c = GetParam();
    vat_split s = split_vat(d(c.cena), d(c.kolicina), decimal::of(c.pre_koef));
    // Checks has_value() before comparing, so an amount that came out empty fails against "0.00"
    // and a zero fails against null.
    auto same = [](const opt_decimal& got, const char* want) {
        if (!want) return !got.has_value();
        return got.has_value() && *got == decimal::of(want);
    };
    EXPECT_TRUE(same(s.fakturna, c.fakturna)) << "fakturna " << show(s.fakturna);
    EXPECT_TRUE(same(s.s_pdv, c.s_pdv)) << "s_pdv " << show(s.s_pdv);
    EXPECT_TRUE(same(s.pdv, c.pdv)) << "pdv " << show(s.pdv);
    EXPECT_TRUE(same(s.s_fakt, c.s_fakt)) << "s_fakt " << show(s.s_fakt);
}

// The line total is rounded first, VAT is taken from that rounded total, and the rest is a
// difference: 1200.00 - 200.04 = 999.96, not 10 x 100.00. The unit price without VAT is also a
// difference, 120.00 - 20.00. With a zero or empty net weight there is nothing to divide by, so
// the VAT per unit is 0 and the unit price stays 120.00; an empty weight still empties the two
// line totals.
INSTANTIATE_TEST_SUITE_P(
    cases, vat_splitting,
    ::testing::Values(
        // 1200.00 with VAT at 0.1667: VAT 200.04, 20.00 a unit
        vat_case{"worked_example", "120.00", "10", "0.1667", "100.00", "200.04", "20.00", "999.96"},
        vat_case{"zero_net_weight", "120.00", "0", "0.1667", "120.00", "0.00", "0", "0.00"},
        // 45.67 * 12.345 = 563.79615 -> 563.80; * 0.166667 = 93.967...-> 93.97; / 12.345 = 7.6120...
        vat_case{"halves_and_thirds", "45.67", "12.345", "0.166667", "38.06", "93.97", "7.61", "469.83"},
        // 0.125 -> 0.13 and 0.026 -> 0.03: halves away from zero
        vat_case{"half_cent_rounds_up", "0.25", "0.5", "0.2", "0.19", "0.03", "0.06", "0.10"},
        // -41.675 -> -41.68
        vat_case{"negative_net_weight", "100.00", "-2.5", "0.1667", "83.33", "-41.68", "16.67", "-208.32"},
        vat_case{"no_vat_tariff", "80.00", "3", "0", "80.00", "0.00", "0.00", "240.00"},
        vat_case{"empty_net_weight", "120.00", nullptr, "0.1667", "120.00", nullptr, "0", nullptr},
        vat_case{"empty_price", nullptr, "10", "0.1667", nullptr, nullptr, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(net_weight, gross_less_other_tare_less_crates) {
    EXPECT_EQ(*neto(d("1000.500"), d("12.25"), d("0")), "988.25"_d);            // no crates brought back
    EXPECT_EQ(*neto(d("1000.500"), d("12.25"), d("23.400")), "964.85"_d);       // 12 crates of 1.950
    EXPECT_EQ(*neto(d("10"), d("0"), d("12.5")), "-2.5"_d);                     // may go below zero
    EXPECT_EQ(*neto(d("0.001"), d("0.00"), d("0.00125")), "-0.00025"_d);        // not rounded here
    // An empty operand in any of the three places empties the result. It is not read as zero, so a
    // weight not yet typed can't pass for a real net weight.
    EXPECT_FALSE(neto(std::nullopt, d("1"), d("0")).has_value());
    EXPECT_FALSE(neto(d("1"), std::nullopt, d("0")).has_value());
    EXPECT_FALSE(neto(d("1"), d("0"), std::nullopt).has_value());
}

TEST(distribution, undistributed_crates_hold_a_distributing_line) {
    struct c {
        const char* razduzenje;
        const char* on_pallets;
        const char* left;
        bool distributing_may_leave;
    };
    // The difference is signed, and a distributing line may leave only at exactly zero: 10 - 6 = 4
    // holds it, and so does 6 - 10 = -4, where more crates stand on pallets than were brought
    // back.
    for (const c& x : {c{"10", "6", "4", false}, c{"10", "10", "0", true}, c{"6", "10", "-4", false},
                       c{"0", "0", "0", true}, c{"1500", "1200", "300", false}, c{"1500", "1500", "0", true}}) {
        decimal n = nerasporedjeno(decimal::of(x.razduzenje), decimal::of(x.on_pallets));
        EXPECT_EQ(n, decimal::of(x.left)) << x.razduzenje << " - " << x.on_pallets;
        EXPECT_EQ(rasporedjeno(n, 1), x.distributing_may_leave) << x.left;
        EXPECT_TRUE(rasporedjeno(n, 0)) << "a document without distribution never holds the line";
        EXPECT_TRUE(rasporedjeno(n, std::nullopt));
    }
    // An empty difference doesn't hold the line, even on a distributing document.
    EXPECT_TRUE(rasporedjeno(std::nullopt, 1));
    EXPECT_TRUE(rasporedjeno("4"_d, 2)) << "only 1 means distributing";
}

// The average keeps six decimals and only the share is rounded to two. 95.5 / 7 = 13.642857, so 3
// crates weigh 40.928571 -> 40.93 and 4 weigh 54.571428 -> 54.57, which together give back 95.50.
TEST(distribution, net_weight_per_crate_and_per_allocation) {
    // 95.5 kg over 7 crates; 3 of them on a pallet
    opt_decimal p = neto_prosek(d("95.5"), "7"_d);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->to_string(), "13.642857");
    EXPECT_EQ(pallet_share("3"_d, *p), "40.93"_d);
    EXPECT_EQ(pallet_share("4"_d, *p), "54.57"_d);
    // 2/3 = 0.666667 (half away from zero), 0.0000005 rounds up
    EXPECT_EQ(neto_prosek(d("2"), "3"_d)->to_string(), "0.666667");
    EXPECT_EQ(neto_prosek(d("0.0000005"), "1"_d)->to_string(), "0.000001");
    EXPECT_EQ(neto_prosek(d("-0.0000005"), "1"_d)->to_string(), "-0.000001");
    EXPECT_EQ(pallet_share("1"_d, "0.125"_d), "0.13"_d);
    EXPECT_EQ(pallet_share("1"_d, "-0.125"_d), "-0.13"_d);
    // nothing to share
    EXPECT_FALSE(neto_prosek(d("95.5"), "0"_d));
    // No crates and no net weight both answer with an empty average, so a caller must check it
    // before passing it to pallet_share.
    EXPECT_FALSE(neto_prosek(std::nullopt, "7"_d)) << "an empty net weight has no average";
}

// The limit itself is still allowed, and the comparison keeps fractions: 240.5 exceeds 240. A
// limit of 0 is a real limit, unlike an empty one, yet 0 crates don't exceed it.
TEST(distribution, crate_limit_warning) {
    EXPECT_TRUE(crate_limit_exceeded(d("241"), 240));
    EXPECT_FALSE(crate_limit_exceeded(d("240"), 240));
    EXPECT_TRUE(crate_limit_exceeded(d("240.5"), 240));
    EXPECT_FALSE(crate_limit_exceeded(d("241"), std::nullopt)) << "no limit set";
    EXPECT_FALSE(crate_limit_exceeded(std::nullopt, 240));
    EXPECT_FALSE(crate_limit_exceeded(d("0"), 0));
}

TEST(goods_rules, price_by_unit_and_tariff_by_partner) {
    const opt_decimal mp = d("55.00"), wholesale = d("48.00");
    using s = std::optional<std::string>;
    // The wholesale price needs both units to be known and different. If either is empty the
    // retail price stands.
    EXPECT_EQ(line_price(mp, wholesale, s("01"), s("01")), mp) << "the intake unit buys at the retail price";
    EXPECT_EQ(line_price(mp, wholesale, s("02"), s("01")), wholesale) << "another unit at the wholesale price";
    EXPECT_EQ(line_price(mp, wholesale, std::nullopt, s("01")), mp);
    EXPECT_EQ(line_price(mp, wholesale, s("02"), std::nullopt), mp);

    // A partner flag of "0" gives tariff "5" whatever the goods carry, even when they carry none.
    // An empty or missing flag leaves the tariff of the goods alone.
    EXPECT_EQ(line_tariff(s("2"), s("0")), s("5")) << "partner outside VAT";
    EXPECT_EQ(line_tariff(std::nullopt, s("0")), s("5"));
    EXPECT_EQ(line_tariff(s("2"), s("1")), s("2"));
    EXPECT_EQ(line_tariff(s("2"), std::nullopt), s("2"));
    EXPECT_EQ(line_tariff(s("2"), s("")), s("2"));
}

}  // namespace
}  // namespace otkup
