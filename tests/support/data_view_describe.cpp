/*
 * Answers one question about a data view, with "!" for what it cannot resolve. A lowercased copy
 * of the question serves for matching, while column names are cut from the trimmed original. Forms
 * that concern the whole view are tried first; what remains is split at its last dot into a column
 * and a property.
 */
#include "support/data_view_describe.h"

#include <cstdlib>

#include "host/dataview/conversion.h"
#include "host/db/parse.h"

namespace otkup::testing {

using namespace host;

std::string describe(const data_view& dv, std::string_view what_in) {
    const data_view_def& d = dv.def();
    std::string what = trim(what_in);
    std::string l = lower(what);
    auto ends_with = [&](std::string_view s) { return l.size() >= s.size() && l.compare(l.size() - s.size(), s.size(), s) == 0; };
    if (ends_with(".select")) return dv.select_text();
    if (l.rfind("evaluate(", 0) == 0) {
        // Evaluate('Fn(col)', row)
        size_t q1 = what.find('\''), q2 = what.find('\'', q1 + 1);
        if (q1 == std::string::npos || q2 == std::string::npos) return "!";
        // Evaluate('Sum(kol for all)', 0) ends up as fn "sum" and arg "kol"; the row after the
        // second quote is not read.
        std::string expr = trim(std::string_view(what).substr(q1 + 1, q2 - q1 - 1));
        size_t p1 = expr.find('('), p2 = expr.rfind(')');
        if (p1 == std::string::npos || p2 == std::string::npos || p2 < p1) return "!";
        std::string fn = lower(trim(expr.substr(0, p1)));
        std::string arg = trim(expr.substr(p1 + 1, p2 - p1 - 1));
        // "x for all" is what the aggregates of screens mean anyway
        if (auto f = lower(arg).find(" for "); f != std::string::npos) arg = trim(arg.substr(0, f));
        if (d.column_index(arg) < 0 && d.computed_index(arg) < 0) return "!";
        // numbers as plain text without trailing fraction zeros ("12.5", "0")
        auto plain = [](const decimal& d) {
            std::string t = d.to_string();
            // 12.500 becomes 12.5 and -0.00 becomes 0. Without a point nothing is cut, so 100
            // keeps its zeros.
            if (t.find('.') != std::string::npos) {
                while (t.back() == '0') t.pop_back();
                if (t.back() == '.') t.pop_back();
            }
            return t == "-0" ? std::string("0") : t;
        };
        if (fn == "sum") return plain(dv.sum(arg));
        if (fn == "max" || fn == "min") {
            value v = fn == "max" ? dv.max(arg) : dv.min(arg);
            // A result that is no number is given as its display text.
            if (auto d = v.number()) return plain(*d);
            return v.display();
        }
        if (fn == "count") {
            long n = 0;
            for (long r = 1; r <= dv.row_count(); ++r)
                if (!dv.get_item(r, arg).is_null()) ++n;
            return std::to_string(n);
        }
        return "!";
    }
    // Has to come before the split, which would look for a column named "column".
    if (l == "column.count") return std::to_string(d.columns.size());
    size_t dot = l.rfind('.');
    if (dot == std::string::npos) return "!";
    std::string obj = what.substr(0, dot), prop = l.substr(dot + 1);
    const column_def* cd = nullptr;
    if (!obj.empty() && obj[0] == '#') {
        char* end = nullptr;
        long n = std::strtol(obj.c_str() + 1, &end, 10);
        // #3 is the third column, at index 2. Trailing characters, a bare # or a number out of
        // range leave cd null, which is answered with "!".
        if (end && *end == 0 && n >= 1 && n <= long(d.columns.size())) cd = &d.columns[size_t(n - 1)];
    } else {
        cd = d.column(obj);
    }
    if (!cd) return "!";
    if (prop == "name") return cd->name;
    if (prop == "coltype") {
        switch (cd->type) {
            // A width of 0 or less is answered as char(32766).
            case col_type::text: return "char(" + std::to_string(cd->width > 0 ? cd->width : 32766) + ")";
            case col_type::integer: return "long";
            case col_type::number: return "decimal(" + std::to_string(cd->scale) + ")";
            case col_type::date: return "date";
            case col_type::datetime: return "datetime";
            case col_type::time: return "time";
            case col_type::boolean: return "number";
        }
    }
    if (prop == "format") return cd->format;
    return "!";
}

}  // namespace otkup::testing
