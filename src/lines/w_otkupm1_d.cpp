// The purchase-line form, its line data view d_otkupm1_d and its crate panel d_amb_razduzenje.
#include "lines/w_otkupm1_d.h"

#include <memory>

#include "host/dataview/format.h"
#include "host/services/checks.h"
#include "host/services/messages.h"
#include "host/services/records.h"
#include "host/ui/controls/layout_units.h"
#include "host/dataview/def_builder.h"
#include "lines/lines_actions.h"
#include "shell/checks.h"
#include "shell/lookups.h"

namespace otkup {
namespace {

using namespace otkup::host;
using namespace otkup::host::build;

// dec(gettext()): the typed text as a number, 0 when it is none.
decimal dec_of(const row_ctx& ctx) {
    // Parsed at the largest scale, so the rules judge the number as typed and not one rounded to
    // the column's decimals. Text that is no number becomes 0, which both rules below refuse.
    parsed_text p = parse_edit(ctx.gettext(), col_type::number, {}, decimal::max_scale);
    return p.ok ? p.v.num() : decimal(0);
}

// The line's columns, in the select's order, with their rules.
std::vector<column_def> line_columns() {
    column_def auto_id = int_col("auto_id", true);
    auto_id.key = true;
    // Holds the texts "1" and "0", not numbers; open() starts a new line with "1".
    column_def pdv_moze = text_col("pdv_moze", 5, true);
    pdv_moze.check_box = true;
    pdv_moze.header = "PDV se može odbiti";
    pdv_moze.codes = {{"", value("1")}, {"", value("0")}};
    column_def roba = text_col("roba", 6, true);
    roba.dddw = {"d_rob_sif", "roba", "roba", 100};
    column_def kolicina = num_col("kolicina", 3, true);
    // Refuses zero but not a negative quantity: -5 passes, 0 and unreadable text do not. The price
    // rule below is stricter and takes nothing under or at 0.
    kolicina.rule = [](const row_ctx& ctx) { return !dec_of(ctx).is_zero(); };
    kolicina.rule_message = "Količina mora biti različita od 0!";
    column_def vp_cena = num_col("vp_cena", 3, true);
    vp_cena.rule = [](const row_ctx& ctx) { return dec_of(ctx) > decimal(0); };
    vp_cena.rule_message = "Cena mora biti veća od 0!";
    column_def bruto = num_col("bruto", 3, true);
    // Typing allows a third decimal that the display format has no place for. The net weight is
    // computed from the value the row holds, so the weights on the screen can seem not to add up
    // in the last digit.
    bruto.edit_mask = "#,##0.00#";
    bruto.format = "###,###.00";
    column_def ostalo_tara = num_col("ostalo_tara", 2, true);
    ostalo_tara.format = "#,##0.00";
    column_def cena = num_col("fakt_cena_sa_pdv", 2, true);
    cena.format = "###,###.00";
    column_def s_fakt = num_col("s_fakt", 3, true);
    s_fakt.format = "###,##0.00";
    column_def s_prod = num_col("s_prod", 3, true);
    s_prod.format = "###,##0.00";
    column_def s_pdv = num_col("s_pdv", 3, true);
    s_pdv.format = "###,##0.00";

    // naziv is the one column here without the updatable flag: it is joined in from rob_sif and is
    // no column of otkupm1.
    return {auto_id,
            text_col("dokument", 10, true),
            text_col("vrsta", 4, true),
            num_col("godina", 0, true),
            text_col("jm", 3, true),
            kolicina,
            num_col("fakturna", 6, true),
            num_col("rabat", 4, true),
            num_col("marza", 3, true),
            num_col("nabavna", 3, true),
            num_col("osnovica", 3, true),
            num_col("pdv", 3, true),
            s_fakt,
            num_col("s_rab", 3, true),
            num_col("s_mar", 3, true),
            num_col("s_nab", 3, true),
            num_col("s_osn", 3, true),
            num_col("s_tros", 3, true),
            s_prod,
            s_pdv,
            pdv_moze,
            num_col("stopa", 2, true),
            roba,
            text_col("naziv", 45),
            text_col("t", 4, true),
            vp_cena,
            cena,
            bruto,
            ostalo_tara};
}

// The entry form: what the clerk types, then what the line computes; the keys are kept on the
// form outside its visible area.
report::band line_form() {
    // Positions are in the form's layout units, and the height equals that of dw_1 in create().
    // The number after a field's height is its place in the tab order: roba 10, bruto 20,
    // ostalo_tara 30, kolicina 40, the price 50, pdv_moze 60, s_pdv 70.
    report::band b;
    b.kind = report::band_kind::detail;
    b.height = 1696;
    constexpr int lx = 230, lw = 500, fh = 76;
    auto star = [](int x, int y) {
        report::item s = text("*", x, y, 30, 64, report::align::center);
        s.font.bold = true;
        s.tooltip = "Polja koja imaju zvezdicu su obavezna za unos";
        return s;
    };
    auto right = report::align::right;
    // Built ahead of the list because its border is switched off after boxed(); inside the list it
    // could not be changed in place.
    report::item check = boxed(field("pdv_moze", 320, 1108, 900, 64, 60));
    check.border = false;
    b.items = {
        rectangle(50, 12, 1815, 568, "Unesi podatke"),
        text("Šifra robe:", lx, 112, lw, 64, rep::align::right),
        star(710, 112),
        boxed(field("roba", 750, 108, 260, fh, 10)),
        boxed(field("naziv", 745, 212, 1080, fh)),
        text("Količina BRUTO:", lx, 328, lw, 64, rep::align::right),
        star(710, 328),
        boxed(field("bruto", 750, 324, 420, fh, 20, right)),
        text("Ostala TARA:", lx, 456, lw, 64, rep::align::right),
        boxed(field("ostalo_tara", 754, 452, 420, fh, 30, right)),
        rectangle(55, 604, 1815, 1000, "Ostali podaci"),
        text("Količina NETO:", lx, 716, lw, 64, rep::align::right),
        star(710, 716),
        boxed(field("kolicina", 750, 712, 420, fh, 40, right)),
        boxed(field("jm", 1216, 712, 150, fh)),
        text("Cena sa PDV:", lx, 828, lw, 64, rep::align::right),
        boxed(field("fakt_cena_sa_pdv", 750, 824, 420, fh, 50, right)),
        text("Tarifa:", lx - 23, 972, lw, 64, rep::align::right),
        star(687, 972),
        boxed(field("t", 727, 968, 200, fh)),
        boxed(field("stopa", 969, 964, 200, fh, 0, right)),
        text("%", 1175, 968, 60),
        star(280, 1108),
        check,
        text("Fakturna vrednost:", lx - 14, 1224, lw, 64, rep::align::right),
        boxed(field("s_fakt", 736, 1220, 420, fh, 0, right)),
        text("VP vrednost:", lx - 14, 1344, lw, 64, rep::align::right),
        boxed(field("s_prod", 736, 1340, 420, fh, 0, right)),
        text("Preneti PDV:", lx, 1464, lw, 64, rep::align::right),
        boxed(field("s_pdv", 750, 1460, 420, fh, 70, right)),
    };
    // Kept on the form but outside the visible area.
    int y = 20;
    // At x 2999 these lie beyond the 1883 units that create() gives dw_1. They are stacked 90
    // apart, from 20 for the first to 920 for the eleventh.
    for (const char* c : {"godina", "auto_id", "dokument", "vrsta", "pdv", "osnovica", "nabavna", "s_osn", "s_mar",
                          "s_nab", "s_tros"}) {
        b.items.push_back(boxed(field(c, 2999, y, 300, fh)));
        y += 90;
    }
    return b;
}

data_view_def make_d_otkupm1_d() {
    data_view_def d;
    d.name = "d_otkupm1_d";
    d.presentation = presentation_kind::freeform;
    // Outer joins: a line whose goods or tariff code has left the registers can still be
    // opened and corrected.
    d.select =
        "SELECT otkupm1.auto_id, otkupm1.dokument, otkupm1.vrsta, otkupm1.godina, otkupm1.jm, otkupm1.kolicina,"
        " otkupm1.fakturna, otkupm1.rabat, otkupm1.marza, otkupm1.nabavna, otkupm1.osnovica, otkupm1.pdv,"
        " otkupm1.s_fakt, otkupm1.s_rab, otkupm1.s_mar, otkupm1.s_nab, otkupm1.s_osn, otkupm1.s_tros,"
        " otkupm1.s_prod, otkupm1.s_pdv, otkupm1.pdv_moze, otkupm1.stopa, otkupm1.roba,"
        " rob_sif.roba_naziv AS naziv, otkupm1.t, otkupm1.vp_cena, otkupm1.fakt_cena_sa_pdv, otkupm1.bruto,"
        " otkupm1.ostalo_tara"
        " FROM public.otkupm1"
        " LEFT JOIN public.rob_sif ON rob_sif.roba = otkupm1.roba"
        " LEFT JOIN public.tarife ON tarife.t = otkupm1.t"
        " WHERE otkupm1.auto_id = :auto_id";
    d.arguments = {{"auto_id", col_type::number}};
    d.update_table = "public.otkupm1";
    // The key comes from the row, unlike in the two panels: a new line was never retrieved by its
    // key, yet open() has put the key into its row. Without a row a null key is passed.
    d.lock_first = [](const data_view& v) { return lock_line_header(v.row_count() > 0 ? v.get_item(1, "auto_id") : value()); };

    d.columns = line_columns();
    d.layout = std::make_shared<report::layout>();
    d.layout->bands = {line_form()};
    return d;
}

data_view_def make_d_amb_razduzenje() {
    data_view_def d;
    d.name = "d_amb_razduzenje";
    // The inner join on ambalaza decides which movements count: one with an unregistered crate
    // code is missing from the panel and from its sum. The tare query and the restoring of stored
    // weights join the same way, so a change to this join has to be made in all three. saldo is
    // the balance of the partner and crate kind, repeated on each movement of that pair, and null
    // where the view has none.
    d.select =
        "SELECT ambalaza.sif_amb, ambalaza.naz_amb, amb_promet.datum, amb_promet.komitent, amb_promet.sif_amb,"
        " amb_promet.auto_id, amb_promet.nalog, amb_promet.zaduzenje, amb_promet.razduzenje,"
        " amb_promet.otkupm1_auto_id, amb_kol_po_komitentu.saldo"
        " FROM public.amb_promet"
        " JOIN public.ambalaza ON ambalaza.sif_amb = amb_promet.sif_amb"
        // per movement (the fence keeps the planner from aggregating every partner's crates)
        " LEFT JOIN LATERAL (SELECT v.saldo FROM public.amb_kol_po_komitentu v"
        " WHERE v.sif_amb = amb_promet.sif_amb AND v.komitent = amb_promet.komitent OFFSET 0)"
        " amb_kol_po_komitentu ON true"
        " WHERE amb_promet.otkupm1_auto_id = :m_otkupm1_auto_id"
        " ORDER BY amb_promet.datum, amb_promet.komitent, amb_promet.auto_id";
    d.arguments = {{"m_otkupm1_auto_id", col_type::number}};
    d.update_table = "public.amb_promet";
    // Locks by the line key the panel was retrieved with, so the lock does not depend on the panel
    // holding a row.
    d.lock_first = [](const data_view& v) {
        return lock_line_header(v.last_arguments().empty() ? value() : v.last_arguments().front());
    };

    // The register's crate code and the movement's own carry one name; only the movement's is
    // written back.
    column_def sif_amb_reg = text_col("sif_amb", 10);
    sif_amb_reg.header = "Ambalaža";
    column_def sif_amb = text_col("sif_amb", 10, true);
    sif_amb.header = "Ambalaža";
    column_def naz_amb = text_col("naz_amb", 35);
    naz_amb.header = "Opis";
    column_def auto_id = int_col("auto_id", true);
    auto_id.key = true;
    auto_id.visible = false;
    column_def razduzenje = num_col("razduzenje", 2, true);
    razduzenje.header = "Razduženje";
    razduzenje.header_color = report::rgb{0, 128, 128};
    razduzenje.format = "#,##0";
    column_def zaduzenje = num_col("zaduzenje", 2, true);
    zaduzenje.header = "Zaduženje";
    zaduzenje.header_color = report::rgb{128, 0, 0};
    column_def line = int_col("otkupm1_auto_id", true);
    line.visible = false;
    column_def saldo = num_col("saldo", 6);
    saldo.header = "Saldo";
    d.columns = {sif_amb_reg, naz_amb, date_col("datum", true), text_col("komitent", 6, true), sif_amb, auto_id,
                 text_col("nalog", 20, true), zaduzenje, razduzenje, line, saldo};
    d.row_background = striped;

    auto l = std::make_shared<report::layout>();
    report::band detail;
    detail.kind = report::band_kind::detail;
    detail.height = 76;
    auto right = report::align::right;
    detail.items = {boxed(field("sif_amb", 10, 4, 330)), boxed(field("naz_amb", 350, 4, 800)),
                    boxed(field("razduzenje", 1160, 4, 380, 64, 0, right)),
                    boxed(field("zaduzenje", 1550, 4, 380, 64, 0, right)),
                    boxed(field("saldo", 1940, 4, 420, 64, 0, right))};
    for (auto& i : detail.items) i.border = false;
    report::band summary;
    summary.kind = report::band_kind::summary;
    summary.height = 76;
    summary.items = {text("Ukupno:", 350, 4, 800, 64, rep::align::right),
                     computed("sum_razduzenje", sum_all("razduzenje"), 1160, 4, 380, 64, rep::align::right, "#,##0"),
                     computed("sum_zaduzenje", sum_all("zaduzenje"), 1550, 4, 380, 64, rep::align::right),
                     computed("sum_saldo", sum_all("saldo"), 1940, 4, 420, 64, rep::align::right)};
    l->bands = {detail, summary};
    d.layout = l;
    return d;
}

// Both definitions are registered during static initialisation; create() refers to them by name,
// so the names there and in the definitions have to agree.
data_view_registrar reg_d_otkupm1_d{make_d_otkupm1_d};
data_view_registrar reg_d_amb_razduzenje{make_d_amb_razduzenje};

}  // namespace

// ---------------------------------------------------------------------------------------------

namespace {

constexpr const char* k_not_allocated = "Nije uradjena sva raspodela po paletama!";

}  // namespace

// kljuc names the column that leave() passes to f_parent_position when it goes back to the
// parent's list.
w_otkupm1_d::w_otkupm1_d() : w_azur1("w_otkupm1_d") { kljuc = "auto_id"; }

// The base class goes first, since dw_1, cb_ok and cb_cancel are used right after it. The form
// then adds the crate panel, the pallet panel and their buttons, and wires the handlers once all
// the pointers are set.
void w_otkupm1_d::create() {
    w_azur1::create();
    resize_to(4567, 2268);
    dw_1->set_data_object("d_otkupm1_d");
    dw_1->setGeometry(units::rect_px(5, 24, 1883, 1696));
    // The numbers 60 and 70 put the two closing buttons behind the panels' buttons, which take 20
    // to 50.
    cb_ok->move_to(73, 1756);
    cb_ok->tab_order = 60;
    cb_cancel->move_to(494, 1756);
    cb_cancel->tab_order = 70;

    const report::font_def arial16{"Arial", 16}, arial10{"Arial", 10}, tahoma10{"Tahoma", 10};
    // Controls are created from this table and fetched by name below, so a renamed control has to
    // be renamed in both places. The text "none" of st_max_ambalaza stands until the first
    // recomputation replaces it with the warning or with nothing.
    build_controls(*this, {
        {.kind = control_kind::button, .name = "cb_amb_plus", .text = "+", .x = 1993, .y = 644, .width = 402,
         .height = 112, .font = arial16, .tab_order = 20},
        {.kind = control_kind::button, .name = "cb_amb_minus", .text = "-", .x = 2414, .y = 644, .width = 402,
         .height = 112, .font = arial16, .tab_order = 30},
        {.kind = control_kind::grid, .name = "dw_amb", .x = 1975, .y = 120, .width = 2464, .height = 492,
         .tab_order = 0, .data_object = "d_amb_razduzenje"},
        {.kind = control_kind::grid, .name = "dw_pal", .x = 1970, .y = 964, .width = 2514, .height = 484,
         .tab_order = 0, .data_object = "d_otkupm1_palete"},
        {.kind = control_kind::button, .name = "cb_pal_plus", .text = "+", .x = 1993, .y = 1480, .width = 402,
         .height = 112, .font = arial16, .tab_order = 40},
        {.kind = control_kind::button, .name = "cb_pal_minus", .text = "-", .x = 2414, .y = 1480, .width = 402,
         .height = 112, .font = arial16, .tab_order = 50},
        {.kind = control_kind::static_text, .name = "st_1", .text = "Nerasporedjeno:", .x = 3502, .y = 1524,
         .width = 443, .height = 64, .font = arial10},
        {.kind = control_kind::edit_mask, .name = "em_nerasporedjeno", .x = 3950, .y = 1504, .width = 402,
         .height = 96, .font = arial10, .tab_order = 0, .mask = "###,##0"},
        {.kind = control_kind::static_text, .name = "st_2", .text = "Prosečan neto po ambalaži:", .x = 3195, .y = 676,
         .width = 741, .height = 64, .font = tahoma10},
        {.kind = control_kind::edit_mask, .name = "em_prosek_neto_po_amb", .x = 3954, .y = 664, .width = 402,
         .height = 96, .font = arial10, .tab_order = 0, .mask = "########,###.00"},
        {.kind = control_kind::static_text, .name = "st_max_ambalaza", .text = "none", .x = 1929, .y = 1692,
         .width = 2683, .height = 132, .font = {"Arial", 20}},
        {.kind = control_kind::group_box, .name = "gb_2", .text = "Razduženje ambalaže", .x = 1920, .y = 36,
         .width = 2597, .height = 760, .font = tahoma10},
        {.kind = control_kind::group_box, .name = "gb_3", .text = "Raspored po paletama", .x = 1920, .y = 880,
         .width = 2597, .height = 764, .font = arial10},
    });
    cb_amb_plus = get<button>("cb_amb_plus");
    cb_amb_minus = get<button>("cb_amb_minus");
    dw_amb = get<d_grid>("dw_amb");
    dw_pal = get<d_grid>("dw_pal");
    cb_pal_plus = get<button>("cb_pal_plus");
    cb_pal_minus = get<button>("cb_pal_minus");
    st_1 = get<static_text>("st_1");
    em_nerasporedjeno = get<edit_mask>("em_nerasporedjeno");
    st_2 = get<static_text>("st_2");
    em_prosek_neto_po_amb = get<edit_mask>("em_prosek_neto_po_amb");
    st_max_ambalaza = get<static_text>("st_max_ambalaza");
    gb_2 = get<group_box>("gb_2");
    gb_3 = get<group_box>("gb_3");

    st_max_ambalaza->set_colors(report::rgb{255, 0, 0});
    // Written only by the recomputation, which keeps the numbers themselves.
    for (edit_mask* e : {em_nerasporedjeno, em_prosek_neto_po_amb}) {
        e->setAlignment(Qt::AlignCenter);
        e->setReadOnly(true);
    }

    cb_amb_plus->on_clicked = [this] { cb_amb_plus_clicked(); };
    cb_amb_minus->on_clicked = [this] { cb_amb_minus_clicked(); };
    cb_pal_plus->on_clicked = [this] { cb_pal_plus_clicked(); };
    cb_pal_minus->on_clicked = [this] { cb_pal_minus_clicked(); };
    // Reaching one of these buttons recomputes the line, so edits just made in dw_1 are in the
    // count before the click is handled. cb_pal_plus_clicked depends on that when it tests for
    // zero.
    for (button* b : {cb_amb_plus, cb_amb_minus, cb_pal_plus, cb_pal_minus})
        b->on_getfocus = [this] { azur_nerasporedjeno(); };
    dw_pal->on_row_focus_changed = [this](long row) { dw_pal_rowfocuschanged(row); };
}

// Reads the current row of the document list dw1. Without a list or a valid row the answer is a
// null value, so callers have to cope with a missing status, date or partner.
value w_otkupm1_d::header_item(std::string_view column) const {
    if (!dw1) return {};
    long r = dw1->get_row();
    if (r < 1 || r > dw1->dv().row_count()) return {};
    return dw1->dv().get_item(r, column);
}

// Takes the document's data from its header row, prepares the line and then fills both panels. The
// order matters: the line's key has to be known before the panels are retrieved by it, and the
// document's keys before the tare can be asked for.
void w_otkupm1_d::open() {
    w_azur1::open();
    transaction& t = sqlca();
    move_to(50, 50);

    auto lock_all = [this] { set_view_only(); };
    // izbor 1 means a new line, with red1 as its row in dw_1; izbor 2 means an existing one.
    const bool new_line = izbor == 1 && red1 >= 1;
    // the settings, the line's key and the option, asked one by one below, in one round trip
    std::vector<statement> first = {sistem_query("poslepodnevna_smena"), cena_sa_pdv_typed_query()};
    // Goes in second place, so the list has the order in which the answers are used below: the
    // shift, the new key, the price option.
    if (new_line) first.insert(first.begin() + 1, next_auto_id_query("otkupm1"));
    t.prefetch(first);
    // A status of exactly 0 locks the form. A missing status is an empty optional, which does not
    // equal 0, and so does not lock.
    if (header_item("status").integer() == 0) lock_all();
    m_rj = header_item("rj").str();
    snimljeno = 0;
    popodnevna_smena = int(sistem_value(t, "poslepodnevna_smena").whole());
    radi_se_raspored = header_item("radi_se_raspored").integer();
    // Disables the pallet panel when the document does not distribute its crates; an empty setting
    // leaves it enabled.
    if (radi_se_raspored == 0)
        for (QWidget* w : std::initializer_list<QWidget*>{dw_pal, cb_pal_plus, cb_pal_minus}) w->setEnabled(false);
    // The tariff starts as the one handed in by the opener, and goods_changed keeps it when a
    // goods code has no row.
    m_t = a_stru.m_t;
    m_dokument = header_item("dokument").str();
    m_godina = int(header_item("godina").whole());
    m_vrsta = header_item("vrsta").str();
    m_komitent = header_item("komitent").str();
    amb_stru.m_komitent = m_komitent;
    m_nal = header_item("nalog").str();
    m_datum = header_item("datum").as_date();

    data_view& line = dw_1->dv();
    if (new_line) {
        line.set_item(red1, "dokument", value(m_dokument));
        line.set_item(red1, "godina", value(m_godina));
        line.set_item(red1, "vrsta", value(m_vrsta));
        line.set_item(red1, "pdv_moze", value("1"));
        // The weights start at 0 and not empty, because one empty weight would make the whole net
        // weight empty.
        line.set_item(red1, "kolicina", value(0));
        line.set_item(red1, "bruto", value(0));
        line.set_item(red1, "ostalo_tara", value(0));
        // The key is fetched before the line is stored, so crates and pallets can already be saved
        // under it. That is why a new line left unsaved has rows to delete.
        value id = next_auto_id(t, "otkupm1");
        if (auto n = id.integer()) {
            otkupm1_auto_id = long(*n);
            line.set_item(red1, "auto_id", value(static_cast<long long>(otkupm1_auto_id)));
        } else {
            // Without a key nothing could tie crates or pallets to the line: it stays unsaved.
            t.of_check();
            lock_all();
        }
    } else if (izbor == 2) {
        long r = dw_1->get_row();
        // Without a row the key is 0, which leave_unsaved takes as nothing to clear.
        otkupm1_auto_id = r >= 1 ? long(line.get_item(r, "auto_id").whole()) : 0;
    }
    stanje2 = int(cena_sa_pdv_typed(t).whole());

    // The computed fields are closed to typing; whether the price with VAT is open depends on the
    // option just read.
    for (const char* c : {"s_pdv", "s_fakt", "t", "pdv_moze", "kolicina"}) f_disable(*dw_1, c);
    if (stanje2 == 1) f_enable(*dw_1, "fakt_cena_sa_pdv");
    else f_disable(*dw_1, "fakt_cena_sa_pdv");

    const value key(static_cast<long long>(otkupm1_auto_id));
    // Both panels need their transaction before they are retrieved.
    dw_amb->set_transaction(t);
    dw_pal->set_transaction(t);
    // both panels and the recomputation of ue_postopen in one round trip
    t.prefetch(panel_reads());
    dw_amb->retrieve({key});
    dw_pal->retrieve({key});
}

// Only builds the statements; sending them is up to the caller's prefetch. The key and the line
// keys are those the later retrieves and the recomputation use.
std::vector<statement> w_otkupm1_d::panel_reads() const {
    const value key(static_cast<long long>(otkupm1_auto_id));
    std::vector<statement> v = {dw_amb->dv().retrieve_statement({key}), dw_pal->dv().retrieve_statement({key})};
    for (statement& st : recompute_reads(dw_1->dv(), dw_amb->dv(), keys(), read_only)) v.push_back(std::move(st));
    return v;
}

// A one-way switch: nothing in this form sets read_only back. cb_cancel is left out of the list,
// so a locked form can still be left.
void w_otkupm1_d::set_view_only() {
    read_only = true;
    for (QWidget* w : std::initializer_list<QWidget*>{dw_pal, cb_pal_plus, cb_pal_minus, dw_amb, cb_amb_plus,
                                                      cb_amb_minus, dw_1, cb_ok})
        w->setEnabled(false);
}

// The first recomputation runs here, after open() has filled both panels.
void w_otkupm1_d::ue_postopen() {
    w_azur1::ue_postopen();
    azur_nerasporedjeno();
}

// Answers 1 to keep the form open and 0 to let it close. The clearing of unsaved work comes last,
// so a refusal by the base class, by the distribution or by a child form leaves the unsaved line's
// rows in place.
int w_otkupm1_d::closequery() {
    // The base class is asked first and its refusal is final.
    if (w_azur1::closequery() == 1) return 1;
    // Closed another way than "Izlaz": the count comes from what the child forms stored.
    if (!leaving_ && !refresh_from_store()) return 1;
    if (!rasporedjeno()) {
        f_poruka(k_not_allocated);
        return 1;
    }
    // The crate and allocation forms work on this form's lists: they close first.
    for (const QPointer<window>& c : open_children())
        if (c && !c->close_window()) return 1;
    // Skipped when leave() is closing the form: it has already stored or cleared the line. Skipped
    // for a locked form too, which writes nothing.
    if (!leaving_ && !read_only && !leave_unsaved()) return 1;
    return 0;
}

void w_otkupm1_d::close() {
    // Whatever closed the form, closequery has ended it as "Izlaz" would have or kept it open.
}

// Re-reads both panels and recomputes the line from them; unless the form is locked, this also
// writes and commits the allocation weights. False means that a panel could not be read, and the
// callers then stop, since the count would rest on old rows.
bool w_otkupm1_d::refresh_from_store() {
    const value key(static_cast<long long>(otkupm1_auto_id));
    sqlca().prefetch(panel_reads());
    for (d_grid* panel : {dw_amb, dw_pal})
        if (retrieve_reported(*panel, {key}) < 0) return false;
    azur_nerasporedjeno();
    return true;
}

// Ends a line without saving its edits; true lets the form close. A new line saved once has
// snimljeno 1, so dropping its later edits restores the weights and deletes nothing.
bool w_otkupm1_d::leave_unsaved() {
    transaction& t = sqlca();
    // Key 0 means the form holds no line, so there is nothing to write.
    if (otkupm1_auto_id == 0) return true;
    // A new line that never reached the database takes its crates and pallets with it; for a
    // stored one the recomputation wrote the weights from the edits being dropped: back to the
    // line as it is stored.
    const action_outcome o = izbor == 1 && snimljeno == 0 ? delete_unsaved_line_rows(t, otkupm1_auto_id)
                                                        : restore_raspored_weights(t, otkupm1_auto_id);
    if (o == action_outcome::posted) return left_posted();
    if (o == action_outcome::failed) {
        t.of_check();
        return false;
    }
    // The clearing above is still pending; without this commit it would not be kept.
    if (t.f_commit() != 0) {
        t.of_check();
        return false;
    }
    return true;
}

bool w_otkupm1_d::left_posted() {
    // Posted from another workstation meanwhile: what was stored belongs to the posted document
    // now and stays as posted; the form leaves without writing.
    set_view_only();
    // True, because the form is to close; locked, it skips the writes on the way out.
    return true;
}

// Built from the values open() took from the header, so moving to another row of the document list
// does not change which crates belong to this line. A missing date becomes a null parameter, which
// equals no date in SQL, so the tare query then finds no movement and answers 0.
line_keys w_otkupm1_d::keys() const {
    line_keys k;
    k.m_nal = value(m_nal);
    k.m_datum = m_datum ? value(*m_datum) : value();
    k.m_komitent = value(m_komitent);
    k.otkupm1_auto_id = otkupm1_auto_id;
    return k;
}

// Judges by the count of the last recomputation, so callers refresh first. With 10 crates brought
// back and 7 on pallets the count is 3, which holds the line if the document distributes its
// crates.
bool w_otkupm1_d::rasporedjeno() const {
    // Nothing of a posted line can be changed, so its distribution never holds it.
    if (read_only) return true;
    return otkup::rasporedjeno(nerasporedjeno_value, radi_se_raspored);
}

// Runs the recomputation over the three data views and shows its result. m_t and m_pre_koef go in
// by reference and come back with the tariff of the line's row.
int w_otkupm1_d::azur_nerasporedjeno() {
    recompute_result r = otkup::azur_nerasporedjeno(sqlca(), dw_1->dv(), dw_amb->dv(), dw_pal->dv(), keys(), m_t,
                                                    m_pre_koef, read_only);
    // posted from another workstation meanwhile: the form stops writing at once
    if (r.posted_meanwhile) set_view_only();
    nerasporedjeno_value = r.nerasporedjeno;
    em_nerasporedjeno->set_text(format_number(r.nerasporedjeno, "###,##0"));
    // An average that was not worked out leaves the old text in place; one worked out from an
    // empty net weight clears the field.
    if (r.neto_prosek_shown)
        em_prosek_neto_po_amb->set_text(r.neto_prosek ? format_number(*r.neto_prosek, "########,###.00") : "");
    max_broj_ambalaze_po_paleti = r.max_broj_ambalaze_po_paleti;
    max_kol_amb = r.max_kol_amb;
    st_max_ambalaza->set_text(r.limit_exceeded ? crate_limit_message : "");
    return 0;
}

int w_otkupm1_d::azur_slog() {
    if (!read_only) otkup::azur_slog(sqlca(), dw_1->dv(), dw_1->get_row(), m_t, m_pre_koef);
    return 0;
}

// This button saves too: leave() stores an existing line, or a new one already saved once.
void w_otkupm1_d::cb_cancel_clicked() { leave(false); }

// Four ways out. A line whose last save was refused is ended by leave_unsaved; a new line never
// saved has its crates and allocations deleted; any other line is saved; a locked one is closed
// without saving. refreshed says that the caller has just re-read the panels.
void w_otkupm1_d::leave(bool refreshed) {
    // what the child forms stored meanwhile, whether or not they re-read the panels
    if (!refreshed && !refresh_from_store()) return;
    if (!rasporedjeno()) {
        f_poruka(k_not_allocated);
        return;
    }
    transaction& t = sqlca();
    if (save_refused_ && !read_only) {
        // The save was refused: leaving does not try it again. A new line goes as never saved,
        // an existing one keeps what is stored.
        if (!leave_unsaved()) return;
    } else {
        if (izbor == 1 && snimljeno == 0 && otkupm1_auto_id != 0) {
            // Both or neither: a failure is reported and nothing is committed over it.
            const action_outcome o = delete_unsaved_line_rows(t, otkupm1_auto_id);
            if (o != action_outcome::done) {
                t.of_check();
                // A failure keeps the form open, while a posting goes on to close it.
                if (o == action_outcome::failed) return;
                // what was stored before the posting belongs to the posted document now
                set_view_only();
            }
        }
        // Commits the deletion above, before the line itself is saved.
        if (t.f_commit() != 0) {
            t.of_check();
            return;
        }
        if ((izbor == 2 || snimljeno == 1) && !read_only) {
            // A line that did not save stays on the screen with everything it holds.
            if (!save_line()) return;
        }
    }
    // Runs while the form is still open and dw_1 still holds the line.
    f_parent_position(*dw_1, dw_parent, kljuc, izbor);
    // Set before closing, because closing asks closequery, which would otherwise clear the line a
    // second time.
    leaving_ = true;
    bool closed;
    // A copy, so what is returned does not hang on a member of the form being closed. A text,
    // integer or number goes back to the caller of a modal form; for other types, or when not
    // modal, the form just closes.
    const value a = arg;
    if (!a.is_null() && is_modal() &&
        (a.type() == value_type::text || a.type() == value_type::integer || a.type() == value_type::number))
        closed = close_with_return(a);
    else
        closed = close_window();
    // A child form may have refused to close. With the flag down again, a later close by another
    // way does its own refresh and clearing.
    if (!closed) leaving_ = false;
}

// Checks the connection, recomputes from the stored crates, refuses an unfinished distribution,
// saves, and then leaves. Each step returns on failure, so the form stays open with its contents.
void w_otkupm1_d::cb_ok_clicked() {
    if (read_only) return;
    // the probe, the panels and the recomputation's reads in one round trip
    std::vector<statement> reads = panel_reads();
    // The probe goes to the front because check_connection runs before the panels are read.
    reads.insert(reads.begin(), statement{"select 1", {}});
    sqlca().prefetch(reads);
    check_connection();
    // the net weight and the count as stored, not as the panels last showed them
    if (!refresh_from_store()) return;
    if (!rasporedjeno()) {
        f_poruka(k_not_allocated);
        return;
    }
    // A failed save (reported by f_snimi) keeps the form open: leaving would discard a new line.
    if (!save_line(parent_reread())) return;
    // true, since the panels were re-read a few steps above.
    leave(true);
}

// f_snimi answers 0 for success. Success sets snimljeno, after which the line counts as stored and
// leaving no longer deletes its rows. A refusal sets save_refused_, so that leaving does not
// repeat the save; a later success clears it.
bool w_otkupm1_d::save_line(std::vector<statement> then) {
    if (f_snimi(*dw_1, std::move(then)) != 0) {
        if (sqlca().posted_meanwhile()) set_view_only();
        save_refused_ = true;
        return false;
    }
    save_refused_ = false;
    snimljeno = 1;
    return true;
}

void w_otkupm1_d::dw_1_getfocus() {
    w_azur1::dw_1_getfocus();
    if (!read_only) cb_ok->set_enabled(true);
}

// Picks up the form just opened from win::w_azur1. The click handlers set that pointer to null
// beforehand, so a null here means that no child was opened. The form itself and children already
// listed are not added again.
void w_otkupm1_d::remember_child() {
    window* w = win::w_azur1.data();
    if (!w || w == this) return;
    for (const auto& c : children_)
        if (c == w) return;
    children_.emplace_back(w);
}

// Returns a list of its own, so closequery can close the children while walking it. Entries whose
// window is gone or closed are passed over.
std::vector<QPointer<window>> w_otkupm1_d::open_children() const {
    std::vector<QPointer<window>> open;
    for (const auto& c : children_)
        if (c && !c->is_closed()) open.push_back(c);
    return open;
}

// Fills amb_stru for a new crate movement. The struct is shared with cb_pal_plus_clicked, so what
// one handler sets stays there for the other; each sets the panel, the izbor and the keys anew.
void w_otkupm1_d::cb_amb_plus_clicked() {
    amb_stru.par_otkupm1 = this;
    amb_stru.reads_after_reread = reads_after_child();
    amb_stru.dw = dw_amb;
    amb_stru.dw1 = dw_1;
    amb_stru.m_t = m_t;
    amb_stru.izbor = 1;
    amb_stru.m_datum = m_datum;
    amb_stru.m_nalog = m_nal;
    amb_stru.otkupm1_auto_id = otkupm1_auto_id;
    win::w_azur1 = nullptr;
    f_dodaj_otkup(amb_stru, std::string("auto_id"), "w_otkup_amb_d", win::w_azur1);
    remember_child();
}

std::function<std::vector<statement>()> w_otkupm1_d::reads_after_child() {
    // when the child re-reads a panel, the recomputation that follows reads with it
    QPointer<w_otkupm1_d> self(this);
    // The statements are built when the function is called, not now, so they follow the rows the
    // panels hold by then. The guarded pointer gives an empty list once this form is gone.
    return [self] {
        if (!self) return std::vector<statement>();
        return recompute_reads(self->dw_1->dv(), self->dw_amb->dv(), self->keys(), self->read_only);
    };
}

void w_otkupm1_d::cb_pal_plus_clicked() {
    // Tests the count from the recomputation that ran when the button took the focus.
    if (nerasporedjeno_value.is_zero()) {
        f_poruka("Raspored je završen!");
        return;
    }
    long r = dw_1->get_row();
    // Read from the row, because an existing line has not passed through goods_changed and m_roba
    // may not be set.
    m_roba = r >= 1 ? dw_1->dv().get_item_string(r, "roba") : std::string();
    amb_stru.reads_after_reread = reads_after_child();
    amb_stru.dw = dw_pal;
    amb_stru.dw1 = dw_1;
    amb_stru.m_t = m_t;
    amb_stru.izbor = 1;
    amb_stru.m_datum = m_datum;
    amb_stru.m_nalog = m_nal;
    amb_stru.m_vrsta = m_vrsta;
    amb_stru.m_roba = m_roba;
    amb_stru.otkupm1_auto_id = otkupm1_auto_id;
    amb_stru.m_rj = m_rj;
    win::w_azur1 = nullptr;
    f_dodaj_otkup(amb_stru, std::string("auto_id"), "w_otkupm1_palete_d", win::w_azur1);
    remember_child();
}

// Deletes the panel's current row after asking. Works for either panel, since both are retrieved
// by the line key.
void w_otkupm1_d::panel_minus(d_grid& panel) {
    if (f_pitanje("Brisati slog?") == 1) {
        data_view& v = panel.dv();
        long r = panel.get_row();
        if (r >= 1 && r <= v.row_count()) {
            v.delete_row(r);
            if (v.update() != 1) {
                // Taken before of_check, while the transaction still describes the failed update.
                const bool posted = v.tx().posted_meanwhile();
                v.tx().of_check();
                if (posted) set_view_only();
            }
        }
        // Re-read whatever the outcome: delete_row has already taken the row out of the view, and
        // after a failed update this brings it back.
        panel.retrieve({value(static_cast<long long>(otkupm1_auto_id))});
    }
    // Fewer crates or allocations change the count, and fewer crates change the average and the
    // weights too.
    azur_nerasporedjeno();
}

void w_otkupm1_d::dw_pal_rowfocuschanged(long) {
    // Takes the row from the grid and not from the argument, so all three steps use the same
    // number.
    dw_pal->broj_reda = dw_pal->get_row();
    dw_pal->scroll_to_row(dw_pal->broj_reda);
    dw_pal->set_row(dw_pal->broj_reda);
}

void w_otkupm1_d::to_crate_button() {
    dw_1_losefocus();
    // after the key that ended the edit has moved on, or it would take the focus back
    post_event(cb_amb_plus, [b = QPointer<button>(cb_amb_plus)] {
        // The button may be gone or disabled by the time the posted event runs, for instance when
        // the line has been locked.
        if (b && b->isEnabled()) b->set_focus();
    });
}

// Brings in what a goods code carries: name, unit, price and tariff, then the tariff's rate.
// Everything is set in the row before the recomputation, which reads the price and tariff from
// there.
void w_otkupm1_d::goods_changed(const std::string& data, long row) {
    transaction& t = sqlca();
    data_view& line = dw_1->dv();
    value rj_ulaz = sistem_value(t, "rj_ulaz_otkup");
    value rj = header_item("rj");
    m_rj = rj.str();
    // The checked code, not the typed text, goes into the row and into the lookups below.
    m_roba = check_roba_otkup(data, popodnevna_smena);
    line.set_item(row, "roba", value(m_roba));

    value naziv, jm, price;
    if (auto goods = read_line_goods(t, m_roba)) {
        naziv = goods->naziv;
        jm = goods->jm;
        m_t = goods->t.str();
        // With a retail price of 100 and a wholesale price of 80, a document of the intake unit
        // gets 100 and one of another unit 80.
        price = value(line_price(goods->mp_cena.number(), goods->cena.number(), rj.text(), rj_ulaz.text()));
    } else {
        // A code without goods empties the name and the unit and sets the price to 0; m_t keeps
        // its earlier tariff.
        price = value(0);
    }
    // Comes before the rate is read: for a partner with u_pdv "0", goods of another tariff still
    // get "5", and the rate has to be that of "5".
    if (auto tariff = line_tariff(m_t, header_item("u_pdv").text())) m_t = *tariff;
    line.set_item(row, "naziv", naziv);
    line.set_item(row, "t", m_t.empty() ? value() : value(m_t));
    line.set_item(row, "jm", jm);
    line.set_item(row, "stopa", value(tariff_rate(t, m_t).num()));
    line.set_item(row, "fakt_cena_sa_pdv", price);
    azur_nerasporedjeno();
}

// Reacts to an edited field of the line. A goods code or gross weight runs the whole recomputation
// at once; the other tare and the price leave it to cb_amb_plus, which recomputes when it takes
// the focus.
int w_otkupm1_d::of_valid(dw_control&, const std::string& data, const std::string& dwo, long row) {
    if (read_only) return 0;
    if (dwo == "roba") {
        goods_changed(data, row);
    } else if (dwo == "bruto") {
        azur_nerasporedjeno();
    } else if (dwo == "ostalo_tara") {
        // When the price can be typed it is the next entry, and the jump to the crates waits for
        // that field.
        if (stanje2 == 0) to_crate_button();
    } else if (dwo == "fakt_cena_sa_pdv") {
        to_crate_button();
    }
    // Runs for whichever field was edited, so the net weight on the screen follows at once; the
    // allocations and the VAT split are not touched by this step.
    net_weight_step(sqlca(), dw_1->dv(), row, keys());
    return 0;
}

// The form is created by this name, so the text has to match what its openers pass.
static window_registrar reg{"w_otkupm1_d", [] { return new w_otkupm1_d; }};

}  // namespace otkup
