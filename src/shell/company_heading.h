#pragma once
// The company heading that the purchase form, the crate reports and the purchase reports nest at
// their top left, without arguments.
#include "host/dataview/def_builder.h"

namespace otkup {

inline host::report::item company_heading() {
    return host::build::nested("dw_firma", "d_firma_zg_otkup_2", 0, 0, 1700, 300);
}

}  // namespace otkup
