#pragma once
// One partner's purchases over a period (report window): every line of the partner's posted
// purchase documents, the net total, and the totals per unit type and goods and per goods.
// Opened from the main window's report list and by the purchase document's "Kartica komitenta".
#include <string>
#include <string_view>

#include "host/ui/user_objects.h"
#include "host/ui/w_pregled.h"

namespace otkup {

class w_otkup_promet_robe_po_komitentu_detail : public host::w_pregled {
    Q_OBJECT
public:
    w_otkup_promet_robe_po_komitentu_detail();

    host::u_komitent* uo_komitent = nullptr;  // the partner whose purchases are shown
    host::u_kon_kom* uo_konto = nullptr;      // the account: shown only, no retrieval uses it
    std::string otkup_kon_kom;                // the settings' partner account

    void create() override;
    // After the ancestor's: the settings' partner account into the account picker.
    void open() override;
    // After the ancestor's: the purchases of the partner in the picker, as typed, for dat1..dat2.
    void cb_obradi_clicked() override;
    void cb_stampaj_clicked() override;

    // Shows partner `kom` (with account `kon`) for the report period dat1..dat2 and runs the
    // report. Returns 1.
    int f_obradi(std::string_view kon, std::string_view kom);
};

}  // namespace otkup
