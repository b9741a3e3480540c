/*
 * Runs the edit form for one row of a register list. open takes the caller's stru_azur from the
 * message, then either inserts a new row or retrieves the list's current row by its key. Saving
 * passes the list's own query along with the save, and on success f_parent_position refreshes the
 * list and moves it to the saved row. If the document was posted in the meantime, the form becomes
 * view only.
 */
#include "host/ancestors/w_azur1.h"

#include "host/db/parse.h"
#include "host/db/transaction.h"
#include "host/services/records.h"

namespace otkup::host {

namespace {
// Keys compare by value: a whole number and a decimal of the same amount are the same key.
bool same_key(const value& a, const value& b) {
    auto na = a.number(), nb = b.number();
    // So 5 matches 5.00, although their displayed texts may differ.
    if (na && nb) return *na == *nb;
    return !a.is_null() && a.display() == b.display();
}
}  // namespace

w_azur1::w_azur1(std::string class_name) : window(std::move(class_name)) {}

void w_azur1::create() {
    window::create();
    resize_to(2400, 1300);
    build_save_frame(
        *this, {.x = 37, .y = 32, .width = 2320, .height = 1040, .ok_x = 37, .cancel_x = 480, .buttons_y = 1120}, dw_1,
        cb_ok, cb_cancel, [this] { cb_ok_clicked(); }, [this] { cb_cancel_clicked(); }, [this] { dw_1_getfocus(); },
        [this](long row, const std::string& column) { dw_1_itemfocuschanged(row, column); });
    // a form opened to change its row is saved only after something changed; the child forms
    // disable "Snimi" at their opening and a change enables it again
    wire_item_change(*dw_1, [this] {
        // set_view_only disables dw_1, and this test keeps a later change from enabling the save
        // button again.
        if (dw_1->isEnabled()) cb_ok->set_enabled(true);
    });
    dw_1->on_losefocus = [this] { dw_1_losefocus(); };
    dw_1->on_downkey = [this] { dw_1_downkey(); };
}

void w_azur1::open() {
    window::open();
    // The pointer form of any_cast gives null instead of throwing when the message holds something
    // else; the members then keep their values.
    if (auto* s = std::any_cast<stru_azur>(&message.object_parm)) {
        a_stru = *s;
        dw_parent = a_stru.dw;
        dw1 = a_stru.dw1;
        izbor = a_stru.izbor;
        nas = a_stru.naslov;
    }
    // With the title "Roba" the window reads " Nova stavka - Roba"; a blank title adds no dash.
    if (!trim(nas).empty()) nas = "- " + nas;
    dw_1->set_transaction(sqlca());
    if (izbor == 1) {
        set_title(" Nova stavka " + nas);
        reds = dw_parent ? dw_parent->get_row() : 0;
        red1 = dw_1->dv().insert_row(0);
        dw_1->set_row(red1);
    } else if (izbor == 2) {
        set_title(" Izmena stavke " + nas);
        long r = dw_parent ? dw_parent->get_row() : 0;
        value key = dw_parent ? f_getitemany(*dw_parent, kljuc, r) : value();
        // Stays 0 when the list has no usable key or the retrieve brings no row; the form then
        // opens without a current row.
        red1 = 0;
        if (!key.is_null() && retrieve_reported(*dw_1, {key}) > 0) {
            red1 = 1;
            dw_1->set_row(1);
        }
    }
    post([this] { ue_postopen(); });
}

void w_azur1::cb_ok_clicked() {
    // 0 means saved. After a failure other than a posted document the form stays editable, so the
    // user can try again.
    if (f_snimi(*dw_1, parent_reread()) == 0) {
        f_parent_position(*dw_1, dw_parent, kljuc, izbor);
    } else if (dw_1->dv().tx().posted_meanwhile()) {
        set_view_only();
    }
}

void w_azur1::set_view_only() {
    dw_1->setEnabled(false);
    cb_ok->set_enabled(false);
}

void w_azur1::cb_cancel_clicked() { close_window(); }

void w_azur1::dw_1_losefocus() { dw_1->accept_text(); }

void w_azur1::dw_1_itemfocuschanged(long row, const std::string& column) {
    lred = row;
    dwime = column;
}

std::vector<statement> w_azur1::parent_reread() const {
    // what f_parent_position re-reads, to come back with a save's commit
    if (!dw_parent || kljuc.empty()) return {};
    data_view& p = dw_parent->dv();
    // The same conditions guard the retrieve in f_parent_position; keep the two alike, or the save
    // fetches rows that are not used or misses those that are.
    if (p.modified_count() != 0 || p.def().select.empty()) return {};
    return {p.retrieve_statement(p.last_arguments())};
}

// Answers the list row it moved to, or 0 when there is no list, key or match. The last argument is
// ignored.
long w_azur1::f_parent_position(dw_control& dw, dw_control* parent, std::string_view key, int) {
    if (!parent || key.empty()) return 0;
    long r = dw.get_row();
    value v = f_getitemany(dw, key, r);
    data_view& p = parent->dv();
    // A list with unsaved changes is not retrieved again, since that would discard them; the
    // search then runs over the rows it already holds.
    if (p.modified_count() == 0 && !p.def().select.empty()) p.retrieve(p.last_arguments());
    // Tested only after the retrieve, so a null key still refreshes the list but leaves its
    // position alone.
    if (v.is_null()) return 0;
    // A list without the key column answers 0 instead of searching; otherwise the first matching
    // row from 1 to row_count is taken.
    long found = p.def().column_index(key) < 0
                     ? 0
                     : p.find([&](const row_ctx& c) { return same_key(c.get(key), v); }, 1, p.row_count());
    if (found > 0) {
        parent->set_row(found);
        parent->scroll_to_row(found);
    }
    return found;
}

}  // namespace otkup::host
