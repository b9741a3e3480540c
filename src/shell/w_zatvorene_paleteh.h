#pragma once
// Pick list of the closed single-goods pallets (check_zatvorene_palete).
#include <string>

#include "host/ancestors/w_help.h"
#include "shell/stru_azur_otkup_amb.h"

namespace otkup {

class w_zatvorene_paleteh : public host::w_help {
public:
    w_zatvorene_paleteh();

    stru_azur_otkup_amb pal_stru;
    std::string m_roba;
    std::string m_rj;

    void create() override;

    // Replaces the ancestor's: keeps its own copy of the record; the goods and unit do not
    // narrow the list.
    void open() override;
};

}  // namespace otkup
