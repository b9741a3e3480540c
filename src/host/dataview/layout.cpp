/*
 * Finds bands by kind and level, and a row's retrieval argument by name, through linear searches
 * in which the first match wins.
 */
#include "host/dataview/layout.h"

#include "host/dataview/data_view.h"

namespace otkup::host::report {

const band* layout::find(band_kind k, int level) const {
    // Level 0 matches bands of any level, so a group header looked up without one is the first
    // listed.
    for (const band& b : bands)
        if (b.kind == k && (level == 0 || b.level == level)) return &b;
    return nullptr;
}

band* layout::find(band_kind k, int level) {
    return const_cast<band*>(static_cast<const layout&>(*this).find(k, level));
}

value argument(const row_ctx& ctx, std::string_view name) {
    const data_view& dv = ctx.dv();
    const auto& args = dv.def().arguments;
    const auto& vals = dv.last_arguments();
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i].name == name) return i < vals.size() ? vals[i] : value();
    return value();
}

}  // namespace otkup::host::report
