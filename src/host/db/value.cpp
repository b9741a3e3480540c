/*
 * Reads the one value held in the variant as the type a caller asks for, turns it into SQL or
 * display text, and orders two values. The typed readers test the stored alternatives in turn and
 * answer nullopt when none fits, so a null falls through them all. `display` builds on
 * `to_sql_text`, and `compare` builds on the readers and on `display`.
 */
#include "host/db/value.h"

namespace otkup::host {

std::optional<std::string> value::text() const {
    if (auto p = std::get_if<std::string>(&v_)) return *p;
    return std::nullopt;
}

std::optional<int64_t> value::integer() const {
    if (auto p = std::get_if<int64_t>(&v_)) return *p;
    if (auto p = std::get_if<decimal>(&v_)) {
        if (p->round(0) == *p) {
            if (auto i = p->to_integer()) return int64_t(*i);
        }
    }
    if (auto p = std::get_if<bool>(&v_)) return *p ? 1 : 0;
    return std::nullopt;
}

std::optional<decimal> value::number() const {
    if (auto p = std::get_if<decimal>(&v_)) return *p;
    if (auto p = std::get_if<int64_t>(&v_)) return decimal(static_cast<long long>(*p));
    return std::nullopt;
}

std::optional<date> value::as_date() const {
    if (auto p = std::get_if<date>(&v_)) return *p;
    if (auto p = std::get_if<datetime>(&v_)) return p->day();
    return std::nullopt;
}

std::optional<datetime> value::as_datetime() const {
    if (auto p = std::get_if<datetime>(&v_)) return *p;
    if (auto p = std::get_if<date>(&v_)) return datetime(*p, 0);
    return std::nullopt;
}

std::optional<bool> value::boolean() const {
    if (auto p = std::get_if<bool>(&v_)) return *p;
    if (auto p = std::get_if<int64_t>(&v_)) return *p != 0;
    return std::nullopt;
}

std::optional<std::string> value::to_sql_text() const {
    struct visitor {
        std::optional<std::string> operator()(std::monostate) const { return std::nullopt; }
        std::optional<std::string> operator()(const std::string& s) const { return s; }
        std::optional<std::string> operator()(int64_t i) const { return std::to_string(i); }
        std::optional<std::string> operator()(const decimal& d) const { return d.to_string(); }
        std::optional<std::string> operator()(const date& d) const { return d.iso(); }
        std::optional<std::string> operator()(const datetime& d) const { return d.iso(); }
        std::optional<std::string> operator()(bool b) const { return std::string(b ? "true" : "false"); }
    };
    return std::visit(visitor{}, v_);
}

std::string value::display() const { return to_sql_text().value_or(std::string()); }

// Takes the first kind that both sides can be read as: number, datetime, boolean, then text.
// Integer 10 therefore sorts after 9, where as text it would come first. A date meets a datetime
// as that day with a zero time part.
int compare(const value& a, const value& b) {
    if (a.is_null() || b.is_null()) return int(!a.is_null()) - int(!b.is_null());
    if (auto x = a.number(), y = b.number(); x && y) return *x < *y ? -1 : (*y < *x ? 1 : 0);
    if (auto x = a.as_datetime(), y = b.as_datetime(); x && y) return *x < *y ? -1 : (*y < *x ? 1 : 0);
    if (auto x = a.boolean(), y = b.boolean(); x && y) return int(*x) - int(*y);
    auto x = a.display(), y = b.display();
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace otkup::host
