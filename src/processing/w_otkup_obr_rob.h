#pragma once
// The list of processing documents: "&Dodaj" and "I&zmeni" open w_otkup_obr_robd, "&Briši"
// deletes a document in preparation, "&Storno" reverses a posted one.
#include "host/ui/frame/structures.h"
#include "host/ancestors/w_azur_doc.h"

namespace otkup {

class w_otkup_obr_rob : public host::w_azur_doc {
    Q_OBJECT
public:
    w_otkup_obr_rob();

    host::button* cb_storno = nullptr;  // "&Storno"
    host::s_mat_uldat s_temp;           // the date dialog's last answer

    void create() override;
    void cb_brisi_clicked() override;
    void cb_storno_clicked();
};

}  // namespace otkup
