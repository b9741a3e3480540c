#pragma once
// The purchase line's recomputation over its three data views: the line (one row), its crate
// movements and its pallet allocations. It reads the tare, the crate limit and the tariff and
// writes the allocations' weights itself. The form calls these and shows what they answer.
#include <cstdint>
#include <optional>
#include <string>

#include "host/dataview/data_view.h"
#include "host/db/transaction.h"
#include "lines/otkupm1_calc.h"

namespace otkup {

// What ties crate movements to a line: the document's nalog, datum and komitent and the line key.
struct line_keys {
    host::value m_nal;
    host::value m_datum;
    host::value m_komitent;
    int64_t otkupm1_auto_id = 0;
};

// The statements of the crate tare and of a tariff's coefficient, as the recomputation sends them.
host::statement tara_query(const line_keys& k);
host::statement pre_koef_query(const std::string& tariff);
// What azur_nerasporedjeno reads before it writes, to be sent ahead with other reads.
std::vector<host::statement> recompute_reads(const host::data_view& line, const host::data_view& crates,
                                             const line_keys& k, bool read_only);

// The weight of the crates brought back on the line (0 without any); nullopt when the read
// failed, which is reported.
opt_decimal tara_amb(host::transaction& t, const line_keys& k);

// Net weight of row `row`: gross less other tare less the crates' weight, written into kolicina.
// False (nothing written) when the crates' weight could not be read.
bool net_weight_step(host::transaction& t, host::data_view& line, long row, const line_keys& k);

// The VAT split of the line's row from its price, net weight and tariff; `m_t` takes the row's
// tariff and `m_pre_koef` its coefficient (0 for a tariff the register does not hold). False
// (nothing written) when the tariff could not be read.
bool azur_slog(host::transaction& t, host::data_view& line, long row, std::string& m_t, decimal& m_pre_koef);

struct recompute_result {
    decimal nerasporedjeno;        // crates brought back less crates on pallets
    opt_decimal neto_prosek;       // the average worked out this time (empty with an empty net weight)
    bool neto_prosek_shown = false;  // the field shows neto_prosek; else it keeps its text
    bool limit_exceeded = false;   // the crate-limit warning
    std::optional<int64_t> max_broj_ambalaze_po_paleti;
    decimal max_kol_amb;
    bool posted_meanwhile = false;  // the allocations were refused: the document is posted now
};

// The whole recomputation. `read_only` (a line of a posted document) computes what the form
// shows but writes nothing: neither the line's row nor the allocations.
recompute_result azur_nerasporedjeno(host::transaction& t, host::data_view& line, host::data_view& crates,
                                     host::data_view& pallets, const line_keys& k, std::string& m_t,
                                     decimal& m_pre_koef, bool read_only);

}  // namespace otkup
