/*
 * Turns typed text into numbers and dates, and checks that text is well-formed UTF-8. A number is
 * reduced to a plain form with '.' as its point, which decimal::parse then reads, once the roles
 * of ',' and '.' have been settled from how often and where they occur. A date_format splits its
 * pattern once into field order and widths; format writes by both, while parse uses just the order
 * and does not insist on the pattern's separator or widths.
 */
#include "host/db/parse.h"

#include <cctype>
#include <cstdint>
#include <vector>

namespace otkup::host {

// The casts are needed because isspace is undefined for negative char values, which bytes of UTF-8
// text can be.
std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

std::optional<decimal> parse_number(std::string_view text, number_separators sep) {
    std::string s = trim(text);
    if (s.empty() || s.size() > 64) return std::nullopt;
    std::string sign;
    if (s[0] == '-' || s[0] == '+') {
        sign = s.substr(0, 1);
        // A gap after the sign is allowed, so "- 5" reads as -5.
        s = trim(s.substr(1));
    }
    // blanks (and the no-break space) may group thousands
    constexpr char blank = '\x01';
    std::string t;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ' ') { t.push_back(blank); continue; }
        // These two bytes are the no-break space in UTF-8; they become one blank, so they count as
        // one separator.
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xA0) {
            t.push_back(blank);
            ++i;
            continue;
        }
        t.push_back(char(c));
    }
    size_t commas = 0, dots = 0;
    for (char c : t) {
        if (c == ',') ++commas;
        else if (c == '.') ++dots;
        else if (c != blank && !std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    char point = 0, group = blank;
    if (commas && dots) {
        // The later separator is the point and must occur once: "1.234,56" has ',' as the point
        // and '.' for grouping.
        point = t.find_last_of(",.") == t.rfind(',') ? ',' : '.';
        group = point == ',' ? '.' : ',';
        if ((point == ',' ? commas : dots) != 1) return std::nullopt;
    } else if (commas == 1 || dots == 1) {
        point = commas ? ',' : '.';
        // the workstation's grouping character before whole groups of three ("1.234" in
        // Serbian) groups; anything else ("12.5", "0.250") is the decimal point
        if (point == sep.group && point != sep.decimal_point) {
            size_t p = t.find(point);
            bool whole_groups = p >= 1 && p <= 3 && t.size() - p - 1 == 3 && t[0] != '0' &&
                                t.find(blank) == std::string::npos;
            if (whole_groups) {
                group = point;
                point = 0;
            }
        }
    } else if (commas > 1 || dots > 1) {
        // A repeated separator cannot be the point: "1.234.567" is all groups, and point stays 0.
        group = commas ? ',' : '.';
    }
    // check grouping: groups of three digits left of the point, none right of it
    std::string digits;
    size_t p = point ? t.find(point) : std::string::npos;
    std::string whole = t.substr(0, p), frac = p == std::string::npos ? "" : t.substr(p + 1);
    if (whole.empty() && frac.empty()) return std::nullopt;
    bool grouped = false;
    // Counts the digits of each group. "1.234,56" gives runs of 1 and 3; "12.34.567" gives 2, 2
    // and 3 and is refused.
    std::vector<size_t> runs{0};
    for (char c : whole) {
        if (c == group || c == blank) {
            grouped = true;
            runs.push_back(0);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            ++runs.back();
            digits.push_back(c);
        } else {
            return std::nullopt;
        }
    }
    if (grouped) {
        if (runs.front() == 0 || runs.front() > 3) return std::nullopt;
        for (size_t i = 1; i < runs.size(); ++i)
            if (runs[i] != 3) return std::nullopt;
    }
    // A blank is refused here as well, since grouping is accepted left of the point only.
    for (char c : frac)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    // ",5" has no whole digits and becomes "0.5"; "5," has no fraction and becomes "5".
    std::string canon = sign + (digits.empty() ? "0" : digits);
    if (!frac.empty()) canon += "." + frac;
    return decimal::parse(canon);
}

int expand_year(int yy) { return yy < 70 ? 2000 + yy : 1900 + yy; }

bool date_format::valid(std::string_view pat) {
    std::string seen;
    char sep = 0;
    size_t i = 0;
    int fields = 0;
    while (i < pat.size()) {
        char c = pat[i];
        if (c == 'd' || c == 'M' || c == 'y') {
            // A field letter may come once, which also holds the fields to three, the size of
            // order_ and width_ that the constructor fills.
            if (seen.find(c) != std::string::npos) return false;
            size_t n = 0;
            while (i < pat.size() && pat[i] == c) ++i, ++n;
            if (c == 'y' ? (n != 2 && n != 4) : (n < 1 || n > 2)) return false;
            seen.push_back(c);
            ++fields;
        } else if (c == '.' || c == '/' || c == '-' || c == ' ') {
            if (sep && sep != c) return false;
            sep = c;
            ++i;
            // Separators may not be doubled, but a single one at the end is accepted, as in
            // "dd.MM.yyyy.".
            if (i < pat.size() && pat[i] == c) return false;
        } else {
            return false;
        }
    }
    return fields == 3 && sep;
}

date_format::date_format(std::string_view pattern) {
    pattern_ = valid(pattern) ? std::string(pattern) : std::string("dd.MM.yyyy");
    int f = 0;
    for (size_t i = 0; i < pattern_.size();) {
        char c = pattern_[i];
        if (c == 'd' || c == 'M' || c == 'y') {
            int n = 0;
            while (i < pattern_.size() && pattern_[i] == c) ++i, ++n;
            order_[f] = c;
            width_[f] = n;
            ++f;
        } else {
            sep_ = c;
            // True only when all three fields came before this separator; one between fields
            // leaves it false.
            trailing_sep_ = f == 3;
            ++i;
        }
    }
}

std::string date_format::format(const date& d) const {
    std::string out;
    for (int f = 0; f < 3; ++f) {
        int v = order_[f] == 'd' ? d.day() : order_[f] == 'M' ? d.month() : d.year();
        if (order_[f] == 'y' && width_[f] == 2) v %= 100;
        std::string s = std::to_string(v);
        while (int(s.size()) < width_[f]) s.insert(s.begin(), '0');
        out += s;
        if (f < 2 || trailing_sep_) out.push_back(sep_);
    }
    return out;
}

std::optional<date> date_format::parse(std::string_view text) const {
    std::string s = trim(text);
    int vals[3] = {0, 0, 0};
    int lens[3] = {0, 0, 0};
    int f = 0;
    size_t i = 0;
    while (i < s.size() && f < 3) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
        int v = 0, n = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            v = v * 10 + (s[i] - '0');
            // Four digits are enough for a year and keep v far from overflow.
            if (++n > 4) return std::nullopt;
            ++i;
        }
        vals[f] = v;
        lens[f] = n;
        ++f;
        if (i < s.size()) {
            char c = s[i];
            if (c != '.' && c != '/' && c != '-' && c != ' ') return std::nullopt;
            ++i;
        }
    }
    // One separator after the third field was already consumed above, so "5.3.2024." passes, while
    // "5.3." or further text fails.
    if (f != 3 || i != s.size()) return std::nullopt;
    int y = 0, m = 0, d = 0;
    for (int k = 0; k < 3; ++k) {
        if (order_[k] == 'y') {
            // With the order d, M, y, "5.3.24" gives day 5, month 3 and year 2024; years of one or
            // three digits are refused.
            if (lens[k] == 2) y = expand_year(vals[k]);
            else if (lens[k] == 4) y = vals[k];
            else return std::nullopt;
        } else {
            if (lens[k] > 2) return std::nullopt;
            (order_[k] == 'd' ? d : m) = vals[k];
        }
    }
    return date::from_ymd(y, m, d);
}

// Decodes each sequence to a code point, with the lead byte giving the length and the smallest
// value that needs that length. E2 82 AC starts as 2 and ends as 0x20AC; a continuation byte in
// lead position matches no pattern and fails.
bool valid_utf8(std::string_view s) {
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) { ++i; continue; }
        int len;
        uint32_t cp, min;
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
        else return false;
        if (n - i < size_t(len)) return false;
        for (int k = 1; k < len; ++k) {
            unsigned char b = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // The minimum catches overlong forms: C0 80 decodes to 0, which is below 0x80.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += size_t(len);
    }
    return true;
}

}  // namespace otkup::host
