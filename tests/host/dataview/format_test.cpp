/*
 * Checks three conversions by column type: a value to display text, a value to edit text under a
 * mask, and typed text back to a value. The tests are mostly tables of cases run through one loop,
 * with the expected text spelled out exactly. The conversions take their separators and short date
 * from workstation_locale(), which the whole process shares, so the fixture swaps in default
 * settings before a test and puts the former ones back afterwards. A test may therefore change the
 * locale freely, as the last one does.
 */
#include <gtest/gtest.h>

#include "host/dataview/format.h"

using namespace otkup::host;

namespace {
// Built from text, so a case such as 1.255 holds exactly those digits and its rounding does not
// depend on a binary fraction.
value num(const char* s) { return value(decimal::of(s)); }
// The result of from_ymd is dereferenced unchecked, so pass only days that exist in the calendar.
value day(int y, int m, int d) { return value(*date::from_ymd(y, m, d)); }
value at(int y, int m, int d, int h, int mi, int s) {
    // Time of day is counted in microseconds from midnight: 09:07:03 is (9 * 60 + 7) * 60 + 3 =
    // 32823 seconds, or 32823000000, which does not fit 32 bits, hence the LL factors.
    return value(datetime(*date::from_ymd(y, m, d), ((h * 60LL + mi) * 60 + s) * 1000000LL));
}

// Serbian separators for each test, whatever an earlier test left.
class format_test : public ::testing::Test {
protected:
    // The copy has to be taken before the reset, or TearDown would restore the defaults instead of
    // the earlier settings.
    void SetUp() override {
        saved = workstation_locale();
        workstation_locale() = locale_settings{};
    }
    // GoogleTest runs this even when an ASSERT ends the test body early, so a changed locale does
    // not leak into later tests.
    void TearDown() override { workstation_locale() = saved; }
    locale_settings saved;
};
}  // namespace

// In a format the comma and point are fixed symbols, and the output uses the workstation's own.
// Halves round away from zero (-0.005 gives -0,01), and a result that rounds to zero loses its
// minus sign (-0.004 gives 0,00). A # digit is dropped when it is not needed, so "#,###.##" shows
// zero, and 0.004, as empty text. A null gives empty text.
TEST_F(format_test, display_formats) {
    struct {
        value v;
        col_type t;
        const char* format;
        const char* want;
    } cases[] = {
        {num("1234567.891"), col_type::number, "#,##0", "1.234.568"},
        {num("1234.5"), col_type::number, "#,##0.00", "1.234,50"},
        {num("-1234.5"), col_type::number, "#,##0.00", "-1.234,50"},
        {num("-0.005"), col_type::number, "#,##0.00", "-0,01"},
        {num("-0.004"), col_type::number, "#,##0.00", "0,00"},
        {num("0"), col_type::number, "#,##0.00", "0,00"},
        {num("1.5"), col_type::number, "#,##0.00#", "1,50"},
        {num("1.255"), col_type::number, "#,##0.00#", "1,255"},
        {num("1.2555"), col_type::number, "#,##0.00#", "1,256"},
        {num("1234.5"), col_type::number, "#,###.##", "1.234,5"},
        {num("1234"), col_type::number, "#,###.##", "1.234"},
        {num("0"), col_type::number, "#,###.##", ""},
        {num("0.004"), col_type::number, "#,###.##", ""},
        {num("0"), col_type::number, "#,##0.00", "0,00"},
        {num("0"), col_type::number, "#,##0", "0"},
        {num("12345.5"), col_type::number, "####0", "12346"},
        {value(1234567), col_type::integer, "#,##0", "1.234.567"},
        {num("12.50"), col_type::number, "[general]", "12,5"},
        {num("12.00"), col_type::number, "[General]", "12"},
        {value(7), col_type::integer, "[general]", "7"},
        {value("tekst"), col_type::text, "[general]", "tekst"},
        {value("tekst"), col_type::text, "", "tekst"},
        {day(2024, 3, 5), col_type::date, "[general]", "05.03.2024"},
        {day(2024, 3, 5), col_type::date, "[SHORTDATE]", "05.03.2024"},
        {at(2024, 3, 5, 9, 7, 3), col_type::datetime, "[TIME]", "09:07:03"},
        {at(2024, 3, 5, 9, 7, 3), col_type::datetime, "[SHORTDATE] [TIME]", "05.03.2024 09:07:03"},
        {at(2024, 3, 5, 9, 7, 3), col_type::datetime, "[general]", "05.03.2024 09:07:03"},
        {day(2024, 3, 5), col_type::date, "dd.mm.yy", "05.03.24"},
        {day(2024, 3, 5), col_type::date, "dd.mm.yyyy", "05.03.2024"},
        {at(2024, 3, 5, 9, 7, 3), col_type::datetime, "dd.mm.yyyy hh:mm", "05.03.2024 09:07"},
        {value(), col_type::number, "#,##0.00", ""},
        {value(), col_type::date, "[SHORTDATE]", ""},
    };
    for (auto& c : cases) EXPECT_EQ(format_value(c.v, c.t, c.format), c.want) << c.format << " " << c.v.display();
}

// Unlike the display format "#,###.##", the mask "###,###.00" still puts a zero before the
// separator: 0.5 gives 0,50. With an empty mask a number loses its trailing zeros and a date takes
// the short date form.
TEST_F(format_test, edit_masks) {
    struct {
        value v;
        col_type t;
        const char* mask;
        const char* want;
    } cases[] = {
        {num("1234.5"), col_type::number, "###,###.00", "1.234,50"},
        {num("0.5"), col_type::number, "###,###.00", "0,50"},
        {value(1234567), col_type::integer, "###,##0", "1.234.567"},
        {num("1234.567"), col_type::number, "###,##0.00", "1.234,57"},
        {num("1234.5"), col_type::number, "###,##0.000", "1.234,500"},
        {value(123), col_type::integer, "#####", "123"},
        {day(2024, 3, 5), col_type::date, "dd.mm.yy", "05.03.24"},
        {num("12.50"), col_type::number, "", "12,5"},
        {day(2024, 3, 5), col_type::date, "", "05.03.2024"},
    };
    for (auto& c : cases) EXPECT_EQ(format_edit(c.v, c.t, c.mask), c.want) << c.mask << " " << c.v.display();
}

// Blank input succeeds and means null for numbers and dates, while text keeps its spaces and
// quotes as typed. Numbers are rounded to the scale, away from zero on a half: 12,345 at scale 2
// becomes 12.35. An integer refuses a fraction or a number too large for it instead of rounding or
// wrapping.
TEST_F(format_test, typed_text_is_parsed_for_the_type) {
    struct {
        const char* text;
        col_type t;
        const char* mask;
        int scale;
        bool ok;
        value want;
    } cases[] = {
        {"1.234,56", col_type::number, "", 2, true, num("1234.56")},
        {"12,345", col_type::number, "", 2, true, num("12.35")},
        {"-12,345", col_type::number, "", 2, true, num("-12.35")},
        {" 7 ", col_type::number, "", 2, true, num("7.00")},
        {"abc", col_type::number, "", 2, false, value()},
        {"12,5x", col_type::number, "", 2, false, value()},
        {"12,5", col_type::integer, "", 0, false, value()},
        {"99999999999999999999", col_type::integer, "", 0, false, value()},
        {"", col_type::number, "", 2, true, value()},
        {"   ", col_type::date, "", 0, true, value()},
        {"5.3.24", col_type::date, "", 0, true, day(2024, 3, 5)},
        {"05.03.2024", col_type::date, "", 0, true, day(2024, 3, 5)},
        {"05.03.24", col_type::date, "dd.mm.yy", 0, true, day(2024, 3, 5)},
        {"31.02.2024", col_type::date, "", 0, false, value()},
        {"2024-03-05x", col_type::date, "", 0, false, value()},
        {"05.03.2024 10:11", col_type::datetime, "", 0, true, at(2024, 3, 5, 10, 11, 0)},
        {"10:11", col_type::time, "", 0, true, value(datetime(date(), (10 * 60 + 11) * 60000000LL))},
        {"25:00", col_type::time, "", 0, false, value()},
        {"1", col_type::boolean, "", 0, true, value(true)},
        {"x", col_type::boolean, "", 0, false, value()},
        {" a'b ", col_type::text, "", 0, true, value(" a'b ")},
    };
    for (auto& c : cases) {
        auto r = parse_edit(c.text, c.t, c.mask, c.scale);
        EXPECT_EQ(r.ok, c.ok) << c.text;
        // The value is compared only after a success. A refusal must instead bring a message for
        // the user, whatever its wording.
        if (r.ok) EXPECT_EQ(r.v, c.want) << c.text << " -> " << r.v.display();
        else EXPECT_FALSE(r.message.empty()) << c.text;
    }
}

// The same format string must give other separators once the settings change, and parsing must
// accept the new short date, so that text shown can be typed back.
TEST_F(format_test, separators_follow_the_workstation) {
    workstation_locale().decimal_point = '.';
    workstation_locale().group = ',';
    workstation_locale().short_date = "yyyy-MM-dd";
    EXPECT_EQ(format_value(num("1234.5"), col_type::number, "#,##0.00"), "1,234.50");
    EXPECT_EQ(format_value(day(2024, 3, 5), col_type::date, "[SHORTDATE]"), "2024-03-05");
    auto r = parse_edit("2024-03-05", col_type::date);
    // Stops here on a refusal, since the value of a failed parse says nothing.
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.v, day(2024, 3, 5));
}
