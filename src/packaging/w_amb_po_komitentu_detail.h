#pragma once
// One partner's crate card for a period (report window).
#include "shell/partner_report_window.h"

namespace otkup {

// The account picker stands above the partner picker; f_obradi(kon, kom) is the shared one.
class w_amb_po_komitentu_detail : public partner_report_window {
    Q_OBJECT
public:
    w_amb_po_komitentu_detail();
};

}  // namespace otkup
