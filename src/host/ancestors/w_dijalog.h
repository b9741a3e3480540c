#pragma once
// The main window ancestor: "Snimi" (cb_ok) and the exit button "Izlaz" (cb_cancel). Its open
// starts the timer event, once a second.
#include "host/ui/controls/controls.h"
#include "host/ui/frame/window.h"

namespace otkup::host {

class w_dijalog : public window {
    Q_OBJECT
public:
    explicit w_dijalog(std::string class_name = "w_dijalog");

    button* cb_ok = nullptr;
    button* cb_cancel = nullptr;

    void create() override;
    void open() override;
    virtual void cb_ok_clicked() {}
    virtual void cb_cancel_clicked();
};

}  // namespace otkup::host
