#include "host/services/records.h"

#include <algorithm>

#include "host/dataview/data_view.h"
#include "host/services/messages.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/frame/form_events.h"

namespace otkup::host {

namespace {

// Shows why a write did not go through: the database's error, or that nothing was written.
void report_not_saved(transaction& t) {
    if (t.sqlcode == sql_error) {
        t.of_check();
    } else {
        f_poruka("Podaci nisu snimljeni!");
    }
}

int open_form(stru_azur s, int izbor, std::string_view kljuc, std::string_view form, window_ref& into) {
    s.izbor = izbor;
    // An owned copy, because the callback captures it and must not depend on the caller's text. It
    // fills only an empty form_key(), so a key the form has already named stays.
    std::string key(kljuc);
    window* w = open_sheet(form, s, 2, [key](window& opened) {
        if (auto* f = dynamic_cast<form_events*>(&opened))
            if (std::string* k = f->form_key(); k && k->empty()) *k = key;
    });
    if (!w) return -1;
    into = w;
    return 1;
}

}  // namespace

namespace {
std::vector<std::pair<int, std::function<void(const data_view&)>>>& saved_listeners() {
    static std::vector<std::pair<int, std::function<void(const data_view&)>>> l;
    return l;
}
}  // namespace

int f_snimi(dw_control& dw) { return f_snimi(dw, {}); }

int f_snimi(dw_control& dw, std::vector<statement> then) {
    if (!dw.accept_text()) return -1;  // the control has shown why
    data_view& v = dw.dv();
    transaction& t = v.tx();
    // written and committed in one round trip; a commit that fails keeps the buffers as they
    // were, so that saving again writes them again
    if (v.update_and_commit(false, std::move(then)) != 1) {
        report_not_saved(t);
        return -1;
    }
    v.reset_update();
    auto listeners = saved_listeners();  // one may go away while they run
    for (auto& [id, fn] : listeners)
        if (fn) fn(v);
    return 0;
}

int add_saved_listener(std::function<void(const data_view&)> fn) {
    // Counts up and is never lowered, so the id of a removed listener is not handed out again; the
    // first id is 1.
    static int next = 0;
    saved_listeners().emplace_back(++next, std::move(fn));
    return next;
}

void remove_saved_listener(int id) {
    auto& l = saved_listeners();
    l.erase(std::remove_if(l.begin(), l.end(), [id](auto& e) { return e.first == id; }), l.end());
}

void forget_row(dw_control& dw, long row) {
    data_view& v = dw.dv();
    if (v.modified_count() == 0) {
        v.delete_row(row);
        v.reset_update();
    } else {
        dw.retrieve();
    }
}

int f_brisi(dw_control& dw) {
    long row = dw.get_row();
    data_view& v = dw.dv();
    if (row < 1 || row > v.row_count()) return -1;
    // Counted before delete_row, since afterwards the deletion itself would be among the changes.
    const bool only_change = v.modified_count() == 0;
    transaction& t = v.tx();
    if (!v.delete_row(row)) return -1;
    if (v.update(false) == 1 && t.f_commit() == 0) {
        v.reset_update();
        return 1;
    }
    report_not_saved(t);
    // Show the row again: re-read the list when the delete was its only change.
    if (only_change) v.retrieve(v.last_arguments());
    return -1;
}

int f_dodaj(stru_azur s, std::string_view kljuc, std::string_view form, window_ref& into) {
    return open_form(std::move(s), 1, kljuc, form, into);
}

int f_izmeni(stru_azur s, std::string_view kljuc, std::string_view form, window_ref& into) {
    if (!s.dw || s.dw->get_row() < 1) return -1;
    return open_form(std::move(s), 2, kljuc, form, into);
}

void f_disable(dw_control& dw, std::string_view column) { dw.lock_column(column, true); }
void f_enable(dw_control& dw, std::string_view column) { dw.lock_column(column, false); }

long retrieve_reported(dw_control& dw, const std::vector<value>& args) {
    long n = dw.retrieve(args);
    if (n < 0) dw.dv().tx().of_check();
    return n;
}

value f_getitemany(const dw_control& dw, std::string_view column, long row) {
    const data_view& v = dw.dv();
    // a row that arrived needs no wait for the rest of a list
    if (row < 1 || (row > v.rows_arrived() && row > v.row_count())) return {};
    if (v.def().column_index(column) < 0 && v.def().computed_index(column) < 0) return {};
    return v.get_item(row, column);
}

}  // namespace otkup::host
