/*
 * Edits SQL as text, without a full parser: rewrite_arguments and add_condition walk the statement
 * by character and let skip_quoted jump over literals, quoted identifiers, comments and dollar
 * quotes, so that colons, parentheses and keywords inside them are not taken for syntax. Checking
 * names is kept apart from writing them: the is_ functions accept or reject a name, and the sql_
 * functions fold and quote one that was checked before. equals_condition combines both with
 * sql_literal, and its result can serve as the condition for add_condition.
 */
#include "host/dataview/sql_text.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "host/db/parse.h"
#include "host/db/transaction.h"

namespace otkup::host {
namespace {

// Bytes from 0x80 up count as letters, so a UTF-8 name is read as one word instead of being cut at
// its first accented letter.
bool ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || (static_cast<unsigned char>(c) >= 0x80); }
bool ident_char(char c) { return ident_start(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$'; }

std::string lower(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Length of the quoted or commented run starting at i (0 if none starts there).
size_t skip_quoted(std::string_view s, size_t i) {
    size_t n = s.size();
    char c = s[i];
    if (c == '\'') {
        // Backslash escapes count only after an E prefix that stands alone; a longer word that
        // happens to end in e gives no prefix.
        bool backslash = i > 0 && (s[i - 1] == 'E' || s[i - 1] == 'e') && (i < 2 || !ident_char(s[i - 2]));
        size_t j = i + 1;
        while (j < n) {
            if (backslash && s[j] == '\\') { j += 2; continue; }
            if (s[j] == '\'') {
                // A doubled quote stays inside the literal, so 'it''s' is one run of 7 characters
                // and not two literals.
                if (j + 1 < n && s[j + 1] == '\'') { j += 2; continue; }
                return j + 1 - i;
            }
            ++j;
        }
        return n - i;
    }
    if (c == '"') {
        size_t j = i + 1;
        while (j < n) {
            if (s[j] == '"') {
                if (j + 1 < n && s[j + 1] == '"') { j += 2; continue; }
                return j + 1 - i;
            }
            ++j;
        }
        return n - i;
    }
    if (c == '-' && i + 1 < n && s[i + 1] == '-') {
        size_t j = s.find('\n', i);
        return (j == std::string_view::npos ? n : j) - i;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
        // Block comments nest in PostgreSQL, so the run ends at the closing mark that brings depth
        // back to 0, not at the first one found.
        int depth = 0;
        size_t j = i;
        while (j < n) {
            if (s[j] == '/' && j + 1 < n && s[j + 1] == '*') { ++depth; j += 2; continue; }
            if (s[j] == '*' && j + 1 < n && s[j + 1] == '/') {
                j += 2;
                if (--depth == 0) return j - i;
                continue;
            }
            ++j;
        }
        return n - i;
    }
    if (c == '$' && (i == 0 || !ident_char(s[i - 1]))) {
        // $tag$ ... $tag$ (not $1)
        size_t j = i + 1;
        if (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) return 0;
        while (j < n && ident_char(s[j]) && s[j] != '$') ++j;
        if (j >= n || s[j] != '$') return 0;
        std::string_view tag = s.substr(i, j - i + 1);
        size_t end = s.find(tag, j + 1);
        return (end == std::string_view::npos ? n : end + tag.size()) - i;
    }
    return 0;
}

// Entries must be lower case, because sql_identifier compares them with the folded name.
const char* const k_reserved[] = {
    "all", "analyse", "analyze", "and", "any", "array", "as", "asc", "asymmetric", "authorization",
    "binary", "both", "case", "cast", "check", "collate", "collation", "column", "concurrently",
    "constraint", "create", "cross", "current_catalog", "current_date", "current_role",
    "current_schema", "current_time", "current_timestamp", "current_user", "default",
    "deferrable", "desc", "distinct", "do", "else", "end", "except", "false", "fetch", "for",
    "foreign", "freeze", "from", "full", "grant", "group", "having", "ilike", "in", "initially",
    "inner", "intersect", "into", "is", "isnull", "join", "lateral", "leading", "left", "like",
    "limit", "localtime", "localtimestamp", "natural", "not", "notnull", "null", "offset", "on",
    "only", "or", "order", "outer", "overlaps", "placing", "primary", "references", "returning",
    "right", "select", "session_user", "similar", "some", "symmetric", "system_user", "table",
    "tablesample", "then", "to", "trailing", "true", "union", "unique", "user", "using",
    "variadic", "verbose", "when", "where", "window", "with"};

}  // namespace

// Numbers follow the order of first use, not the order of the definition: with args {od, do}, "a =
// :do AND b = :od AND c = :do" becomes "a = $1 AND b = $2 AND c = $1" and params is {1, 0}. An
// argument the text does not name is absent from params.
rewritten_sql rewrite_arguments(std::string_view sql, const std::vector<argument_def>& args) {
    rewritten_sql out;
    out.sql.reserve(sql.size() + 8);
    std::vector<int> number(args.size(), 0);  // $n given to each argument, 0: not yet used
    size_t i = 0, n = sql.size();
    while (i < n) {
        if (size_t q = skip_quoted(sql, i)) {
            out.sql.append(sql.substr(i, q));
            i += q;
            continue;
        }
        char c = sql[i];
        // Both colons of a cast are consumed together; otherwise the second one in x::date would
        // read as :date and match an argument of that name.
        if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
            out.sql += "::";
            i += 2;
            continue;
        }
        if (c == ':' && i + 1 < n && ident_start(sql[i + 1])) {
            size_t j = i + 1;
            while (j < n && ident_char(sql[j]) && sql[j] != '$') ++j;
            std::string name = lower(sql.substr(i + 1, j - i - 1));
            int found = -1;
            for (size_t a = 0; a < args.size(); ++a)
                if (lower(args[a].name) == name) { found = int(a); break; }
            if (found >= 0) {
                if (!number[size_t(found)]) {
                    out.params.push_back(found);
                    number[size_t(found)] = int(out.params.size());
                }
                out.sql += '$';
                out.sql += std::to_string(number[size_t(found)]);
                i = j;
                continue;
            }
            out.sql.append(sql.substr(i, j - i));
            i = j;
            continue;
        }
        out.sql += c;
        ++i;
    }
    return out;
}

// Only words outside parentheses and quotes decide where the condition goes, so a WHERE or ORDER
// BY inside a sub-select is passed over. A blank condition gives the select back, less its
// trailing spaces and semicolons.
std::string add_condition(std::string_view select, std::string_view condition) {
    std::string sel(select);
    while (!sel.empty() && (std::isspace(static_cast<unsigned char>(sel.back())) || sel.back() == ';')) sel.pop_back();
    if (trim(condition).empty()) return sel;
    // The parentheses hold an OR inside the condition together; without them AND would bind to its
    // first operand only.
    std::string cond = "(" + std::string(condition) + ")";
    // top-level words and where they start
    struct word { std::string w; size_t pos; };
    std::vector<word> words;
    int depth = 0;
    size_t i = 0, n = sel.size();
    while (i < n) {
        if (size_t q = skip_quoted(sel, i)) { i += q; continue; }
        char c = sel[i];
        if (c == '(') { ++depth; ++i; continue; }
        if (c == ')') { --depth; ++i; continue; }
        if (ident_start(c) && (i == 0 || !ident_char(sel[i - 1]))) {
            size_t j = i;
            while (j < n && ident_char(sel[j])) ++j;
            if (depth == 0) words.push_back({lower(std::string_view(sel).substr(i, j - i)), i});
            i = j;
            continue;
        }
        ++i;
    }
    // A WHERE beside UNION would filter one branch only. Wrapped, the condition covers the
    // combined rows, but it can name only the select's output columns.
    for (auto& w : words)
        if (w.w == "union" || w.w == "intersect" || w.w == "except")
            return "SELECT * FROM (" + sel + ") AS dv_narrowed WHERE " + cond;
    auto is_tail = [](const std::string& w) {
        return w == "group" || w == "having" || w == "order" || w == "limit" || w == "offset" ||
               w == "fetch" || w == "for" || w == "window";
    };
    size_t where = std::string::npos, tail = std::string::npos;
    for (auto& w : words) {
        if (w.w == "where" && where == std::string::npos && tail == std::string::npos) where = w.pos;
        else if (is_tail(w.w) && tail == std::string::npos) tail = w.pos;
    }
    // The old condition gets parentheses of its own so that its OR stays below the new AND:
    // "select a from t where x=1 or y=2 order by a" has where = 16 and body = 21, and becomes
    // "select a from t where (x=1 or y=2) AND (cond) order by a".
    if (where != std::string::npos) {
        size_t body = where + 5;
        size_t end = tail == std::string::npos ? n : tail;
        std::string old = trim(std::string_view(sel).substr(body, end - body));
        std::string r = sel.substr(0, body) + " (" + old + ") AND " + cond;
        if (tail != std::string::npos) r += " " + sel.substr(tail);
        return r;
    }
    if (tail != std::string::npos) return trim(std::string_view(sel).substr(0, tail)) + " WHERE " + cond + " " + sel.substr(tail);
    return sel + " WHERE " + cond;
}

bool is_plain_identifier(std::string_view s) {
    if (s.empty() || s.size() > 63) return false;
    if (!(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

bool is_qualified_identifier(std::string_view s) {
    if (s.empty()) return false;
    size_t start = 0;
    while (true) {
        size_t dot = s.find('.', start);
        if (!is_plain_identifier(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)))
            return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

// Double quotes inside the name are not doubled, so it has to pass is_plain_identifier first;
// equals_condition and plan_update see to that before they call.
std::string sql_identifier(std::string_view name) {
    std::string l = lower(name);
    for (auto* r : k_reserved)
        if (l == r) return "\"" + l + "\"";
    return l;
}

// Parts are quoted one by one, so public.Order becomes public."order"; quotes around the whole
// would make it a single name containing a dot.
std::string sql_qualified_identifier(std::string_view name) {
    std::string out;
    size_t start = 0;
    while (true) {
        size_t dot = name.find('.', start);
        out += sql_identifier(name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return out;
        out += '.';
        start = dot + 1;
    }
}

std::string sql_literal(const transaction& t, const value& v) {
    if (v.is_null()) return "NULL";
    switch (v.type()) {
        case value_type::integer:
        case value_type::number: return v.display();
        case value_type::boolean: return *v.boolean() ? "true" : "false";
        default: break;
    }
    std::string text = v.display();
    std::string q = t.quote_literal(text);
    if (!q.empty()) return q;
    // not connected: quoting that holds whatever standard_conforming_strings says
    bool backslash = text.find('\\') != std::string::npos;
    // The E form is used only when the text has a backslash, and each one is then doubled: C:\x
    // becomes E'C:\\x', while it's becomes 'it''s'.
    q = backslash ? "E'" : "'";
    for (char c : text) {
        if (c == '\'') q += '\'';
        if (c == '\\') q += '\\';
        q += c;
    }
    return q + "'";
}

// An empty list of pairs gives an empty string, which add_condition treats as no condition.
std::string equals_condition(const transaction& t, const std::vector<std::pair<std::string, value>>& pairs) {
    std::string out;
    for (auto& [col, v] : pairs) {
        if (!is_qualified_identifier(col)) throw std::invalid_argument("not a column name: " + col);
        if (!out.empty()) out += " AND ";
        out += sql_qualified_identifier(col);
        // In SQL "= NULL" is never true, so a null has to be tested with IS NULL.
        out += v.is_null() ? " IS NULL" : " = " + sql_literal(t, v);
    }
    return out;
}

}  // namespace otkup::host
