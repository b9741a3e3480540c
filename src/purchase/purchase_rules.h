#pragma once
// The purchase document's own rules, computed without the database: the purchaser rule over
// what it reads and the narrowing conditions of the tab grids (the journal number is the
// shell's `nalog_od`). What reads or writes the database is in purchase_actions.h.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/db/date.h"
#include "host/db/transaction.h"
#include "shell/nalog.h"

namespace otkup {

// What the purchaser rule reads. A missing row gives empty texts; a null column nullopt.
struct otkupljivac_input {
    std::optional<std::string> komitent;          // the header's partner
    std::optional<std::string> tip_rj;            // the unit's type
    std::optional<std::string> rj_komitent;       // the purchaser that owns the unit
    std::optional<std::string> tip_rj_za_otkupna_mesta; // sistem.tip_rj_za_otkupna_mesta
    std::optional<int64_t> sledljivost;           // sistem.otkup_sledljivost (0 without a row)
};

struct otkupljivac_switches {
    int otkupljivac = 0;
    int radi_se_raspored = 0;
    bool operator==(const otkupljivac_switches&) const = default;
};

otkupljivac_switches otkupljivac_rule(const otkupljivac_input& u);

// The key copies of the document as last opened or saved.
struct document_key {
    std::string dokument;
    std::string vrsta;
    int godina = 0;
    std::optional<host::date> datum;
    std::string nalog;
};

// The conditions that narrow the lines grid (dokument, vrsta, godina) and the crate grid
// (datum, vrsta, nalog); values are literals escaped by the connection.
std::string lines_filter(const document_key& k);
std::string crates_filter(const document_key& k);

}  // namespace otkup
