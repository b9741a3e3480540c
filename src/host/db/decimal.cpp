/*
 * Does fixed-point arithmetic on integers: a value is its mantissa divided by 10 to the power of
 * its scale. Operands are brought to a common scale or have their scales combined, and surplus
 * places go through div_round, which holds the rounding rule. Sums, products and quotients pass
 * check_range, which throws, whereas parse reports bad text as nullopt. Trailing zeros are kept as
 * part of the scale, but comparison ignores them.
 */
#include "host/db/decimal.h"

#include <algorithm>

namespace otkup::host {
namespace {
using rep = decimal::rep;

constexpr rep pow10(int n) {
    rep r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// 10^37 bounds the magnitude we allow, so widening by up to 9 places never overflows.
constexpr rep limit = pow10(37);

void check_range(rep v) {
    if (v > limit || v < -limit) throw std::overflow_error("decimal overflow");
}

// Divide with rounding half away from zero.
rep div_round(rep num, rep den) {
    rep q = num / den;
    rep r = num % den;
    if (r != 0) {
        rep twice = (r < 0 ? -r : r) * 2;
        rep d = den < 0 ? -den : den;
        // The sign comes from the operands because q may be 0: -1 / 2 truncates to 0 and must
        // become -1.
        if (twice >= d) q += ((num < 0) != (den < 0)) ? -1 : 1;
    }
    return q;
}
}  // namespace

decimal decimal::from_raw(rep mantissa, int scale) {
    if (scale < 0 || scale > max_scale) throw std::invalid_argument("decimal scale");
    check_range(mantissa);
    decimal d;
    d.m_ = mantissa;
    d.scale_ = scale;
    return d;
}

std::optional<decimal> decimal::parse(std::string_view s) {
    if (s.empty()) return std::nullopt;
    size_t i = 0;
    bool neg = false;
    if (s[0] == '-' || s[0] == '+') {
        neg = s[0] == '-';
        i = 1;
    }
    rep m = 0;
    int scale = 0;
    int int_digits = 0;
    bool any = false, point = false, round_up = false, extra = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '.') {
            if (point) return std::nullopt;
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        any = true;
        if (point) {
            if (scale == max_scale) {
                // first dropped digit decides the rounding; the rest are ignored
                if (!extra) round_up = c >= '5';
                extra = true;
                continue;
            }
            ++scale;
        } else if (m != 0 || c != '0') {
            // Leading zeros do not count. 28 integer digits and 9 places make at most 37 digits,
            // so even after rounding up the mantissa stays within limit without a check_range
            // call.
            if (++int_digits > 28) return std::nullopt;
        }
        m = m * 10 + (c - '0');
    }
    if (!any) return std::nullopt;
    // Rounding before the sign is applied takes negatives away from zero too: -0.1234567895 ends
    // as -0.123456790.
    if (round_up) m += 1;
    if (neg) m = -m;
    decimal d;
    d.m_ = m;
    d.scale_ = scale;
    return d;
}

decimal decimal::of(std::string_view text) {
    auto d = parse(text);
    if (!d) throw std::invalid_argument("not a decimal: " + std::string(text));
    return *d;
}

std::string decimal::to_string() const {
    rep v = m_ < 0 ? -m_ : m_;
    std::string digits;
    // Runs at least once so that zero yields a digit. Digits come out lowest first, and the
    // padding below leaves one in front of the point: mantissa 5 at scale 2 prints 0.05.
    do {
        digits.push_back(char('0' + int(v % 10)));
        v /= 10;
    } while (v != 0);
    while (int(digits.size()) <= scale_) digits.push_back('0');
    std::string out;
    if (m_ < 0) out.push_back('-');
    for (int i = int(digits.size()) - 1; i >= 0; --i) {
        out.push_back(digits[size_t(i)]);
        if (i == scale_ && scale_ > 0) out.push_back('.');
    }
    return out;
}

std::string decimal::to_string(int places) const { return rescale(places).to_string(); }

decimal decimal::widen(int places) const {
    if (places <= scale_) return *this;
    decimal d;
    d.m_ = m_ * pow10(places - scale_);
    d.scale_ = places;
    check_range(d.m_);
    return d;
}

// Drops places but adds none, so 1.5 rounded to 3 places stays at scale 1; rescale does the
// widening. 2.345 to 2 places is 2345 / 10, giving 235.
decimal decimal::round(int places) const {
    places = std::clamp(places, 0, max_scale);
    if (places >= scale_) return *this;
    decimal d;
    d.m_ = div_round(m_, pow10(scale_ - places));
    d.scale_ = places;
    return d;
}

decimal decimal::trunc() const {
    decimal d;
    d.m_ = m_ / pow10(scale_);
    return d;
}

decimal decimal::operator+(const decimal& o) const {
    int s = std::max(scale_, o.scale_);
    decimal d;
    d.m_ = widen(s).m_ + o.widen(s).m_;
    d.scale_ = s;
    check_range(d.m_);
    return d;
}

decimal decimal::operator-(const decimal& o) const { return *this + (-o); }

decimal decimal::operator*(const decimal& o) const {
    rep p;
    // The product must fit 128 bits at the combined scale, before places beyond max_scale are
    // rounded off: scales 6 and 5 make 11, so two are dropped.
    if (__builtin_mul_overflow(m_, o.m_, &p)) throw std::overflow_error("decimal overflow");
    int s = scale_ + o.scale_;
    if (s > max_scale) {
        p = div_round(p, pow10(s - max_scale));
        s = max_scale;
    }
    check_range(p);
    decimal d;
    d.m_ = p;
    d.scale_ = s;
    return d;
}

decimal decimal::div(const decimal& o, int places) const {
    if (o.m_ == 0) throw std::domain_error("division by zero");
    places = std::clamp(places, 0, max_scale);
    // (m_/10^sa) / (o/10^sb) = m_ * 10^(sb - sa + places) / o, at scale places
    int shift = o.scale_ - scale_ + places;
    rep num = m_, den = o.m_;
    if (shift >= 0) {
        num *= pow10(shift);
    } else {
        // A negative shift scales the divisor instead, so no digits are lost before the rounding:
        // 1.2345 / 2 at 2 places is 12345 / 200, which rounds to 62, that is 0.62.
        den *= pow10(-shift);
    }
    decimal d;
    d.m_ = div_round(num, den);
    d.scale_ = places;
    check_range(d.m_);
    return d;
}

int decimal::compare(const decimal& o) const {
    int s = std::max(scale_, o.scale_);
    rep a = widen(s).m_, b = o.widen(s).m_;
    return a < b ? -1 : (a > b ? 1 : 0);
}

std::optional<long long> decimal::to_integer() const {
    // The fraction is cut, not rounded: 12.9 gives 12 and -0.5 gives 0.
    rep w = m_ / pow10(scale_);
    if (w > rep(INT64_MAX) || w < rep(INT64_MIN)) return std::nullopt;
    return static_cast<long long>(w);
}

double decimal::to_double() const { return double(m_) / double(pow10(scale_)); }

}  // namespace otkup::host
