/*
 * Builds a window with two buttons and routes their clicks to virtual methods, so a descendant
 * changes a button's action by overriding the method, with no rewiring; here only the exit button
 * acts, by closing the window.
 */
#include "host/ancestors/w_dijalog.h"

namespace otkup::host {

w_dijalog::w_dijalog(std::string class_name) : window(std::move(class_name)) {}

void w_dijalog::create() {
    window::create();
    set_title("Otkup");
    resize_to(4407, 2120);
    build_controls(*this, {
        {.kind = control_kind::button, .name = "cb_ok", .text = "Snimi", .x = 1211, .y = 1764, .width = 402,
         .height = 112, .tab_order = 10},
        {.kind = control_kind::button, .name = "cb_cancel", .text = "Izlaz", .x = 1650, .y = 1764, .width = 402,
         .height = 112, .tab_order = 20, .cancel = true},
    });
    // Controls are looked up by name, so these strings must match the names in the list above.
    cb_ok = get<button>("cb_ok");
    cb_cancel = get<button>("cb_cancel");
    cb_ok->on_clicked = [this] { cb_ok_clicked(); };
    cb_cancel->on_clicked = [this] { cb_cancel_clicked(); };
}

void w_dijalog::open() {
    window::open();
    start_timer(1.0);
}

void w_dijalog::cb_cancel_clicked() { close_window(); }

}  // namespace otkup::host
