#pragma once
// The shape of the purchase report windows: a title and a report on the host's report window.
// "Obradi" runs the ancestor's step (period into dat1 / dat2, dw_1 bound) and then retrieves
// dw_1 with dat1, dat2 and the report's further arguments; "Stampa" prints what dw_1 holds.
#include <string>
#include <vector>

#include "host/db/value.h"
#include "host/ui/w_pregled.h"

namespace otkup {

class purchase_report_window : public host::w_pregled {
    Q_OBJECT
public:
    purchase_report_window(std::string class_name, std::string title, std::string report,
                           std::vector<host::value> more_arguments = {});

    void create() override;
    void cb_obradi_clicked() override;
    void cb_stampaj_clicked() override;

private:
    std::string title_;
    std::string report_;
    std::vector<host::value> more_;
};

}  // namespace otkup
