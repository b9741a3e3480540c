/*
 * Asks for one date, starting from today's, and hands the result back through the message object.
 * Both buttons end in close_window(), and close() supplies the empty answer unless answer() has
 * already stored a date.
 */
#include "host/ancestors/w_mat_uldat.h"

#include "host/services/messages.h"
#include "host/ui/frame/structures.h"

namespace otkup::host {

w_mat_uldat::w_mat_uldat() : window("w_mat_uldat") {}

void w_mat_uldat::create() {
    window::create();
    set_title("Datum");
    resize_to(1400, 420);
    build_controls(*this, {
        {.kind = control_kind::static_text, .name = "st_1", .text = "Datum:", .x = 60, .y = 84, .width = 300, .height = 88},
        {.kind = control_kind::edit_mask, .name = "date_edit", .x = 380, .y = 76, .width = 500, .height = 100,
         .tab_order = 10, .mask = "date"},
        {.kind = control_kind::button, .name = "cb_ok", .text = "&Potvrdi", .x = 60, .y = 260, .width = 402,
         .height = 112, .tab_order = 20},
        {.kind = control_kind::button, .name = "cb_cancel", .text = "&Izlaz", .x = 500, .y = 260, .width = 402,
         .height = 112, .tab_order = 30, .cancel = true},
    });
    st_1 = get<static_text>("st_1");
    date_edit = get<edit_mask>("date_edit");
    cb_ok = get<button>("cb_ok");
    cb_cancel = get<button>("cb_cancel");
    cb_ok->on_clicked = [this] {
        auto d = date_edit->date_value();
        // An empty or invalid entry keeps the dialog open and puts the focus back in the field.
        if (!d) {
            f_poruka("Datum nije ispravan!");
            date_edit->set_focus();
            return;
        }
        answer(*d);
    };
    cb_cancel->on_clicked = [this] { cancel(); };
}

void w_mat_uldat::open() {
    window::open();
    date_edit->set_date(date::today());
}

void w_mat_uldat::close() {
    window::close();
    // Replaces whatever the message object held, so the caller finds ret 0 here and not an older
    // value.
    if (!answered_) message.object_parm = s_mat_uldat{0, {}};
}

void w_mat_uldat::answer(const date& d) {
    // Set before closing, or close() would overwrite the chosen date with ret 0.
    answered_ = true;
    message.object_parm = s_mat_uldat{1, d};
    close_window();
}

void w_mat_uldat::cancel() { close_window(); }

}  // namespace otkup::host
