#pragma once
// The trade book: the bookings of the units of one unit type over a period, added and changed
// through w_otkup_kepu2_d, deleted, and printed as "Obrazac KEP" (amounts with VAT) and
// "Obrazac KEPU" (amounts without VAT, with the payment column).
#include <string>

#include "host/ancestors/user_objects.h"
#include "host/ancestors/w_azur.h"

namespace otkup {

class w_otkup_kepu : public host::w_azur {
    Q_OBJECT
public:
    w_otkup_kepu();

    host::u_od2* uo_1 = nullptr;
    host::u_do2* uo_2 = nullptr;
    host::static_text* st_1 = nullptr;    // "Tip RJ"
    host::edit_mask* em_tip_rj = nullptr;  // the unit type, as typed
    host::button* cb_1 = nullptr;          // "Obradi"
    host::button* cb_2 = nullptr;          // "Stampa bez PDV"

    std::string kepu_rj;  // the unit type of the last run

    // The unit type of the last run ("Obradi"), for the entry form's new rows.
    std::string get_kepu_rj() const { return kepu_rj; }

    void create() override;
    // Replaces the ancestor's: binds both views, disables the buttons and runs at once.
    void open() override;
    // The period of the pickers into dat1 / dat2, the typed unit type, the list read again.
    virtual void cb_1_clicked();
    // "&Stampa sa PDV": Obrazac KEP for dat1..dat2 and the last run's unit type.
    void cb_stampa_clicked() override;
    // "Stampa bez PDV": Obrazac KEPU.
    virtual void cb_2_clicked();

private:
    void print_form(const char* form);
};

}  // namespace otkup
