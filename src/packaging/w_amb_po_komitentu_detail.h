#pragma once
// One partner's crate card for a period (report window).
#include <string>
#include <string_view>

#include "host/ui/user_objects.h"
#include "host/ui/w_pregled.h"

namespace otkup {

class w_amb_po_komitentu_detail : public host::w_pregled {
    Q_OBJECT
public:
    w_amb_po_komitentu_detail();

    host::u_kon_kom* uo_konto = nullptr;      // the account; takes no part in the card
    host::u_komitent* uo_komitent = nullptr;  // the partner whose card is shown
    std::string otkup_kon_kom;                // the settings' partner account

    void create() override;
    // After the ancestor's: the settings' partner account into the account picker.
    void open() override;
    // After the ancestor's: the card of the partner in the picker, as typed, for dat1..dat2.
    void cb_obradi_clicked() override;
    void cb_stampaj_clicked() override;

    // Shows the card of partner `kom` (account `kon`) for the report period dat1..dat2. Returns 1.
    int f_obradi(std::string_view kon, std::string_view kom);
};

}  // namespace otkup
