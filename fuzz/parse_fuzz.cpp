// Typed text from users: numbers, dates and decimals must parse or refuse, never crash,
// and what parses must print back to a value that parses to the same.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/db/decimal.h"
#include "host/db/parse.h"

using namespace otkup::host;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view s(reinterpret_cast<const char*>(data), size);
    if (auto d = decimal::parse(s)) {
        if (decimal::of(d->to_string()) != *d) std::abort();
        (void)d->round(2);
        try {
            (void)(*d * *d);
        } catch (const std::overflow_error&) {
        }
    }
    if (auto d = parse_number(s)) {
        if (decimal::of(d->to_string()) != *d) std::abort();
    }
    static const date_format formats[] = {date_format("dd.MM.yyyy"), date_format("d.M.yy"),
                                          date_format("yyyy-MM-dd"), date_format("MM/dd/yyyy")};
    for (const auto& f : formats) {
        if (auto d = f.parse(s)) {
            bool two_digit_year = f.pattern().find("yyyy") == std::string::npos;
            bool fits = !two_digit_year || (d->year() >= 1970 && d->year() <= 2069);
            if (fits && f.parse(f.format(*d)) != d) std::abort();
        }
    }
    (void)date_format(s).pattern();
    return 0;
}
