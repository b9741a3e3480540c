#pragma once
// Exact fixed-point decimal: a 128-bit mantissa with a scale of 0..9 places.
// Money, weights and counts are always this type, never double.
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace otkup::host {

class decimal {
public:
    static constexpr int max_scale = 9;
    using rep = __int128;

    constexpr decimal() = default;
    constexpr decimal(int v) : m_(v) {}        // NOLINT: whole numbers convert freely
    constexpr decimal(long v) : m_(v) {}       // NOLINT
    constexpr decimal(long long v) : m_(v) {}  // NOLINT

    static decimal from_raw(rep mantissa, int scale);

    // Plain text as the database writes numeric: optional sign, digits, optional '.' fraction.
    // Digits beyond max_scale are rounded half away from zero; anything else is refused.
    static std::optional<decimal> parse(std::string_view text);
    // Throws std::invalid_argument; for literals in code and tests.
    static decimal of(std::string_view text);

    std::string to_string() const;             // canonical, scale digits kept: "12.50"
    std::string to_string(int places) const;   // rounded to places

    int scale() const { return scale_; }
    rep mantissa() const { return m_; }
    bool is_zero() const { return m_ == 0; }
    bool is_negative() const { return m_ < 0; }
    int sign() const { return m_ < 0 ? -1 : (m_ > 0 ? 1 : 0); }

    decimal round(int places) const;           // half away from zero
    decimal rescale(int places) const { return round(places).widen(places); }
    decimal trunc() const;                     // toward zero, scale 0
    decimal abs() const { return m_ < 0 ? -*this : *this; }
    decimal operator-() const { decimal d = *this; d.m_ = -d.m_; return d; }

    decimal operator+(const decimal& o) const;
    decimal operator-(const decimal& o) const;
    // Exact when the scales add up to at most max_scale, else rounded half away from zero.
    decimal operator*(const decimal& o) const;
    // Quotient rounded half away from zero to `places`; throws std::domain_error on zero.
    decimal div(const decimal& o, int places = max_scale) const;
    decimal operator/(const decimal& o) const { return div(o); }
    decimal& operator+=(const decimal& o) { return *this = *this + o; }
    decimal& operator-=(const decimal& o) { return *this = *this - o; }
    decimal& operator*=(const decimal& o) { return *this = *this * o; }

    bool operator==(const decimal& o) const { return compare(o) == 0; }
    std::strong_ordering operator<=>(const decimal& o) const {
        int c = compare(o);
        return c < 0 ? std::strong_ordering::less
                     : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
    }

    // Whole part when it fits; nullopt otherwise.
    std::optional<long long> to_integer() const;
    // For display and charts only.
    double to_double() const;

private:
    decimal widen(int places) const;
    int compare(const decimal& o) const;
    rep m_ = 0;
    int scale_ = 0;
};

inline decimal operator""_d(const char* s, std::size_t n) { return decimal::of({s, n}); }

}  // namespace otkup::host
