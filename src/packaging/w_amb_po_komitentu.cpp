// Crates per partner and crate kind over every movement of a period.
#include "packaging/crate_reports.h"

namespace otkup {
namespace {

host::window_registrar reg{"w_amb_po_komitentu", [] {
    return new_crate_report_window("w_amb_po_komitentu", "Ambalaža po komitentu", "d_amb_po_komitentu");
}};

}  // namespace
}  // namespace otkup
