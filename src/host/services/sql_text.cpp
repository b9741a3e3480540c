#include "host/services/sql_text.h"

#include <QtGlobal>

#include <cctype>
#include <map>
#include <mutex>
#include <stdexcept>

#include "host/dataview/sql_text.h"
#include "host/db/parse.h"
#include "host/db/transaction.h"
#include "host/ui/frame/settings.h"

namespace otkup::host {

namespace {

bool word_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

// Words a plain condition may put before a parenthesis: keywords of an expression, and the
// only functions it may call. Any other function could reach the session (set_config), the
// server (pg_sleep, pg_read_file) or another query (query_to_xml).
bool may_precede_parenthesis(const std::string& w) {
    static const char* const allowed[] = {"and", "or",   "not",  "in",      "any",   "some", "all",
                                          "is",  "from", "like", "ilike",   "similar", "to", "between",
                                          "symmetric", "escape", "case", "when", "then", "else",
                                          "trim", "upper", "coalesce"};
    for (const char* a : allowed)
        if (w == a) return true;
    return false;
}

size_t skip_blanks(std::string_view f, size_t i) {
    while (i < f.size() && std::isspace(static_cast<unsigned char>(f[i]))) ++i;
    return i;
}

// A plain condition, read as the server's lexer reads it: literals and quoted names closed
// (E'' strings with their backslash escapes), parentheses balanced and never closed below the
// condition's own, no statement separator, comment, dollar quote or parameter, no subquery, and
// no call of a function but trim, upper and coalesce. So it stays one expression inside the
// WHERE it is put into.
bool plain_condition(std::string_view f) {
    int depth = 0;
    size_t i = 0, n = f.size();
    while (i < n) {
        char c = f[i];
        bool word_start = i == 0 || !word_char(f[i - 1]);
        if (word_start && (c == 'U' || c == 'u') && i + 1 < n && f[i + 1] == '&') return false;
        if (word_start && (c == 'E' || c == 'e') && i + 1 < n && f[i + 1] == '\'') {
            for (i += 2;; ++i) {
                if (i >= n) return false;
                if (f[i] == '\\') { ++i; continue; }
                if (f[i] == '\'') {
                    if (i + 1 < n && f[i + 1] == '\'') { ++i; continue; }
                    break;
                }
            }
            ++i;
            continue;
        }
        if (c == '\'' || c == '"') {
            // a backslash in a plain literal would mean something else without standard strings;
            // the connection's quoting never writes one there
            for (++i;; ++i) {
                if (i >= n || (c == '\'' && f[i] == '\\')) return false;
                if (f[i] == c) {
                    if (i + 1 < n && f[i + 1] == c) { ++i; continue; }
                    break;
                }
            }
            ++i;
            // a quoted name called as a function
            if (c == '"' && skip_blanks(f, i) < n && f[skip_blanks(f, i)] == '(') return false;
            continue;
        }
        if (c == ';' || c == '\\' || c == '$') return false;
        if (c == '-' && i + 1 < n && f[i + 1] == '-') return false;
        if (c == '/' && i + 1 < n && f[i + 1] == '*') return false;
        if (c == '(') ++depth;
        if (c == ')' && --depth < 0) return false;
        if (word_start && word_char(c)) {
            size_t j = i;
            while (j < n && word_char(f[j])) ++j;
            std::string w(f.substr(i, j - i));
            for (auto& ch : w) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            if (w == "select" || w == "table" || w == "values" || w == "with") return false;
            if (w.find('$') != std::string::npos) return false;
            if (skip_blanks(f, j) < n && f[skip_blanks(f, j)] == '(') {
                // a type's modifier after a cast (numeric(15, 2)) calls nothing; a qualified
                // name is never one of the functions allowed
                bool cast = i >= 2 && f[i - 1] == ':' && f[i - 2] == ':';
                bool qualified = i >= 1 && f[i - 1] == '.';
                if (!cast && (qualified || !may_precede_parenthesis(w))) return false;
            }
            i = j;
            continue;
        }
        ++i;
    }
    return depth == 0;
}

// The order of day, month and year in the workstation's short-date format.
std::string field_order() {
    // Takes the first d, M and y in the order they appear: dd.MM.yyyy gives dMy, yyyy-MM-dd gives
    // yMd. A format lacking one of them falls back to dMy.
    std::string p = workstation_short_date(), order;
    for (char c : p)
        if ((c == 'd' || c == 'M' || c == 'y') && order.find(c) == std::string::npos) order += c;
    return order.size() == 3 ? order : "dMy";
}

}  // namespace

std::string filter_equal(const std::vector<std::pair<std::string, value>>& pairs) {
    try {
        return equals_condition(sqlca(), pairs);
    } catch (const std::invalid_argument& e) {
        qWarning("filter_equal: %s", e.what());
        return "false";
    }
}

std::string f_dw_where(std::string_view select, std::string_view filter) {
    std::string f = trim(filter);
    if (f.empty()) return std::string(select);
    if (!plain_condition(f)) {
        qWarning("f_dw_where: refused a condition that is not plain: %.*s", int(f.size()), f.data());
        return add_condition(select, "false");
    }
    return add_condition(select, f);
}

std::string db_date(const date& d) { return d.iso(); }
std::string db_date(const std::optional<date>& d) { return d ? d->iso() : std::string(); }

// Day and month are padded to two digits and the year to four, so date_bez_sep can cut the text by
// position: 5 March 2024 becomes 05032024 in dMy order and 20240305 in yMd order.
std::string f_dat_bez_sep(const date& d) {
    std::string out;
    for (char c : field_order()) {
        int v = c == 'd' ? d.day() : c == 'M' ? d.month() : d.year();
        std::string s = std::to_string(v);
        while (s.size() < (c == 'y' ? 4u : 2u)) s.insert(s.begin(), '0');
        out += s;
    }
    return out;
}
std::string f_dat_bez_sep(const std::optional<date>& d) { return d ? f_dat_bez_sep(*d) : std::string(); }

std::optional<date> date_without_separators(std::string_view text) {
    std::string t = trim(text);
    if (t.size() != 8 && t.size() != 6) return std::nullopt;
    for (char c : t)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    int yw = t.size() == 8 ? 4 : 2;
    int y = 0, m = 0, d = 0;
    size_t pos = 0;
    for (char c : field_order()) {
        int w = c == 'y' ? yw : 2;
        int v = std::stoi(t.substr(pos, size_t(w)));
        pos += size_t(w);
        if (c == 'd') d = v;
        else if (c == 'M') m = v;
        else y = yw == 2 ? expand_year(v) : v;
    }
    return date::from_ymd(y, m, d);
}

namespace {

// The registered pairs and their statements; nothing of f_seek's arguments enters the SQL.
struct seekable_pairs {
    std::mutex m;
    std::map<std::pair<std::string, std::string>, std::string, std::less<>> sql;
};

seekable_pairs& seekable_registry() {
    static seekable_pairs s;
    return s;
}

}  // namespace

bool register_seek(std::string_view column, std::string_view table) {
    if (!is_plain_identifier(column) || !is_plain_identifier(table)) {
        qWarning("register_seek: column %.*s of %.*s is not a plain name", int(column.size()), column.data(),
                 int(table.size()), table.data());
        return false;
    }
    std::string sql = "select 1 from public." + sql_identifier(table) + " where " + sql_identifier(column) +
                      " = $1 limit 1";
    auto& s = seekable_registry();
    std::lock_guard lock(s.m);
    s.sql.try_emplace({std::string(column), std::string(table)}, std::move(sql));
    return true;
}

seekable_table::seekable_table(std::string_view column, std::string_view table) { register_seek(column, table); }

bool f_seek(const value& v, std::string_view column, std::string_view table) {
    std::string sql;
    {
        auto& s = seekable_registry();
        std::lock_guard lock(s.m);
        auto it = s.sql.find(std::pair<std::string, std::string>(column, table));
        if (it != s.sql.end()) sql = it->second;
    }
    if (sql.empty()) {
        qWarning("f_seek: column %.*s of %.*s is not one f_seek knows", int(column.size()), column.data(),
                 int(table.size()), table.data());
        return false;
    }
    if (v.is_null()) return false;
    transaction& t = sqlca();
    result r = t.exec(sql, {v});
    if (t.sqlcode == sql_error) {
        t.of_check();
        return false;
    }
    return r.rows() > 0;
}

}  // namespace otkup::host
