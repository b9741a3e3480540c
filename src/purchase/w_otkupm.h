#pragma once
// The list of purchase documents: "&Dodaj" and "I&zmeni" open w_otkupm_d, "&Briši" deletes a
// document in preparation with its crate movements and pallet allocations.
#include "host/ancestors/w_azur_doc.h"

namespace otkup {

class w_otkupm : public host::w_azur_doc {
    Q_OBJECT
public:
    w_otkupm();

    host::button* cb_storno = nullptr;  // "S&torno": reversing is not part of the module

    void create() override;
    void open() override;
    void cb_brisi_clicked() override;
};

}  // namespace otkup
