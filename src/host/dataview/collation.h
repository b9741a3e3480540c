#pragma once
// Texts in the order of the Serbian Latin alphabet (Č and Ć after C, Đ after D, Š after S, Ž
// after Z), the order the databases collate in, for the sorts done on this side.
#include <string_view>
#include <vector>

namespace otkup::host {

int collate(std::string_view a, std::string_view b);
// The place of each text in that order (equal texts share one), for sorting many rows.
std::vector<int> collation_ranks(const std::vector<std::string_view>& texts);

}  // namespace otkup::host
