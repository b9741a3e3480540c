/*
 * A form for one record in dw_1: create builds and wires the controls, open fills them, and the
 * two buttons save through f_snimi or close. Cell and item-change handlers are attached before any
 * data is retrieved.
 */
#include "host/ui/w_azur1_slog.h"

#include "host/db/transaction.h"
#include "host/services/records.h"

namespace otkup::host {

w_azur1_slog::w_azur1_slog(std::string class_name) : window(std::move(class_name)) {}

void w_azur1_slog::create() {
    window::create();
    resize_to(2601, 2028);
    build_controls(*this, {
        {.kind = control_kind::data_view, .name = "dw_1", .x = 91, .y = 80, .width = 2048, .height = 1444, .tab_order = 10},
        {.kind = control_kind::button, .name = "cb_ok", .text = "Snimi", .x = 64, .y = 1608, .width = 402, .height = 112,
         .tab_order = 20},
        {.kind = control_kind::button, .name = "cb_cancel", .text = "Izlaz", .x = 485, .y = 1608, .width = 402,
         .height = 112, .tab_order = 30, .cancel = true},
    });
    // Finds the controls by the names given to build_controls, so the names must match.
    dw_1 = get<dw_control>("dw_1");
    cb_ok = get<button>("cb_ok");
    cb_cancel = get<button>("cb_cancel");
    cb_ok->on_clicked = [this] { cb_ok_clicked(); };
    cb_cancel->on_clicked = [this] { cb_cancel_clicked(); };
    wire_item_change(*dw_1);
    dw_1->on_getfocus = [this] { remember_cell(*dw_1, dw_1->get_row(), dw_1->get_column_name()); };
    dw_1->on_item_focus_changed = [this](long row, const std::string& column) { remember_cell(*dw_1, row, column); };
}

void w_azur1_slog::open() {
    window::open();
    // The transaction must be set before the retrieve.
    dw_1->set_transaction(sqlca());
    long n = retrieve_reported(*dw_1);
    // With nothing found, a blank row is added for a new record; a negative result adds none.
    if (n == 0) dw_1->dv().insert_row(0);
    if (dw_1->dv().row_count() > 0) dw_1->set_row(1);
    // Queued, so it runs after open has returned, and is dropped if the window closes first.
    post([this] { ue_postopen(); });
}

void w_azur1_slog::cb_ok_clicked() { f_snimi(*dw_1); }

void w_azur1_slog::cb_cancel_clicked() { close_window(); }

}  // namespace otkup::host
