#pragma once
// What the form ancestors share: a data view control's item change goes to the window's
// of_valid after the control's own rule accepted it, with the field's previous value as the
// answer of a pick list left without a choice.
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "host/db/value.h"

namespace otkup::host {

class button;
class dw_control;
class window;

class form_events {
public:
    virtual ~form_events() = default;
    // The window's column rules: `data` the typed text, `dwo` the column, `row` the row. The row
    // already holds the typed value; what of_valid writes stays. The result is not examined.
    virtual int of_valid(dw_control& dw, const std::string& data, const std::string& dwo, long row);
    // Called from of_valid: the typed value is not taken, the previous one comes back.
    void reject_value() { rejected_ = true; }
    // The key column the form reads its row by, when it has one; f_dodaj / f_izmeni fill it
    // with the caller's when the form names none of its own.
    virtual std::string* form_key() { return nullptr; }

protected:
    // Points the control's item change (and what it needs to know the previous value) here;
    // `after` runs after of_valid when the value was kept.
    void wire_item_change(dw_control& dw, std::function<void()> after = {});
    // Remembers what the cell holds now (its value before the next edit).
    void remember_cell(dw_control& dw, long row, const std::string& column);

    // Where a one-row form puts dw_1 and, in a row under it, "Snimi" and "Izlaz".
    struct save_frame {
        int x, y, width, height;
        int ok_x, cancel_x, buttons_y;
    };
    // Builds that frame on `w`: the buttons call `ok` and `cancel`; dw_1 remembers the cell it
    // enters, then tells `got_focus` / `focus_moved` when given.
    void build_save_frame(window& w, const save_frame& f, dw_control*& dw_1, button*& cb_ok, button*& cb_cancel,
                          std::function<void()> ok, std::function<void()> cancel,
                          std::function<void()> got_focus = {},
                          std::function<void(long, const std::string&)> focus_moved = {});

private:
    std::map<std::pair<const dw_control*, std::pair<long, std::string>>, std::string> held_;
    bool rejected_ = false;
};

}  // namespace otkup::host
