#pragma once
// One partner's purchases over a period (report window): every line of the partner's posted
// purchase documents, the net total, and the totals per unit type and goods and per goods.
// Opened from the main window's report list and by the purchase document's "Kartica komitenta".
#include "shell/partner_report_window.h"

namespace otkup {

// The partner picker stands above the account picker; f_obradi(kon, kom) is the shared one.
class w_otkup_promet_robe_po_komitentu_detail : public partner_report_window {
    Q_OBJECT
public:
    w_otkup_promet_robe_po_komitentu_detail();
};

}  // namespace otkup
