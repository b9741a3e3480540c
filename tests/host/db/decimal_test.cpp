/*
 * Pins down decimal arithmetic and the reading and printing of numbers and dates. Results are
 * mostly compared as text, which shows the number of places as well as the value. decimal::parse
 * takes one strict notation, whereas parse_number accepts what a person types and works out which
 * separator is the decimal one. A date_format reads typed dates by its pattern and prints them in
 * the same pattern. Unreadable input gives an empty optional, and division by zero throws.
 */
#include <gtest/gtest.h>

#include "host/db/decimal.h"
#include "host/db/parse.h"

using namespace otkup::host;

TEST(decimal, rounds_half_away_from_zero) {
    struct row { const char* in; int places; const char* out; };
    // Rounding looks at the whole value once: 2.449 to one place is 2.4, where going through 2.45
    // would give 2.5. A result of zero loses its minus sign, and 999.995 carries into a new digit.
    const row rows[] = {
        {"2.5", 0, "3"},       {"-2.5", 0, "-3"},     {"2.45", 1, "2.5"},     {"-2.45", 1, "-2.5"},
        {"2.449", 1, "2.4"},   {"0.005", 2, "0.01"},  {"-0.005", 2, "-0.01"}, {"0.0049", 2, "0.00"},
        {"1.23456789", 6, "1.234568"}, {"999.995", 2, "1000.00"}, {"12", 2, "12.00"}, {"-0.4", 0, "0"},
    };
    for (const auto& r : rows) EXPECT_EQ(decimal::of(r.in).to_string(r.places), r.out) << r.in << " @" << r.places;
}

TEST(decimal, arithmetic_is_exact) {
    EXPECT_EQ((decimal::of("0.1") + decimal::of("0.2")).to_string(), "0.3");
    // The product keeps the places of both factors together, 3 + 0, so its trailing zeros stay.
    EXPECT_EQ((decimal::of("1.005") * decimal::of("100")).to_string(), "100.500");
    EXPECT_EQ((decimal::of("10") - decimal::of("10.01")).to_string(), "-0.01");
    EXPECT_EQ(decimal::of("10").div(decimal::of("3"), 6).to_string(), "3.333333");
    EXPECT_EQ(decimal::of("-2").div(decimal::of("3"), 2).to_string(), "-0.67");
    // 0.125 lies exactly halfway, so the quotient goes up to 0.13.
    EXPECT_EQ(decimal::of("1").div(decimal::of("8"), 2).to_string(), "0.13");
    EXPECT_EQ(decimal::of("0.000001").div(decimal::of("1000"), 9).to_string(), "0.000000001");
    // a product beyond nine places is rounded, not cut
    EXPECT_EQ((decimal::of("0.123456789") * decimal::of("0.5")).to_string(), "0.061728395");
    EXPECT_THROW(decimal::of("1").div(decimal(0)), std::domain_error);
    // Comparison goes by value and ignores the number of places.
    EXPECT_TRUE(decimal::of("1.50") == decimal::of("1.5"));
    EXPECT_TRUE(decimal::of("-1") < decimal::of("0.001"));
}

TEST(decimal, text_round_trip_with_numeric) {
    // The long values have more digits than 64 bits or a double could hold exactly.
    for (const char* s : {"0", "-0.01", "123456789012345678.123456789", "1.000", "-99999999999999999999.5"})
        EXPECT_EQ(decimal::of(s).to_string(), s);
    EXPECT_EQ(decimal::of("+5").to_string(), "5");
    EXPECT_EQ(decimal::of(".5").to_string(), "0.5");
    // more places than we hold: rounded at the ninth
    EXPECT_EQ(decimal::of("0.1234567895").to_string(), "0.123456790");
    // The last entry has 35 digits and is refused for its size, not its form.
    for (const char* bad : {"", "-", ".", "1.2.3", "1e5", "NaN", "12a", " 1", "1,5",
                            "12345678901234567890123456789012345"})
        EXPECT_FALSE(decimal::parse(bad).has_value()) << bad;
}

TEST(parse_number, typed_text) {
    struct row { const char* in; const char* out; };
    // Of two different separators the last is the decimal one; a repeated one only groups. The
    // no-break space literal is split because \xA0 would otherwise swallow the zeros after it as
    // hex digits.
    const row ok[] = {
        {"1234,5", "1234.5"},   {"1234.5", "1234.5"},   {"1.234,56", "1234.56"}, {"1,234.56", "1234.56"},
        {"-0,5", "-0.5"},       {" 12 ", "12"},         {"1 234,5", "1234.5"},   {"1.234.567", "1234567"},
        {"0", "0"},             {",5", "0.5"},          {"- 3", "-3"},           {"+7", "7"},
        {"1\xC2\xA0" "000", "1000"},
    };
    for (const auto& r : ok) {
        auto d = parse_number(r.in);
        ASSERT_TRUE(d.has_value()) << r.in;
        EXPECT_EQ(d->to_string(), r.out) << r.in;
    }
    // one separator: the workstation's grouping character groups whole thousands only
    struct sep_row { const char* in; number_separators sep; const char* out; };
    // With '.' as the grouping character 1.234 is 1234, but 0.234 stays a fraction because no
    // thousands group follows a lone zero, and 12.5 and 1.2345 lack exactly three digits after the
    // point.
    const sep_row by_locale[] = {
        {"1.234", {',', '.'}, "1234"},  {"12.345", {',', '.'}, "12345"}, {"0.234", {',', '.'}, "0.234"},
        {"12.5", {',', '.'}, "12.5"},   {"1.2345", {',', '.'}, "1.2345"}, {"1,234", {',', '.'}, "1.234"},
        {"1,234", {'.', ','}, "1234"},  {"1.234", {'.', ','}, "1.234"},   {"-1.500", {',', '.'}, "-1500"},
    };
    for (const auto& r : by_locale) {
        auto d = parse_number(r.in, r.sep);
        ASSERT_TRUE(d.has_value()) << r.in;
        EXPECT_EQ(d->to_string(), r.out) << r.in << " with " << r.sep.decimal_point << r.sep.group;
    }
    for (const char* bad : {"", "   ", "abc", "1,2,3.4.5", "12-", "1.23.4", "12'3", "1 23", "--1", "1;2",
                            "1.2,3,4", "'", "100000000000000000000000000000000000000000000000000000000000000000"})
        EXPECT_FALSE(parse_number(bad).has_value()) << bad;
}

TEST(date_format, formats_and_parses) {
    struct row { const char* pattern; const char* typed; const char* iso; const char* shown; };
    // The typed separator may differ from the pattern's, a closing dot is accepted, and a
    // two-digit year such as 26 means 2026.
    const row rows[] = {
        {"dd.MM.yyyy", "27.12.2026", "2026-12-27", "27.12.2026"},
        {"dd.MM.yyyy", "1.2.26", "2026-02-01", "01.02.2026"},
        {"dd.MM.yyyy", "01.02.2026.", "2026-02-01", "01.02.2026"},
        {"d.M.yyyy.", "5.3.2025.", "2025-03-05", "5.3.2025."},
        {"dd.MM.yy", "29.02.24", "2024-02-29", "29.02.24"},
        {"yyyy-MM-dd", "2026-12-27", "2026-12-27", "2026-12-27"},
        {"MM/dd/yyyy", "12/27/2026", "2026-12-27", "12/27/2026"},
        {"dd/MM/yyyy", "27-12-1999", "1999-12-27", "27/12/1999"},
    };
    for (const auto& r : rows) {
        date_format f(r.pattern);
        auto d = f.parse(r.typed);
        ASSERT_TRUE(d.has_value()) << r.pattern << " " << r.typed;
        EXPECT_EQ(d->iso(), r.iso);
        EXPECT_EQ(f.format(*d), r.shown);
    }
    date_format f("dd.MM.yyyy");
    for (const char* bad : {"", "31.02.2026", "29.02.2025", "12.13.2026", "00.01.2026", "1.1", "a.b.c",
                            "1.1.2026.5", "123.1.2026", "1.1.20261", "1;1;2026"})
        EXPECT_FALSE(f.parse(bad).has_value()) << bad;
}

TEST(date_format, unknown_pattern_falls_back) {
    // A pattern needs day, month and year in digits with one consistent separator; dd.MM-yyyy
    // fails on the last point.
    for (const char* p : {"", "dddd, MMMM d, yyyy", "dd.MM", "yyyy'.'MM", "dd..MM.yyyy", "%d.%m.%Y", "dd.MM-yyyy"})
        EXPECT_EQ(date_format(p).pattern(), "dd.MM.yyyy") << p;
    EXPECT_EQ(date_format("d.M.yyyy").pattern(), "d.M.yyyy");
}
