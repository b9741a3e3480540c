#pragma once
// A database value: null, text, integer, decimal, date, datetime or boolean.
// Null is distinct from 0 and from "".
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "host/db/date.h"
#include "host/db/decimal.h"

namespace otkup::host {

enum class value_type { null, text, integer, number, date, datetime, boolean };

class value {
public:
    using storage = std::variant<std::monostate, std::string, int64_t, decimal, date, datetime, bool>;

    value() = default;
    value(std::nullptr_t) {}
    value(std::string s) : v_(std::move(s)) {}
    value(const char* s) : v_(std::string(s)) {}
    value(std::string_view s) : v_(std::string(s)) {}
    value(int i) : v_(int64_t(i)) {}
    value(long i) : v_(int64_t(i)) {}
    value(long long i) : v_(int64_t(i)) {}
    value(decimal d) : v_(d) {}
    value(date d) : v_(d) {}
    value(datetime d) : v_(d) {}
    value(bool b) : v_(b) {}
    template <class T>
    value(std::optional<T> o) {
        if (o) *this = value(*o);
    }

    value_type type() const { return static_cast<value_type>(v_.index()); }
    bool is_null() const { return v_.index() == 0; }
    explicit operator bool() const = delete;

    // Typed reads. A null or a value of another type gives nullopt, except that
    // numbers widen: integer -> decimal, and a decimal with no fraction -> integer.
    std::optional<std::string> text() const;
    std::optional<int64_t> integer() const;
    std::optional<decimal> number() const;
    std::optional<host::date> as_date() const;
    std::optional<host::datetime> as_datetime() const;
    std::optional<bool> boolean() const;

    // Plain reads with a fallback, for code that treats null as the fallback on purpose.
    std::string str(std::string fallback = {}) const { return text().value_or(std::move(fallback)); }
    decimal num(decimal fallback = {}) const { return number().value_or(fallback); }
    int64_t whole(int64_t fallback = 0) const { return integer().value_or(fallback); }

    // The text the database accepts for a bound parameter (nullopt for null).
    std::optional<std::string> to_sql_text() const;
    // Readable text for messages and logs; null is "".
    std::string display() const;

    const storage& raw() const { return v_; }
    bool operator==(const value& o) const { return v_ == o.v_; }

private:
    storage v_;
};

// Compares two values of the same kind for sorting; null sorts first.
int compare(const value& a, const value& b);

}  // namespace otkup::host
