#pragma once
// Values converted for a data view's columns: to a column's type when stored, and to the text
// a parameter is bound with when written.
#include <optional>
#include <string>
#include <string_view>

#include "host/dataview/data_view_def.h"

namespace otkup::host {

// The number of decimal places a number column keeps: 0..max_scale.
int clamp_scale(int s);
std::string lower(std::string_view s);

// Converts a value to the column's type; nullopt (and why) when it cannot be.
std::optional<value> to_column(const column_def& cd, const value& v, std::string& why);
// The text a value is bound with: numbers without trailing fraction zeros so that whole
// values also bind to integer columns; times without a day.
value param_of(col_type t, const value& v);
// The column of the update table a view column writes.
std::string db_name(const column_def& cd);
// A new row's value of the column: its initial text ("today()", "now()", a literal, a code).
std::optional<value> initial_value(const column_def& cd);

}  // namespace otkup::host
