#include "host/dataview/data_view.h"

#include "host/dataview/collation.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <exception>
#include <thread>

#include "host/dataview/data_view_impl.h"
#include "host/dataview/data_view_fetch.h"
#include "host/dataview/format.h"
#include "host/dataview/sql_text.h"
#include "host/db/parse.h"

namespace otkup::host {
namespace {

constexpr unsigned k_bpchar_oid = 1042;

int clamp_scale(int s) { return s < 0 ? 0 : (s > decimal::max_scale ? decimal::max_scale : s); }

size_t utf8_length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// ---- database text to column storage ----

constexpr uint64_t k_pow10[] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL,
                                 100000000ULL, 1000000000ULL, 10000000000ULL};

// Plain numeric text ("-12.345") to a mantissa at `scale`, extra places rounded half away
// from zero. 1: valid but needs the exact path (18 digits or more, exponent); -1: not a number.
int parse_fixed(const char* s, size_t len, int scale, int64_t& out) {
    size_t i = 0;
    bool neg = false;
    if (len && (s[0] == '-' || s[0] == '+')) {
        neg = s[0] == '-';
        i = 1;
    }
    // no overflow checks per digit: more than 18 digits in all goes the exact way
    const size_t int_start = i;
    uint64_t m = 0;
    while (i < len && unsigned(s[i] - '0') < 10) m = m * 10 + unsigned(s[i++] - '0');
    const size_t int_digits = i - int_start;
    size_t frac_digits = 0;
    bool up = false, any_frac = false;
    if (i < len && s[i] == '.') {
        const size_t fs = ++i;
        while (i < len && i - fs < size_t(scale) && unsigned(s[i] - '0') < 10) m = m * 10 + unsigned(s[i++] - '0');
        frac_digits = i - fs;
        if (i < len && unsigned(s[i] - '0') < 10) {
            up = s[i] >= '5';
            while (i < len && unsigned(s[i] - '0') < 10) ++i;
        }
        any_frac = i > fs;
    }
    if (i != len) return (int_digits + frac_digits && (s[i] == 'e' || s[i] == 'E')) ? 1 : -1;
    if (!int_digits && !any_frac) return -1;
    if (int_digits + size_t(scale) > 18) return 1;
    m *= k_pow10[size_t(scale) - frac_digits];
    if (up) ++m;
    if (m == 0) neg = false;
    out = neg ? -int64_t(m) : int64_t(m);
    return 0;
}

// Any numeric text (exponents too) to an exact decimal at `scale`, rounded half away from zero.
std::optional<decimal> parse_exact(std::string_view s, int scale) {
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    std::string digits;
    long exp = 0;
    bool any = false, point = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (is_digit(c)) {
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
        for (; i < s.size() && is_digit(s[i]); ++i) {
            e = e * 10 + (s[i] - '0');
            edig = true;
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
        if (k < 0) digits.insert(digits.begin(), '1');
        else ++digits[size_t(k)];
    }
    size_t nz = digits.find_first_not_of('0');
    digits = nz == std::string::npos ? "0" : digits.substr(nz);
    if (int(digits.size()) <= scale) digits.insert(digits.begin(), size_t(scale) + 1 - digits.size(), '0');
    std::string text = (neg ? "-" : "") + digits.substr(0, digits.size() - size_t(scale));
    if (scale) text += "." + digits.substr(digits.size() - size_t(scale));
    auto d = decimal::parse(text);
    if (!d) return std::nullopt;
    return d->rescale(scale);
}

bool two_digits(const char* s, int& v) {
    if (!is_digit(s[0]) || !is_digit(s[1])) return false;
    v = (s[0] - '0') * 10 + (s[1] - '0');
    return true;
}

bool parse_iso_day(const char* s, size_t len, int32_t& days) {
    if (len < 10 || s[4] != '-' || s[7] != '-') return false;
    int y = 0;
    for (int k = 0; k < 4; ++k) {
        if (!is_digit(s[k])) return false;
        y = y * 10 + (s[k] - '0');
    }
    int m, d;
    if (!two_digits(s + 5, m) || !two_digits(s + 8, d)) return false;
    auto day = date::from_ymd(y, m, d);
    if (!day) return false;
    days = day->days();
    return true;
}

// "hh:mm:ss[.ffffff]" followed by an optional zone offset, which is ignored: the wall clock
// is what users see.
bool parse_iso_clock(const char* s, size_t len, int64_t& micros) {
    if (len < 8 || s[2] != ':' || s[5] != ':') return false;
    int h, mi, se;
    if (!two_digits(s, h) || !two_digits(s + 3, mi) || !two_digits(s + 6, se)) return false;
    if (h > 24 || mi > 59 || se > 60) return false;
    int64_t us = 0;
    size_t i = 8;
    if (i < len && s[i] == '.') {
        int64_t sc = 100000;
        for (++i; i < len && is_digit(s[i]); ++i, sc /= 10) us += (s[i] - '0') * sc;
    }
    if (i < len && s[i] != '+' && s[i] != '-') return false;
    micros = ((h * 60LL + mi) * 60 + se) * 1000000LL + us;
    return true;
}

// Stores one database text as cell i of a column sized for it; false when the text is no value
// of the column's type.
bool set_db_text(column_store& cs, size_t i, const char* s, size_t len, bool bpchar) {
    switch (cs.type) {
        case col_type::text: {
            if (bpchar)
                while (len && s[len - 1] == ' ') --len;  // char(n) padding
            size_t off = cs.chars.size();
            if (off + len > std::numeric_limits<uint32_t>::max()) return false;
            if (off + len > cs.chars.capacity()) cs.chars.reserve(cs.chars.capacity() + cs.chars.capacity() / 4 + len);
            cs.chars.insert(cs.chars.end(), s, s + len);
            cs.t[i] = {uint32_t(off), uint32_t(len)};
            return true;
        }
        case col_type::integer:
        case col_type::number: {
            int scale = cs.type == col_type::integer ? 0 : cs.scale;
            int64_t m = 0;
            int r = parse_fixed(s, len, scale, m);
            if (r < 0 && cs.type == col_type::integer && len == 1 && (s[0] == 't' || s[0] == 'f')) {
                m = s[0] == 't';
                r = 0;
            }
            if (r < 0) return false;
            if (r > 0) {
                auto d = parse_exact({s, len}, scale);
                if (!d) return false;
                cs.big[uint32_t(i)] = *d;
                m = k_big_number;
            }
            cs.n[i] = m;
            return true;
        }
        case col_type::date: {
            int32_t days;
            if (!parse_iso_day(s, len, days)) return false;
            if (len > 10 && s[10] != ' ' && s[10] != 'T') return false;
            cs.n[i] = days;
            return true;
        }
        case col_type::datetime: {
            int32_t days;
            if (!parse_iso_day(s, len, days)) return false;
            int64_t us = 0;
            if (len > 10) {
                if ((s[10] != ' ' && s[10] != 'T') || !parse_iso_clock(s + 11, len - 11, us)) return false;
            }
            cs.n[i] = int64_t(days) * k_micros_per_day + us;
            return true;
        }
        case col_type::time: {
            int64_t us = 0;
            if (!parse_iso_clock(s, len, us)) return false;
            cs.n[i] = us;
            return true;
        }
        case col_type::boolean: {
            std::string_view v(s, len);
            bool b;
            if (v == "t" || v == "true" || v == "1") b = true;
            else if (v == "f" || v == "false" || v == "0") b = false;
            else return false;
            cs.n[i] = b;
            return true;
        }
    }
    return false;
}

void append_null(column_store& cs) {
    if (cs.type == col_type::text) cs.t.push_back({});
    else cs.n.push_back(0);
    cs.null.push_back(1);
}

// Sizes a column for `rows` cells, all not null.
void size_for(column_store& cs, size_t rows) {
    if (cs.type == col_type::text) cs.t.resize(rows);
    else cs.n.resize(rows);
    cs.null.resize(rows);
}

value store_get(const column_store& cs, uint32_t s) {
    if (cs.null[s]) return {};
    if (cs.type == col_type::text) return value(std::string(cs.text(s)));
    int64_t n = cs.n[s];
    switch (cs.type) {
        case col_type::text: break;
        case col_type::integer:
            if (n == k_big_number) return value(cs.big.at(s));
            return value(static_cast<long long>(n));
        case col_type::number:
            if (n == k_big_number) return value(cs.big.at(s));
            return value(decimal::from_raw(n, cs.scale));
        case col_type::date: return value(date::from_days(int32_t(n)));
        case col_type::datetime: {
            int64_t d = n / k_micros_per_day, us = n % k_micros_per_day;
            if (us < 0) us += k_micros_per_day, --d;
            return value(datetime(date::from_days(int32_t(d)), us));
        }
        case col_type::time: return value(datetime(date(), n));
        case col_type::boolean: return value(n != 0);
    }
    return {};
}

// Converts a value to the column's type; nullopt (and why) when it cannot be.
std::optional<value> to_column(const column_def& cd, const value& v, std::string& why) {
    if (v.is_null()) return value();
    const auto& loc = workstation_locale();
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
            if (cd.width > 0 && utf8_length(s) > size_t(cd.width)) {
                why = "Tekst je duži od dozvoljenih " + std::to_string(cd.width) + " znakova.";
                return std::nullopt;
            }
            return value(std::move(s));
        }
        case col_type::integer: {
            auto d = number_of(v);
            if (!d) { why = "Neispravan broj."; return std::nullopt; }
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
        if (int64_t f = dt.micros_of_day() % 1000000) {
            char b[16];
            std::snprintf(b, sizeof b, ".%06lld", static_cast<long long>(f));
            s += b;
        }
        return value(s);
    }
    std::string s = v.to_sql_text().value_or("");
    if (v.type() == value_type::number && s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return value(s);
}

std::string db_name(const column_def& cd) { return cd.db_column.empty() ? cd.name : cd.db_column; }

void json_string(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", u);
            out += b;
        } else {
            out += c;
        }
    }
    out += '"';
}

struct parse_error {
    int row = -1;
    int column = -1;
    std::string text;
};

// Parses the columns `which` of a result into their stores, row by row (a row's cells lie
// together in the result). False with the first bad cell in `bad`.
bool parse_columns(const PGresult* res, const std::vector<int>& src, std::vector<column_store>& out,
                   const std::vector<size_t>& which, parse_error& bad) {
    const int nrows = PQntuples(res);
    std::vector<char> bpchar(which.size());
    for (size_t k = 0; k < which.size(); ++k) {
        auto& cs = out[which[k]];
        const int f = src[which[k]];
        bpchar[k] = PQftype(res, f) == k_bpchar_oid;
        size_for(cs, size_t(nrows));
        if (cs.type == col_type::text) {
            // the arena's size from a sample of rows: a pass over every row costs more than it saves
            size_t sampled = 0, bytes = 0;
            const int step = nrows > 512 ? nrows / 512 : 1;
            for (int row = 0; row < nrows; row += step, ++sampled) bytes += size_t(PQgetlength(res, row, f));
            if (sampled) cs.chars.reserve(bytes * size_t(nrows) / sampled * 51 / 50 + bytes / sampled * 64 + 64);
        }
    }
    for (int row = 0; row < nrows; ++row) {
        for (size_t k = 0; k < which.size(); ++k) {
            const int f = src[which[k]];
            size_t len = size_t(PQgetlength(res, row, f));
            if (len == 0 && PQgetisnull(res, row, f)) {  // a null has length 0: ask only then
                out[which[k]].null[size_t(row)] = 1;
                continue;
            }
            const char* s = PQgetvalue(res, row, f);
            if (!set_db_text(out[which[k]], size_t(row), s, len, bpchar[k])) {
                bad = {row, int(which[k]), std::string(s, std::min<size_t>(len, 40))};
                return false;
            }
        }
    }
    return true;
}

// Large results are parsed by a few threads, each taking some of the columns; a result is
// only read, and each store is written by one thread.
bool parse_result(const PGresult* res, const std::vector<int>& src, std::vector<column_store>& out, parse_error& bad) {
    const size_t ncols = out.size();
    const size_t cells = size_t(PQntuples(res)) * ncols;
    size_t threads = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 4, ncols, cells / 100000 + 1});
    std::vector<std::vector<size_t>> parts(std::max<size_t>(threads, 1));
    for (size_t c = 0; c < ncols; ++c) parts[c % parts.size()].push_back(c);
    if (parts.size() == 1) return parse_columns(res, src, out, parts[0], bad);
    std::vector<parse_error> errors(parts.size());
    std::vector<char> ok(parts.size(), 1);
    std::vector<std::exception_ptr> thrown(parts.size());
    auto work = [&](size_t p) {
        try {
            ok[p] = parse_columns(res, src, out, parts[p], errors[p]);
        } catch (...) {
            thrown[p] = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    for (size_t p = 1; p < parts.size(); ++p) pool.emplace_back(work, p);
    work(0);
    for (auto& th : pool) th.join();
    for (auto& e : thrown)
        if (e) std::rethrow_exception(e);
    bool all = true;
    for (size_t p = 0; p < parts.size(); ++p) {
        if (ok[p]) continue;
        if (all || errors[p].row < bad.row || (errors[p].row == bad.row && errors[p].column < bad.column)) bad = errors[p];
        all = false;
    }
    return all;
}

}  // namespace

// Where each definition column comes from in a result: the k-th column of a name takes the
// k-th result column of that name (two columns may share a name through a join).
bool result_columns(const data_view_def& def, const PGresult* res, std::vector<int>& src, std::string& missing) {
    const int nf = PQnfields(res);
    const auto& cols = def.columns;
    src.assign(cols.size(), -1);
    std::map<std::string, int> seen;
    for (size_t i = 0; i < cols.size(); ++i) {
        std::string name = lower(cols[i].name);
        int k = seen[name]++;
        int first = -1;
        for (int f = 0; f < nf; ++f) {
            if (lower(PQfname(res, f)) != name) continue;
            if (first < 0) first = f;
            if (k-- == 0) { src[i] = f; break; }
        }
        if (src[i] < 0) src[i] = first;
        if (src[i] < 0) {
            missing = "Kolona " + cols[i].name + " nije u rezultatu upita " + def.name + ".";
            return false;
        }
    }
    return true;
}

bool parse_rows(const PGresult* res, const std::vector<int>& src, std::vector<column_store>& out, long& bad_row,
                int& bad_column, std::string& bad_text) {
    parse_error bad;
    if (parse_result(res, src, out, bad)) return true;
    bad_row = bad.row;
    bad_column = bad.column;
    bad_text = bad.text;
    return false;
}

// ---- impl ----

value data_view::impl::get(uint32_t s, int c) const { return store_get(cols[size_t(c)], s); }

void data_view::impl::put(uint32_t s, int c, const value& v) {
    auto& cs = cols[size_t(c)];
    running.clear();
    cs.big.erase(s);
    if (v.is_null()) {
        cs.null[s] = 1;
        if (cs.type == col_type::text) cs.t[s] = {};
        else cs.n[s] = 0;
        return;
    }
    cs.null[s] = 0;
    switch (cs.type) {
        case col_type::text: {
            std::string t = v.text() ? *v.text() : v.display();
            // the arena only grows, except that the last cell may be rewritten in place
            size_t off = cs.t[s].off + cs.t[s].len == cs.chars.size() ? cs.t[s].off : cs.chars.size();
            if (off + t.size() > std::numeric_limits<uint32_t>::max()) throw std::length_error("text arena");
            cs.chars.resize(off);
            cs.chars.insert(cs.chars.end(), t.begin(), t.end());
            cs.t[s] = {uint32_t(off), uint32_t(t.size())};
            break;
        }
        case col_type::integer: {
            auto i = v.integer();
            if (i && *i != k_big_number) {
                cs.n[s] = *i;
            } else {
                cs.big[s] = v.num();
                cs.n[s] = k_big_number;
            }
            break;
        }
        case col_type::number: {
            decimal d = v.num().rescale(cs.scale);
            decimal::rep m = d.mantissa();
            if (m > decimal::rep(std::numeric_limits<int64_t>::max()) || m <= decimal::rep(k_big_number)) {
                cs.big[s] = d;
                cs.n[s] = k_big_number;
            } else {
                cs.n[s] = int64_t(m);
            }
            break;
        }
        case col_type::date: cs.n[s] = v.as_date()->days(); break;
        case col_type::datetime: {
            auto dt = *v.as_datetime();
            cs.n[s] = int64_t(dt.day().days()) * k_micros_per_day + dt.micros_of_day();
            break;
        }
        case col_type::time: cs.n[s] = v.as_datetime()->micros_of_day(); break;
        case col_type::boolean: cs.n[s] = v.boolean().value_or(false); break;
    }
}

uint32_t data_view::impl::add_slot() {
    uint32_t s = uint32_t(status.size());
    for (auto& cs : cols) append_null(cs);
    status.push_back(row_status::new_row);
    return s;
}

void data_view::impl::clear() {
    fetch.reset();
    for (auto& cs : cols) cs.clear();
    rows.clear();
    deleted.clear();
    status.clear();
    originals.clear();
    assigned.clear();
    running.clear();
}

// ---- data_view ----

namespace {
std::vector<column_store> stores_of(const data_view_def& d) {
    std::vector<column_store> cols(d.columns.size());
    for (size_t i = 0; i < cols.size(); ++i) {
        cols[i].type = d.columns[i].type;
        cols[i].scale = d.columns[i].type == col_type::number ? clamp_scale(d.columns[i].scale) : 0;
    }
    return cols;
}
std::shared_ptr<const data_view_def> def_or_empty(std::shared_ptr<const data_view_def> d) {
    return d ? d : std::make_shared<const data_view_def>();
}
}  // namespace

std::vector<column_store> empty_stores(const data_view_def& def) { return stores_of(def); }

data_view::data_view(std::shared_ptr<const data_view_def> def) : def_(def_or_empty(std::move(def))), p_(std::make_unique<impl>()) {
    p_->cols = stores_of(*def_);
}

data_view::data_view(std::string_view registered_name) : data_view(find_data_view(registered_name)) {}

data_view::~data_view() = default;

void data_view::set_def(std::shared_ptr<const data_view_def> def) {
    def_ = def_or_empty(std::move(def));
    p_->clear();
    p_->cols = stores_of(*def_);
    p_->select.clear();
    p_->select_set = false;
    p_->last_args.clear();
    p_->db_types.clear();
    current_ = 0;
    for (auto* o : p_->observers) o->dv_reset();
}

const std::vector<value>& data_view::last_arguments() const { return p_->last_args; }

void data_view::bound_select(const std::vector<value>& args, std::string& sql, std::vector<value>& params) {
    if (!args.empty() || def_->arguments.empty()) p_->last_args = args;
    const auto& a = p_->last_args;
    rewritten_sql rw = rewrite_arguments(select_text(), def_->arguments);
    params.clear();
    params.reserve(rw.params.size());
    for (int idx : rw.params) {
        value v = size_t(idx) < a.size() ? a[size_t(idx)] : value();
        // typed as the argument is declared, bound in the database's text: 5.00 for a number
        // argument compared with a bigint column binds as 5
        column_def as;
        as.type = def_->arguments[size_t(idx)].type;
        as.scale = decimal::max_scale;
        std::string why;
        if (auto typed = to_column(as, v, why)) v = param_of(as.type, *typed);
        params.push_back(std::move(v));
    }
    sql = std::move(rw.sql);
}

long data_view::retrieve(const std::vector<value>& args) {
    auto& t = tx();
    p_->fetch.reset();
    std::string sql;
    std::vector<value> params;
    bound_select(args, sql, params);

    auto fail = [&](std::string text) {
        if (!text.empty()) {
            t.sqlcode = sql_error;
            t.sqlnrows = 0;
            t.sqlerrtext = std::move(text);
            t.sqlstate = "XX000";
        }
        reset();
        return -1L;
    };

    result r = t.exec(sql, params);
    if (!r.ok() || !r.handle()) return fail({});
    PGresult* res = r.handle();
    const int nrows = PQntuples(res);

    std::vector<int> src;
    std::string missing;
    if (!result_columns(*def_, res, src, missing)) return fail(missing);

    std::vector<std::pair<unsigned, int>> types;
    for (int f : src) types.emplace_back(PQftype(res, f), PQfmod(res, f));
    std::vector<column_store> fresh = stores_of(*def_);
    parse_error bad;
    if (!parse_result(res, src, fresh, bad))
        return fail("Vrednost \"" + bad.text + "\" kolone " + def_->columns[size_t(bad.column)].name + " (red " +
                    std::to_string(bad.row + 1) + ") nije ispravna za tip kolone u " + def_->name + ".");
    r = result{};  // the libpq result is no longer needed

    p_->clear();
    p_->cols = std::move(fresh);
    p_->db_types = std::move(types);
    p_->status.assign(size_t(nrows), row_status::not_modified);
    p_->rows.resize(size_t(nrows));
    for (int i = 0; i < nrows; ++i) p_->rows[size_t(i)] = uint32_t(i);
    if (!def_->sort.empty()) {
        long keep = current_;
        current_ = 0;
        sort_rows(def_->sort);
        current_ = keep;
    }
    long old = current_;
    current_ = nrows > 0 ? 1 : 0;
    for (auto* o : p_->observers) o->dv_reset();
    if (old != current_)
        for (auto* o : p_->observers) o->dv_current_row_changed(current_);
    return nrows;
}

void data_view::reset() {
    p_->clear();
    long old = current_;
    current_ = 0;
    for (auto* o : p_->observers) o->dv_reset();
    if (old != 0)
        for (auto* o : p_->observers) o->dv_current_row_changed(0);
}

long data_view::row_count() const {
    if (p_->fetch) p_->finish_fetch();
    return long(p_->rows.size());
}
long data_view::deleted_count() const { return long(p_->deleted.size()); }

long data_view::modified_count() const {
    long n = 0;
    for (uint32_t s : p_->rows) {
        auto st = p_->status[s];
        if (st == row_status::new_modified || (st == row_status::data_modified && p_->changes(s))) ++n;
    }
    return n + long(p_->deleted.size());
}

row_status data_view::status(long row) const {
    return p_->valid_row(row) ? p_->status[p_->slot(row)] : row_status::not_modified;
}

void data_view::set_status(long row, row_status s) {
    if (!p_->valid_row(row)) return;
    uint32_t slot = p_->slot(row);
    p_->status[slot] = s;
    if (s == row_status::not_modified || s == row_status::new_row) p_->originals.erase(slot);
}

namespace {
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
    if (init.size() >= 2 && (init.front() == '\'' || init.front() == '"') && init.back() == init.front())
        init = init.substr(1, init.size() - 2);
    for (auto& c : cd.codes)
        if (c.data.display() == init) return c.data;
    std::string why;
    return to_column(cd, value(init), why);
}
}  // namespace

long data_view::insert_row(long before) {
    uint32_t s = p_->add_slot();
    for (size_t c = 0; c < def_->columns.size(); ++c) {
        std::string why;
        if (auto v = initial_value(def_->columns[c])) {
            if (auto typed = to_column(def_->columns[c], *v, why)) p_->put(s, int(c), *typed);
        }
    }
    long row = (before <= 0 || before > row_count()) ? row_count() + 1 : before;
    p_->rows.insert(p_->rows.begin() + (row - 1), s);
    p_->running.clear();
    for (auto* o : p_->observers) o->dv_rows_inserted(row, 1);
    if (current_ == 0) {
        current_ = row;
        for (auto* o : p_->observers) o->dv_current_row_changed(current_);
    } else if (current_ >= row) {
        ++current_;
        for (auto* o : p_->observers) o->dv_current_row_changed(current_);
    }
    return row;
}

bool data_view::delete_row(long row) {
    if (!p_->valid_row(row)) return false;
    uint32_t s = p_->slot(row);
    p_->rows.erase(p_->rows.begin() + (row - 1));
    auto st = p_->status[s];
    if (st == row_status::new_row || st == row_status::new_modified) {
        p_->originals.erase(s);
        p_->assigned.erase(s);
    }
    else p_->deleted.push_back(s);
    p_->running.clear();
    for (auto* o : p_->observers) o->dv_rows_deleted(row, 1);
    long old = current_;
    if (current_ > row) --current_;
    if (current_ > row_count()) current_ = row_count();
    if (old != current_)
        for (auto* o : p_->observers) o->dv_current_row_changed(current_);
    return true;
}

value data_view::get_item(long row, int column) const {
    if (!p_->valid_row(row) || column < 0) return {};
    int ncols = int(def_->columns.size());
    if (column < ncols) return p_->get(p_->slot(row), column);
    size_t k = size_t(column - ncols);
    if (k >= def_->computed.size() || !def_->computed[k].expr) return {};
    return def_->computed[k].expr(row_ctx(*this, row));
}

value data_view::get_item(long row, std::string_view column) const {
    int c = def_->column_index(column);
    if (c >= 0) return get_item(row, c);
    int k = def_->computed_index(column);
    if (k >= 0) return get_item(row, int(def_->columns.size()) + k);
    return {};
}

std::string data_view::get_item_string(long row, std::string_view column) const {
    value v = get_item(row, column);
    if (auto t = v.text()) return *t;
    return v.display();
}

decimal data_view::get_item_number(long row, std::string_view column) const { return get_item(row, column).num(); }

std::optional<date> data_view::get_item_date(long row, std::string_view column) const {
    return get_item(row, column).as_date();
}

// Stores a typed value into every column of that name, recording originals and status.
bool data_view::store(long row, int column, const value& typed) {
    uint32_t s = p_->slot(row);
    const auto& name = def_->columns[size_t(column)].name;
    bool changed_any = false;
    for (size_t c = 0; c < def_->columns.size(); ++c) {
        if (int(c) != column && def_->columns[c].name != name) continue;
        value cur = p_->get(s, int(c));
        if (cur == typed) continue;
        auto& orig = p_->originals[s];
        bool have = std::any_of(orig.begin(), orig.end(), [&](auto& p) { return p.first == int(c); });
        if (!have) orig.emplace_back(int(c), std::move(cur));
        p_->put(s, int(c), typed);
        changed_any = true;
        for (auto* o : p_->observers) o->dv_item_changed(row, int(c));
    }
    if (changed_any) {
        auto& st = p_->status[s];
        if (st == row_status::not_modified) st = row_status::data_modified;
        else if (st == row_status::new_row) st = row_status::new_modified;
    }
    return true;
}

bool data_view::set_item(long row, std::string_view column, const value& v) {
    int c = def_->column_index(column);
    if (c < 0 || !p_->valid_row(row)) return false;
    std::string why;
    auto typed = to_column(def_->columns[size_t(c)], v, why);
    if (!typed) return false;
    return store(row, c, *typed);
}

value data_view::original_item(long row, std::string_view column) const {
    int c = def_->column_index(column);
    if (c < 0 || !p_->valid_row(row)) return {};
    uint32_t s = p_->slot(row);
    if (auto ch = p_->changes(s))
        for (auto& [col, v] : *ch)
            if (col == c) return v;
    return p_->get(s, c);
}

bool data_view::item_changed(long row, int column) const {
    if (!p_->valid_row(row)) return false;
    if (auto ch = p_->changes(p_->slot(row)))
        for (auto& p : *ch)
            if (p.first == column) return true;
    return false;
}

// What the database column can hold, checked at typing so that the save stores what the
// buffer shows: whole numbers within their type, numbers within their precision and scale.
bool data_view::fits_db_type(int column, value& v, std::string& why) const {
    const column_def& cd = def_->columns[size_t(column)];
    if (v.is_null() || (cd.type != col_type::integer && cd.type != col_type::number)) return true;
    if (p_->db_types.empty()) {
        std::vector<transaction::column_info> info;
        rewritten_sql rw = rewrite_arguments(select_text(), def_->arguments);
        if (!tx().describe(rw.sql, info)) {
            // no database to ask: only our own limits (asked again once connected)
            if (tx().connected()) p_->db_types.assign(def_->columns.size(), {0, -1});
            return true;
        }
        std::map<std::string, int> seen;
        for (const auto& c : def_->columns) {
            std::string name = lower(c.name);
            int k = seen[name]++;
            std::pair<unsigned, int> t{0, -1}, first{0, -1};
            bool have_first = false;
            for (const auto& f : info) {
                if (lower(f.name) != name) continue;
                if (!have_first) first = {f.oid, f.typmod}, have_first = true;
                if (k-- == 0) { t = {f.oid, f.typmod}; break; }
            }
            p_->db_types.push_back(t.first ? t : first);
        }
    }
    auto [oid, mod] = p_->db_types[size_t(column)];
    decimal d = v.num();
    decimal limit;
    if (oid == 21) limit = decimal(32768);
    else if (oid == 23) limit = decimal(2147483648LL);
    else if (oid == 1700 && mod >= 4) {
        int precision = ((mod - 4) >> 16) & 0xffff, scale = (mod - 4) & 0xffff;
        if (scale < d.scale()) {
            d = d.round(scale);  // the database would round it: the buffer holds what it keeps
            v = value(d);
        }
        if (precision - scale > 27) return true;  // wider than any decimal we hold
        limit = decimal(1);
        for (int i = 0; i < precision - scale; ++i) limit *= decimal(10);
        if (d.abs() >= limit) {
            why = "Broj je prevelik (najviše " + std::to_string(precision - scale) + " cifara pre zareza).";
            return false;
        }
        return true;
    } else
        return true;
    bool fits = oid == 21 || oid == 23 ? (d >= -limit && d < limit) : true;
    if (!fits) why = "Broj je van dozvoljenog opsega.";
    return fits;
}

edit_result data_view::accept_text(long row, std::string_view column, std::string_view text) {
    edit_result r;
    int c = def_->column_index(column);
    if (c < 0) { r.message = "Nepoznata kolona " + std::string(column) + "."; return r; }
    if (!p_->valid_row(row)) { r.message = "Nema reda."; return r; }
    const column_def& cd = def_->columns[size_t(c)];
    value v;
    std::string typed = trim(text);
    // text that is not of the column's type: the column's own rule, when it refuses it too,
    // says why in its own words
    auto own_message = [&]() -> std::optional<std::string> {
        if (cd.rule && !cd.rule_message.empty() && !cd.rule(row_ctx(*this, row, cd.name, std::string(text))))
            return cd.rule_message;
        return std::nullopt;
    };
    if (!cd.codes.empty() && !typed.empty()) {
        const code_item* hit = nullptr;
        for (auto& ci : cd.codes)
            if (trim(ci.display) == typed) { hit = &ci; break; }
        if (!hit)
            for (auto& ci : cd.codes)
                if (lower(trim(ci.display)) == lower(typed)) { hit = &ci; break; }
        if (!hit)
            for (auto& ci : cd.codes)
                if (ci.data.display() == typed) { hit = &ci; break; }
        if (!hit) { r.message = "Vrednost nije na listi."; return r; }
        v = hit->data;
    } else if (!typed.empty()) {
        parsed_text p = parse_edit(text, cd.type, cd.edit_mask, cd.scale);
        if (!p.ok) { r.message = own_message().value_or(p.message); return r; }
        v = std::move(p.v);
    }
    std::string why;
    auto stored = to_column(cd, v, why);
    if (!stored || !fits_db_type(c, *stored, why)) { r.message = own_message().value_or(why); return r; }
    if (stored->is_null() && cd.required) {
        r.message = cd.rule_message.empty() ? "Podatak je obavezan." : cd.rule_message;
        return r;
    }
    if (cd.rule && !cd.rule(row_ctx(*this, row, cd.name, std::string(text)))) {
        r.message = cd.rule_message.empty() ? "Vrednost nije ispravna." : cd.rule_message;
        return r;
    }
    store(row, c, *stored);
    r.accepted = true;
    return r;
}

std::string data_view::display_text(long row, std::string_view column) const {
    int c = def_->column_index(column);
    if (c >= 0) {
        const column_def& cd = def_->columns[size_t(c)];
        value v = get_item(row, c);
        if (!cd.codes.empty() && !cd.check_box && !v.is_null())
            for (auto& ci : cd.codes)
                if (!ci.data.is_null() && compare(ci.data, v) == 0) return ci.display;
        // a number with an edit mask and no display format shows through its mask
        if (trim(cd.format).empty() && !trim(cd.edit_mask).empty() &&
            (cd.type == col_type::number || cd.type == col_type::integer))
            return format_value(v, cd.type, cd.edit_mask);
        return format_value(v, cd.type, cd.format);
    }
    int k = def_->computed_index(column);
    if (k < 0) return {};
    const auto& cf = def_->computed[size_t(k)];
    return format_value(get_item(row, int(def_->columns.size()) + k), cf.type, cf.format);
}

std::string data_view::edit_text(long row, std::string_view column) const {
    int c = def_->column_index(column);
    if (c < 0) return display_text(row, column);
    const column_def& cd = def_->columns[size_t(c)];
    value v = get_item(row, c);
    if (!cd.codes.empty() && !cd.check_box && !v.is_null())
        for (auto& ci : cd.codes)
            if (!ci.data.is_null() && compare(ci.data, v) == 0) return ci.display;
    return format_edit(v, cd.type, cd.edit_mask);
}

void data_view::set_current_row(long row) {
    if (row < 0) row = 0;
    if (row > rows_arrived() && row > row_count()) row = row_count();
    if (row == current_) return;
    current_ = row;
    for (auto* o : p_->observers) o->dv_current_row_changed(current_);
}

long data_view::find(const std::function<bool(const row_ctx&)>& pred, long start, long end) const {
    long n = row_count();
    if (end < 0 || end > n) end = n;
    if (start < 1) start = 1;
    if (start > n) start = n;
    if (n == 0) return 0;
    if (start <= end) {
        for (long r = start; r <= end; ++r)
            if (pred(row_ctx(*this, r))) return r;
    } else {
        for (long r = start; r >= end && r >= 1; --r)
            if (pred(row_ctx(*this, r))) return r;
    }
    return 0;
}

namespace {
int compare_cells(const column_store& cs, uint32_t a, uint32_t b) {
    bool na = cs.null[a], nb = cs.null[b];
    if (na || nb) return na && nb ? 0 : (na ? -1 : 1);
    if (cs.type == col_type::text) {
        int c = cs.text(a).compare(cs.text(b));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    int64_t x = cs.n[a], y = cs.n[b];
    if (x == k_big_number || y == k_big_number) return compare(store_get(cs, a), store_get(cs, b));
    return x < y ? -1 : (x > y ? 1 : 0);
}
}  // namespace

void data_view::sort_rows(const std::vector<std::pair<std::string, bool>>& keys) {
    struct key {
        int col = -1;                   // stored column
        std::vector<value> computed;    // by slot, for computed fields
        std::vector<int> text;          // by slot, for text columns: the place in the alphabet
        bool asc = true;
    };
    std::vector<key> ks;
    for (auto& [name, asc] : keys) {
        key k;
        k.asc = asc;
        k.col = def_->column_index(name);
        if (k.col < 0) {
            if (def_->computed_index(name) < 0) continue;
            k.computed.resize(p_->status.size());
            for (long r = 1; r <= row_count(); ++r) k.computed[p_->slot(r)] = get_item(r, name);
        } else if (const column_store& cs = p_->cols[size_t(k.col)]; cs.type == col_type::text) {
            std::vector<std::string_view> texts(p_->status.size());
            for (long r = 1; r <= row_count(); ++r)
                if (uint32_t s = p_->slot(r); !cs.null[s]) texts[s] = cs.text(s);
            k.text = collation_ranks(texts);
        }
        ks.push_back(std::move(k));
    }
    if (ks.empty()) return;
    uint32_t cur = current_ > 0 ? p_->slot(current_) : 0;
    std::stable_sort(p_->rows.begin(), p_->rows.end(), [&](uint32_t a, uint32_t b) {
        for (auto& k : ks) {
            int c = 0;
            if (!k.text.empty()) {
                const column_store& cs = p_->cols[size_t(k.col)];
                if (cs.null[a] || cs.null[b]) c = cs.null[a] == cs.null[b] ? 0 : (cs.null[a] ? -1 : 1);
                else c = k.text[a] < k.text[b] ? -1 : (k.text[a] > k.text[b] ? 1 : 0);
            } else {
                c = k.col >= 0 ? compare_cells(p_->cols[size_t(k.col)], a, b) : compare(k.computed[a], k.computed[b]);
            }
            if (c != 0) return k.asc ? c < 0 : c > 0;
        }
        return false;
    });
    p_->running.clear();
    if (current_ > 0) current_ = long(std::find(p_->rows.begin(), p_->rows.end(), cur) - p_->rows.begin()) + 1;
}

void data_view::sort(const std::vector<std::pair<std::string, bool>>& keys) {
    if (p_->fetch) p_->finish_fetch();
    long old = current_;
    sort_rows(keys);
    for (auto* o : p_->observers) o->dv_reset();
    if (old != current_)
        for (auto* o : p_->observers) o->dv_current_row_changed(current_);
}

decimal data_view::sum(std::string_view column) const {
    if (p_->fetch) p_->finish_fetch();
    int c = def_->column_index(column);
    if (c >= 0) {
        const auto& cs = p_->cols[size_t(c)];
        if (cs.type != col_type::number && cs.type != col_type::integer) return decimal();
        __int128 acc = 0;
        decimal extra;
        for (uint32_t s : p_->rows) {
            if (cs.null[s]) continue;
            if (cs.n[s] == k_big_number) extra += cs.big.at(s);
            else acc += cs.n[s];
        }
        return decimal::from_raw(acc, cs.scale) + extra;
    }
    decimal total;
    if (def_->computed_index(column) < 0) return total;
    for (long r = 1; r <= row_count(); ++r) total += get_item(r, column).num();
    return total;
}

namespace {
value extreme(const data_view& dv, std::string_view column, int sign) {
    value best;
    int c = dv.def().column_index(column);
    auto& in = dv.internals();
    if (in.fetch) in.finish_fetch();
    if (c >= 0) {
        const auto& cs = in.cols[size_t(c)];
        bool have = false;
        uint32_t bs = 0;
        for (uint32_t s : in.rows) {
            if (cs.null[s]) continue;
            if (!have || compare_cells(cs, s, bs) * sign > 0) bs = s, have = true;
        }
        return have ? store_get(cs, bs) : value();
    }
    for (long r = 1; r <= dv.row_count(); ++r) {
        value v = dv.get_item(r, column);
        if (v.is_null()) continue;
        if (best.is_null() || compare(v, best) * sign > 0) best = std::move(v);
    }
    return best;
}
}  // namespace

value data_view::max(std::string_view column) const { return extreme(*this, column, 1); }
value data_view::min(std::string_view column) const { return extreme(*this, column, -1); }

std::string data_view::select_text() const { return p_->select_set ? p_->select : def_->select; }

void data_view::set_select(std::string sql) {
    p_->select = std::move(sql);
    p_->select_set = true;
}

std::string data_view::describe(std::string_view what_in) const {
    std::string what = trim(what_in);
    std::string l = lower(what);
    auto ends_with = [&](std::string_view s) { return l.size() >= s.size() && l.compare(l.size() - s.size(), s.size(), s) == 0; };
    if (ends_with(".select")) return select_text();
    if (l.rfind("evaluate(", 0) == 0) {
        // Evaluate('Fn(col)', row)
        size_t q1 = what.find('\''), q2 = what.find('\'', q1 + 1);
        if (q1 == std::string::npos || q2 == std::string::npos) return "!";
        std::string expr = trim(std::string_view(what).substr(q1 + 1, q2 - q1 - 1));
        size_t p1 = expr.find('('), p2 = expr.rfind(')');
        if (p1 == std::string::npos || p2 == std::string::npos || p2 < p1) return "!";
        std::string fn = lower(trim(expr.substr(0, p1)));
        std::string arg = trim(expr.substr(p1 + 1, p2 - p1 - 1));
        // "x for all" is what the aggregates of screens mean anyway
        if (auto f = lower(arg).find(" for "); f != std::string::npos) arg = trim(arg.substr(0, f));
        if (def_->column_index(arg) < 0 && def_->computed_index(arg) < 0) return "!";
        // numbers as plain text without trailing fraction zeros ("12.5", "0")
        auto plain = [](const decimal& d) {
            std::string t = d.to_string();
            if (t.find('.') != std::string::npos) {
                while (t.back() == '0') t.pop_back();
                if (t.back() == '.') t.pop_back();
            }
            return t == "-0" ? std::string("0") : t;
        };
        if (fn == "sum") return plain(sum(arg));
        if (fn == "max" || fn == "min") {
            value v = fn == "max" ? max(arg) : min(arg);
            if (auto d = v.number()) return plain(*d);
            return v.display();
        }
        if (fn == "count") {
            long n = 0;
            for (long r = 1; r <= row_count(); ++r)
                if (!get_item(r, arg).is_null()) ++n;
            return std::to_string(n);
        }
        return "!";
    }
    if (l == "column.count") return std::to_string(def_->columns.size());
    size_t dot = l.rfind('.');
    if (dot == std::string::npos) return "!";
    std::string obj = what.substr(0, dot), prop = l.substr(dot + 1);
    const column_def* cd = nullptr;
    if (!obj.empty() && obj[0] == '#') {
        char* end = nullptr;
        long n = std::strtol(obj.c_str() + 1, &end, 10);
        if (end && *end == 0 && n >= 1 && n <= long(def_->columns.size())) cd = &def_->columns[size_t(n - 1)];
    } else {
        cd = def_->column(obj);
    }
    if (!cd) return "!";
    if (prop == "name") return cd->name;
    if (prop == "coltype") {
        switch (cd->type) {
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

int data_view::update() { return update(true); }

void data_view::reset_update() {
    // the row as the database now holds it is what the next update compares with
    std::vector<std::pair<long, int>> shown;
    for (auto& [s, c, v] : p_->refreshed) {
        auto at = std::find(p_->rows.begin(), p_->rows.end(), s);
        if (at == p_->rows.end()) continue;
        if (p_->get(s, c) == v) continue;
        p_->put(s, c, v);
        shown.emplace_back(long(at - p_->rows.begin()) + 1, c);
    }
    p_->refreshed.clear();
    p_->running.clear();
    for (auto& [row, c] : shown)
        for (auto* o : p_->observers) o->dv_item_changed(row, c);
    for (uint32_t s : p_->rows) p_->status[s] = row_status::not_modified;
    p_->deleted.clear();
    p_->originals.clear();
    p_->assigned.clear();
}

int data_view::update(bool reset_flags) {
    auto& t = tx();
    const auto& d = *def_;
    auto fail = [&](std::string text) {
        t.sqlcode = sql_error;
        t.sqlnrows = 0;
        t.sqlerrtext = std::move(text);
        t.sqlstate = "XX000";
        return -1;
    };
    auto done = [&] {
        if (reset_flags) reset_update();
        t.sqlcode = sql_ok;
        t.sqlerrtext.clear();
        t.sqlstate.clear();
        return 1;
    };
    // anything to write: deletions, new rows, changed updatable columns
    bool work = !p_->deleted.empty();
    for (uint32_t s : p_->rows) {
        if (work) break;
        if (p_->status[s] == row_status::new_modified) work = true;
        else if (auto ch = p_->changes(s); ch && p_->status[s] == row_status::data_modified)
            for (auto& c : *ch)
                if (d.columns[size_t(c.first)].updatable) work = true;
    }
    if (!work) return done();
    if (d.update_table.empty()) return fail("Podaci " + d.name + " se ne mogu menjati.");
    if (!is_qualified_identifier(d.update_table)) return fail("Neispravan naziv tabele u " + d.name + ".");
    std::vector<int> keys;
    for (size_t c = 0; c < d.columns.size(); ++c) {
        const auto& cd = d.columns[c];
        if ((cd.key || cd.updatable) && !is_plain_identifier(db_name(cd)))
            return fail("Neispravan naziv kolone " + db_name(cd) + " u " + d.name + ".");
        if (cd.key) keys.push_back(int(c));
    }
    if (keys.empty()) return fail("Podaci " + d.name + " nemaju ključ za upis.");
    // one column per database column (two view columns may share one)
    auto unique_cols = [&](auto&& pick) {
        std::vector<int> out;
        std::map<std::string, size_t> at;
        for (size_t c = 0; c < d.columns.size(); ++c) {
            if (!pick(int(c))) continue;
            std::string n = lower(db_name(d.columns[c]));
            if (auto it = at.find(n); it != at.end()) continue;
            at[n] = out.size();
            out.push_back(int(c));
        }
        return out;
    };
    const std::string table = sql_qualified_identifier(d.update_table);
    std::vector<statement> stmts;
    // What a statement reads back: keys the database assigned to a new row (`cols`, taken at
    // once), and the compared columns as written (`refresh`, taken when the changes are
    // forgotten), starting at result column `offset`. A grouped update answers one row per
    // element of `slots`, numbered by its `ord` column (result column 1).
    struct returned {
        uint32_t slot = 0;
        std::vector<int> cols;
        std::vector<int> refresh;
        int offset = 0;
        std::vector<uint32_t> slots;
    };
    std::map<size_t, returned> returning;  // statement index -> what it reads back
    std::vector<bool> guarded;              // statement fails when its row is gone or changed
    p_->refreshed.clear();

    // The row as this data view read it: the value before an unsaved change, else the value.
    auto as_read = [&](uint32_t s, int c) {
        if (auto ch = p_->changes(s))
            for (auto& [col, ov] : *ch)
                if (col == c) return ov;
        return p_->get(s, c);
    };
    // Optimistic concurrency: a row is written only while the update table's updatable columns
    // still hold what was read. Joined columns are never compared; neither are times, whose
    // text round trip is not exact. Numbers compare at the column's decimals.
    const std::vector<int> compared = unique_cols([&](int c) {
        const auto& cd = d.columns[size_t(c)];
        return cd.updatable && !cd.key && cd.type != col_type::datetime && cd.type != col_type::time;
    });
    auto same = [&](int c, const std::string& lhs, const std::string& rhs) {
        const auto& cd = d.columns[size_t(c)];
        if (cd.type == col_type::number) {
            const std::string sc = std::to_string(cd.scale);
            return "round((" + lhs + ")::numeric, " + sc + ") IS NOT DISTINCT FROM round((" + rhs + ")::numeric, " + sc + ")";
        }
        return lhs + " IS NOT DISTINCT FROM " + rhs;
    };
    auto key_where = [&](uint32_t s, statement& st) {
        std::string w;
        for (int k : keys) {
            value v = as_read(s, k);
            if (!w.empty()) w += " AND ";
            w += sql_identifier(db_name(d.columns[size_t(k)]));
            if (v.is_null()) {
                w += " IS NULL";
            } else {
                st.params.push_back(param_of(d.columns[size_t(k)].type, v));
                w += " = $" + std::to_string(st.params.size());
            }
        }
        for (int c : compared) {
            st.params.push_back(param_of(d.columns[size_t(c)].type, as_read(s, c)));
            w += " AND " + same(c, sql_identifier(db_name(d.columns[size_t(c)])), "$" + std::to_string(st.params.size()));
        }
        return w;
    };
    std::string returning_list;
    for (int c : compared) {
        if (!returning_list.empty()) returning_list += ", ";
        returning_list += "t." + sql_identifier(db_name(d.columns[size_t(c)]));
    }

    // Rows whose key is unchanged and not null are written in groups: one statement for all
    // deletions and one for each set of changed columns, the values handed over as one JSON
    // parameter and typed by the table's own row type.
    auto groupable = [&](uint32_t s) {
        for (int k : keys) {
            if (p_->cols[size_t(k)].null[s]) return false;
            if (auto ch = p_->changes(s))
                for (auto& p : *ch)
                    if (p.first == k) return false;
        }
        return true;
    };
    auto json_object = [&](std::string& j, uint32_t s, const std::vector<int>& fields, bool read) {
        j += '{';
        for (size_t f = 0; f < fields.size(); ++f) {
            const auto& cd = d.columns[size_t(fields[f])];
            if (f) j += ',';
            json_string(j, lower(db_name(cd)));
            j += ':';
            value v = param_of(cd.type, read ? as_read(s, fields[f]) : p_->get(s, fields[f]));
            if (v.is_null()) j += "null";
            else json_string(j, *v.text());
        }
        j += '}';
    };
    auto join_on = [&](const std::string& alias) {
        std::string w;
        for (int k : keys) {
            if (!w.empty()) w += " AND ";
            std::string n = sql_identifier(db_name(d.columns[size_t(k)]));
            w += "t." + n + " = " + alias + "." + n;
        }
        for (int c : compared) {
            std::string n = sql_identifier(db_name(d.columns[size_t(c)]));
            w += " AND " + same(c, "t." + n, alias + "." + n);
        }
        return w;
    };
    std::vector<int> key_and_compared = keys;
    key_and_compared.insert(key_and_compared.end(), compared.begin(), compared.end());

    std::vector<uint32_t> group_del;
    for (uint32_t s : p_->deleted)
        if (groupable(s)) group_del.push_back(s);
    if (group_del.size() < 2) group_del.clear();
    for (uint32_t s : p_->deleted) {
        if (!group_del.empty() && groupable(s)) continue;
        statement st;
        std::string w = key_where(s, st);
        // a row another user deleted or changed meanwhile fails the whole update
        st.sql = "WITH u AS (DELETE FROM " + table + " WHERE " + w + " RETURNING 1) SELECT 1 / (count(*) >= 1)::int FROM u";
        stmts.push_back(std::move(st));
        guarded.push_back(true);
    }
    if (!group_del.empty()) {
        statement st;
        std::string j = "[";
        for (size_t i = 0; i < group_del.size(); ++i) {
            if (i) j += ',';
            json_object(j, group_del[i], key_and_compared, true);
        }
        j += ']';
        st.sql = "WITH u AS (DELETE FROM " + table + " AS t USING jsonb_populate_recordset(NULL::" + table +
                 ", $1::jsonb) AS v WHERE " + join_on("v") + " RETURNING 1) SELECT 1 / (count(*) >= $2)::int FROM u";
        st.params = {value(j), value(std::to_string(group_del.size()))};
        stmts.push_back(std::move(st));
        guarded.push_back(true);
    }

    // changed updatable columns of each modified row
    std::vector<std::pair<uint32_t, std::vector<int>>> modified;
    for (uint32_t s : p_->rows) {
        if (p_->status[s] != row_status::data_modified) continue;
        auto ch = p_->changes(s);
        if (!ch) continue;
        auto changed = [&](int c) {
            if (!d.columns[size_t(c)].updatable) return false;
            for (auto& p : *ch)
                if (p.first == c) return true;
            return false;
        };
        std::vector<int> set = unique_cols(changed);
        if (!set.empty()) modified.emplace_back(s, std::move(set));
    }
    std::map<std::vector<int>, std::vector<uint32_t>> groups;
    for (auto& [s, set] : modified)
        if (groupable(s)) groups[set].push_back(s);
    for (auto it = groups.begin(); it != groups.end();) it = it->second.size() < 2 ? groups.erase(it) : std::next(it);
    for (auto& [s, set] : modified) {
        auto g = groups.find(set);
        if (g != groups.end() && groupable(s)) continue;
        statement st;
        std::string sets;
        for (int c : set) {
            st.params.push_back(param_of(d.columns[size_t(c)].type, p_->get(s, c)));
            if (!sets.empty()) sets += ", ";
            sets += sql_identifier(db_name(d.columns[size_t(c)])) + " = $" + std::to_string(st.params.size());
        }
        std::string w = key_where(s, st);
        // a row another user deleted or changed meanwhile fails the whole update; what the row
        // holds after the write comes back, so that the next save compares with that
        st.sql = "WITH u AS (UPDATE " + table + " AS t SET " + sets + " WHERE " + w + " RETURNING " +
                 (returning_list.empty() ? std::string("1 AS x") : returning_list) +
                 "), c AS (SELECT count(*) AS n FROM u) SELECT 1 / (c.n >= 1)::int AS ok, u.* FROM c LEFT JOIN u ON true";
        if (!compared.empty()) {
            returned r;
            r.slot = s;
            r.refresh = compared;
            r.offset = 1;
            returning[stmts.size()] = std::move(r);
        }
        stmts.push_back(std::move(st));
        guarded.push_back(true);
    }
    for (auto& [set, slots] : groups) {
        std::string sets;
        for (int c : set) {
            if (!sets.empty()) sets += ", ";
            std::string n = sql_identifier(db_name(d.columns[size_t(c)]));
            sets += n + " = v." + n;
        }
        std::vector<int> fields = keys;
        fields.insert(fields.end(), set.begin(), set.end());
        std::string j = "[";
        for (size_t i = 0; i < slots.size(); ++i) {
            j += i ? ",{\"n\":" : "{\"n\":";
            json_object(j, slots[i], fields, false);
            j += ",\"o\":";
            json_object(j, slots[i], key_and_compared, true);
            j += '}';
        }
        j += ']';
        statement st;
        st.sql = "WITH u AS (UPDATE " + table + " AS t SET " + sets +
                 " FROM jsonb_array_elements($1::jsonb) WITH ORDINALITY AS e(j, ord)"
                 " CROSS JOIN LATERAL jsonb_populate_record(NULL::" + table + ", e.j -> 'n') AS v"
                 " CROSS JOIN LATERAL jsonb_populate_record(NULL::" + table + ", e.j -> 'o') AS o"
                 " WHERE " + join_on("o") + " RETURNING e.ord" + (returning_list.empty() ? "" : ", " + returning_list) +
                 "), c AS (SELECT count(*) AS n FROM u) SELECT 1 / (c.n >= $2)::int AS ok, u.* FROM c LEFT JOIN u ON true";
        st.params = {value(j), value(std::to_string(slots.size()))};
        if (!compared.empty()) {
            returned r;
            r.refresh = compared;
            r.offset = 2;
            r.slots = slots;
            returning[stmts.size()] = std::move(r);
        }
        stmts.push_back(std::move(st));
        guarded.push_back(true);
    }

    for (uint32_t s : p_->rows) {
        if (p_->status[s] != row_status::new_modified) continue;
        // keys an earlier update without reset read back belong to a write that was not
        // committed: the database assigns them again
        const std::vector<int>* earlier = nullptr;
        if (auto it = p_->assigned.find(s); it != p_->assigned.end()) earlier = &it->second;
        auto from_db = [&](int c) {
            return p_->cols[size_t(c)].null[s] || (earlier && std::find(earlier->begin(), earlier->end(), c) != earlier->end());
        };
        std::vector<int> ins = unique_cols([&](int c) { return d.columns[size_t(c)].updatable && !from_db(c); });
        std::vector<int> back;
        for (int k : keys)
            if (from_db(k)) back.push_back(k);
        statement st;
        std::string names, vals;
        for (int c : ins) {
            st.params.push_back(param_of(d.columns[size_t(c)].type, p_->get(s, c)));
            if (!names.empty()) names += ", ", vals += ", ";
            names += sql_identifier(db_name(d.columns[size_t(c)]));
            vals += "$" + std::to_string(st.params.size());
        }
        st.sql = "INSERT INTO " + table + " AS t" + (ins.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + vals + ")");
        // keys the database assigns, and the compared columns as stored (defaults included)
        if (!back.empty() || !compared.empty()) {
            st.sql += " RETURNING ";
            std::string list;
            for (int k : back) list += (list.empty() ? "" : ", ") + ("t." + sql_identifier(db_name(d.columns[size_t(k)])));
            if (!returning_list.empty()) list += (list.empty() ? "" : ", ") + returning_list;
            st.sql += list;
            returned r;
            r.slot = s;
            r.cols = back;
            r.refresh = compared;
            returning[stmts.size()] = std::move(r);
        }
        stmts.push_back(std::move(st));
        guarded.push_back(false);
    }
    if (stmts.empty()) return done();
    std::vector<result> results;
    int failed = -1;
    if (!t.exec_batch(stmts, &results, &failed)) {
        if (failed >= 0 && size_t(failed) < guarded.size() && guarded[size_t(failed)] && t.sqlstate == "22012") {
            t.sqlerrtext = "Podatak koji se menja je u međuvremenu obrisan ili promenjen (" + d.name + ").";
        }
        return -1;
    }
    auto cell = [&](PGresult* r, int row, int j, int c) {
        if (PQgetisnull(r, row, j)) return value();
        column_store tmp;
        tmp.type = p_->cols[size_t(c)].type;
        tmp.scale = p_->cols[size_t(c)].scale;
        size_for(tmp, 1);
        if (!set_db_text(tmp, 0, PQgetvalue(r, row, j), size_t(PQgetlength(r, row, j)), PQftype(r, j) == k_bpchar_oid))
            return value();
        return store_get(tmp, 0);
    };
    // keys the database assigned, and the compared columns as the database holds them now
    std::vector<std::pair<uint32_t, int>> assigned_now;
    for (auto& [i, ret] : returning) {
        if (i >= results.size() || !results[i].handle()) continue;
        PGresult* r = results[i].handle();
        const int rows = PQntuples(r);
        if (rows < 1) continue;
        if (!ret.slots.empty()) {
            for (int row = 0; row < rows; ++row) {
                if (PQgetisnull(r, row, 1)) continue;
                const long ord = std::strtol(PQgetvalue(r, row, 1), nullptr, 10);
                if (ord < 1 || size_t(ord) > ret.slots.size()) continue;
                for (size_t j = 0; j < ret.refresh.size(); ++j)
                    p_->refreshed.emplace_back(ret.slots[size_t(ord - 1)], ret.refresh[j],
                                               cell(r, row, ret.offset + int(j), ret.refresh[j]));
            }
            continue;
        }
        for (size_t j = 0; j < ret.cols.size(); ++j) {
            if (PQgetisnull(r, 0, ret.offset + int(j))) continue;
            p_->put(ret.slot, ret.cols[j], cell(r, 0, ret.offset + int(j), ret.cols[j]));
            assigned_now.emplace_back(ret.slot, ret.cols[j]);
        }
        const int from = ret.offset + int(ret.cols.size());
        if (PQnfields(r) >= from + int(ret.refresh.size()))
            for (size_t j = 0; j < ret.refresh.size(); ++j)
                p_->refreshed.emplace_back(ret.slot, ret.refresh[j], cell(r, 0, from + int(j), ret.refresh[j]));
        if (!reset_flags && !ret.cols.empty()) p_->assigned[ret.slot] = ret.cols;
    }
    done();
    for (auto& [slot, c] : assigned_now) {
        long row = long(std::find(p_->rows.begin(), p_->rows.end(), slot) - p_->rows.begin()) + 1;
        for (auto* o : p_->observers) o->dv_item_changed(row, c);
    }
    return 1;
}

void data_view::add_observer(data_view_observer* o) {
    if (o && std::find(p_->observers.begin(), p_->observers.end(), o) == p_->observers.end()) p_->observers.push_back(o);
}

void data_view::remove_observer(data_view_observer* o) {
    p_->observers.erase(std::remove(p_->observers.begin(), p_->observers.end(), o), p_->observers.end());
}

decimal row_ctx::cumulative_sum(std::string_view column) const {
    const auto& in = dv_->internals();
    long n = dv_->row_count();
    if (row_ < 1 || row_ > n) return decimal();
    auto& run = in.running[std::string(column)];
    if (long(run.size()) != n) {
        run.clear();
        run.reserve(size_t(n));
        decimal acc;
        for (long r = 1; r <= n; ++r) {
            acc += dv_->get_item(r, column).num();
            run.push_back(acc);
        }
    }
    return run[size_t(row_ - 1)];
}

}  // namespace otkup::host
