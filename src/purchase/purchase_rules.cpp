/*
 * Turns values its callers have already read into the two purchaser switches, and a document key
 * into grid filter texts, keeping no state between calls.
 */
#include "purchase/purchase_rules.h"

#include "host/db/parse.h"
#include "host/services/sql_text.h"

namespace otkup {

using namespace otkup::host;

namespace {
// Both there and the same without surrounding blanks; a blank text names nothing.
bool same_text(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b) return false;
    std::string x = trim(*a), y = trim(*b);
    return !x.empty() && x == y;
}
}  // namespace

otkupljivac_switches otkupljivac_rule(const otkupljivac_input& u) {
    otkupljivac_switches p;
    p.radi_se_raspored = same_text(u.tip_rj, u.tip_rj_za_otkupna_mesta) ? 0 : 1;
    if (same_text(u.komitent, u.rj_komitent)) {
        p.otkupljivac = 1;
        p.radi_se_raspored = 1;
    }
    // Has to come last, as it overrides both cases above: a partner that owns the unit, with
    // sledljivost 0, ends with otkupljivac 1 and radi_se_raspored 0. A null changes nothing.
    if (u.sledljivost && *u.sledljivost == 0) p.radi_se_raspored = 0;
    return p;
}

std::string lines_filter(const document_key& k) {
    return filter_equal({{"dokument", value(k.dokument)}, {"vrsta", value(k.vrsta)}, {"godina", value(k.godina)}});
}

std::string crates_filter(const document_key& k) {
    return filter_equal({{"datum", value(k.datum)}, {"vrsta", value(k.vrsta)}, {"nalog", value(k.nalog)}});
}

}  // namespace otkup
