#include "purchase/purchase_rules.h"

#include "host/db/parse.h"
#include "host/services/sql_text.h"

namespace otkup {

using namespace otkup::host;

namespace {
// Both there and the same without surrounding blanks; a blank text names nothing.
bool isti(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b) return false;
    std::string x = trim(*a), y = trim(*b);
    return !x.empty() && x == y;
}
}  // namespace

otkupljivac_prekidaci otkupljivac_pravilo(const otkupljivac_ulaz& u) {
    otkupljivac_prekidaci p;
    p.radi_se_raspored = isti(u.tip_rj, u.tip_otkupna_mesta) ? 0 : 1;
    if (isti(u.komitent, u.rj_komitent)) {
        p.otkupljivac = 1;
        p.radi_se_raspored = 1;
    }
    if (u.sledljivost && *u.sledljivost == 0) p.radi_se_raspored = 0;
    return p;
}

std::string filter_stavke(const dokument_kljuc& k) {
    return filter_equal({{"dokument", value(k.dokument)}, {"vrsta", value(k.vrsta)}, {"godina", value(k.godina)}});
}

std::string filter_ambalaza(const dokument_kljuc& k) {
    return filter_equal({{"datum", value(k.datum)}, {"vrsta", value(k.vrsta)}, {"nalog", value(k.nalog)}});
}

}  // namespace otkup
