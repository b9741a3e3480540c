/*
 * Converts between calendar dates and a count of days from 1970-01-01, and between timestamps and
 * their ISO text. A date holds just the day count, so year, month, day and ISO text are worked out
 * from it on demand. Calendar input passes through from_ymd, which checks the range before
 * converting. A datetime adds microseconds since midnight, and its parser hands the date part to
 * the date parser first.
 */
#include "host/db/date.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace otkup::host {
namespace {
// Howard Hinnant's civil-from-days algorithms.
int32_t days_from_civil(int y, unsigned m, unsigned d) {
    // Years are counted from March, so a leap day is the last day of its year. 1970-01-01 becomes
    // year 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int32_t>(doe) - 719468;
}
void civil_from_days(int32_t z, int& y, int& m, int& d) {
    z += 719468;
    // Division truncates toward zero, so negative values are shifted first to round down; this
    // keeps doe within 0..146096.
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out leap days before dividing. On the era's last day, doe 146096, this
    // gives 145999 / 365 = 399; without the final term it would be year 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe) + era * 400 + (m <= 2);
}
bool digits(std::string_view s, size_t pos, size_t n, int& out) {
    if (pos + n > s.size()) return false;
    out = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}
}  // namespace

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int days_in_month(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap(y) ? 29 : d[m - 1];
}

std::optional<date> date::from_ymd(int y, int m, int d) {
    // The month is tested before days_in_month, which indexes its table with m - 1 unchecked.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > days_in_month(y, m)) return std::nullopt;
    return from_days(days_from_civil(y, unsigned(m), unsigned(d)));
}

date date::today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return *from_ymd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

int date::year() const { int y, m, d; civil_from_days(days_, y, m, d); return y; }
int date::month() const { int y, m, d; civil_from_days(days_, y, m, d); return m; }
int date::day() const { int y, m, d; civil_from_days(days_, y, m, d); return d; }
int date::day_of_week() const {
    int w = (days_ + 3) % 7;  // 1970-01-01 was a Thursday
    // The remainder is negative before 1970: day -4 gives -1, then 6, and returns 7 for a Sunday
    // (Monday is 1).
    if (w < 0) w += 7;
    return w + 1;
}

std::string date::iso() const {
    int y, m, d;
    civil_from_days(days_, y, m, d);
    char buf[40];  // room for any int the compiler cannot rule out
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

std::optional<date> date::parse_iso(std::string_view s) {
    int y, m, d;
    // Text after the tenth character is ignored here; datetime::parse_iso relies on that to pass
    // its whole string.
    if (s.size() < 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    if (!digits(s, 0, 4, y) || !digits(s, 5, 2, m) || !digits(s, 8, 2, d)) return std::nullopt;
    return from_ymd(y, m, d);
}

datetime datetime::now() {
    auto tp = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(tp);
    std::tm tm{};
    localtime_r(&t, &tm);
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(tp.time_since_epoch()).count() % 1000000;
    int64_t micros = ((tm.tm_hour * 60LL + tm.tm_min) * 60 + tm.tm_sec) * 1000000LL + us;
    return {*date::from_ymd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), micros};
}

std::string datetime::iso() const {
    char buf[64];
    int64_t frac = micros_ % 1000000;
    if (frac)
        std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d.%06lld", date_.iso().c_str(), hour(), minute(),
                      second(), static_cast<long long>(frac));
    else
        std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d", date_.iso().c_str(), hour(), minute(), second());
    return buf;
}

std::optional<datetime> datetime::parse_iso(std::string_view s) {
    auto d = date::parse_iso(s);
    if (!d) return std::nullopt;
    if (s.size() == 10) return datetime(*d, 0);
    int h, mi, se;
    if (s.size() < 19 || (s[10] != ' ' && s[10] != 'T') || s[13] != ':' || s[16] != ':') return std::nullopt;
    if (!digits(s, 11, 2, h) || !digits(s, 14, 2, mi) || !digits(s, 17, 2, se)) return std::nullopt;
    if (h > 23 || mi > 59 || se > 59) return std::nullopt;
    int64_t us = 0;
    size_t i = 19;
    if (i < s.size() && s[i] == '.') {
        int64_t scale = 100000;
        // Digits after the sixth add nothing because scale has reached 0; ".5" gives 500000.
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10) us += (s[i] - '0') * scale;
    }
    // Anything left over, such as a zone offset, rejects the whole text.
    if (i != s.size()) return std::nullopt;
    return datetime(*d, ((h * 60LL + mi) * 60 + se) * 1000000LL + us);
}

}  // namespace otkup::host
