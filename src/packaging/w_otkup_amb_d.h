#pragma once
// The crate movement of a purchase line: the crates a producer brought back (and was handed)
// of one crate kind, with the kind's name and the partner's balance before this movement.
#include <string>

#include "shell/otkupm1_child_form.h"

namespace otkup {

class w_otkup_amb_d : public otkupm1_child_form {
    Q_OBJECT
public:
    w_otkup_amb_d();

    stru_azur_otkup_amb stru_amb;  // the record received at opening

    void create() override;
    // sif_amb: the code checked against the register (its pick list answers an unknown one),
    // a warning when the line already has the kind, then its name and the previous balance.
    int of_valid(host::dw_control& dw, const std::string& data, const std::string& dwo, long row) override;
    // Re-reads the line's crate panel and closes; saves nothing.
    void cb_cancel_clicked() override;

protected:
    stru_azur_otkup_amb& record() override { return stru_amb; }
    void new_row_opened(long row) override;
};

}  // namespace otkup
