#pragma once
// What the trade book's and report windows read through embedded statements, apart from the
// windows: the amounts of the summary purchase list and whether a unit code is registered.
// They only read; nothing here writes or commits.
#include <optional>
#include <string_view>

#include "host/db/date.h"
#include "host/db/decimal.h"
#include "host/db/transaction.h"

namespace otkup {

// The amounts of one run of the summary purchase list, all sums of stored amounts.
struct summary_list_amounts {
    host::decimal m_ot;         // posted purchases with VAT
    host::decimal m_usl;        // service invoices with status 0, with VAT
    host::decimal m_pla;        // cash paid (account 4354, charges)
    host::decimal u_knjizna;    // credit notes (odo_zad 3), value without VAT
    host::decimal u_pisma_pdv;  // their VAT
    host::decimal uku_ako() const { return m_pla; }
    host::decimal za_uplatu() const { return m_ot - uku_ako() + u_knjizna + u_pisma_pdv - m_usl; }
};

// Reads the amounts of partner `komitent` over d1..d2 in one statement; nullopt when it failed
// (the error is in `t`).
std::optional<summary_list_amounts> read_summary_list_amounts(host::transaction& t, std::string_view komitent,
                                                  const std::optional<host::date>& d1,
                                                  const std::optional<host::date>& d2);

// Whether unit `rj` has a row; false for an empty code, and when the read failed (the error is
// in `t`).
bool rj_exists(host::transaction& t, std::string_view rj);

}  // namespace otkup
