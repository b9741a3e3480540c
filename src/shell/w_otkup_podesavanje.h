#pragma once
// The settings window: the one row of sistem, each code column checked by its host check.
#include "host/ui/controls/controls.h"
#include "host/ancestors/w_azur1_slog.h"

namespace otkup {

class w_otkup_podesavanje : public host::w_azur1_slog {
public:
    w_otkup_podesavanje();

    host::group_box* gb_1 = nullptr;

    void create() override;
    // Writes the code the column's check accepts into the row; nothing is saved here.
    int of_valid(host::dw_control& dw, const std::string& data, const std::string& dwo, long row) override;
};

}  // namespace otkup
