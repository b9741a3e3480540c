/*
 * Edits one crate movement of a purchase line through a freeform view on public.amb_promet,
 * registered by name along with its form. create() binds the view to dw_1, new_row_opened fills a
 * new row from stru_amb and the caller's current line, and of_valid turns an entered crate code
 * into a checked code, a name and a balance. The duplicate rule on sif_amb reads the line's key
 * from the row, so that key has to be in place before a code is typed.
 */
#include "packaging/w_otkup_amb_d.h"

#include "host/db/parse.h"
#include "host/db/transaction.h"
#include "host/services/messages.h"
#include "host/ui/controls/layout_units.h"
#include "host/dataview/def_builder.h"
#include "packaging/packaging_actions.h"
#include "shell/checks.h"

namespace otkup {

using namespace otkup::host::build;

namespace {

data_view_def make_d_otkup_amb_d() {
    data_view_def d;
    d.name = "d_otkup_amb_d";
    d.presentation = presentation_kind::freeform;
    d.arguments = {{"m_auto_id", col_type::number}};
    // All three joins are inner, so a movement whose crate kind, partner or balance row is missing
    // is not retrieved.
    d.select =
        "SELECT ambalaza.naz_amb, amb_promet.sif_amb, amb_promet.datum, amb_promet.komitent, amb_promet.zaduzenje,"
        " amb_promet.nalog, amb_promet.auto_id, kom_sif.naziv, amb_promet.vrsta, amb_promet.razduzenje,"
        " amb_promet.otkupm1_auto_id, amb_kol_po_komitentu.saldo"
        " FROM public.amb_promet"
        " JOIN public.ambalaza ON ambalaza.sif_amb = amb_promet.sif_amb"
        " JOIN public.kom_sif ON kom_sif.komitent = amb_promet.komitent"
        " JOIN public.amb_kol_po_komitentu ON amb_kol_po_komitentu.sif_amb = amb_promet.sif_amb"
        " AND amb_kol_po_komitentu.komitent = amb_promet.komitent"
        " WHERE amb_promet.auto_id = :m_auto_id";
    // The columns built with true are the ones written back here; naz_amb, naziv and saldo come
    // from the joined tables and are for display.
    d.update_table = "public.amb_promet";
    column_def sif_amb = text_col("sif_amb", 10, true);
    // the typed code, as typed, is refused when the line already has a movement of it
    sif_amb.rule = [](const row_ctx& x) { return !seek_otkupm1_amb(long(x.integer("otkupm1_auto_id")), x.gettext()); };
    sif_amb.rule_message = "Već je upisana ambalaža";
    column_def datum = date_col("datum", true);
    // On a new row new_row_opened replaces this default with the date from the record.
    datum.initial = "today()";
    d.columns = {text_col("naz_amb", 35),
                 sif_amb,
                 datum,
                 text_col("komitent", 6, true),
                 with_format(num_col("zaduzenje", 2, true), "###,##0"),
                 text_col("nalog", 20, true),
                 key_col("auto_id"),  // the database's default numbers a new row
                 text_col("naziv", 35),
                 text_col("vrsta", 4, true),
                 with_format(num_col("razduzenje", 2, true), "###,##0"),
                 int_col("otkupm1_auto_id", true),
                 with_format(num_col("saldo", 6), "#,##0")};
    auto right = rep::align::right;
    rep::item naz_amb = field("naz_amb", 1010, 56, 1100, 76);
    naz_amb.protect = true;
    naz_amb.border = true;
    rep::item saldo = field("saldo", 640, 166, 330, 76, 0, right, "#,##0");
    saldo.protect = true;
    rep::item razduzenje_label = text("Razduženje:", 40, 280, 500, 64, right);
    razduzenje_label.color = {0, 128, 128};
    rep::item zaduzenje_label = text("Zaduženje:", 1010, 280, 400, 64, right);
    zaduzenje_label.color = {128, 0, 0};
    d.layout = bands({band(rep::band_kind::detail, 400,
                           {text("Šifra ambalaže:", 40, 60, 500, 64, right), star(560, 60),
                            field("sif_amb", 640, 56, 330, 76, 10), naz_amb,
                            text("Prethodni saldo:", 40, 170, 500, 64, right), saldo,
                            razduzenje_label, star(560, 280), field("razduzenje", 640, 276, 330, 76, 20, right, "###,##0"),
                            zaduzenje_label, star(1430, 280), field("zaduzenje", 1480, 276, 330, 76, 30, right, "###,##0")})});
    return d;
}

data_view_registrar reg_dv{make_d_otkup_amb_d};
window_registrar reg{"w_otkup_amb_d", [] { return new w_otkup_amb_d; }};

}  // namespace

w_otkup_amb_d::w_otkup_amb_d() : otkupm1_child_form("w_otkup_amb_d") {}

void w_otkup_amb_d::create() {
    otkupm1_child_form::create();
    lay_out_frame();
    dw_1->set_data_object("d_otkup_amb_d");
}

void w_otkup_amb_d::new_row_opened(long row) {
    data_view& v = dw_1->dv();
    dw_control* line = caller_record();
    // Without a caller record the row gets an empty vrsta instead of a null pointer being
    // followed.
    v.set_item(row, "vrsta", value(line ? line->dv().get_item_string(line->get_row(), "vrsta") : std::string()));
    v.set_item(row, "zaduzenje", value(0));
    v.set_item(row, "razduzenje", value(0));
    v.set_item(row, "nalog", value(stru_amb.m_nalog));
    v.set_item(row, "datum", value(stru_amb.m_datum));
    v.set_item(row, "komitent", value(stru_amb.m_komitent));
    // The rule on sif_amb searches by this column; left unset, it would not look among this line's
    // movements.
    v.set_item(row, "otkupm1_auto_id", value(m_otkupm1_auto_id));
}

int w_otkup_amb_d::of_valid(dw_control& dw, const std::string& data, const std::string& dwo, long row) {
    if (dwo != "sif_amb") return 0;
    transaction& t = sqlca();
    // The answer may differ from what was typed, since the check can offer a pick list, so the
    // result is put back into the edit field.
    std::string m_sif_amb = check_ambalaza(trim(data));
    dw.set_text(m_sif_amb);
    // The column rule saw the code as typed; this second search covers the code that
    // check_ambalaza returned.
    if (seek_otkupm1_amb(m_otkupm1_auto_id, m_sif_amb)) {
        // a warning: the code stays, the cursor goes back to it
        f_poruka("Već upisana ova ambalaža!");
        // The posted call runs later, when the control may already be destroyed; the QPointer is
        // then null and the call does nothing.
        QPointer<dw_control> target(&dw);
        post([target] {
            if (target) target->set_column("sif_amb");
        });
        dw_1->setFocus();
    }
    // Reached after the warning too, so a duplicate code still gets its name and balance.
    dw.dv().set_item(row, "sif_amb", value(m_sif_amb));
    value naz_amb = crate_kind_name(t, m_sif_amb);
    dw.dv().set_item(row, "naz_amb", value(naz_amb.str()));
    // The balance belongs to a pair of crate kind and partner, so the partner is read from the row
    // that new_row_opened filled.
    std::string m_komitent = dw.dv().get_item_string(row, "komitent");
    dw.dv().set_item(row, "saldo", crate_saldo(t, m_sif_amb, m_komitent));
    return 0;
}

void w_otkup_amb_d::cb_cancel_clicked() { leave_to_caller(); }

}  // namespace otkup
