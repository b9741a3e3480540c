#pragma once
// What the purchase lines' shared data view d_otkupm1_palete shows about a full pallet.
#include <optional>

#include "host/dataview/data_view.h"

namespace otkup {

// A pallet holding this many crates or more is full (fixed, whatever the crate-limit setting).
inline constexpr int full_pallet_crates = 240;

bool full_pallet(const host::row_ctx& ctx);
// The crate count's cell: light yellow on a full pallet, else white; its text red on a full
// pallet while the clock's second is odd, else black.
std::optional<host::report::rgb> full_pallet_background(const host::row_ctx& ctx);
std::optional<host::report::rgb> full_pallet_text(const host::row_ctx& ctx, int second_of_minute);

}  // namespace otkup
