#pragma once
// The pick list: a list that answers, in message.string_parm, the value of its column `kljuc`
// in the row the user chooses (double click or Enter). Left without a choice ("&Izlaz",
// Escape, the title bar) it answers what the field held before the edit that opened it.
#include <string>

#include "host/ui/controls/controls.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/frame/window.h"

namespace otkup::host {

class w_help : public window {
    Q_OBJECT
public:
    explicit w_help(std::string class_name = "w_help");

    dw_control* dw_browse = nullptr;
    button* cb_izlaz = nullptr;

    std::string kljuc;        // the answer column
    std::string s_azuriraj;   // the register's maintenance window (kept for descendants)

    void create() override;
    // Binds dw_browse to sqlca and retrieves it.
    void open() override;

    virtual void cb_izlaz_clicked();
    virtual void dw_browse_doubleclicked(long row, const std::string& column);

    // Answers the value of `kljuc` in `row` and closes; false when there is no such row.
    bool choose(long row);
    // Chooses the row whose `kljuc` value reads `value`; false when no row does.
    bool choose_value(const std::string& value);
    // Leaves without a choice.
    void leave();
};

}  // namespace otkup::host
