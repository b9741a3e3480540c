// Values decoded from the text the database sends.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "host/db/db_text.h"

using namespace otkup::host;

namespace {
// The length passed leaves out the terminating zero. A null text can't go through here, because
// strlen would read it, so the null case below calls the decoder directly.
value decoded(value_type t, const char* text) { return value_from_db_text(t, text, int(std::strlen(text))); }
// Time of day is counted in microseconds since midnight: 10:11:12 gives (10 * 60 + 11) * 60 + 12 =
// 36672 seconds, or 36672000000, which no longer fits 32 bits, hence the 60LL. The date is
// dereferenced unchecked, so y, m and d must name a real day.
datetime at(int y, int m, int d, int h, int mi, int s, int64_t us = 0) {
    return datetime(*date::from_ymd(y, m, d), ((h * 60LL + mi) * 60 + s) * 1000000LL + us);
}
}  // namespace

TEST(value_from_db_text, each_type_as_the_database_writes_it) {
    struct case_t {
        value_type type;
        const char* text;
        value want;
    };
    // The integer rows reach both ends of the signed 64-bit range. NaN has no decimal and becomes
    // null, whereas a date or time that can't be represented stays as its text. A zone offset is
    // dropped without shifting the hour.
    const case_t cases[] = {
        {value_type::integer, "0", value(0)},
        {value_type::integer, "-42", value(-42)},
        {value_type::integer, "9223372036854775807", value(std::numeric_limits<long long>::max())},
        {value_type::integer, "-9223372036854775808", value(std::numeric_limits<long long>::min())},
        {value_type::number, "12.50", value(decimal::of("12.50"))},
        {value_type::number, "-0.000000001", value(decimal::of("-0.000000001"))},
        {value_type::number, "NaN", value()},
        {value_type::boolean, "t", value(true)},
        {value_type::boolean, "f", value(false)},
        {value_type::date, "2024-02-29", value(*date::from_ymd(2024, 2, 29))},
        {value_type::date, "2023-02-29", value("2023-02-29")},  // no such day: kept as text
        {value_type::date, "infinity", value("infinity")},
        {value_type::datetime, "2024-03-05 10:11:12", value(at(2024, 3, 5, 10, 11, 12))},
        {value_type::datetime, "2024-03-05 10:11:12.5", value(at(2024, 3, 5, 10, 11, 12, 500000))},
        // with a zone the wall clock counts
        {value_type::datetime, "2024-03-05 10:11:12.123456+01", value(at(2024, 3, 5, 10, 11, 12, 123456))},
        {value_type::datetime, "2024-03-05 23:59:59-05:30", value(at(2024, 3, 5, 23, 59, 59))},
        {value_type::datetime, "2024-03-05 10:11:12 BC", value("2024-03-05 10:11:12 BC")},
        {value_type::text, "  x ", value("  x ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decoded(c.type, c.text), c.want);
    }
    EXPECT_TRUE(value_from_db_text(value_type::text, nullptr, 0).is_null());
    // a number keeps the places the database wrote
    EXPECT_EQ(decoded(value_type::number, "12.50").number()->scale(), 2);
}
