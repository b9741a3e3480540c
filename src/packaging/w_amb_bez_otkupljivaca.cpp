// Crates per partner and crate kind over the movements of the intake unit's purchase documents.
#include "packaging/crate_reports.h"

namespace otkup {
namespace {

host::data_view_def make_d_amb_bez_otkupljivaca() {
    return balance_report({.name = "d_amb_bez_otkupljivača",
                           .title = "Promet ambalaže bez otkupljivača",
                           .crate_name_heading = "Naziv ambalaže",
                           .per_partner = true,
                           .condition = crate_movements::intake_unit});
}

host::data_view_registrar reg_dv{make_d_amb_bez_otkupljivaca};
host::window_registrar reg{"w_amb_bez_otkupljivaca", [] {
    return new_crate_report_window("w_amb_bez_otkupljivaca", "Ambalaža bez otkupljivača", "d_amb_bez_otkupljivača");
}};

}  // namespace
}  // namespace otkup
