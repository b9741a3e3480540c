/*
 * Runs a document window from opening to close: one header row in dw_1, with line grids that are
 * narrowed to it. The caller's record decides in open() whether that row is inserted or retrieved,
 * and ue_postopen follows from the queue. save_header() is the centre: it checks the stored state,
 * writes, and only then refreshes the key copies and the conditions that tab_1_selectionchanged()
 * puts into the grids' selects. A refused write ends in set_view_only() or reread_document().
 * Saves of the header's data view also reach the calling list, through a listener that lives as
 * long as the window.
 */
#include "host/ancestors/w_azur_doc1.h"

#include "host/db/parse.h"
#include "host/db/transaction.h"
#include "host/services/messages.h"
#include "host/services/records.h"
#include "host/services/sql_text.h"
#include "host/ancestors/w_azur_doc.h"

namespace otkup::host {

w_azur_doc1::w_azur_doc1(std::string class_name) : window(std::move(class_name)) {}

// The listener goes first because its closure holds this window. The closing refresh is queued on
// the list's window and carries its own copy of the key, since this object is gone when it runs.
w_azur_doc1::~w_azur_doc1() {
    if (saved_listener_) remove_saved_listener(saved_listener_);
    if (!list_ || saved_key_.is_null()) return;
    if (auto* l = dynamic_cast<w_azur_doc*>(window_of(list_.data())))
        post_event(l, [l, key = saved_key_] { l->show_saved_row(key); });
}

void w_azur_doc1::show_in_list() {
    if (!dw_1 || red1 < 1 || red1 > dw_1->dv().row_count()) return;
    value key = dw_1->dv().get_item(red1, kljuc);
    if (key.is_null()) return;
    // Remembered before the list is looked at, because the destructor uses it for the last
    // refresh. A null key leaves the earlier one in place.
    saved_key_ = key;
    if (!list_) return;
    if (auto* l = dynamic_cast<w_azur_doc*>(window_of(list_.data()))) l->show_saved_row(key);
}

d_grid* w_azur_doc1::grid(int page) const {
    d_grid* const grids[] = {dw_grid1, dw_grid2, dw_grid3, dw_grid4, dw_grid5, dw_grid6, dw_grid7, dw_grid8, dw_grid9};
    // Pages count from 1 and the array from 0: page 9 gives grids[8], while 0 and 10 give null.
    return page >= 1 && page <= 9 ? grids[page - 1] : nullptr;
}

tab_page* w_azur_doc1::page(int index) const { return tab_1 ? tab_1->page(index) : nullptr; }

void w_azur_doc1::create() {
    window::create();
    resize_to(3899, 2348);
    std::vector<control_def> defs = {
        {.kind = control_kind::group_box, .name = "gb_1", .x = 18, .y = 0, .width = 3250, .height = 804},
        {.kind = control_kind::data_view, .name = "dw_1", .x = 82, .y = 84, .width = 3141, .height = 640, .tab_order = 10},
        {.kind = control_kind::tab_control, .name = "tab_1", .x = 18, .y = 860, .width = 3250, .height = 1248,
         .tab_order = 20},
    };
    // Each page is added just before the grid that names it as parent. Only the first starts
    // visible.
    for (int i = 1; i <= 9; ++i) {
        std::string tp = "tp_" + std::to_string(i);
        defs.push_back({.kind = control_kind::tab_page, .name = tp, .text = "none", .visible = i == 1, .parent = "tab_1"});
        defs.push_back({.kind = control_kind::grid, .name = "dw_grid" + std::to_string(i), .x = 9, .y = 8, .width = 3190,
                        .height = 1090, .tab_order = 10, .parent = tp});
    }
    auto btn = [](const char* name, const char* text, int y, int order) {
        return control_def{.kind = control_kind::button, .name = name, .text = text, .x = 3355, .y = y, .width = 402,
                           .height = 112, .tab_order = order};
    };
    defs.push_back(btn("cb_ok", "Snimi", 628, 0));
    defs.back().visible = false;
    defs.back().enabled = false;
    defs.push_back(btn("cb_snimi", "Snimi", 676, 30));
    defs.back().x = 3351;
    defs.push_back(btn("cb_dodaj", "&Dodaj", 956, 40));
    defs.push_back(btn("cb_izmena", "I&zmeni", 1084, 50));
    defs.push_back(btn("cb_brisi", "&Briši", 1212, 60));
    defs.push_back(btn("cb_stampa", "&Stampa", 1540, 70));
    defs.push_back(btn("cb_knjizi", "&Knjiži", 1668, 80));
    defs.push_back(btn("cb_cancel", "Izlaz", 1988, 90));
    defs.back().cancel = true;
    defs.push_back({.kind = control_kind::data_view, .name = "dw_print", .x = 3575, .y = 44, .width = 297, .height = 344,
                    .visible = false});
    build_controls(*this, defs);

    dw_1 = get<dw_control>("dw_1");
    gb_1 = get<group_box>("gb_1");
    tab_1 = get<tab_control>("tab_1");
    tab_page** pages[] = {&tp_1, &tp_2, &tp_3, &tp_4, &tp_5, &tp_6, &tp_7, &tp_8, &tp_9};
    d_grid** grids[] = {&dw_grid1, &dw_grid2, &dw_grid3, &dw_grid4, &dw_grid5, &dw_grid6, &dw_grid7, &dw_grid8, &dw_grid9};
    for (int i = 0; i < 9; ++i) {
        *pages[i] = get<tab_page>("tp_" + std::to_string(i + 1));
        d_grid* g = get<d_grid>("dw_grid" + std::to_string(i + 1));
        *grids[i] = g;
        // This handler takes the place of the grid's focus hook, so it calls the grid's own
        // getfocus() itself before the window notes the grid.
        g->on_getfocus = [this, g] {
            g->getfocus();
            dw_grid_getfocus(*g);
        };
    }
    cb_ok = get<button>("cb_ok");
    cb_snimi = get<button>("cb_snimi");
    cb_dodaj = get<button>("cb_dodaj");
    cb_izmena = get<button>("cb_izmena");
    cb_brisi = get<button>("cb_brisi");
    cb_stampa = get<button>("cb_stampa");
    cb_knjizi = get<button>("cb_knjizi");
    cb_cancel = get<button>("cb_cancel");
    dw_print = get<dw_control>("dw_print");

    // The closures call virtual methods, so a descendant's override runs without wiring the button
    // again.
    cb_snimi->on_clicked = [this] { cb_snimi_clicked(); };
    cb_dodaj->on_clicked = [this] { cb_dodaj_clicked(); };
    cb_izmena->on_clicked = [this] { cb_izmena_clicked(); };
    cb_brisi->on_clicked = [this] { cb_brisi_clicked(); };
    cb_stampa->on_clicked = [this] { cb_stampa_clicked(); };
    cb_knjizi->on_clicked = [this] { cb_knjizi_clicked(); };
    cb_cancel->on_clicked = [this] { cb_cancel_clicked(); };
    tab_1->on_selectionchanged = [this](int o, int n) { tab_1_selectionchanged(o, n); };
    tab_1->on_destructor = [this] { tab_1_destructor(); };
    dw_1->on_destructor = [this] { dw_1_destructor(); };
    wire_item_change(*dw_1);
    dw_1->on_getfocus = [this] { remember_cell(*dw_1, dw_1->get_row(), dw_1->get_column_name()); };
    dw_1->on_item_focus_changed = [this](long row, const std::string& column) { remember_cell(*dw_1, row, column); };
    dw_current = dw_grid1;
}

void w_azur_doc1::open() {
    window::open();
    // The pointer form of any_cast gives null for another type or an empty message. Then izbor
    // keeps its value, and with 0 no header row is inserted or retrieved.
    if (auto* s = std::any_cast<stru_azur>(&message.object_parm)) {
        a_stru = *s;
        izbor = s->izbor;
        list_control_ = s->dw;
    }
    // The guarded pointer turns null when the list control is destroyed, so everything after the
    // open goes through it and not through the raw pointer.
    list_ = list_control_;
    // One listener per window, even if open() runs again. Comparing addresses picks out this
    // window's header from the other data views that report saves, and the refresh is queued
    // instead of running inside the report.
    if (!saved_listener_)
        saved_listener_ = add_saved_listener([this](const data_view& v) {
            if (dw_1 && &v == &dw_1->dv()) post([this] { show_in_list(); });
        });
    if (kljuc.empty()) kljuc = "auto_id";
    dw_1->set_transaction(sqlca());
    if (izbor == 1) {
        red1 = dw_1->dv().insert_row(0);
        dw_1->set_row(red1);
        // lines belong to a saved header: the save enables the line buttons
        cb_dodaj->set_enabled(false);
        cb_izmena->set_enabled(false);
        cb_brisi->set_enabled(false);
    } else if (izbor == 2) {
        // The key comes from the list's current row. Without a list or with a null key nothing is
        // retrieved and red1 stays 0, which show_in_list() takes as no header.
        value key = list_control_ ? f_getitemany(*list_control_, kljuc, list_control_->get_row()) : value();
        red1 = 0;
        if (!key.is_null() && retrieve_reported(*dw_1, {key}) > 0) {
            red1 = 1;
            dw_1->set_row(1);
            saved_key_ = key;
        }
    }
    dw_current = dw_grid1;
    // Queued, so a descendant whose open() calls this one first can still set status and the
    // filters before ue_postopen() reads them.
    post([this] { ue_postopen(); });
}

void w_azur_doc1::ue_postopen() {
    window::ue_postopen();
    if (status == 0) {
        cb_dodaj->set_enabled(false);
        cb_brisi->set_enabled(false);
    }
    if (!trim(filter).empty() && tab_1->selected_index() == 1) tab_1_selectionchanged(1, 1);
}

void w_azur_doc1::cb_snimi_clicked() { dw_1->accept_text(); }

void w_azur_doc1::save_header() {
    const long r = dw_1->get_row();
    data_view& h = dw_1->dv();
    if (r < 1 || !header_complete(r)) return;
    // Only before the first store: a date in March 2024 gives 2024, a missing date gives null.
    // Later date edits leave the year alone.
    if (!header_stored) {
        std::optional<date> d = h.get_item_date(r, "datum");
        h.set_item(r, "godina", d ? value(d->year()) : value());
    }
    // posted meanwhile, also from another workstation: told so, and nothing more is written here
    if (header_stored) {
        transaction& t = sqlca();
        // Two kinds of nothing: an empty optional is a failed read and stops the save, while a
        // null value inside it means no row and counts as -1 below, so it does not pass for posted
        // (0).
        std::optional<value> st = stored_status(t, h.get_item(r, "auto_id"));
        if (!st) {
            t.of_check();
            return;
        }
        if (st->whole(-1) == 0) {
            f_poruka("Dokument je u međuvremenu proknjižen. Izmene nisu snimljene.");
            set_view_only();
            reread_document(true);
            return;
        }
        // Nothing of its own to write: the save still answers for the header on the screen,
        // which must be the one stored (the update compares it when there is something).
        if (h.modified_count() == 0) {
            // 1 lets the save go on, 0 means the stored row differs and is read again, and any
            // other answer is only reported.
            const int same = h.stored_as_read(r);
            if (same != 1) {
                t.of_check();
                if (same == 0) reread_document(false);
                return;
            }
        }
    }
    if (f_snimi(*dw_1) != 0) {  // not stored: reported, nothing unlocks
        transaction& t = sqlca();
        // A posting also reloads the lines and locks the window; a plain change reloads just the
        // header, and the user can go on from there.
        if (t.posted_meanwhile()) {
            set_view_only();
            reread_document(true);
        } else if (t.changed_meanwhile()) {
            reread_document(false);
        }
        return;
    }

    // Worked out before the copies below are overwritten. With m_dokument "12" and a saved "15" it
    // is true; on a first save it is false, as there was no earlier key.
    const bool moved = header_stored && (m_dokument != h.get_item_string(r, "dokument") ||
                                    m_godina != int(h.get_item(r, "godina").whole(0)));
    header_stored = true;
    m_godina = int(h.get_item(r, "godina").whole(0));
    m_dokument = h.get_item_string(r, "dokument");
    m_vrsta = h.get_item_string(r, "vrsta");
    m_nal1 = h.get_item_string(r, "nalog");
    copy_key(r);
    tab_1->set_enabled(true);
    tab_1->set_focus();
    cb_dodaj->set_enabled(true);
    cb_izmena->set_enabled(true);
    cb_brisi->set_enabled(true);
    if (dw_current) dw_current->set_transaction(sqlca());
    // Needs the copies made above, and must come before after_save(), which counts on the new
    // conditions.
    set_filters();
    after_save(r, moved);
}

void w_azur_doc1::reread_document(bool with_lines) {
    const long r = dw_1->get_row();
    // The key is taken before the retrieve, which replaces the rows it is read from.
    const value key = r >= 1 && r <= dw_1->dv().row_count() ? dw_1->dv().get_item(r, kljuc) : value();
    red1 = 0;
    if (!key.is_null() && retrieve_reported(*dw_1, {key}) > 0) {
        red1 = 1;
        dw_1->set_row(1);
    } else if (status != 0) {
        // deleted meanwhile: nothing left here to write to
        set_view_only();
    }
    if (with_lines) reread_lines();
}

void w_azur_doc1::reread_lines() {
    // only a grid already narrowed to the document; the others are read when their page is
    if (br_tab1 > 0) retrieve_reported(*dw_grid1);
    if (br_tab2 > 0) retrieve_reported(*dw_grid2);
}

void w_azur_doc1::set_view_only() {
    // Callers set this before rereading, so the window is locked even if the reread fails, and
    // reread_document() sees 0 and does not lock it twice.
    status = 0;
    dw_1->setEnabled(false);
    cb_snimi->set_enabled(false);
    cb_knjizi->set_enabled(false);
    cb_dodaj->set_enabled(false);
    cb_brisi->set_enabled(false);
    cb_izmena->set_enabled(true);
}

void w_azur_doc1::cb_stampa_clicked() { dw_1->accept_text(); }

std::optional<int> w_azur_doc1::cb_knjizi_clicked() {
    // Text still being typed must enter the row first, or the check below would miss that edit.
    // Text that is not accepted refuses the posting.
    if (!dw_1->accept_text()) return 1;
    const data_view& v = dw_1->dv();
    long r = dw_1->get_row();
    if (r < 1 || r > v.row_count()) return 1;
    row_status st = v.status(r);
    // The row's own status also catches an inserted header that was never saved, whatever
    // modified_count() says.
    if (st != row_status::not_modified || v.modified_count() > 0) {
        f_poruka("Dokument nije snimljen! Snimite ga pre knjiženja.");
        return 1;
    }
    return 0;
}

void w_azur_doc1::cb_cancel_clicked() { close_window(); }

void w_azur_doc1::tab_1_selectionchanged(int oldindex, int newindex) {
    curr_tab = newindex;
    old_tab = oldindex;
    if (trim(filter).empty()) return;
    if (newindex == 1) {
        dw_current = dw_grid1;
        dw_grid1->set_transaction(sqlca());
        // The first visit keeps the select as defined and each later one starts from it again, so
        // a new condition replaces the old one instead of being added to it.
        if (++br_tab1 == 1) o_sql1 = dw_grid1->dv().select_text();
        new_sql = f_dw_where(o_sql1, filter);
        dw_grid1->dv().set_select(new_sql);
        retrieve_reported(*dw_grid1);
    } else if (newindex == 2 && !trim(filter1).empty()) {
        dw_current = dw_grid2;
        dw_grid2->set_transaction(sqlca());
        if (++br_tab2 == 1) o_sql2 = dw_grid2->dv().select_text();
        new_sql = f_dw_where(o_sql2, filter1);
        dw_grid2->dv().set_select(new_sql);
        retrieve_reported(*dw_grid2);
    }
}

void w_azur_doc1::dw_grid_getfocus(d_grid& g) { dw_current = &g; }

}  // namespace otkup::host
