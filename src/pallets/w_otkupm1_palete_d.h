#pragma once
// One allocation of a purchase line's crates to an open pallet: the pallet (an open one, else
// the open-pallet list answers), the crate kind with its crates not yet on pallets (from the
// line's crate list) and the number of crates.
#include <optional>
#include <string>

#include "shell/otkupm1_child_form.h"

namespace otkup {

class w_otkupm1_palete_d : public otkupm1_child_form {
    Q_OBJECT
public:
    w_otkupm1_palete_d();

    stru_azur_otkup_amb pal_stru;  // the record received at opening, handed to the crate list
    stru_azur_otkup_amb ret_stru;  // the crate list's answer
    std::string m_nal, m_vrsta, m_komitent, m_roba, m_rj;
    std::optional<host::date> m_datum;
    std::string m_sif_pal;         // the accepted pallet

    void create() override;
    int of_valid(host::dw_control& dw, const std::string& data, const std::string& dwo, long row) override;
    // Re-reads the line's pallet panel and closes; saves nothing.
    void cb_cancel_clicked() override;
    // Saves only an allocation that names a pallet.
    void cb_ok_clicked() override;

    host::static_text* no_pallet_note = nullptr;  // why "Snimi" is off: no pallet yet

protected:
    stru_azur_otkup_amb& record() override { return pal_stru; }
    void record_taken() override;
    void new_row_appended(long row) override;
    void new_row_opened(long row) override;

private:
    bool has_pallet() const;
    void update_save_button();
    void pallet_changed(host::dw_control& dw, const std::string& data, long row);
    void crate_kind_changed(host::dw_control& dw, long row);
    void crates_changed(host::dw_control& dw, long row);
};

}  // namespace otkup
