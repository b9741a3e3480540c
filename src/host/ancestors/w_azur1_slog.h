#pragma once
// The one-row settings form: dw_1 shows the one row of its data view (retrieved without an
// argument; a table without a row gets a new one, with the data view's initial values, that
// "Snimi" inserts), "Snimi" saves it, "Izlaz" closes.
#include "host/ui/controls/controls.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/frame/form_events.h"
#include "host/ui/frame/window.h"

namespace otkup::host {

class w_azur1_slog : public window, public form_events {
    Q_OBJECT
public:
    explicit w_azur1_slog(std::string class_name = "w_azur1_slog");

    dw_control* dw_1 = nullptr;
    button* cb_ok = nullptr;      // "Snimi"
    button* cb_cancel = nullptr;  // "Izlaz"

    void create() override;
    void open() override;
    virtual void cb_ok_clicked();
    virtual void cb_cancel_clicked();
};

}  // namespace otkup::host
