/*
 * Runs a settings form on a single row, with no caller's record, key or mode: open retrieves the
 * row or starts a new one, and the buttons save or close.
 */
#include "host/ancestors/w_azur1_slog.h"

#include "host/db/transaction.h"
#include "host/services/records.h"

namespace otkup::host {

w_azur1_slog::w_azur1_slog(std::string class_name) : window(std::move(class_name)) {}

void w_azur1_slog::create() {
    window::create();
    resize_to(2601, 2028);
    build_save_frame(
        *this, {.x = 91, .y = 80, .width = 2048, .height = 1444, .ok_x = 64, .cancel_x = 485, .buttons_y = 1608}, dw_1,
        cb_ok, cb_cancel, [this] { cb_ok_clicked(); }, [this] { cb_cancel_clicked(); });
    wire_item_change(*dw_1);
}

void w_azur1_slog::open() {
    window::open();
    dw_1->set_transaction(sqlca());
    long n = retrieve_reported(*dw_1);
    // Only an exact 0 adds a row; a negative result does not. The next test uses the row count,
    // not n, so that the added row also becomes current.
    if (n == 0) dw_1->dv().insert_row(0);
    if (dw_1->dv().row_count() > 0) dw_1->set_row(1);
    post([this] { ue_postopen(); });
}

void w_azur1_slog::cb_ok_clicked() { f_snimi(*dw_1); }

void w_azur1_slog::cb_cancel_clicked() { close_window(); }

}  // namespace otkup::host
