/*
 * Reads a crate kind's name and a partner's balance for the crate windows, with the codes bound as
 * parameters and never joined into the SQL text.
 */
#include "packaging/packaging_actions.h"

#include <vector>

#include "host/db/decimal.h"

namespace otkup {

using namespace otkup::host;

value crate_kind_name(transaction& t, const std::string& sif_amb) {
    return t.select_value("select naz_amb from public.ambalaza where sif_amb = $1", {value(sif_amb)});
}

value crate_saldo(transaction& t, const std::string& sif_amb, const std::string& komitent) {
    // The first value is taken only after a successful read that delivered something, so an empty
    // result never reaches out[0].
    std::vector<value> out;
    if (t.select_into("select saldo from public.amb_kol_po_komitentu where sif_amb = $1 and komitent = $2",
                      {value(sif_amb), value(komitent)}, out) == sql_ok &&
        !out.empty())
        return out[0];
    return value(decimal(0));
}

}  // namespace otkup
