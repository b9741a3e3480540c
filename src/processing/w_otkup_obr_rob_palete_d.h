#pragma once
// The consumed-pallet form: one closed single-goods pallet a processing document takes its
// goods from. Opened by the document through f_dodaj / f_izmeni with dw = its grid of consumed
// pallets and dw1 = its header.
#include <string>

#include "processing/processing_line_form.h"

namespace otkup {

class w_otkup_obr_rob_palete_d : public processing_line_form {
    Q_OBJECT
public:
    w_otkup_obr_rob_palete_d();

    void create() override;
    void open() override;
    int of_valid(host::dw_control& dw, const std::string& data, const std::string& dwo, long row) override;
};

}  // namespace otkup
