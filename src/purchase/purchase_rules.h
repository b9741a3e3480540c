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
struct otkupljivac_ulaz {
    std::optional<std::string> komitent;          // the header's partner
    std::optional<std::string> tip_rj;            // the unit's type
    std::optional<std::string> rj_komitent;       // the purchaser that owns the unit
    std::optional<std::string> tip_otkupna_mesta; // sistem.tip_rj_za_otkupna_mesta
    std::optional<int64_t> sledljivost;           // sistem.otkup_sledljivost (0 without a row)
};

struct otkupljivac_prekidaci {
    int otkupljivac = 0;
    int radi_se_raspored = 0;
    bool operator==(const otkupljivac_prekidaci&) const = default;
};

otkupljivac_prekidaci otkupljivac_pravilo(const otkupljivac_ulaz& u);

// The key copies of the document as last opened or saved.
struct dokument_kljuc {
    std::string dokument;
    std::string vrsta;
    int godina = 0;
    std::optional<host::date> datum;
    std::string nalog;
};

// The conditions that narrow the lines grid (dokument, vrsta, godina) and the crate grid
// (datum, vrsta, nalog); values are literals escaped by the connection.
std::string filter_stavke(const dokument_kljuc& k);
std::string filter_ambalaza(const dokument_kljuc& k);

}  // namespace otkup
