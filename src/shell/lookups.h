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

// One column of the settings row (the first by auto_id). `kolona` is a column name written
// in the code; anything but a plain identifier throws std::invalid_argument.
host::value sistem_vrednost(host::transaction& t, std::string_view kolona);
// The statement sistem_vrednost sends, to go ahead with its neighbours (transaction::prefetch).
host::statement sistem_upit(std::string_view kolona);
// kom_sif.naziv of the partner, rj.naziv_rj of the unit.
host::value komitent_naziv(host::transaction& t, std::string_view komitent);
host::value rj_naziv(host::transaction& t, std::string_view rj);
// The next auto_id of `tabela` from its sequence (public.<tabela>_auto_id_seq); `tabela` is
// a name written in the code, anything but a plain identifier throws std::invalid_argument.
host::value novi_auto_id(host::transaction& t, std::string_view tabela);
host::statement novi_auto_id_upit(std::string_view tabela);

// What a window sends ahead of a write to a purchase line or its crates and allocations: the
// lock of the line's document header, taken before the rows' own locks, so that the write and
// a renumbering or delete of the document wait for each other in one order. None for no line.
std::vector<host::statement> zakljucaj_stavku(const host::value& otkupm1_auto_id);

}  // namespace otkup
