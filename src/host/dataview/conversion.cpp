/*
 * Turns values into the typed form a column stores, and typed values into the text a statement
 * parameter is bound with. to_column does the first step and is where a value is refused with a
 * reason; param_of does the second and expects a value that already has the type it is told.
 * initial_value reads a column's initial text and falls back on to_column for plain literals. No
 * state is kept between calls, and null passes through both conversions as null.
 */
#include "host/dataview/conversion.h"

#include <cctype>
#include <cstdio>

#include "host/dataview/data_view.h"
#include "host/dataview/format.h"
#include "host/db/parse.h"

namespace otkup::host {
namespace {

// Counts characters, not bytes, by skipping continuation bytes of the form 10xxxxxx: the two bytes
// C4 8D of "č" count as 1. The count is right only for valid UTF-8, so to_column checks that
// first.
size_t utf8_length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

int clamp_scale(int s) { return s < 0 ? 0 : (s > decimal::max_scale ? decimal::max_scale : s); }

std::string lower(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Converts a value to the column's type; nullopt (and why) when it cannot be.
std::optional<value> to_column(const column_def& cd, const value& v, std::string& why) {
    if (v.is_null()) return value();
    const auto& loc = workstation_locale();
    // The plain decimal form is tried before the workstation's separators, so a text that both can
    // read takes the plain meaning. A boolean counts as 1 or 0; the number case refuses it
    // beforehand, the integer case lets it through.
    auto number_of = [&](const value& x) -> std::optional<decimal> {
        if (auto d = x.number()) return d;
        if (auto t = x.text()) {
            std::string s = trim(*t);
            if (auto d = decimal::parse(s)) return d;
            if (auto d = parse_number(s, {loc.decimal_point, loc.group})) return d;
        }
        if (auto b = x.boolean()) return decimal(*b ? 1 : 0);
        return std::nullopt;
    };
    switch (cd.type) {
        case col_type::text: {
            std::string s = v.text() ? *v.text() : v.display();
            if (s.find('\0') != std::string::npos) {
                why = "Tekst sadrži nedozvoljen znak.";
                return std::nullopt;
            }
            if (!valid_utf8(s)) {
                why = "Tekst sadrži neispravne znakove.";
                return std::nullopt;
            }
            // A width of 0 or less sets no limit.
            if (cd.width > 0 && utf8_length(s) > size_t(cd.width)) {
                why = "Tekst je duži od dozvoljenih " + std::to_string(cd.width) + " znakova.";
                return std::nullopt;
            }
            return value(std::move(s));
        }
        case col_type::integer: {
            auto d = number_of(v);
            if (!d) { why = "Neispravan broj."; return std::nullopt; }
            // Rounds first, so a fraction is no reason to refuse: 2.3 is stored as 2.
            decimal r = d->round(0);
            if (auto i = r.to_integer()) return value(static_cast<long long>(*i));
            why = "Broj je prevelik.";
            return std::nullopt;
        }
        case col_type::number: {
            if (v.type() == value_type::boolean) { why = "Neispravan broj."; return std::nullopt; }
            auto d = number_of(v);
            if (!d) { why = "Neispravan broj."; return std::nullopt; }
            return value(d->rescale(clamp_scale(cd.scale)));
        }
        case col_type::date: {
            if (auto d = v.as_date()) return value(*d);
            if (auto t = v.text()) {
                std::string s = trim(*t);
                // Only a text of exactly ten characters counts as ISO here; others must match the
                // workstation's short format.
                if (auto d = date::parse_iso(s); d && s.size() == 10) return value(*d);
                if (auto d = date_format(loc.short_date).parse(s)) return value(*d);
            }
            why = "Neispravan datum.";
            return std::nullopt;
        }
        case col_type::datetime: {
            if (auto d = v.as_datetime()) return value(*d);
            if (auto t = v.text()) {
                std::string s = trim(*t);
                if (auto d = datetime::parse_iso(s)) return value(*d);
                auto p = parse_edit(s, col_type::datetime);
                if (p.ok) return p.v;
            }
            why = "Neispravan datum i vreme.";
            return std::nullopt;
        }
        case col_type::time: {
            // Only a true datetime is taken here, and its day is replaced by the default date, so
            // that equal times compare equal whatever day they came from.
            if (auto d = v.as_datetime(); d && v.type() == value_type::datetime)
                return value(datetime(date(), d->micros_of_day()));
            if (auto t = v.text()) {
                auto p = parse_edit(*t, col_type::time);
                if (p.ok) return p.v;
            }
            why = "Neispravno vreme.";
            return std::nullopt;
        }
        case col_type::boolean: {
            if (auto b = v.boolean()) return value(*b);
            if (auto t = v.text()) {
                std::string l = lower(trim(*t));
                if (l == "t" || l == "true" || l == "1") return value(true);
                if (l == "f" || l == "false" || l == "0") return value(false);
            }
            why = "Neispravna vrednost.";
            return std::nullopt;
        }
    }
    return std::nullopt;
}


// The text a value is bound with: numbers without trailing fraction zeros so that whole
// values also bind to integer columns; times without a day.
value param_of(col_type t, const value& v) {
    if (v.is_null()) return {};
    if (t == col_type::time) {
        auto dt = *v.as_datetime();
        std::string s = format_time(dt.micros_of_day());
        // A fraction is added only when there is one, padded to six digits: 1500 microseconds
        // become ".001500".
        if (int64_t f = dt.micros_of_day() % 1000000) {
            char b[16];
            std::snprintf(b, sizeof b, ".%06lld", static_cast<long long>(f));
            s += b;
        }
        return value(s);
    }
    std::string s = v.to_sql_text().value_or("");
    // The point is required before zeros are cut: "5.00" becomes "5" and "0.50" becomes "0.5", but
    // "100" must stay.
    if (v.type() == value_type::number && s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return value(s);
}

std::string db_name(const column_def& cd) { return cd.db_column.empty() ? cd.name : cd.db_column; }

std::optional<value> initial_value(const column_def& cd) {
    std::string init = trim(cd.initial);
    if (init.empty()) return std::nullopt;
    std::string l = lower(init);
    if (l == "today()") {
        if (cd.type == col_type::datetime) return value(datetime(date::today(), 0));
        return value(date::today());
    }
    if (l == "now()") {
        auto now = datetime::now();
        if (cd.type == col_type::date) return value(now.day());
        if (cd.type == col_type::time) return value(datetime(date(), now.micros_of_day()));
        return value(now);
    }
    // A lone quote character is shorter than two and stays as it is. Quotes come off before the
    // codes are searched.
    if (init.size() >= 2 && (init.front() == '\'' || init.front() == '"') && init.back() == init.front())
        init = init.substr(1, init.size() - 2);
    for (auto& c : cd.codes)
        if (c.data.display() == init) return c.data;
    std::string why;
    // The reason for a failed conversion is dropped: the caller just gets no initial value.
    return to_column(cd, value(init), why);
}

}  // namespace otkup::host
