#pragma once
// A data view read through questions written as text: "<table>.select",
// "Evaluate('Sum(col)', 0)", "Evaluate('Max(col)', 0)", "column.count", "#3.name",
// "<col>.coltype"; "!" if unknown. Answered from the view's public members only.
#include <string>
#include <string_view>

#include "host/dataview/data_view.h"

namespace otkup::testing {

std::string describe(const host::data_view& dv, std::string_view what);

}  // namespace otkup::testing
