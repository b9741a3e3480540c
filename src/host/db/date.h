/*
 * Holds a calendar day as one signed count of days from 1970-01-01, and a moment as such a day
 * plus microseconds since its midnight. Year, month and day are derived from the count on request,
 * so day arithmetic and comparison are plain integer work.
 */
#pragma once
// Calendar date and date-time without time zones: the database's date and timestamp.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace otkup::host {

class date {
public:
    constexpr date() = default;  // 1970-01-01
    static std::optional<date> from_ymd(int y, int m, int d);  // nullopt if no such day
    static date from_days(int32_t days_since_epoch) { date d; d.days_ = days_since_epoch; return d; }
    static date today();

    int year() const;
    int month() const;
    int day() const;
    int32_t days() const { return days_; }
    int day_of_week() const;  // 1 = Monday .. 7 = Sunday
    date add_days(int n) const { return from_days(days_ + n); }

    std::string iso() const;  // yyyy-mm-dd, the database's text
    static std::optional<date> parse_iso(std::string_view s);

    auto operator<=>(const date&) const = default;

private:
    int32_t days_ = 0;
};

class datetime {
public:
    constexpr datetime() = default;
    // Stores micros_of_day as given, with no carry into the date; db_text::datetime_of splits a
    // total so that this part lies within one day.
    datetime(date d, int64_t micros_of_day) : date_(d), micros_(micros_of_day) {}
    static datetime now();
    date day() const { return date_; }
    int64_t micros_of_day() const { return micros_; }
    int hour() const { return int(micros_ / 3600000000LL); }
    int minute() const { return int(micros_ / 60000000LL % 60); }
    int second() const { return int(micros_ / 1000000LL % 60); }
    std::string iso() const;  // yyyy-mm-dd hh:mm:ss[.ffffff]
    static std::optional<datetime> parse_iso(std::string_view s);
    auto operator<=>(const datetime&) const = default;

private:
    // The defaulted comparison goes in declaration order, so the date must stay ahead of the
    // micros.
    date date_;
    int64_t micros_ = 0;
};

bool is_leap(int y);
int days_in_month(int y, int m);

}  // namespace otkup::host
