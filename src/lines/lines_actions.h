#pragma once
// What the purchase-line form writes and reads through embedded statements, apart from the
// form: what the goods and the tariff bring with them, the option that lets the price with VAT
// be typed, and the clearing of what a line left behind when its form closes without saving.
//
// The clearings leave what they write pending on the transaction: the form commits, where it
// always did, after them. Each is one statement or one batch, so a failure keeps nothing of it.
#include <cstdint>
#include <optional>
#include <string_view>

#include "host/db/transaction.h"
#include "host/db/value.h"
#include "shell/outcome.h"

namespace otkup {

// stanje of the option row 44: 1 = the price with VAT may be typed.
host::value cena_sa_pdv_typed(host::transaction& t);
host::statement cena_sa_pdv_typed_query();

// What a line takes from its goods. nullopt for a code without a goods row, and when the read
// failed.
struct line_goods {
    host::value naziv;
    host::value mp_cena;
    host::value jm;
    host::value t;
    host::value cena;
};
std::optional<line_goods> read_line_goods(host::transaction& t, std::string_view roba);

// The rate of tariff `tariff`; null without the tariff.
host::value tariff_rate(host::transaction& t, std::string_view tariff);

// A new line that was never saved: its crate movements and pallet allocations go, both or
// neither. Like the next one, it leaves its writes for the form's commit.
action_outcome delete_unsaved_line_rows(host::transaction& t, int64_t otkupm1_auto_id);

// A stored line whose edits are dropped: its allocation weights go back to what its stored net
// weight gives over the crates brought back on it (a line without crates or net weight keeps
// its weights).
action_outcome restore_raspored_weights(host::transaction& t, int64_t otkupm1_auto_id);

}  // namespace otkup
