#pragma once
// The crate reports: crates brought back, handed out and the balance of a period, per partner
// and crate kind or per crate kind alone, and the report windows that show them.
#include <string>

#include "host/dataview/data_view_def.h"
#include "host/ancestors/period_report_window.h"

namespace otkup {

enum class crate_movements {
    all,              // every movement of the period
    intake_unit,      // movements of a purchase document of the intake unit (sistem.rj_ulaz_otkup)
    purchasers,       // movements of partners that are purchasers (rj.komitent)
};

struct balance_report_cfg {
    std::string name;
    std::string title;
    std::string crate_name_heading;  // the heading over the crate's name
    bool per_partner = true;         // groups by partner with a subtotal; else per crate kind with a total
    crate_movements condition = crate_movements::all;
};

// Arguments d1, d2 (dates, both days included). Sums formed by the database: u_razd, u_zad and
// saldo = crates handed out less crates brought back, a missing count counting as none.
host::data_view_def balance_report(const balance_report_cfg& cfg);

// A member of the crate-report family: a period report window over `report` (dw_2 holds
// d_amb_po_komitentu and plays no part).
host::period_report_window* new_crate_report_window(std::string class_name, std::string title, std::string report);

}  // namespace otkup
