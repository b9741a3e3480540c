/*
 * Connects a data view control to its form's column rules and builds the one-row form with its two
 * buttons. Focus events record a cell's text in held_; a later item change reads it back, calls
 * of_valid and answers 0 or 1. The rejected_ flag carries the verdict between of_valid and the
 * handler, so it is reset before each call.
 */
#include "host/ui/frame/form_events.h"

#include <functional>

#include "host/ui/controls/controls.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/frame/window.h"

namespace otkup::host {

// The returned 0 is no verdict: a value is refused through rejected_, so this default keeps what
// was typed.
int form_events::of_valid(dw_control&, const std::string&, const std::string&, long) { return 0; }

void form_events::remember_cell(dw_control& dw, long row, const std::string& column) {
    if (row < 1 || row > dw.dv().row_count() || column.empty() || dw.dv().def().column_index(column) < 0) return;
    held_[{&dw, {row, column}}] = dw.dv().get_item(row, column).display();
}

void form_events::wire_item_change(dw_control& dw, std::function<void()> after) {
    dw_control* d = &dw;
    dw.on_item_changed = [this, d, after](const std::string& data, const std::string& column, long row) -> int {
        std::string before;
        if (auto it = held_.find({d, {row, column}}); it != held_.end()) before = it->second;
        else before = d->dv().original_item(row, column).display();
        rejected_ = false;
        {
            // The scope closes with the of_valid call, so `after` runs outside it.
            pick_fallback_scope scope(before);
            of_valid(*d, data, column, row);
        }
        bool refused = rejected_;
        rejected_ = false;
        if (!refused && after) after();
        // what the cell holds once the control has taken the value is the next edit's "before"
        QPointer<dw_control> alive(d);
        // Posted on refusal too: the handler first returns 1 and the old value comes back, so
        // reading the cell here directly could record the refused text.
        post_event(d, [this, alive, row, column] {
            if (alive) remember_cell(*alive, row, column);
        });
        return refused ? 1 : 0;
    };
}

void form_events::build_save_frame(window& w, const save_frame& f, dw_control*& dw_1, button*& cb_ok,
                                   button*& cb_cancel, std::function<void()> ok, std::function<void()> cancel,
                                   std::function<void()> got_focus,
                                   std::function<void(long, const std::string&)> focus_moved) {
    build_controls(w, {
        {.kind = control_kind::data_view, .name = "dw_1", .x = f.x, .y = f.y, .width = f.width, .height = f.height,
         .tab_order = 10},
        {.kind = control_kind::button, .name = "cb_ok", .text = "Snimi", .x = f.ok_x, .y = f.buttons_y, .width = 402,
         .height = 112, .tab_order = 20},
        {.kind = control_kind::button, .name = "cb_cancel", .text = "Izlaz", .x = f.cancel_x, .y = f.buttons_y,
         .width = 402, .height = 112, .tab_order = 30, .cancel = true},
    });
    // These lookups use the names given to build_controls above, so a name has to change in both
    // places.
    dw_1 = w.get<dw_control>("dw_1");
    cb_ok = w.get<button>("cb_ok");
    cb_cancel = w.get<button>("cb_cancel");
    cb_ok->on_clicked = std::move(ok);
    cb_cancel->on_clicked = std::move(cancel);
    dw_control* d = dw_1;
    // Remembering comes before got_focus, so held_ has the text from before anything that callback
    // writes.
    d->on_getfocus = [this, d, got_focus = std::move(got_focus)] {
        remember_cell(*d, d->get_row(), d->get_column_name());
        if (got_focus) got_focus();
    };
    d->on_item_focus_changed = [this, d, focus_moved = std::move(focus_moved)](long row, const std::string& column) {
        remember_cell(*d, row, column);
        if (focus_moved) focus_moved(row, column);
    };
}

}  // namespace otkup::host
