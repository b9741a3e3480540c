#pragma once
// The journal number of a purchase or processing document: its crate movements, allocations,
// prints and ledger rows are found by it.
#include <string>
#include <string_view>

#include "host/db/parse.h"

namespace otkup {

// The trimmed number, "/" and the trimmed kind.
inline std::string nalog_od(std::string_view dokument, std::string_view vrsta) {
    return host::trim(dokument) + "/" + host::trim(vrsta);
}

}  // namespace otkup
