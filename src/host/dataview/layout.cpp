#include "host/dataview/layout.h"

namespace otkup::host::report {

const band* layout::find(band_kind k, int level) const {
    for (const band& b : bands)
        if (b.kind == k && (level == 0 || b.level == level)) return &b;
    return nullptr;
}

band* layout::find(band_kind k, int level) {
    return const_cast<band*>(static_cast<const layout&>(*this).find(k, level));
}

}  // namespace otkup::host::report
