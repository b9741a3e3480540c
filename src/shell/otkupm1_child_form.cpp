/*
 * Carries a form opened from a purchase line through its life: take the caller's record, append or
 * fetch one row in dw_1, guard the save, and return to the caller. open() fixes the order, since
 * the mode, title, grid and line key must be taken before they are used, and the user columns can
 * be filled only once a row exists. Descendants join in through record() and the hooks called
 * along the way. The caller's controls are shared, not owned, so later steps test for null.
 */
#include "shell/otkupm1_child_form.h"

#include <QApplication>

#include <algorithm>
#include <any>
#include <cctype>

#include "host/db/parse.h"
#include "host/db/transaction.h"
#include "host/services/checks.h"
#include "host/services/messages.h"
#include "host/services/records.h"
#include "host/ui/controls/layout_units.h"
#include "host/ui/frame/settings.h"
#include "shell/shell_queries.h"

namespace otkup {

using namespace otkup::host;

std::string child_form_suffix(std::string_view naslov) {
    if (trim(naslov).empty()) return std::string(naslov);
    return "- " + std::string(naslov);
}

std::string short_date_picture(std::string_view workstation_pattern) {
    // Only a checked pattern is translated; it never reaches any text that is interpreted.
    std::string p = date_format::valid(workstation_pattern) ? std::string(workstation_pattern) : "dd.MM.yyyy";
    // Only the month letter differs between the two notations: "d.M.yy" becomes "d.m.yy", with
    // separators and lengths kept.
    for (char& c : p)
        if (c == 'M') c = 'm';
    return p;
}

// Works on a copy, so the definition passed in keeps its own formats. Display format and edit mask
// change together, so a date is typed the way it is shown.
std::shared_ptr<const data_view_def> with_date_picture(const data_view_def& def, std::string_view picture) {
    auto copy = std::make_shared<data_view_def>(def);
    for (column_def& c : copy->columns) {
        if (c.type != col_type::date) continue;
        c.format = std::string(picture);
        c.edit_mask = std::string(picture);
    }
    return copy;
}

// The reference is to one static function object, so assigning through it changes the beep for all
// child forms in the process.
std::function<void()>& child_form_beep() {
    static std::function<void()> beep = [] { QApplication::beep(); };
    return beep;
}

otkupm1_child_form::otkupm1_child_form(std::string class_name) : w_azur1(std::move(class_name)) {
    kljuc = "auto_id";
}

// Both branches read through a pointer into the message, so everything is copied out before
// reset() destroys the object. The second branch leaves m_otkupm1_auto_id at 0, which open() later
// takes as the sign to read the key from the row.
void otkupm1_child_form::take_record() {
    if (auto* s = std::any_cast<stru_azur_otkup_amb>(&message.object_parm)) {
        stru_azur_otkup_amb& own = record();
        own = *s;
        dw_parent = own.dw;
        dw1 = own.dw1;
        izbor = own.izbor;
        nas = own.naslov;
        m_otkupm1_auto_id = own.otkupm1_auto_id;
        record_taken();
        message.object_parm.reset();
    } else if (auto* h = std::any_cast<stru_azur>(&message.object_parm)) {
        // Opened by the host's add / change from a document's list: it shares the grid, the
        // record, the mode and the title; the line key comes from the retrieved row.
        dw_parent = h->dw;
        dw1 = h->dw1;
        izbor = h->izbor;
        nas = h->naslov;
        message.object_parm.reset();
    }
    watch_caller();
}

// The QPointers clear themselves, but dw_parent and dw1 are raw pointers and need the destroyed
// handlers. Passing this as the context ends the connections if the child form goes first.
void otkupm1_child_form::watch_caller() {
    grid_ = dw_parent;
    record_ = dw1;
    // the line form may close first: forget its controls the moment they go
    if (dw_parent)
        connect(dw_parent, &QObject::destroyed, this, [this] {
            dw_parent = nullptr;
            grid_ = nullptr;
        });
    if (dw1)
        connect(dw1, &QObject::destroyed, this, [this] {
            dw1 = nullptr;
            record_ = nullptr;
        });
}

void otkupm1_child_form::open() {
    // Goes straight to the window's open, past w_azur1's, because this method takes that one's
    // place.
    window::open();
    cb_ok->set_enabled(false);
    take_record();
    dw_1->set_transaction(sqlca());
    // Changing the formats swaps dw_1's definition, which empties it: that is the emptying.
    // Only date columns are adapted; their editors are plain text fields already.
    const data_view_def& def = dw_1->dv().def();
    const bool has_date = std::any_of(def.columns.begin(), def.columns.end(),
                                      [](const column_def& c) { return c.type == col_type::date; });
    if (has_date) {
        // def refers to the definition being replaced; with_date_picture copies it before the
        // swap, and def is not used afterwards.
        dw_1->set_data_object(with_date_picture(def, short_date_picture(workstation_short_date())));
        dw_1->set_transaction(sqlca());
    } else {
        dw_1->dv().reset();
    }
    ii_dwid = inv_tooltip.of_addtool(*dw_1, "", 16);
    // Overwrites nas itself: "Palete" becomes "- Palete" and the title " Nova stavka - Palete".
    // Running this twice would add a second dash.
    nas = child_form_suffix(nas);
    auto beep = [] {
        if (check_zvuci() == 1) child_form_beep()();
    };
    if (izbor == 1) {
        set_title(" Nova stavka " + nas);
        reds = dw_parent ? dw_parent->get_row() : 0;
        red1 = dw_1->dv().insert_row(0);
        dw_1->set_row(red1);
        new_row_appended(red1);
        beep();
    } else if (izbor == 2) {
        set_title(" Izmena stavke " + nas);
        beep();
        red1 = dw_parent ? dw_parent->get_row() : 0;
        // Without a grid the row is 0 and the key a null value, so the retrieve below still gets
        // one argument.
        arg = dw_parent ? f_getitemany(*dw_parent, kljuc, red1) : value();
        if (dw_1->retrieve({arg}) > 0) {
            dw_1->set_row(1);
            // A line key that came with the record wins; only a 0 is replaced from the retrieved
            // row.
            if (m_otkupm1_auto_id == 0) m_otkupm1_auto_id = long(dw_1->dv().get_item(1, "otkupm1_auto_id").whole(0));
        }
    }
    column_pass();
    if (izbor == 1) new_row_opened(red1);
}

// Fills the user into the current row in change mode too, replacing the name retrieved with it.
// The match ignores case, so "Korisnik_unosa" would count. When the retrieve found nothing there
// is no current row and nothing is set. It runs before new_row_opened(), so that hook already
// finds the user in place.
void otkupm1_child_form::column_pass() {
    const data_view_def& def = dw_1->dv().def();
    for (const column_def& c : def.columns) {
        std::string lower = c.name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        if (lower.find("korisnik") == std::string::npos) continue;
        value user = current_db_user(sqlca());
        long row = dw_1->get_row();
        if (row > 0) dw_1->dv().set_item(row, c.name, value(user.str()));
    }
}

void otkupm1_child_form::cb_ok_clicked() {
    const stru_azur_otkup_amb& r = record();
    transaction& t = sqlca();
    const std::optional<bool> posted = line_locked(t, m_otkupm1_auto_id, r.m_nalog, r.m_vrsta, r.m_datum);
    // An empty result means the check itself failed, not that the line is free: the error is
    // reported, nothing is saved and the form stays open for another try.
    if (!posted) {
        t.of_check();
        return;
    }
    if (*posted) {
        f_poruka("Dokument je u međuvremenu proknjižen. Izmene nisu snimljene.");
        set_view_only();
        return;
    }
    w_azur1::cb_ok_clicked();
}

// Without a living caller grid this only closes the form. The prefetch uses the same key as the
// retrieve after it, and the re-read statement goes first, followed by the reads the caller
// supplied.
void otkupm1_child_form::leave_to_caller() {
    if (dw_control* g = caller_grid()) {
        const value key(static_cast<long long>(m_otkupm1_auto_id));
        // the re-read and the caller's reads after it in one round trip
        std::vector<statement> reads = {g->dv().retrieve_statement({key})};
        if (record().reads_after_reread)
            for (statement& st : record().reads_after_reread()) reads.push_back(std::move(st));
        g->dv().tx().prefetch(reads);
        g->retrieve({key});
    }
    close_window();
}

void otkupm1_child_form::lay_out_frame() {
    resize_to(2300, 900);
    auto* gb_1 = add<host::group_box>("gb_1");
    gb_1->place(18, 8, 2250, 560);
    gb_1->lower();
    dw_1->setGeometry(host::units::x_px(37), host::units::y_px(40), host::units::x_px(2200), host::units::y_px(500));
    cb_ok->place(37, 620, 402, 112);
    cb_cancel->place(480, 620, 402, 112);
}

}  // namespace otkup
