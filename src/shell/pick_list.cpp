/*
 * Applies a pick list's settings to a ready-made help window, and opens the pallet lists by taking
 * the caller's record and then reading the rows.
 */
#include "shell/pick_list.h"

#include "host/ui/controls/layout_units.h"

namespace otkup::shell_detail {

using namespace otkup::host;

void apply(w_help& w, const pick_list_def& d) {
    w.set_title(d.title);
    w.kljuc = d.kljuc;
    w.s_azuriraj = d.s_azuriraj;
    w.resize_to(d.width, d.height);
    // where a list gives no position or height of dw_browse, the ancestor's stays (23, 136; 1440)
    w.dw_browse->setGeometry(units::rect_px(23, d.list_y.value_or(136), d.list_width, d.list_height.value_or(1440)));
    w.dw_browse->set_data_object(d.data_object);
    w.cb_izlaz->move_to(d.button_x, d.button_y);
    if (d.button_tab_order) w.cb_izlaz->tab_order = *d.button_tab_order;
}

// Without a record in the message, the three output arguments stay as they were and the list is
// read all the same. The record is copied before reset() destroys it.
void open_pallet_list(host::w_help& w, stru_azur_otkup_amb& pal_stru, std::string& m_roba, std::string& m_rj) {
    if (const auto* s = received_stru_azur_otkup_amb()) {
        pal_stru = *s;
        m_roba = pal_stru.m_roba;
        m_rj = pal_stru.m_rj;
        host::message.object_parm.reset();
    }
    w.dw_browse->set_transaction(host::sqlca());
    w.dw_browse->retrieve_in_pieces();
    // Counts the rows that have arrived so far; an empty list gets no current row.
    if (w.dw_browse->dv().rows_arrived() > 0) w.dw_browse->set_row(1);
}

}  // namespace otkup::shell_detail
