#pragma once
// Parsing of what a user types: numbers with ',' and '.', dates in the workstation's
// short-date format. All typed input goes through here.
#include <optional>
#include <string>
#include <string_view>

#include "host/db/date.h"
#include "host/db/decimal.h"

namespace otkup::host {

struct number_separators {
    char decimal_point = ',';
    char group = '.';
};

// Accepts "1234,5", "1234.5", "1.234,56", "1,234.56", "-0,5", " 12 ", "1 234,5".
// One kind of separator alone is the decimal point unless it repeats (then it groups) or it is
// the workstation's grouping character before one whole group of three ("1.234" = 1234 with
// Serbian separators, but "12.5" = 12.5); with both kinds the last one is the decimal point.
// nullopt for anything else.
std::optional<decimal> parse_number(std::string_view text, number_separators sep = {});

// A short-date format in the workstation's notation ("dd.MM.yyyy", "d.M.yy", "yyyy-MM-dd",
// "dd/MM/yyyy"). Only day, month and year fields with '.', '/', '-' or ' ' between them are
// accepted: anything else (an empty or unknown format) falls back to "dd.MM.yyyy".
class date_format {
public:
    explicit date_format(std::string_view pattern = "dd.MM.yyyy");
    static bool valid(std::string_view pattern);
    const std::string& pattern() const { return pattern_; }

    std::string format(const date& d) const;
    // Lenient in what users type: single or double digits, any of the separators,
    // a two-digit year where the format has four (and the other way round), a trailing separator.
    std::optional<date> parse(std::string_view text) const;

private:
    std::string pattern_;
    char order_[3] = {'d', 'M', 'y'};
    int width_[3] = {2, 2, 4};
    char sep_ = '.';
    bool trailing_sep_ = false;
};

// Two-digit years: 00..69 are 2000..2069, 70..99 are 1970..1999.
int expand_year(int yy);

std::string trim(std::string_view s);

// Well-formed UTF-8: no stray or overlong sequences, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view s);

}  // namespace otkup::host
