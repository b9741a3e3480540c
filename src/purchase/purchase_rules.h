#pragma once
// The purchase document's own rules that need no window: the journal number, the purchaser
// rule over what it reads, the narrowing conditions of the tab grids, and the deletes that take
// a document's or a line's crate movements and pallet allocations with them.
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

// Reads what the rule needs for unit `rj` and partner `komitent` in one round trip; nullopt
// when the read failed (the error is in `t`).
std::optional<otkupljivac_ulaz> otkupljivac_procitaj(host::transaction& t, const std::optional<std::string>& rj,
                                      const std::optional<std::string>& komitent);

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

// Outcome of a delete that takes dependent rows with it.
enum class brisanje { obrisano, proknjizen, nema, greska };

// Deletes the header (by its key, only while it is not posted) together with the crate
// movements and pallet allocations of the document (by its stored nalog, vrsta and datum) in
// one statement, and commits. On `greska` the error is in `t` and nothing of it is kept;
// `proknjizen` and `nema` change nothing.
brisanje obrisi_dokument(host::transaction& t, const std::string& dokument, const std::string& vrsta, int64_t godina);

// Deletes purchase line `auto_id` (only while its document is not posted) with its crate
// movements and pallet allocations, in one savepoint, and commits.
brisanje obrisi_stavku(host::transaction& t, int64_t auto_id);

}  // namespace otkup
