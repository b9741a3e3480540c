#pragma once
// What the shell's own windows read through embedded statements, apart from the windows: the
// database user a child form writes as its author, and whether a purchase line may still be
// changed. They only read; nothing here writes or commits.
#include <cstdint>
#include <optional>
#include <string>

#include "host/db/date.h"
#include "host/db/transaction.h"
#include "host/db/value.h"

namespace otkup {

// The connection's database user.
host::value current_db_user(host::transaction& t);

// Whether purchase line `otkupm1_auto_id` of the document (nalog, vrsta, datum) is locked,
// its document posted (otkupm_red_zakljucan); a null answer counts as not locked. nullopt
// when the read failed (the error is in `t`).
std::optional<bool> line_locked(host::transaction& t, int64_t otkupm1_auto_id, const std::string& nalog,
                                const std::string& vrsta, const std::optional<host::date>& datum);

}  // namespace otkup
