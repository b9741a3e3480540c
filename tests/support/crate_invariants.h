#pragma once
// The rules that keep a purchase line's crate movements and pallet allocations in step with the
// line, checked on what is committed (read on a connection of its own).
#include <string>
#include <vector>

namespace otkup::testing {

// What breaks the rules for the lines with these keys (saved or not), one text per breach:
// - no crate movement or allocation carries the key of a line that is not stored;
// - every allocation weighs round(kol_amb × round(net / crates brought back, 6), 2) of the
//   stored line, wherever the line has crates brought back and a net weight;
// - with `left_through_form`, on a document that distributes its crates, the crates on pallets
//   of every stored line add up to the crates brought back on it.
// Empty when all hold.
std::vector<std::string> crate_pallet_breaches(const std::string& dbname, const std::vector<long>& lines,
                                               bool left_through_form = true);

// Counts the rows of the open-pallet view that differ from a sum over the allocations made now
// (0 when the kept sums hold).
extern const char* const open_pallet_sums_off;

}  // namespace otkup::testing
