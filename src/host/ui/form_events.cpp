/*
 * Takes a control's item change through the virtual of_valid and turns a rejection into the
 * handler's return code. The text a cell had before the edit is looked up in held_, which
 * remember_cell fills. After each change a posted call records the cell again, ready for the next
 * edit.
 */
#include "host/ui/form_events.h"

#include <functional>

#include "host/ui/dw_control.h"
#include "host/ui/window.h"

namespace otkup::host {

int form_events::of_valid(dw_control&, const std::string&, const std::string&, long) { return 0; }

void form_events::remember_cell(dw_control& dw, long row, const std::string& column) {
    // Rows count from 1: with row_count() 2, rows 1 and 2 pass, while 0 and 3 leave held_
    // unchanged.
    if (row < 1 || row > dw.dv().row_count() || column.empty() || dw.dv().def().column_index(column) < 0) return;
    held_[{&dw, {row, column}}] = dw.dv().get_item(row, column).display();
}

void form_events::wire_item_change(dw_control& dw, std::function<void()> after) {
    dw_control* d = &dw;
    dw.on_item_changed = [this, d, after](const std::string& data, const std::string& column, long row) -> int {
        std::string before;
        // A cell never remembered has no entry, so its original item stands in.
        if (auto it = held_.find({d, {row, column}}); it != held_.end()) before = it->second;
        else before = d->dv().original_item(row, column).display();
        rejected_ = false;
        {
            pick_fallback_scope scope(before);
            of_valid(*d, data, column, row);
        }
        bool refused = rejected_;
        rejected_ = false;
        if (!refused && after) after();
        // what the cell holds once the control has taken the value is the next edit's "before"
        QPointer<dw_control> alive(d);
        post_event(d, [this, alive, row, column] {
            if (alive) remember_cell(*alive, row, column);
        });
        return refused ? 1 : 0;
    };
}

}  // namespace otkup::host
