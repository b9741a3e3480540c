/*
 * Turns column values into the text shown in cells and reports, and typed text back into values.
 * format_value chooses the path: numbers with digit places go through parse_picture in
 * format_number, dates through format_dated to format_date_picture, and the rest to general_text.
 * parse_edit is the way back and answers with a value or a message for the user. Separators and
 * the short date are read from one shared settings object at each call, so a change there affects
 * later text but not text already made.
 */
#include "host/dataview/format.h"

#include <QLocale>

#include <cctype>
#include <cstdio>

#include "host/db/parse.h"

namespace otkup::host {

// Built on the first call and kept for the life of the process. Callers can write through the
// reference, so a change must not run alongside formatting in another thread.
locale_settings& workstation_locale() {
    static locale_settings s;
    return s;
}

locale_settings locale_from_system() {
    locale_settings s;
    QLocale l = QLocale::system();
    QString dp = l.decimalPoint(), gs = l.groupSeparator();
    // The settings hold a single char, so a separator outside ASCII, such as a no-break space,
    // leaves the default in place.
    if (dp.size() == 1 && dp[0].unicode() < 128) s.decimal_point = char(dp[0].unicode());
    if (gs.size() == 1 && gs[0].unicode() < 128) s.group = char(gs[0].unicode());
    // Equal separators would make a number ambiguous. The decimal point wins and the group gives
    // way: with ',' for both, the group becomes '.'.
    if (s.group == s.decimal_point) s.group = s.decimal_point == ',' ? '.' : ',';
    std::string sd = l.dateFormat(QLocale::ShortFormat).toStdString();
    if (date_format::valid(sd)) s.short_date = sd;
    return s;
}

namespace {

std::string lower(std::string_view s) {
    std::string r(s);
    // The cast is needed because tolower is undefined for negative values, which the bytes of
    // non-ASCII text can be where char is signed.
    for (auto& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool is_general(std::string_view f) {
    std::string l = lower(trim(f));
    return l.empty() || l == "[general]";
}

// A number picture taken apart. "#,##0.00#" gives group true, min_int 1, min_frac 2 and max_frac
// 3: at least two decimals are shown and at most three.
struct picture {
    std::string prefix, suffix;
    bool group = false;
    int min_int = 0;
    int min_frac = 0;
    int max_frac = 0;
    bool percent = false;
};

// Literal text of a format piece: quotes and backslashes removed.
std::string literal(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"') {
            size_t e = s.find('"', i + 1);
            // An unclosed quote runs to the end of the text.
            if (e == std::string_view::npos) e = s.size();
            out.append(s.substr(i + 1, e - i - 1));
            i = e;
        } else if (s[i] == '\\' && i + 1 < s.size()) {
            out += s[++i];
        } else {
            out += s[i];
        }
    }
    return out;
}

picture parse_picture(std::string_view f) {
    picture p;
    size_t first = f.find_first_of("#0"), last = f.find_last_of("#0");
    // Without a digit place the whole format is literal text, and the counts stay at zero.
    if (first == std::string_view::npos) {
        p.prefix = literal(f);
        return p;
    }
    // a decimal point or grouping comma right before the first digit belongs to the number
    size_t start = first;
    while (start > 0 && (f[start - 1] == '.' || f[start - 1] == ',')) --start;
    p.prefix = literal(f.substr(0, start));
    p.suffix = literal(f.substr(last + 1));
    std::string_view body = f.substr(start, last + 1 - start);
    size_t dot = body.find('.');
    // Without a point, dot is npos and the whole body counts as the integer part.
    std::string_view whole = body.substr(0, dot);
    std::string_view frac = dot == std::string_view::npos ? std::string_view{} : body.substr(dot + 1);
    for (char c : whole) {
        if (c == ',') p.group = true;
        if (c == '0') ++p.min_int;
    }
    for (char c : frac) {
        if (c == '0') ++p.min_frac, ++p.max_frac;
        else if (c == '#') ++p.max_frac;
    }
    // A percent sign on either side makes format_number multiply by 100, so 0.25 in "0%" shows as
    // 25%.
    p.percent = p.prefix.find('%') != std::string::npos || p.suffix.find('%') != std::string::npos;
    return p;
}

// Takes bare digits; the caller adds the sign. A separator follows a digit when the count still to
// come is a multiple of three: in 1234567 that is after the 1 (six left) and after the 4 (three
// left).
std::string group_digits(const std::string& digits, char sep) {
    std::string out;
    size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        out += digits[i];
        size_t left = n - i - 1;
        if (left && left % 3 == 0) out += sep;
    }
    return out;
}

// Plain text of a decimal with the workstation's point, trailing fraction zeros removed.
std::string general_number(const decimal& d) {
    std::string s = d.to_string();
    // Zeros are stripped only behind a point, otherwise 100 would shrink to 1. 12.500 becomes
    // 12.5, and 3.00 loses its point too.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    for (auto& c : s)
        if (c == '.') c = workstation_locale().decimal_point;
    return s;
}

std::string two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

std::string short_date(const date& d) { return date_format(workstation_locale().short_date).format(d); }

// A value's date-time (dates at midnight; times on day 0).
std::optional<datetime> as_datetime(const value& v) { return v.as_datetime(); }

// The letter m is not looked for, so a mask of "mm" alone does not count as a date mask.
bool has_date_letters(std::string_view f) {
    for (char c : f) {
        char l = char(std::tolower(static_cast<unsigned char>(c)));
        if (l == 'd' || l == 'y' || l == 'h' || l == 's') return true;
    }
    return false;
}

std::string general_text(const value& v, col_type t) {
    switch (v.type()) {
        case value_type::null: return {};
        case value_type::text: return *v.text();
        case value_type::integer: return std::to_string(*v.integer());
        case value_type::number: return general_number(*v.number());
        case value_type::boolean: return *v.boolean() ? "1" : "0";
        case value_type::date: return short_date(*v.as_date());
        case value_type::datetime: {
            auto dt = *v.as_datetime();
            // The column type decides which half of a date-time is shown: a time column drops the
            // day, a date column the clock.
            if (t == col_type::time) return format_time(dt.micros_of_day());
            if (t == col_type::date) return short_date(dt.day());
            return short_date(dt.day()) + " " + format_time(dt.micros_of_day());
        }
    }
    return v.display();
}

// [SHORTDATE] and [TIME] inside a picture, then the letters.
std::string format_dated(const datetime& dt, std::string_view f) {
    std::string out;
    size_t i = 0;
    while (i < f.size()) {
        if (f[i] == '[') {
            size_t e = f.find(']', i);
            // An unknown tag or a missing bracket falls through to the picture code below.
            if (e != std::string_view::npos) {
                std::string tag = lower(f.substr(i + 1, e - i - 1));
                if (tag == "shortdate") { out += short_date(dt.day()); i = e + 1; continue; }
                if (tag == "time") { out += format_time(dt.micros_of_day()); i = e + 1; continue; }
                if (tag == "general") { out += short_date(dt.day()); i = e + 1; continue; }
            }
        }
        size_t j = i;
        while (j < f.size() && f[j] != '[') ++j;
        // At a bracket that opened no known tag, the scan above does not move. Stepping over it
        // prints the bracket by itself and keeps the loop from standing still.
        if (j == i) ++j;
        out += format_date_picture(dt, f.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace

std::string format_time(int64_t micros) {
    // Fractions of a second are cut off, not rounded, and hours do not wrap at 24: 90061 seconds
    // give 25:01:01.
    int64_t s = micros / 1000000;
    return two(int(s / 3600)) + ":" + two(int(s / 60 % 60)) + ":" + two(int(s % 60));
}

std::string format_date_picture(const datetime& dt, std::string_view f) {
    std::string out;
    const date d = dt.day();
    // The letter m means month until an hour has been written and minute from then on, so in
    // "dd.mm.yyyy hh:mm" the first mm is the month and the second the minute. The flag lasts for
    // one call, and format_dated makes a separate call for each piece between tags.
    bool after_hour = false;
    size_t i = 0;
    while (i < f.size()) {
        char c = f[i];
        char l = char(std::tolower(static_cast<unsigned char>(c)));
        if (c == '"') {
            size_t e = f.find('"', i + 1);
            if (e == std::string_view::npos) e = f.size();
            out.append(f.substr(i + 1, e - i - 1));
            i = e + 1;
            continue;
        }
        if (l != 'd' && l != 'm' && l != 'y' && l != 'h' && l != 's') {
            out += c;
            ++i;
            continue;
        }
        // The length of a run of one letter, in either case, picks the form: one letter gives the
        // plain number, two or more pad to two digits. A year needs four letters to show in full;
        // fewer give its last two digits.
        size_t n = 0;
        while (i + n < f.size() && std::tolower(static_cast<unsigned char>(f[i + n])) == l) ++n;
        i += n;
        switch (l) {
            case 'd': out += n >= 2 ? two(d.day()) : std::to_string(d.day()); break;
            case 'y': out += n >= 4 ? std::to_string(d.year()) : two(d.year() % 100); break;
            case 'h': out += n >= 2 ? two(dt.hour()) : std::to_string(dt.hour()); after_hour = true; break;
            case 's': out += n >= 2 ? two(dt.second()) : std::to_string(dt.second()); break;
            case 'm':
                if (after_hour) out += n >= 2 ? two(dt.minute()) : std::to_string(dt.minute());
                else out += n >= 2 ? two(d.month()) : std::to_string(d.month());
                break;
        }
    }
    return out;
}

std::string format_number(const decimal& d, std::string_view f) {
    // sections: positive;negative;zero
    std::vector<std::string_view> sections;
    size_t start = 0;
    bool quoted = false;
    for (size_t i = 0; i < f.size(); ++i) {
        // A semicolon inside quotes is literal text and does not end a section.
        if (f[i] == '"') quoted = !quoted;
        if (f[i] == ';' && !quoted) {
            sections.push_back(f.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last piece is added even when empty, so sections[0] exists for any picture.
    sections.push_back(f.substr(start));
    std::string_view sec = sections[0];
    bool sign = d.is_negative();
    // A negative section brings its own marking, so no minus is added: with ',' as the point, -1.5
    // in "0.00;(0.00)" shows as (1,50).
    if (sections.size() >= 2 && d.is_negative()) { sec = sections[1]; sign = false; }
    picture p = parse_picture(sec);
    decimal v = p.percent ? d * decimal(100) : d;
    // Rounding comes before the zero tests, so they judge the number as it will be shown. The
    // places are capped at what a decimal can hold.
    decimal r = v.abs().rescale(p.max_frac > decimal::max_scale ? decimal::max_scale : p.max_frac);
    if (sections.size() >= 3 && r.is_zero()) {
        p = parse_picture(sections[2]);
        sign = false;
    }
    // -0.004 in "0.00" rounds to zero and must not show as minus zero.
    if (r.is_zero()) sign = false;
    // a picture without a mandatory digit ("#,###.##") shows a zero as no digits at all
    if (r.is_zero() && p.min_int == 0 && p.min_frac == 0) return p.prefix + p.suffix;
    std::string s = r.to_string();
    size_t dot = s.find('.');
    std::string whole = s.substr(0, dot);
    // Optional decimals go only while they are zeros: 2.500 in "#,##0.00#" keeps two places. The
    // integer part is then padded, so 7 in "000" becomes 007.
    std::string frac = dot == std::string::npos ? "" : s.substr(dot + 1);
    while (int(frac.size()) > p.min_frac && frac.back() == '0') frac.pop_back();
    while (int(whole.size()) < p.min_int) whole.insert(whole.begin(), '0');
    const auto& loc = workstation_locale();
    std::string out = p.prefix;
    if (sign) out += '-';
    out += p.group ? group_digits(whole, loc.group) : whole;
    if (!frac.empty()) {
        out += loc.decimal_point;
        out += frac;
    }
    out += p.suffix;
    return out;
}

std::string format_value(const value& v, col_type t, std::string_view format) {
    if (v.is_null()) return {};
    if (is_general(format)) return general_text(v, t);
    switch (v.type()) {
        case value_type::integer:
        case value_type::number:
            // A picture with no digit place cannot show a number, so the plain value is shown
            // instead.
            if (std::string(format).find_first_of("#0") != std::string::npos) return format_number(*v.number(), format);
            return general_text(v, t);
        case value_type::date:
        case value_type::datetime: return format_dated(*as_datetime(v), format);
        default: return general_text(v, t);
    }
}

std::string format_edit(const value& v, col_type t, std::string_view mask) {
    if (v.is_null()) return {};
    // A mask of blanks counts as no mask.
    if (!trim(mask).empty()) return format_value(v, t, mask);
    return general_text(v, t);
}

namespace {

// Gives microseconds since midnight, or nothing when refused. Each part takes one or two digits:
// "9:05:30.25" is 32730 seconds and 250000 microseconds.
std::optional<int64_t> parse_clock(std::string_view s) {
    // hh:mm[:ss[.ffffff]]
    int part[3] = {0, 0, 0};
    int k = 0;
    size_t i = 0;
    while (k < 3) {
        int n = 0, x = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && n < 2) x = x * 10 + (s[i++] - '0'), ++n;
        if (!n) return std::nullopt;
        part[k++] = x;
        if (i < s.size() && s[i] == ':' && k < 3) { ++i; continue; }
        break;
    }
    int64_t us = 0;
    if (k == 3 && i < s.size() && (s[i] == '.' || s[i] == ',')) {
        // Each digit is worth a tenth of the one before; after the sixth the scale is 0, so
        // further digits are accepted but add nothing.
        int64_t scale = 100000;
        for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i, scale /= 10) us += (s[i] - '0') * scale;
    }
    // Text left over refuses the whole input, as do a lone hour and 24:00. A fraction without
    // seconds also ends here, since it was not read.
    if (i != s.size() || k < 2 || part[0] > 23 || part[1] > 59 || part[2] > 59) return std::nullopt;
    return ((part[0] * 60LL + part[1]) * 60 + part[2]) * 1000000LL + us;
}

std::string date_pattern_of_mask(std::string_view mask) {
    std::string p;
    // Masks write the month as m, while date_format patterns use M; day and year letters become
    // lower case. "DD.mm.yyyy" turns into "dd.MM.yyyy".
    for (char c : mask) p += (c == 'm' || c == 'M') ? 'M' : (c == 'D' ? 'd' : (c == 'Y' ? 'y' : c));
    return date_format::valid(p) ? p : workstation_locale().short_date;
}

}  // namespace

parsed_text parse_edit(std::string_view text, col_type t, std::string_view mask, int scale) {
    parsed_text r;
    std::string s = trim(text);
    // Blank input is accepted as null for every column type.
    if (s.empty()) {
        r.ok = true;
        return r;
    }
    const auto& loc = workstation_locale();
    switch (t) {
        // Text is kept as typed, with its outer spaces, unlike the other types, which read the
        // trimmed copy.
        case col_type::text: r.ok = true; r.v = value(std::string(text)); return r;
        case col_type::number:
        case col_type::integer: {
            auto d = parse_number(s, {loc.decimal_point, loc.group});
            if (!d) { r.message = "Neispravan broj."; return r; }
            if (t == col_type::integer) {
                // Testing for a fraction first lets 2,5 and a number too large each get their own
                // message.
                if (d->round(0) != *d) { r.message = "Unesite ceo broj."; return r; }
                auto i = d->to_integer();
                if (!i) { r.message = "Broj je prevelik."; return r; }
                r.v = value(static_cast<long long>(*i));
            } else {
                // A scale outside what a decimal allows is pulled to the nearest limit.
                int sc = scale < 0 ? 0 : (scale > decimal::max_scale ? decimal::max_scale : scale);
                r.v = value(d->rescale(sc));
            }
            r.ok = true;
            return r;
        }
        case col_type::date: {
            std::string pat = has_date_letters(mask) ? date_pattern_of_mask(mask) : loc.short_date;
            auto d = date_format(pat).parse(s);
            if (!d) { r.message = "Neispravan datum."; return r; }
            r.ok = true;
            r.v = value(*d);
            return r;
        }
        case col_type::datetime: {
            size_t sp = s.find(' ');
            auto d = date_format(loc.short_date).parse(s.substr(0, sp));
            // A date typed without a clock means midnight. With a space after it, the rest must be
            // a valid clock or the whole input is refused. The mask is not consulted here.
            std::optional<int64_t> tod = int64_t(0);
            if (sp != std::string::npos) tod = parse_clock(trim(s.substr(sp + 1)));
            if (!d || !tod) { r.message = "Neispravan datum i vreme."; return r; }
            r.ok = true;
            r.v = value(datetime(*d, *tod));
            return r;
        }
        case col_type::time: {
            auto tod = parse_clock(s);
            if (!tod) { r.message = "Neispravno vreme."; return r; }
            r.ok = true;
            r.v = value(datetime(date(), *tod));
            return r;
        }
        case col_type::boolean: {
            std::string l = lower(s);
            // "da" and "ne" are Serbian for yes and no; case does not matter.
            if (l == "1" || l == "true" || l == "da") r.v = value(true);
            else if (l == "0" || l == "false" || l == "ne") r.v = value(false);
            else { r.message = "Unesite 1 ili 0."; return r; }
            r.ok = true;
            return r;
        }
    }
    return r;
}

}  // namespace otkup::host
