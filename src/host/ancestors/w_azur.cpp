/*
 * Runs a list window: create builds the buttons and two data views and routes the clicks, open
 * fills the list, and the handlers add, change, delete, print or close. create has to run before
 * open, which uses the controls found there. The add and change handlers pass the caller's record,
 * the key column and the form class on to the record services, so kljuc and s_azuriraj must be set
 * before a click.
 */
#include "host/ancestors/w_azur.h"

#include "host/db/transaction.h"
#include "host/services/messages.h"
#include "host/services/records.h"

namespace otkup::host {

w_azur::w_azur(std::string class_name) : window(std::move(class_name)) {}

void w_azur::create() {
    window::create();
    resize_to(3863, 1868);
    build_controls(*this, {
        {.kind = control_kind::button, .name = "cb_dodaj", .text = "&Dodaj", .x = 9, .y = 16, .width = 290, .height = 100,
         .tab_order = 20},
        {.kind = control_kind::button, .name = "cb_izmena", .text = "I&zmeni", .x = 309, .y = 16, .width = 290,
         .height = 100, .tab_order = 30},
        {.kind = control_kind::button, .name = "cb_brisi", .text = "&Briši", .x = 609, .y = 16, .width = 290,
         .height = 100, .tab_order = 40},
        {.kind = control_kind::button, .name = "cb_stampa", .text = "&Stampa", .x = 909, .y = 16, .width = 290,
         .height = 100, .tab_order = 50},
        {.kind = control_kind::button, .name = "cb_izlaz", .text = "&Izlaz", .x = 3483, .y = 16, .width = 302,
         .height = 100, .tab_order = 60, .cancel = true},
        {.kind = control_kind::data_view, .name = "dw_browse", .x = 9, .y = 136, .width = 3799, .height = 1508,
         .tab_order = 10},
        {.kind = control_kind::data_view, .name = "dw_print", .x = 3575, .y = 44, .width = 297, .height = 344,
         .visible = false},
    });
    dw_browse = get<dw_control>("dw_browse");
    dw_print = get<dw_control>("dw_print");
    cb_dodaj = get<button>("cb_dodaj");
    cb_izmena = get<button>("cb_izmena");
    cb_brisi = get<button>("cb_brisi");
    cb_stampa = get<button>("cb_stampa");
    cb_izlaz = get<button>("cb_izlaz");
    // The lambdas call virtual methods, so a descendant changes a button's action by overriding
    // the method, without wiring it again.
    cb_dodaj->on_clicked = [this] { cb_dodaj_clicked(); };
    cb_izmena->on_clicked = [this] { cb_izmena_clicked(); };
    cb_brisi->on_clicked = [this] { cb_brisi_clicked(); };
    cb_stampa->on_clicked = [this] { cb_stampa_clicked(); };
    cb_izlaz->on_clicked = [this] { cb_izlaz_clicked(); };
    // a double click opens the row, as "I&zmeni" does
    dw_browse->on_double_clicked = [this](long row, const std::string&) {
        // Disabling or hiding cb_izmena in a descendant therefore also turns off opening by double
        // click.
        if (row > 0 && cb_izmena->isEnabled() && cb_izmena->isVisibleTo(widget())) cb_izmena_clicked();
    };
}

void w_azur::open() {
    window::open();
    dw_browse->set_transaction(sqlca());
    // the whole table: the first screen shows while the rest arrives
    if (dw_browse->retrieve_in_pieces() < 0) sqlca().of_check();
    // Tests the rows that have arrived, not the final count, because the rest may still be on its
    // way. An empty list gets no current row.
    if (dw_browse->dv().rows_arrived() > 0) dw_browse->set_row(1);
    post([this] { ue_postopen(); });
}

void w_azur::cb_dodaj_clicked() {
    // Works on a copy: the default dw is filled in for this call only, and stru keeps what a
    // descendant set.
    stru_azur s = stru;
    if (!s.dw) s.dw = dw_browse;
    f_dodaj(s, kljuc, s_azuriraj, win::w_azur1);
}

void w_azur::cb_izmena_clicked() {
    stru_azur s = stru;
    if (!s.dw) s.dw = dw_browse;
    f_izmeni(s, kljuc, s_azuriraj, win::w_azur1);
}

void w_azur::cb_brisi_clicked() {
    // Without a current row nothing is asked. After the question, only the answer 1 deletes.
    if (dw_browse->get_row() < 1) return;
    if (f_pitanje("Brisati podatak?") != 1) return;
    f_brisi(*dw_browse);
}

void w_azur::cb_stampa_clicked() {
    // dw_print is used only when it has been given a data object; otherwise the list itself is
    // printed.
    dw_control* what = dw_print->data_object().empty() ? dw_browse : dw_print;
    if (what == dw_print) {
        dw_print->set_transaction(sqlca());
        // A view that declares arguments is passed on as it stands, since no values for them are
        // known here.
        if (dw_print->dv().def().arguments.empty()) retrieve_reported(*dw_print);
    }
    open_modal("w_print_dialog", what);
}

void w_azur::cb_izlaz_clicked() { close_window(); }

}  // namespace otkup::host
