#pragma once
// Purchasers and producers of one unit over a period: what each side sold per partner and
// goods, the crates each side brought back, and per goods the two quantities and their
// difference.
#include "host/ui/dw_control/d_grid.h"
#include "host/ancestors/user_objects.h"
#include "host/ancestors/w_pregled.h"

namespace otkup {

class w_otkup_uporedni_otkupljivac_proizv : public host::w_pregled {
    Q_OBJECT
public:
    w_otkup_uporedni_otkupljivac_proizv();

    host::u_rj* uo_3 = nullptr;     // the unit
    host::d_grid* dw_3 = nullptr;   // per goods: both sides and the difference
    host::d_grid* dw_4 = nullptr;   // producers' side
    host::d_grid* dw_5 = nullptr;   // crates brought back by the producers
    host::d_grid* dw_6 = nullptr;   // crates brought back by the purchaser

    void create() override;
    // After the ancestor's step: the five views for the unit and the period of the fields.
    void cb_obradi_clicked() override;
};

}  // namespace otkup
