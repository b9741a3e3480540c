#pragma once
// The obtained-goods form: one line of goods a processing document yields onto a mixed pallet,
// with the price proposed from the goods ledger, the box count derived from the quantity and
// the value kept at price times quantity. Opened by the document through f_dodaj / f_izmeni
// with dw = its grid of obtained goods and dw1 = its header.
#include <string>

#include "host/db/decimal.h"
#include "processing/processing_line_form.h"

namespace otkup {

class w_otkup_obr_rob2_d : public processing_line_form {
    Q_OBJECT
public:
    w_otkup_obr_rob2_d();

    static constexpr const char* no_conversion_message = "Podatak za konverziju u kutije je 0!  Izmenite u šifarniku.";

    void create() override;
    void open() override;
    int of_valid(host::dw_control& dw, const std::string& data, const std::string& dwo, long row) override;

private:
    // vrednost := Round(cena x kolicina, 2), empty when either is.
    void recompute_value(long row);
};

}  // namespace otkup
