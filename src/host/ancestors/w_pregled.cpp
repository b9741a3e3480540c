/*
 * Lays out a report window with a period and two data views, and prepares a report without
 * retrieving it. The process button copies the period and binds the views, so a descendant that
 * overrides it needs those steps done before it retrieves. The print button checks the connection,
 * then opens a modal print dialog on the first view.
 */
#include "host/ancestors/w_pregled.h"

#include "host/db/transaction.h"
#include "host/services/checks.h"

namespace otkup::host {

w_pregled::w_pregled(std::string class_name) : window(std::move(class_name)) {}

void w_pregled::create() {
    window::create();
    resize_to(3611, 2000);
    // dw_1 and dw_2 share the same rectangle, so a descendant that shows dw_2 covers the same
    // area.
    build_controls(*this, {
        {.kind = control_kind::group_box, .name = "gb_1", .x = 18, .y = 0, .width = 1560, .height = 164},
        {.kind = control_kind::button, .name = "cb_obradi", .text = "Obradi", .x = 1650, .y = 36, .width = 402,
         .height = 112, .tab_order = 30},
        {.kind = control_kind::button, .name = "cb_stampaj", .text = "Stampa", .x = 2080, .y = 36, .width = 402,
         .height = 112, .tab_order = 40},
        {.kind = control_kind::button, .name = "cb_1", .text = "Izlaz", .x = 3150, .y = 36, .width = 402, .height = 112,
         .tab_order = 50, .cancel = true},
        {.kind = control_kind::data_view, .name = "dw_1", .x = 18, .y = 192, .width = 3557, .height = 1760,
         .tab_order = 60},
        {.kind = control_kind::data_view, .name = "dw_2", .x = 18, .y = 192, .width = 3557, .height = 1760,
         .visible = false},
    });
    // The period fields are added and placed separately from the list above; tab orders 10 and 20
    // put them ahead of the buttons, which start at 30.
    uo_1 = add<u_od2>("uo_1");
    uo_1->place(50, 44, 700, 88);
    uo_1->tab_order = 10;
    uo_2 = add<u_do2>("uo_2");
    uo_2->place(800, 44, 700, 88);
    uo_2->tab_order = 20;
    gb_1 = get<group_box>("gb_1");
    dw_1 = get<dw_control>("dw_1");
    dw_2 = get<dw_control>("dw_2");
    cb_obradi = get<button>("cb_obradi");
    cb_stampaj = get<button>("cb_stampaj");
    cb_1 = get<button>("cb_1");
    cb_obradi->on_clicked = [this] { cb_obradi_clicked(); };
    cb_stampaj->on_clicked = [this] { cb_stampaj_clicked(); };
    cb_1->on_clicked = [this] { cb_1_clicked(); };
}

void w_pregled::open() {
    window::open();
    // Queued rather than called, so that it does not run in the middle of the opening steps.
    post([this] { ue_postopen(); });
}

void w_pregled::cb_obradi_clicked() {
    dat1 = uo_1->date_value();
    dat2 = uo_2->date_value();
    dw_1->set_transaction(sqlca());
    dw_2->set_transaction(sqlca());
}

void w_pregled::cb_stampaj_clicked() {
    check_connection();
    open_modal("w_print_dialog", dw_1);
}

void w_pregled::cb_1_clicked() { close_window(); }

}  // namespace otkup::host
