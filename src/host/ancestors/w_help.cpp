/*
 * Fills a browse grid from the database and turns the chosen row into a text answer. Double click
 * and both Enter keys end in choose(), which writes the answer and closes the window; the exit
 * button ends in leave(), which closes it and writes nothing. A choice can succeed only once kljuc
 * names a column of the grid.
 */
#include "host/ancestors/w_help.h"

#include <QShortcut>

#include "host/db/transaction.h"
#include "host/services/records.h"

namespace otkup::host {

w_help::w_help(std::string class_name) : window(std::move(class_name)) {}

void w_help::create() {
    window::create();
    resize_to(2423, 1792);
    build_controls(*this, {
        {.kind = control_kind::data_view, .name = "dw_browse", .x = 23, .y = 136, .width = 2377, .height = 1440, .tab_order = 10},
        {.kind = control_kind::button, .name = "cb_izlaz", .text = "&Izlaz", .x = 2053, .y = 16, .width = 347, .height = 100,
         .tab_order = 20, .cancel = true},
    });
    dw_browse = get<dw_control>("dw_browse");
    cb_izlaz = get<button>("cb_izlaz");
    cb_izlaz->on_clicked = [this] { cb_izlaz_clicked(); };
    dw_browse->on_double_clicked = [this](long row, const std::string& column) { dw_browse_doubleclicked(row, column); };
    // Qt treats the main Return key and the keypad Enter as different keys, so each needs its own
    // shortcut. The context limits both to the grid and its child widgets.
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), dw_browse);
    enter->setContext(Qt::WidgetWithChildrenShortcut);
    connect(enter, &QShortcut::activated, this, [this] { choose(dw_browse->get_row()); });
    auto* enter2 = new QShortcut(QKeySequence(Qt::Key_Enter), dw_browse);
    enter2->setContext(Qt::WidgetWithChildrenShortcut);
    connect(enter2, &QShortcut::activated, this, [this] { choose(dw_browse->get_row()); });
}

void w_help::open() {
    window::open();
    dw_browse->set_transaction(sqlca());
    // the whole table: the first screen shows while the rest arrives
    if (dw_browse->retrieve_in_pieces() < 0) sqlca().of_check();
    if (dw_browse->dv().rows_arrived() > 0) dw_browse->set_row(1);
}

void w_help::cb_izlaz_clicked() { leave(); }

void w_help::dw_browse_doubleclicked(long row, const std::string&) { choose(row); }

bool w_help::choose(long row) {
    const data_view& v = dw_browse->dv();
    // Rows count from 1. On a refusal the window stays open and the message keeps its old text.
    if (row < 1 || row > v.row_count() || v.def().column_index(kljuc) < 0) return false;
    message.string_parm = v.get_item(row, kljuc).display();
    close_window();
    return true;
}

bool w_help::choose_value(const std::string& wanted) {
    const data_view& v = dw_browse->dv();
    if (v.def().column_index(kljuc) < 0) return false;
    // Compares display texts, the same form choose() answers with; when several rows match, the
    // first wins.
    for (long r = 1; r <= v.row_count(); ++r)
        if (v.get_item(r, kljuc).display() == wanted) {
            dw_browse->set_row(r);
            return choose(r);
        }
    return false;
}

void w_help::leave() {
    // message.string_parm holds what the opener left there: the field's value (or nothing)
    close_window();
}

}  // namespace otkup::host
