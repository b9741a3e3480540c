#pragma once
// The open pallets, from which a purchase line's crates get their pallet (check_otvorene_palete
// opens it modally). Besides picking, the user opens a new pallet and closes a pallet after its
// pallet list was offered for printing; both commit at once.
#include <string>

#include "host/ui/controls/controls.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ancestors/w_help.h"
#include "shell/stru_azur_otkup_amb.h"

namespace otkup {

class w_otvorene_paleteh : public host::w_help {
    Q_OBJECT
public:
    w_otvorene_paleteh();

    host::button* cb_dodaj_paletu = nullptr;
    host::static_text* st_1 = nullptr;
    host::edit_mask* em_nova_paleta = nullptr;
    host::static_text* st_2 = nullptr;
    host::button* cb_potvrdi = nullptr;
    host::group_box* gb_1 = nullptr;
    host::button* cb_zatvori = nullptr;
    host::dw_control* dw_2 = nullptr;  // the pallet list of the pallet being closed

    stru_azur_otkup_amb pal_stru;
    std::string m_roba;       // goods that steer the list; empty: pallets without goods only
    std::string m_rj;         // unit handed to create_sif_pal
    std::string nova_paleta;  // code of the pallet to open

    void create() override;
    // Replaces the ancestor's: keeps the record, lists the open pallets of m_roba.
    void open() override;

    virtual void cb_dodaj_paletu_clicked();
    virtual void em_nova_paleta_modified();
    virtual void cb_potvrdi_clicked();
    virtual void cb_zatvori_clicked();

private:
    void reread();
};

}  // namespace otkup
