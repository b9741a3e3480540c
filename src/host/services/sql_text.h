#pragma once
// Narrowing conditions, dates as text, and the existence test over a fixed list of columns.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/db/date.h"
#include "host/db/value.h"

namespace otkup::host {

// A condition "col = value AND ..." with every value as a literal escaped by the connection
// (text quoted, numbers plain, dates as the database's date text, null as IS NULL). Column
// names must be plain identifiers; anything else gives "false" and a message for the developer.
// This is how narrowing conditions are built: never by pasting values into SQL by hand.
std::string filter_equal(const std::vector<std::pair<std::string, value>>& pairs);

// The select with `filter` added to its WHERE (AND-ed, parenthesised), or a WHERE put before
// GROUP BY / ORDER BY / LIMIT; the grid's select is then replaced by it (data_view::set_select).
// A filter that is not one plain condition (a statement separator, a comment, an unclosed
// quote or parenthesis, a parenthesis closed too often, a dollar quote, a subquery) is refused:
// the result then selects no row, and the developer is told.
std::string f_dw_where(std::string_view select, std::string_view filter);

// The database's date text (yyyy-mm-dd), bare; "" for no date.
std::string db_date(const date& d);
std::string db_date(const std::optional<date>& d);
// The date without separators, day, month and year in the workstation's order ("27122026");
// "" for no date. The period fields' em_3 takes this text.
std::string f_dat_bez_sep(const date& d);
std::string f_dat_bez_sep(const std::optional<date>& d);
// The other way round: the date of such a text (also with a two-digit year); nullopt if none.
std::optional<date> date_without_separators(std::string_view text);

// True when a row of `table` has `v` in `column`; the value is bound. Only the pairs the
// modules registered are known: any other pair is refused (false, and a message for the
// developer). A null value and a database error (reported) answer false.
bool f_seek(const value& v, std::string_view column, std::string_view table);
// Makes (column, table) a pair f_seek knows, with its own fixed statement on public.table.
// Both must be plain identifiers; anything else is refused (false, and a message for the
// developer). Registering a pair again changes nothing.
bool register_seek(std::string_view column, std::string_view table);
// A module registers its pairs at start-up with a static one of these.
struct seekable_table {
    seekable_table(std::string_view column, std::string_view table);
};

}  // namespace otkup::host
