#pragma once
// The consumed-pallet form: one closed single-goods pallet a processing document takes its
// goods from. Opened by the document through f_dodaj / f_izmeni with dw = its grid of consumed
// pallets and dw1 = its header.
#include <string>

#include "host/ui/w_azur1.h"

namespace otkup {

class w_otkup_obr_rob_palete_d : public host::w_azur1 {
    Q_OBJECT
public:
    w_otkup_obr_rob_palete_d();

    host::group_box* gb_1 = nullptr;

    std::string m_dokument, m_vrsta;
    int m_godina = 0;
    std::string m_sif_pal;  // the pallet code last accepted
    // A line of a posted document (or one that got no row id): shown, never written.
    bool read_only = false;

    void create() override;
    void open() override;
    int of_valid(host::dw_control& dw, const std::string& data, const std::string& dwo, long row) override;
};

}  // namespace otkup
