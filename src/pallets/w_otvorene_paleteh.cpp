/*
 * Lists pallets in a pick window, and lets the user open a new pallet or close the current one
 * from there. open() takes the goods and unit codes from the received record, and the goods code
 * then steers each retrieval through goods_argument. A new pallet takes two steps: cb_dodaj_paletu
 * fills in a proposed code, and cb_potvrdi passes whatever then stands in the field to
 * open_pallet. Closing loads the hidden dw_2 with the pallet's list, shows the print dialog and
 * then calls close_pallet. After either action reread() fetches the list again from the database.
 */
#include "pallets/w_otvorene_paleteh.h"

#include "host/db/parse.h"
#include "host/db/transaction.h"
#include "host/services/messages.h"
#include "host/services/records.h"
#include "host/ui/controls/layout_units.h"
#include "host/dataview/def_builder.h"
#include "pallets/pallet_actions.h"

namespace otkup {

using namespace otkup::host::build;

namespace {

// An empty goods code arrives here as null; in SQL a comparison with null is never true, so only
// the IS NULL branch of the filter then yields rows. With a goods code both branches can. The
// filter tests the goods held in otvorene_palete, while the goods shown come through the register
// row, by a LEFT JOIN so that a pallet without goods keeps its line.
data_view_def make_d_otvorene_paleteh() {
    data_view_def d;
    d.name = "d_otvorene_paleteh";
    d.arguments = {{"m_roba", col_type::text}};
    // pallets of the line's goods, and pallets that hold no goods yet ("and" binds before "or")
    d.select =
        "SELECT paleta_sif.sif_pal, paleta_sif.naz_pal, paleta_sif.zatvorena, rob_sif.roba_naziv AS rob_sif_roba_naziv,"
        " otvorene_palete.kol_amb AS otvorene_palete_kol_amb, rob_sif.roba AS rob_sif_roba"
        " FROM public.paleta_sif"
        " JOIN public.otvorene_palete ON otvorene_palete.sif_pal = paleta_sif.sif_pal"
        " LEFT JOIN public.rob_sif ON rob_sif.roba = paleta_sif.roba"
        " WHERE paleta_sif.zatvorena = 0 AND otvorene_palete.roba = :m_roba OR otvorene_palete.roba IS NULL"
        " ORDER BY paleta_sif.sif_pal";
    // Hidden columns still feed the computed fields: stanje reads zatvorena and opis reads
    // rob_sif_roba_naziv by name. A changed alias in the select must be followed here and in those
    // expressions.
    d.columns = {with_header(text_col("sif_pal", 14), "Šifra palete"),
                 hidden(text_col("naz_pal", 45)),
                 hidden(int_col("zatvorena")),
                 hidden(text_col("rob_sif_roba_naziv", 45)),
                 with_format(with_header(num_col("otvorene_palete_kol_amb", 6), "Amb. količina"), "#,##0"),
                 with_header(text_col("rob_sif_roba", 6), "Roba")};
    // The layout below takes these expressions by position, 0 for stanje and 1 for opis, so a
    // field inserted before them shifts both.
    d.computed = {
        {.name = "stanje", .type = col_type::text,
         .expr = [](const row_ctx& x) { return value(x.integer("zatvorena") == 0 ? "Otvorena" : "Zatvorena"); }},
        {.name = "opis", .type = col_type::text, .expr = [](const row_ctx& x) {
             // Null comes from the LEFT JOIN when no goods row matched; an empty name is shown the
             // same way, as "Prazna".
             value n = x.get("rob_sif_roba_naziv");
             return value(n.is_null() || n.str().empty() ? std::string("Prazna") : n.str());
         }}};
    // pale yellow while the pallet holds no crates, light cyan once it does
    d.row_background = [](const row_ctx& x) -> std::optional<rep::rgb> {
        // The null test stands first, so num() is asked only of a real number; null and 0 crates
        // get the same colour.
        value k = x.get("otvorene_palete_kol_amb");
        if (k.is_null() || k.num().is_zero()) return rep::rgb{255, 253, 187};
        return rep::rgb{168, 244, 255};
    };
    // one box per pallet: code and state, goods, description and crates
    auto f12 = [](rep::item i, bool bold = false) { return with_font(std::move(i), font(12, bold)); };
    rep::item stanje =
        with_font(computed("stanje", d.computed[0].expr, 1500, 10, 400, 64, rep::align::right), font(10));
    rep::item opis = f12(computed("opis", d.computed[1].expr, 420, 180, 860, 150));
    // A goods name can have 45 characters, so it may break onto a second line within the 150 high
    // field.
    opis.wrap = true;
    rep::item crates = f12(field("otvorene_palete_kol_amb", 1780, 180, 250, 80, 0, rep::align::right, "#,##0"), true);
    // shown as a list, a line per pallet: headings for the two computed fields (a band of height
    // 0 prints nothing)
    d.layout = bands({band(rep::band_kind::header, 0,
                           {text("Opis", 420, 0, 1000), text("Stanje", 1500, 0, 240, 64, rep::align::right)}),
                      band(rep::band_kind::detail, 360,
                           {rectangle(0, 0, 2300, 350), f12(text("Šifra palete:", 20, 10, 390, 80)),
                            f12(field("sif_pal", 420, 10, 800, 80)), stanje, f12(text("Roba:", 20, 95, 390, 80)),
                            f12(field("rob_sif_roba", 420, 95, 400, 80)), f12(text("Opis:", 20, 180, 390, 80)), opis,
                            f12(text("Amb. količina:", 1300, 180, 470, 80)), crates})});
    return d;
}

data_view_registrar reg_dv{make_d_otvorene_paleteh};
window_registrar reg{"w_otvorene_paleteh", [] { return new w_otvorene_paleteh; }};

constexpr const char* k_empty_code = "Šifra palete ne može biti prazna!";

// The goods filter of a retrieval: an empty code lists only pallets without goods.
value goods_argument(const std::string& m_roba) { return m_roba.empty() ? value() : value(m_roba); }

}  // namespace

w_otvorene_paleteh::w_otvorene_paleteh() : w_help("w_otvorene_paleteh") { kljuc = "sif_pal"; }

// The ancestor's create runs first because cb_izlaz and dw_browse, which are moved and set up
// below, are not made here.
void w_otvorene_paleteh::create() {
    w_help::create();
    set_title("Otvorene palete");
    resize_to(2700, 2300);
    build_controls(*this,
                   {
                       {.kind = control_kind::group_box, .name = "gb_1", .x = 18, .y = 0, .width = 1700, .height = 150},
                       {.kind = control_kind::button,
                        .name = "cb_dodaj_paletu",
                        .text = "&Dodaj novu paletu",
                        .x = 40,
                        .y = 36,
                        .width = 550,
                        .height = 100,
                        .tab_order = 30},
                       {.kind = control_kind::static_text,
                        .name = "st_1",
                        .text = "->",
                        .x = 600,
                        .y = 56,
                        .width = 70,
                        .height = 64},
                       {.kind = control_kind::edit_mask,
                        .name = "em_nova_paleta",
                        .x = 680,
                        .y = 40,
                        .width = 550,
                        .height = 88,
                        .tab_order = 40},
                       {.kind = control_kind::static_text,
                        .name = "st_2",
                        .text = "->",
                        .x = 1240,
                        .y = 56,
                        .width = 70,
                        .height = 64},
                       {.kind = control_kind::button,
                        .name = "cb_potvrdi",
                        .text = "&Potvrdi",
                        .x = 1320,
                        .y = 36,
                        .width = 370,
                        .height = 100,
                        .tab_order = 50},
                       {.kind = control_kind::button,
                        .name = "cb_zatvori",
                        .text = "&Zatvori paletu",
                        .x = 1760,
                        .y = 36,
                        .width = 450,
                        .height = 100,
                        .tab_order = 55},
                       {.kind = control_kind::data_view,
                        .name = "dw_2",
                        .x = 2300,
                        .y = 20,
                        .width = 100,
                        .height = 100,
                        .visible = false,
                        .data_object = "d_paletna_lista_print"},
                   });
    gb_1 = get<group_box>("gb_1");
    // The box spans the same area as the new-pallet controls, so it goes to the back and leaves
    // them visible and clickable.
    gb_1->lower();
    cb_dodaj_paletu = get<button>("cb_dodaj_paletu");
    st_1 = get<static_text>("st_1");
    em_nova_paleta = get<edit_mask>("em_nova_paleta");
    st_2 = get<static_text>("st_2");
    cb_potvrdi = get<button>("cb_potvrdi");
    cb_zatvori = get<button>("cb_zatvori");
    dw_2 = get<dw_control>("dw_2");
    dw_2->set_data_object("d_paletna_lista_print");
    // The ancestor's button joins this window's top row; 60 puts it after cb_zatvori (55) in the
    // tab order.
    cb_izlaz->move_to(2300, 36);
    cb_izlaz->tab_order = 60;
    dw_browse->setGeometry(units::rect_px(23, 180, 2650, 2000));
    dw_browse->set_data_object("d_otvorene_paleteh");
    cb_dodaj_paletu->on_clicked = [this] { cb_dodaj_paletu_clicked(); };
    em_nova_paleta->on_modified = [this] { em_nova_paleta_modified(); };
    cb_potvrdi->on_clicked = [this] { cb_potvrdi_clicked(); };
    cb_zatvori->on_clicked = [this] { cb_zatvori_clicked(); };
}

// Without a record m_roba and m_rj stay empty, and the list then holds only pallets without goods.
// With one, the whole record is copied before the message parameter is cleared, so nothing later
// depends on the pointer.
void w_otvorene_paleteh::open() {
    if (const auto* s = received_stru_azur_otkup_amb()) {
        pal_stru = *s;
        m_roba = pal_stru.m_roba;
        m_rj = pal_stru.m_rj;
        message.object_parm.reset();
    }
    // Set once, before the first retrieval; reread() relies on it and does not set it again.
    dw_browse->set_transaction(sqlca());
    retrieve_reported(*dw_browse, {goods_argument(m_roba)});
    if (dw_browse->dv().row_count() > 0) dw_browse->set_row(1);
}

// The current row is not kept: after each reading the first pallet is current again, even if
// another one was chosen or has just been opened. An empty list gets no row.
void w_otvorene_paleteh::reread() {
    retrieve_reported(*dw_browse, {goods_argument(m_roba)});
    if (dw_browse->dv().row_count() > 0) dw_browse->set_row(1);
    dw_browse->setFocus();
}

// Only proposes: the code goes into the field, where the user may overwrite it, and no pallet is
// opened until cb_potvrdi.
void w_otvorene_paleteh::cb_dodaj_paletu_clicked() {
    transaction& t = sqlca();
    std::optional<value> code = proposed_pallet_code(t, m_rj);
    // No value at all means that the proposal failed, so the transaction is checked and the field
    // keeps its former text.
    if (!code) {
        t.of_check();
        return;
    }
    nova_paleta = code->str();
    em_nova_paleta->set_text(nova_paleta);
    dw_browse->setFocus();
}

void w_otvorene_paleteh::em_nova_paleta_modified() { nova_paleta = em_nova_paleta->get_text(); }

void w_otvorene_paleteh::cb_potvrdi_clicked() {
    // the field is what the user sees: a click straight from typing must not insert an older code
    nova_paleta = em_nova_paleta->get_text();
    // Stored with blanks, a code would never match the code a clerk types or a form trims.
    const std::string typed = nova_paleta;
    // Typed " 12 " becomes "12", and the field is rewritten so that the user sees the code that is
    // really used.
    nova_paleta = trim(typed);
    if (nova_paleta != typed) em_nova_paleta->set_text(nova_paleta);
    // Three inputs part here: blanks only give the message, a wholly empty field gives no message
    // and opens nothing, and any other text goes to open_pallet. All three end in reread().
    if (nova_paleta.empty() && !typed.empty()) {
        f_poruka(k_empty_code);
    } else if (!nova_paleta.empty()) {
        transaction& t = sqlca();
        // The list's own select goes along, bound to the same goods argument as the retrieval on
        // screen.
        switch (open_pallet(t, nova_paleta, {dw_browse->dv().retrieve_statement({goods_argument(m_roba)})})) {
        case action_outcome::done: break;
        // a code that is a pallet already is the one refusal a user can mend
        case action_outcome::exists: f_poruka("Šifra već postoji!"); break;
        case action_outcome::missing: break;
        case action_outcome::failed: t.of_check(); break;
        }
    }
    reread();
}

void w_otvorene_paleteh::cb_zatvori_clicked() {
    red = dw_browse->get_row();
    // without a chosen pallet there is nothing to print or close
    if (red < 1 || red > dw_browse->dv().row_count()) return;
    // The code is copied out of the row now, so the question, the print and the closing all name
    // the same pallet whatever happens to the list meanwhile.
    const std::string code = dw_browse->dv().get_item_string(red, "sif_pal");
    // One answer covers both steps; anything but 1 skips printing and closing alike.
    if (f_pitanje("Štampati paletnu listu i zatvoriti paletu broj: " + code) == 1) {
        dw_2->set_transaction(sqlca());
        retrieve_reported(*dw_2, {value(code)});
        // The dialog is modal, so close_pallet is reached only after it has returned, and the list
        // was read before the pallet is closed.
        open_modal("w_print_dialog", dw_2);
        transaction& t = sqlca();
        switch (close_pallet(t, code)) {
        case action_outcome::done: break;
        // gone from the register meanwhile: nothing was closed
        case action_outcome::missing: f_poruka("Paleta " + code + " nije zatvorena!"); break;
        case action_outcome::exists: break;
        case action_outcome::failed: t.of_check(); break;
        }
    }
    // Also runs after a refusal, a failure or a declined question, so the list shows what the
    // database holds now.
    reread();
}

}  // namespace otkup
