#pragma once
// What the pallet windows write and read through embedded statements: the proposed code of a
// new pallet, opening and closing a pallet, and the crates already on a pallet.
//
// Opening and closing are all or nothing: each is one statement and commits; on `failed` the
// error is in the transaction and nothing of it is kept. The reads write nothing.
#include <optional>
#include <string>

#include "host/db/decimal.h"
#include "host/db/transaction.h"
#include "host/db/value.h"
#include "shell/outcome.h"

namespace otkup {

// The code the register proposes for a new pallet, of unit `rj` or of none. nullopt when the
// read failed (the error is in `t`).
std::optional<host::value> proposed_pallet_code(host::transaction& t);
std::optional<host::value> proposed_pallet_code(host::transaction& t, const std::string& rj);

// Registers an open pallet with code `sif_pal` (no name) and commits.
// `then`: reads sent with the commit (transaction::batch_options).
action_outcome open_pallet(host::transaction& t, const std::string& sif_pal, std::vector<host::statement> then = {});

// Marks the pallet closed and commits; a pallet gone from the register is `missing`.
action_outcome close_pallet(host::transaction& t, const std::string& sif_pal);

// The crates already on the pallet (0 when none are). nullopt when the read failed.
std::optional<host::decimal> crates_on_pallet(host::transaction& t, const std::string& sif_pal);

}  // namespace otkup
