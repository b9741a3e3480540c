#pragma once
// The trade-book entry form: one booking of the trade book, new (its unit defaulted from the
// list's last run) or changed; the unit is checked and the description cleaned as they change.
#include <string>
#include <string_view>

#include "host/ancestors/w_azur1.h"

namespace otkup {

// The description as the form keeps it: the blanks at both ends removed once, then the line
// breaks at its end and then those at its start; breaks inside the text stay.
std::string cleaned_description(std::string_view typed);

class w_otkup_kepu2_d : public host::w_azur1 {
    Q_OBJECT
public:
    w_otkup_kepu2_d();

    host::group_box* gb_1 = nullptr;
    std::string kepu_rj;  // the unit code last defaulted or accepted

    void create() override;
    // After the ancestor's: a new row gets today's date and, as its unit, the list's unit type.
    void open() override;
    int of_valid(host::dw_control& dw, const std::string& data, const std::string& dwo, long row) override;
    // Replaces the ancestor's: keeps the row and column; entering the description trims it and
    // selects it whole.
    void dw_1_itemfocuschanged(long row, const std::string& column) override;
    // Saves only a booking whose unit is a unit: the list shows no other.
    void cb_ok_clicked() override;

private:
    void take_unit(host::dw_control& dw, long row, const std::string& code);
};

}  // namespace otkup
