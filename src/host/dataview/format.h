#pragma once
// Display formats and edit masks of data view columns, shared with the report engine.
// Separators and the short date come from workstation_locale().
#include <string>
#include <string_view>

#include "host/dataview/data_view.h"

namespace otkup::host {

// A value as shown in a display format: "[general]", "#,##0", "#,##0.00", "#,##0.00#",
// "#,###.##", "####0", "[SHORTDATE]", "[TIME]", "[SHORTDATE] [TIME]", "dd.mm.yy", ...
// Null shows as "". An empty format is "[general]".
std::string format_value(const value& v, col_type t, std::string_view format);
// The text shown while a cell is edited: its edit mask ("###,##0.00", "#####", "dd.mm.yy"),
// or without a mask the plain value (no grouping; dates in the short-date format).
std::string format_edit(const value& v, col_type t, std::string_view mask);

struct parsed_text {
    bool ok = false;
    value v;              // null for empty text
    std::string message;  // why it was refused
};
// Typed text to a value of the column's type: numbers with the workstation separators,
// rounded half away from zero to `scale`; dates in the mask's or the short-date format.
parsed_text parse_edit(std::string_view text, col_type t, std::string_view mask = {}, int scale = 0);

// A decimal in a numeric picture ("#,##0.00"): rounded half away from zero.
std::string format_number(const decimal& d, std::string_view picture);
// A date, date-time or time in a picture of d, dd, m, mm, yy, yyyy, h, hh, mm, ss.
std::string format_date_picture(const datetime& dt, std::string_view picture);
std::string format_time(int64_t micros_of_day);  // hh:mm:ss

// Separators and short date of the system locale (QtCore), for the ui layer to apply;
// keeps the Serbian defaults for what the system does not give in a form we read.
locale_settings locale_from_system();

}  // namespace otkup::host
