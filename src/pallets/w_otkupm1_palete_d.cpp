/*
 * Edits one allocation of a purchase line's crates to a pallet, through a freeform view on
 * public.otkupm1_palete. The received record is copied into members by record_taken, and
 * new_row_appended writes them into a new row. Entries pass through of_valid, which hands the
 * pallet, the crate kind and the crate count to a method each. Saving depends on has_pallet, which
 * controls the button and the red note and is asked again when the button is clicked.
 */
#include "pallets/w_otkupm1_palete_d.h"

#include "host/db/parse.h"
#include "host/db/transaction.h"
#include "host/services/messages.h"
#include "host/ui/controls/layout_units.h"
#include "host/dataview/def_builder.h"
#include "pallets/pallet_actions.h"
#include "shell/checks.h"

namespace otkup {

using namespace otkup::host::build;

namespace {

// Shared by the note on the form and the message on saving, so both give the same reason.
constexpr const char* k_no_pallet = "Paleta nije izabrana!";

data_view_def make_d_otkupm1_palete_d() {
    data_view_def d;
    d.name = "d_otkupm1_palete_d";
    d.presentation = presentation_kind::freeform;
    d.arguments = {{"auto_id", col_type::number}};
    // sum_amb is selected as a constant 0 and is not updatable: it only gives the view a column in
    // which pallet_changed can show the crates on the chosen pallet.
    d.select =
        "SELECT otkupm1_palete.nalog, otkupm1_palete.vrsta, otkupm1_palete.datum, otkupm1_palete.roba,"
        " otkupm1_palete.sif_pal, otkupm1_palete.otkupm1_auto_id, otkupm1_palete.sif_amb, otkupm1_palete.kol_amb,"
        " otkupm1_palete.auto_id, ambalaza.naz_amb AS ambalaza_naz_amb, otkupm1_palete.komitent, 0 AS sum_amb"
        " FROM public.otkupm1_palete JOIN public.ambalaza ON ambalaza.sif_amb = otkupm1_palete.sif_amb"
        " WHERE otkupm1_palete.auto_id = :auto_id";
    d.update_table = "public.otkupm1_palete";
    column_def auto_id = int_col("auto_id");  // the database numbers a new row
    auto_id.key = true;
    // crates on a pallet may be fractional: kept as a number, shown whole
    column_def sum_amb = num_col("sum_amb", 6);
    sum_amb.format = "#,##0";
    d.columns = {text_col("nalog", 20, true),
                 text_col("vrsta", 4, true),
                 date_col("datum", true),
                 text_col("roba", 6, true),
                 text_col("sif_pal", 14, true),
                 int_col("otkupm1_auto_id", true),
                 text_col("sif_amb", 10, true),
                 num_col("kol_amb", 2, true),
                 auto_id,
                 text_col("ambalaza_naz_amb", 35),
                 text_col("komitent", 6, true),
                 sum_amb};
    const auto right = rep::align::right;
    // Display only: tab order 0 and protect keep the cursor and typing out of it, as with the
    // crate name below.
    rep::item on_pallet = field("sum_amb", 1640, 56, 300, 76, 0, right, "#,##0");
    on_pallet.protect = true;
    on_pallet.border = true;
    rep::item naziv = field("ambalaza_naz_amb", 930, 166, 1010, 76);
    naziv.protect = true;
    naziv.border = true;
    d.layout = bands({band(rep::band_kind::detail, 400,
                           {text("Paleta:", 40, 60, 500, 64, right), field("sif_pal", 560, 56, 450, 76, 10),
                            text("Ambalaža na paleti:", 1040, 60, 580, 64, right), on_pallet,
                            text("Ambalaža:", 40, 170, 500, 64, right), field("sif_amb", 560, 166, 350, 76, 20), naziv,
                            text("Količina ambalaže:", 40, 280, 500, 64, right),
                            field("kol_amb", 560, 276, 350, 76, 30, right)})});
    return d;
}

data_view_registrar reg_dv{make_d_otkupm1_palete_d};
window_registrar reg{"w_otkupm1_palete_d", [] { return new w_otkupm1_palete_d; }};

}  // namespace

w_otkupm1_palete_d::w_otkupm1_palete_d() : otkupm1_child_form("w_otkupm1_palete_d") {}

void w_otkupm1_palete_d::create() {
    otkupm1_child_form::create();
    lay_out_frame();
    no_pallet_note = add<static_text>("no_pallet_note");
    no_pallet_note->place(930, 640, 1300, 72);
    no_pallet_note->set_colors(rep::rgb{255, 0, 0});
    dw_1->set_data_object("d_otkupm1_palete_d");
    // Crates saved onto no pallet would count as distributed and lie nowhere: "Snimi" waits
    // for the pallet, whatever else was entered first.
    wire_item_change(*dw_1, [this] { update_save_button(); });
}

// Rows count from 1, so a current row below 1 means there is none, and one past the row count is
// refused before it is read. A code made only of spaces counts as no pallet.
bool w_otkupm1_palete_d::has_pallet() const {
    const data_view& v = dw_1->dv();
    const long r = dw_1->get_row();
    if (r < 1 || r > v.row_count()) return false;
    return !trim(v.get_item_string(r, "sif_pal")).empty();
}

void w_otkupm1_palete_d::update_save_button() {
    const bool pallet = has_pallet();
    // While dw_1 is disabled the button is left as it stands, so choosing a pallet cannot enable
    // saving on a locked form; the note is refreshed either way.
    if (dw_1->isEnabled()) cb_ok->set_enabled(pallet);
    no_pallet_note->set_text(pallet ? "" : k_no_pallet);
}

void w_otkupm1_palete_d::cb_ok_clicked() {
    // Text still being edited is not yet in the row; it has to be accepted first or has_pallet
    // would judge the old value.
    dw_1->accept_text();
    if (!has_pallet()) {
        f_poruka(k_no_pallet);
        update_save_button();
        return;
    }
    otkupm1_child_form::cb_ok_clicked();
}

// pal_stru itself is kept as well, since crate_kind_changed passes it on to the crate list.
void w_otkupm1_palete_d::record_taken() {
    m_nal = pal_stru.m_nalog;
    m_datum = pal_stru.m_datum;
    m_komitent = pal_stru.m_komitent;
    m_vrsta = pal_stru.m_vrsta;
    m_roba = pal_stru.m_roba;
    m_rj = pal_stru.m_rj;
}

void w_otkupm1_palete_d::new_row_opened(long) { no_pallet_note->set_text(has_pallet() ? "" : k_no_pallet); }

void w_otkupm1_palete_d::new_row_appended(long row) {
    data_view& v = dw_1->dv();
    v.set_item(row, "nalog", value(m_nal));
    v.set_item(row, "datum", value(m_datum));
    v.set_item(row, "vrsta", value(m_vrsta));
    v.set_item(row, "komitent", value(m_komitent));
    v.set_item(row, "roba", value(m_roba));
    // Ties the allocation to its purchase line; the other values are copies from the record.
    v.set_item(row, "otkupm1_auto_id", value(m_otkupm1_auto_id));
}

// Returns 0 in every case; a refused value is signalled through reject_value() inside the called
// method. crate_kind_changed is not given the typed text because it ignores it.
int w_otkupm1_palete_d::of_valid(dw_control& dw, const std::string& data, const std::string& dwo, long row) {
    if (dwo == "sif_pal") pallet_changed(dw, data, row);
    else if (dwo == "sif_amb") crate_kind_changed(dw, row);
    else if (dwo == "kol_amb") crates_changed(dw, row);
    return 0;
}

void w_otkupm1_palete_d::pallet_changed(dw_control& dw, const std::string& data, long row) {
    data_view& v = dw.dv();
    // The goods are taken from the row, not from the record, so the open pallets are checked
    // against what this allocation holds.
    m_roba = v.get_item_string(row, "roba");
    // The typed code is trimmed once; an answer of the open-pallet list is a stored code, taken
    // as it is (trimmed, it could name a pallet that is not there).
    m_sif_pal = check_otvorene_palete(trim(data), m_roba, m_rj);
    // Shows the code that the check returned, which may not be the one typed.
    dw.set_text(m_sif_pal);
    v.set_item(row, "sif_pal", value(m_sif_pal));
    transaction& t = sqlca();
    std::optional<decimal> on_pallet = crates_on_pallet(t, m_sif_pal);
    // A failed read is handed to of_check before the field falls back to 0, the same figure an
    // empty pallet shows.
    if (!on_pallet) t.of_check();
    v.set_item(row, "sum_amb", value(on_pallet.value_or(decimal())));
}

void w_otkupm1_palete_d::crate_kind_changed(dw_control& dw, long row) {
    // whatever was typed, the kind comes from the line's crates
    open_modal("w_amb_raspodelah", pal_stru);
    // The pointer form of any_cast gives null when the parameter is empty or holds another type,
    // so a list that left no answer is noticed without an exception.
    const auto* answer = std::any_cast<stru_azur_otkup_amb>(&message.object_parm);
    if (!answer) {
        // the list did not open: the field keeps what it held
        reject_value();
        return;
    }
    if (answer->kol_amb < decimal(0)) {
        // more of the kind on pallets than brought back: no crates are left to put on this one
        message.object_parm.reset();
        f_poruka("Količina ambalaže ne može biti 0 ili manja!");
        reject_value();
        return;
    }
    // The answer points into message.object_parm, so it is copied before the reset destroys it.
    ret_stru = *answer;
    message.object_parm.reset();
    dw.set_text(ret_stru.sif_amb);
    dw.dv().set_item(row, "sif_amb", value(ret_stru.sif_amb));
    // Proposes the crates of the kind not yet on pallets: with 50 brought back and 30 placed, the
    // field starts at 20 and can be lowered.
    dw.dv().set_item(row, "kol_amb", value(ret_stru.kol_amb));
}

// Checks only the lower bound: 0 and an emptied field are refused, 0.5 passes, and the number is
// not compared with what the list proposed.
void w_otkupm1_palete_d::crates_changed(dw_control& dw, long row) {
    // the row holds the typed number; an empty field counts as 0
    if (dw.dv().get_item(row, "kol_amb").num() <= decimal(0)) {
        f_poruka("Količina ambalaže ne može biti 0 ili manja!");
        reject_value();
    }
}

// Leaves without going through cb_ok_clicked, so no pallet is demanded.
void w_otkupm1_palete_d::cb_cancel_clicked() { leave_to_caller(); }

}  // namespace otkup
