#pragma once
// What the crate windows read through embedded statements: the name of a crate kind and a
// partner's balance of it. They write nothing; a failed read answers as a missing row does.
#include <string>

#include "host/db/transaction.h"
#include "host/db/value.h"

namespace otkup {

// ambalaza.naz_amb of the crate kind (null when it is not in the register).
host::value crate_kind_name(host::transaction& t, const std::string& sif_amb);

// The partner's balance of the crate kind (amb_kol_po_komitentu.saldo); 0 without a row.
host::value crate_saldo(host::transaction& t, const std::string& sif_amb, const std::string& komitent);

}  // namespace otkup
