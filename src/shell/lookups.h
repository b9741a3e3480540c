#pragma once
// The settings row `sistem` and the names windows show beside a code, read afresh at every
// call: nothing is kept across windows, so a change saved in the settings window counts at
// once. Each is one select on `t` and leaves its outcome there (ok, not found, error) for the
// caller to check or report.
#include <string_view>
#include <vector>

#include "host/db/transaction.h"
#include "host/db/value.h"

namespace otkup {

// One column of the settings row (the first by auto_id). `column` is a column name written
// in the code; anything but a plain identifier throws std::invalid_argument.
host::value sistem_value(host::transaction& t, std::string_view column);
// The statement sistem_value sends, to go ahead with its neighbours (transaction::prefetch).
host::statement sistem_query(std::string_view column);
// kom_sif.naziv of the partner, rj.naziv_rj of the unit.
host::value partner_name(host::transaction& t, std::string_view komitent);
host::value rj_name(host::transaction& t, std::string_view rj);
// The next auto_id of `table` from its sequence (public.<table>_auto_id_seq); `table` is
// a name written in the code, anything but a plain identifier throws std::invalid_argument.
host::value next_auto_id(host::transaction& t, std::string_view table);
host::statement next_auto_id_query(std::string_view table);

// What a window sends ahead of a write to a purchase line or its crates and allocations: the
// lock of the line's document header, taken before the rows' own locks, so that the write and
// a renumbering or delete of the document wait for each other in one order. None for no line.
std::vector<host::statement> lock_line_header(const host::value& otkupm1_auto_id);

}  // namespace otkup
