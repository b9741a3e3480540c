#pragma once
// The processed-goods report: every obtained-goods line of every processing document, with the
// total quantity. The period fields take no part in it.
#include "host/ancestors/w_pregled.h"

namespace otkup {

class w_otkup_obr_rob_izv : public host::w_pregled {
    Q_OBJECT
public:
    w_otkup_obr_rob_izv();

    void create() override;
    void cb_obradi_clicked() override;
    void cb_stampaj_clicked() override;
};

}  // namespace otkup
