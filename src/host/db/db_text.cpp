/*
 * Turns the text of a database cell into a typed value: the oid picks the value type, and the type
 * picks the scanner. Integers first take the quick scan of db_text::fixed and reach the slower,
 * string-based exact only when that scan reports a number it cannot finish. Integer, date and
 * date-time text that cannot be decoded is kept as text.
 */
#include "host/db/db_text.h"

#include <string>

namespace otkup::host {

namespace db_text {

// Collects the digits without the point and tracks the power of ten apart, then shifts to the
// asked scale as text. "1.25e1" at scale 0 gives digits 125 and exponent -1, so one digit is
// dropped, its 5 rounds up, and the result is 13.
std::optional<decimal> exact(std::string_view s, int scale) {
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    std::string digits;
    long exp = 0;
    bool any = false, point = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (digit(c)) {
            digits += c;
            any = true;
            if (point) --exp;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) eneg = s[i++] == '-';
        long e = 0;
        bool edig = false;
        for (; i < s.size() && digit(s[i]); ++i) {
            e = e * 10 + (s[i] - '0');
            edig = true;
            // Stops while e is still small, so a long run of exponent digits cannot overflow it.
            if (e > 100000) return std::nullopt;
        }
        if (!edig) return std::nullopt;
        exp += eneg ? -e : e;
    }
    if (i != s.size()) return std::nullopt;
    // value = digits * 10^exp; mantissa at scale = digits * 10^(exp+scale)
    long shift = exp + scale;
    bool up = false;
    if (shift >= 0) {
        if (shift > 60) return std::nullopt;
        digits.append(size_t(shift), '0');
    } else {
        size_t drop = size_t(-shift);
        // More places are dropped than there are digits, so the first dropped one is an implied
        // zero and nothing rounds up: "5e-2" at scale 0 is 0, while "5e-1" takes the other branch
        // and becomes 1.
        if (drop >= digits.size() + 1) {
            digits = "0";
        } else {
            up = digits[digits.size() - drop] >= '5';
            digits.resize(digits.size() - drop);
            if (digits.empty()) digits = "0";
        }
    }
    if (up) {
        int k = int(digits.size()) - 1;
        while (k >= 0 && digits[size_t(k)] == '9') digits[size_t(k--)] = '0';
        // All digits were 9 and are now 0, so the carry needs a new leading digit: 99 becomes 100.
        if (k < 0) digits.insert(digits.begin(), '1');
        else ++digits[size_t(k)];
    }
    size_t nz = digits.find_first_not_of('0');
    digits = nz == std::string::npos ? "0" : digits.substr(nz);
    // Keeps at least one digit before the point: 5 at scale 2 becomes 005, then 0.05.
    if (int(digits.size()) <= scale) digits.insert(digits.begin(), size_t(scale) + 1 - digits.size(), '0');
    std::string text = (neg ? "-" : "") + digits.substr(0, digits.size() - size_t(scale));
    if (scale) text += "." + digits.substr(digits.size() - size_t(scale));
    auto d = decimal::parse(text);
    if (!d) return std::nullopt;
    return d->rescale(scale);
}

}  // namespace db_text

value_type value_type_of_oid(unsigned oid) {
    switch (oid) {
        case 16: return value_type::boolean;
        case 20: case 21: case 23: case 26: return value_type::integer;
        case 700: case 701: case 1700: return value_type::number;
        case 1082: return value_type::date;
        case 1114: case 1184: return value_type::datetime;
        default: return value_type::text;
    }
}

value value_from_db_text(value_type t, const char* s, int len) {
    if (!s) return {};
    const size_t n = size_t(len);
    std::string_view v(s, n);
    switch (t) {
        case value_type::boolean: return value(db_text::boolean(v).value_or(false));
        case value_type::integer: {
            int64_t x = 0;
            int r = db_text::fixed(s, n, 0, x);
            if (r == 0) return value(static_cast<long long>(x));
            // More than 18 digits or an exponent may still fit 64 bits; if not, control falls
            // through to the text below.
            if (r > 0)
                if (auto d = db_text::exact(v, 0))
                    if (auto i = d->to_integer()) return value(*i);
            return value(std::string(v));
        }
        case value_type::number: {
            // at the scale the text has (numeric keeps its own)
            if (auto d = decimal::parse(v)) return value(*d);
            return {};  // NaN / infinity: no exact value
        }
        case value_type::date: {
            int32_t days;
            if (db_text::day(s, n, days)) return value(date::from_days(days));
            return value(std::string(v));
        }
        case value_type::datetime: {
            // timestamptz comes with an offset; the wall-clock part is what users see
            int64_t us;
            if (db_text::timestamp(s, n, us)) return value(db_text::datetime_of(us));
            return value(std::string(v));
        }
        default: return value(std::string(v));
    }
}

}  // namespace otkup::host
