#pragma once
// The report window: the period fields uo_1 / uo_2 in gb_1, the report dw_1 (and dw_2, hidden),
// "Obradi", "Stampa" and "Izlaz". The ancestor's "Obradi" sets dat1 / dat2 from the period
// fields and binds dw_1 and dw_2 to sqlca; its "Stampa" prints dw_1.
#include "host/ui/controls/controls.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ancestors/user_objects.h"
#include "host/ui/frame/window.h"

namespace otkup::host {

class w_pregled : public window {
    Q_OBJECT
public:
    explicit w_pregled(std::string class_name = "w_pregled");

    u_od2* uo_1 = nullptr;
    u_do2* uo_2 = nullptr;
    group_box* gb_1 = nullptr;
    dw_control* dw_1 = nullptr;
    dw_control* dw_2 = nullptr;  // hidden
    button* cb_obradi = nullptr;
    button* cb_stampaj = nullptr;
    button* cb_1 = nullptr;      // "Izlaz"

    void create() override;
    void open() override;
    virtual void cb_obradi_clicked();
    virtual void cb_stampaj_clicked();
    virtual void cb_1_clicked();
};

}  // namespace otkup::host
