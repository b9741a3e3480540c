// Crates per crate kind over the movements of partners that are purchasers.
#include "packaging/crate_reports.h"

namespace otkup {
namespace {

host::data_view_def make_d_uku_amb_otkupljivaci() {
    return balance_report({.name = "d_uku_amb_otkupljivači",
                           .title = "Ukupno ambalaža - otkupljivači",
                           .crate_name_heading = "Naziv ambalaže",
                           .per_partner = false,
                           .condition = crate_movements::purchasers});
}

host::data_view_registrar reg_dv{make_d_uku_amb_otkupljivaci};
host::window_registrar reg{"w_uku_amb_otkupljivaci", [] {
    return new_crate_report_window("w_uku_amb_otkupljivaci", "Ukupno ambalaža - otkupljivači",
                                   "d_uku_amb_otkupljivači");
}};

}  // namespace
}  // namespace otkup
