#pragma once
// The text the database sends for a value, decoded in one place: into the transaction's values
// and into the data views' column storage. The scanners read the text where libpq keeps it
// (no copy, no allocation): a large retrieve runs them once per cell.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "host/db/value.h"

namespace otkup::host {

constexpr int64_t k_micros_per_day = 86400LL * 1000000LL;

// Column type as the database reports it, mapped to our value types.
value_type value_type_of_oid(unsigned oid);
// Turns the text the database sent into a typed value (null stays null).
value value_from_db_text(value_type t, const char* text, int len);

namespace db_text {

inline bool digit(char c) { return unsigned(c - '0') < 10; }

inline bool two_digits(const char* s, int& v) {
    if (!digit(s[0]) || !digit(s[1])) return false;
    v = (s[0] - '0') * 10 + (s[1] - '0');
    return true;
}

inline constexpr uint64_t pow10[] = {1ULL,         10ULL,         100ULL,        1000ULL,
                                     10000ULL,     100000ULL,     1000000ULL,    10000000ULL,
                                     100000000ULL, 1000000000ULL, 10000000000ULL};

// Plain numeric text ("-12.345") to a mantissa at `scale` (0..9), extra places rounded half away
// from zero. 0: done; 1: a number that needs `exact` (18 digits or more, an exponent); -1: none.
inline int fixed(const char* s, size_t len, int scale, int64_t& out) {
    size_t i = 0;
    bool neg = false;
    if (len && (s[0] == '-' || s[0] == '+')) {
        neg = s[0] == '-';
        i = 1;
    }
    // no overflow checks per digit: more than 18 digits in all goes the exact way
    const size_t int_start = i;
    uint64_t m = 0;
    while (i < len && digit(s[i])) m = m * 10 + unsigned(s[i++] - '0');
    const size_t int_digits = i - int_start;
    size_t frac_digits = 0;
    bool up = false, any_frac = false;
    if (i < len && s[i] == '.') {
        const size_t fs = ++i;
        while (i < len && i - fs < size_t(scale) && digit(s[i])) m = m * 10 + unsigned(s[i++] - '0');
        frac_digits = i - fs;
        if (i < len && digit(s[i])) {
            up = s[i] >= '5';
            while (i < len && digit(s[i])) ++i;
        }
        any_frac = i > fs;
    }
    if (i != len) return (int_digits + frac_digits && (s[i] == 'e' || s[i] == 'E')) ? 1 : -1;
    if (!int_digits && !any_frac) return -1;
    if (int_digits + size_t(scale) > 18) return 1;
    m *= pow10[size_t(scale) - frac_digits];
    if (up) ++m;
    if (m == 0) neg = false;
    out = neg ? -int64_t(m) : int64_t(m);
    return 0;
}

// Any numeric text (exponents too) to an exact decimal at `scale`, rounded half away from zero;
// nullopt when it is no number or too large for a decimal.
std::optional<decimal> exact(std::string_view s, int scale);

// "yyyy-mm-dd" at the start of the text, as days since 1970-01-01.
inline bool day(const char* s, size_t len, int32_t& days) {
    if (len < 10 || s[4] != '-' || s[7] != '-') return false;
    int y = 0;
    for (int k = 0; k < 4; ++k) {
        if (!digit(s[k])) return false;
        y = y * 10 + (s[k] - '0');
    }
    int m, d;
    if (!two_digits(s + 5, m) || !two_digits(s + 8, d)) return false;
    auto on = date::from_ymd(y, m, d);
    if (!on) return false;
    days = on->days();
    return true;
}

// "hh:mm:ss[.ffffff]" followed by an optional zone offset, which is ignored: the wall clock
// is what users see. Microseconds since midnight.
inline bool clock(const char* s, size_t len, int64_t& micros) {
    if (len < 8 || s[2] != ':' || s[5] != ':') return false;
    int h, mi, se;
    if (!two_digits(s, h) || !two_digits(s + 3, mi) || !two_digits(s + 6, se)) return false;
    if (h > 24 || mi > 59 || se > 60) return false;
    int64_t us = 0;
    size_t i = 8;
    if (i < len && s[i] == '.') {
        int64_t sc = 100000;
        for (++i; i < len && digit(s[i]); ++i, sc /= 10) us += (s[i] - '0') * sc;
    }
    if (i < len && s[i] != '+' && s[i] != '-') return false;
    micros = ((h * 60LL + mi) * 60 + se) * 1000000LL + us;
    return true;
}

// A date with an optional time of day ("yyyy-mm-dd[ hh:mm:ss[.f][zone]]"), as microseconds
// since 1970-01-01 00:00.
inline bool timestamp(const char* s, size_t len, int64_t& micros) {
    int32_t days;
    if (!day(s, len, days)) return false;
    int64_t us = 0;
    if (len > 10 && ((s[10] != ' ' && s[10] != 'T') || !clock(s + 11, len - 11, us))) return false;
    micros = int64_t(days) * k_micros_per_day + us;
    return true;
}

inline std::optional<bool> boolean(std::string_view v) {
    if (v == "t" || v == "true" || v == "1") return true;
    if (v == "f" || v == "false" || v == "0") return false;
    return std::nullopt;
}

// Microseconds since 1970-01-01 00:00 as a date and time.
inline datetime datetime_of(int64_t micros) {
    int64_t d = micros / k_micros_per_day, us = micros % k_micros_per_day;
    if (us < 0) us += k_micros_per_day, --d;
    return datetime(date::from_days(int32_t(d)), us);
}

}  // namespace db_text
}  // namespace otkup::host
