// The processing document window with its header, its two grids and its pallet-list print.
#include "processing/w_otkup_obr_robd.h"

#include "host/dataview/format.h"
#include "host/db/parse.h"
#include "host/db/transaction.h"
#include "host/services/checks.h"
#include "host/services/messages.h"
#include "host/services/records.h"
#include "host/services/sql_text.h"
#include "host/ui/controls/layout_units.h"
#include "host/dataview/def_builder.h"
#include "processing/processing_actions.h"
#include "shell/lookups.h"

namespace otkup {

using namespace otkup::host;
using namespace otkup::host;
using namespace otkup::host::build;

namespace {

// Defines the views of a processing document and runs the window that edits, prints and posts it.
// open prepares a new header or loads a stored one, copies its key into members and builds filter
// from them. Both line grids are narrowed by that filter, always starting from their unfiltered
// SELECT text. Focus decides which grid is current and which line form adds or changes a row, with
// the background colour remembering the choice. Posting reads the status from the database again,
// and locks the window once it succeeds.
constexpr const char* k_pallet_form = "w_otkup_obr_rob_palete_d";
constexpr const char* k_goods_form = "w_otkup_obr_rob2_d";

// ---- d_otkup_obr_robd: the header, one row by auto_id ------------------------------------------

data_view_def make_d_otkup_obr_robd() {
    data_view_def d;
    d.name = "d_otkup_obr_robd";
    d.presentation = presentation_kind::freeform;
    // Outer joins: a document whose unit has left the register still opens and can be mended.
    d.select =
        "SELECT rj_a.naziv_rj AS rj_naziv_rj, rj_b.naziv_rj AS rj_naziv_rj_izl, otkup_obr_rob.dokument,"
        " otkup_obr_rob.datum, otkup_obr_rob.nalog, otkup_obr_rob.vrsta, otkup_obr_rob.godina,"
        " otkup_obr_rob.korisnik, otkup_obr_rob.status, otkup_obr_rob.rj, otkup_obr_rob.rj_izl,"
        " otkup_obr_rob.auto_id, otkup_obr_rob.vrsta_obrade"
        " FROM public.otkup_obr_rob"
        " LEFT JOIN public.rj rj_a ON rj_a.rj = otkup_obr_rob.rj"
        " LEFT JOIN public.rj rj_b ON rj_b.rj = otkup_obr_rob.rj_izl"
        " WHERE otkup_obr_rob.auto_id = :auto_id";
    d.arguments = {{"auto_id", col_type::number}};
    d.update_table = "public.otkup_obr_rob";
    // The row is fetched by auto_id, yet dokument, vrsta and godina are marked as its key. The
    // same triple ties the line tables to the document and is what document_key returns.
    column_def dokument = text_col("dokument", 15, true);
    dokument.key = true;
    column_def vrsta = text_col("vrsta", 4, true);
    vrsta.key = true;
    column_def godina = num_col("godina", 0, true);
    godina.key = true;
    column_def rj = text_col("rj", 4, true);
    rj.dddw = {"d_rj", "rj", "rj"};
    column_def rj_izl = text_col("rj_izl", 4, true);
    rj_izl.dddw = {"d_rj", "rj", "rj"};
    d.columns = {text_col("rj_naziv_rj", 35),
                 text_col("rj_naziv_rj_izl", 35),
                 dokument,
                 date_col("datum", true),
                 text_col("nalog", 20, true),
                 vrsta,
                 godina,
                 text_col("korisnik", 20, true),
                 int_col("status", true),
                 rj,
                 rj_izl,
                 int_col("auto_id", true),
                 int_col("vrsta_obrade", true)};

    auto star = [](int x, int y) { return text("*", x, y, 30, 64, rep::align::center, font("Arial", 10, true)); };
    const auto R = rep::align::right;
    auto box = [](rep::item i) {
        i.border = true;
        return i;
    };
    // Status 1 reads "U pripremi" and everything else reads "Završen". A status without a number
    // falls back to -1 and so also shows as finished.
    rep::item status = computed(
        "status_tekst",
        [](const row_ctx& c) { return value(c.get("status").whole(-1) == 1 ? "U pripremi" : "Završen"); }, 2500, 20,
        560, 72, rep::align::left, {}, font("Arial", 10, true));
    status.color = {255, 0, 0};
    d.layout = bands(
        {band(rep::band_kind::detail, 340,
              {text("Dokument:", 20, 24, 300, 64, R), star(330, 24), box(field("dokument", 370, 20, 430, 72, 10)),
               status, text("Iz Rj:", 20, 134, 300, 64, R), star(330, 134), box(field("rj", 370, 130, 300, 72, 20)),
               box(field("rj_naziv_rj", 690, 130, 820, 72)), text("Datum:", 1560, 134, 300, 64, R), star(1870, 134),
               box(field("datum", 1910, 130, 380, 72, 40)), text("U Rj:", 20, 244, 300, 64, R), star(330, 244),
               box(field("rj_izl", 370, 240, 300, 72, 30)), box(field("rj_naziv_rj_izl", 690, 240, 820, 72)),
               text("Nalog:", 1560, 244, 300, 64, R), star(1870, 244), box(field("nalog", 1910, 240, 560, 72))})});
    return d;
}

// ---- d_otkup_obr_rob2: the obtained goods (narrowed at run time) --------------------------------

data_view_def make_d_otkup_obr_rob2() {
    // This SELECT has no condition of its own and would list the lines of every document, so it
    // should not be retrieved before the document's filter has been added.
    data_view_def d;
    d.name = "d_otkup_obr_rob2";
    d.select =
        "SELECT otkup_obr_rob2.sif_pal, otkup_obr_rob2.konto, otkup_obr_rob2.roba, otkup_obr_rob2.kolicina,"
        " otkup_obr_rob2.cena, otkup_obr_rob2.vrednost, otkup_obr_rob2.dokument, otkup_obr_rob2.vrsta,"
        " otkup_obr_rob2.godina, otkup_obr_rob2.auto_id, rob_sif.roba_naziv, rob_sif.jm AS rob_sif_jm"
        " FROM public.otkup_obr_rob2 JOIN public.rob_sif ON rob_sif.roba = otkup_obr_rob2.roba"
        " ORDER BY otkup_obr_rob2.auto_id ASC";
    d.update_table = "public.otkup_obr_rob2";
    d.columns = {with_header(text_col("sif_pal", 14, true), "Paleta"),
                 with_header(text_col("konto", 8, true), "Konto"),
                 with_header(text_col("roba", 6, true), "Roba"),
                 with_header(num_col("kolicina", 3, true), "Kolicina"),
                 with_header(num_col("cena", 3, true), "Cena"),
                 with_header(num_col("vrednost", 2, true), "Vrednost"),
                 hidden(text_col("dokument", 15, true)),
                 hidden(text_col("vrsta", 4, true)),
                 hidden(num_col("godina", 0, true)),
                 hidden(key_col("auto_id", true)),
                 with_header(text_col("roba_naziv", 45), "Naziv"),
                 with_header(text_col("rob_sif_jm", 3), "Jm")};
    const auto R = rep::align::right;
    // Display order is set here and differs from the SELECT: name and unit stand between the goods
    // code and the quantity.
    d.layout = grid_layout({{"sif_pal", 420},
                            {"konto", 260},
                            {"roba", 230},
                            {"roba_naziv", 1000},
                            {"rob_sif_jm", 130},
                            {"kolicina", 330, R},
                            {"cena", 330, R},
                            {"vrednost", 360, R}},
                           d);
    return d;
}

// ---- d_otkup_obr_rob_palete: the consumed pallets (narrowed at run time) ------------------------

data_view_def make_d_otkup_obr_rob_palete() {
    // Unlike the goods grid's text, this one already carries a WHERE, so f_dw_where is handed both
    // kinds. Because of that condition a pallet that is not closed does not appear, even if a line
    // for it is stored.
    data_view_def d;
    d.name = "d_otkup_obr_rob_palete";
    d.select =
        "SELECT otkup_obr_rob_palete.dokument, otkup_obr_rob_palete.vrsta, otkup_obr_rob_palete.godina,"
        " otkup_obr_rob_palete.sif_pal, otkup_obr_rob_palete.auto_id, paleta_sif.roba, rob_sif.roba_naziv"
        " FROM public.otkup_obr_rob_palete"
        " JOIN public.paleta_sif ON paleta_sif.sif_pal = otkup_obr_rob_palete.sif_pal"
        " JOIN public.rob_sif ON rob_sif.roba = paleta_sif.roba"
        " WHERE paleta_sif.zatvorena = 1"
        " ORDER BY otkup_obr_rob_palete.auto_id ASC";
    d.update_table = "public.otkup_obr_rob_palete";
    d.columns = {hidden(text_col("dokument", 15, true)),
                 hidden(text_col("vrsta", 4, true)),
                 hidden(num_col("godina", 0, true)),
                 with_header(text_col("sif_pal", 14, true), "Paleta"),
                 hidden(key_col("auto_id", true)),
                 with_header(text_col("roba", 6), "Roba"),
                 with_header(text_col("roba_naziv", 45), "Naziv")};
    d.layout = grid_layout({{"sif_pal", 420}, {"roba", 230}, {"roba_naziv", 1000}}, d);
    return d;
}

// ---- the pallet list: d_otkup_obr_robp1 with the nested d_otkup_obr_robp2 ----------------------

data_view_def make_d_otkup_obr_robp1() {
    data_view_def d;
    d.name = "d_otkup_obr_robp1";
    d.presentation = presentation_kind::report;
    // The company's row (one, when the table holds more) stands on every block; a company table
    // without a row still prints the lists. A box count of 0 with no quantity per box prints none.
    d.select =
        "SELECT otkup_obr_rob2.sif_pal, otkup_obr_rob2.roba, rob_sif.roba_naziv, rob_sif.jm,"
        " otkup_obr_rob2.kolicina, rob_sif.konverzija_jm,"
        " public.iif(otkup_obr_rob2.br_kutija <> 0, otkup_obr_rob2.br_kutija,"
        " otkup_obr_rob2.kolicina / nullif(rob_sif.konverzija_jm, 0)) AS br_kut,"
        " firma.naziv, firma.naziv1"
        " FROM public.otkup_obr_rob2"
        " JOIN public.rob_sif ON rob_sif.roba = otkup_obr_rob2.roba"
        " LEFT JOIN LATERAL (SELECT f.naziv, f.naziv1 FROM public.firma f ORDER BY f.pib LIMIT 1) firma ON true"
        " WHERE otkup_obr_rob2.dokument = :m_dokument AND otkup_obr_rob2.vrsta = :m_vrsta"
        " AND otkup_obr_rob2.godina = :m_godina"
        " ORDER BY otkup_obr_rob2.auto_id";
    // The first three arguments select the rows; the other three are only printed on each block.
    // The order matters, because cb_stampa_clicked passes its values as a plain list in this
    // sequence.
    d.arguments = {{"m_dokument", col_type::text},       {"m_vrsta", col_type::text},
                   {"m_godina", col_type::number},       {"datum_berbe", col_type::text},
                   {"datum_skladistenja", col_type::date}, {"otkupno_mesto", col_type::text}};
    // br_kut carries six places because it may be a quotient. A quantity of 100 with a
    // konverzija_jm of 12 gives about 8.333333 boxes; the count prints as 8, while the net weight
    // per box is worked out from the unrounded figure and stays 12.000.
    d.columns = {text_col("sif_pal", 14), text_col("roba", 6),  text_col("roba_naziv", 45),
                 text_col("jm", 3),       num_col("kolicina", 3), num_col("konverzija_jm", 5),
                 num_col("br_kut", 6),    text_col("naziv", 35),  text_col("naziv1", 100)};

    const auto R = rep::align::right;
    auto arial = [](int pt, bool bold = false) { return font("Arial", pt, bold); };
    rep::item list_title = text("PALETNI LIST", 2478, 44, 750, 112, rep::align::left, arial(18));
    // Bound to the report's arguments and not to columns of the row, so every block repeats the
    // full list of pallets the document consumed.
    rep::item palete = nested("dw_1", "d_otkup_obr_robp2", 41, 160, 485, 136,
                              {argument_of("m_dokument"), argument_of("m_vrsta"), argument_of("m_godina")});
    rep::item harvest = computed("datum_berbe", argument_of("datum_berbe"), 827, 1088, 1257, 132, rep::align::left, {},
                               arial(15, true));
    rep::item storage_date = computed("datum_skladistenja", argument_of("datum_skladistenja"), 832, 1260, 626, 120,
                                      rep::align::left, "[SHORTDATE]", arial(15, true));
    rep::item mesto = computed("otkupno_mesto", argument_of("otkupno_mesto"), 837, 1436, 1253, 120, rep::align::left,
                               {}, arial(15, true));
    // Stays blank when the quantity or the box count is missing or the count is 0, which also
    // keeps the division defined. A pallet of 480 in 40 boxes prints 12.000.
    rep::item net_per_box = computed("neto_kutije", [](const row_ctx& c) -> value {
            value k = c.get("kolicina"), b = c.get("br_kut");
            if (k.is_null() || b.is_null() || b.num().is_zero()) return {};
            return value(k.num().div(b.num(), 3));
        }, 2921, 1256, 329, 120, rep::align::left, {}, arial(18, true));
    rep::item jm_1 = field("jm", 3259, 1268, 165, 92, 0, rep::align::left, {}, arial(16, true));
    // The unit is printed beside both weights from the same column, so one of the two items gets a
    // name of its own.
    jm_1.name = "jm_1";

    // Each goods line prints as one detail block, 1784 high. The frame runs from y 10 to 1774, so
    // anything added has to stay within that to remain inside it.
    d.layout = bands({band(rep::band_kind::header, 0), band(rep::band_kind::footer, 0),
                      band(rep::band_kind::detail, 1784,
                           {rectangle(0, 10, 3465, 1764),
                            field("naziv", 37, 36, 1390, 100, 0, rep::align::left, {}, arial(16, true)),
                            list_title,
                            palete,
                            text("OZNAKA", 1461, 296, 581, 136, rep::align::left, arial(20, true)),
                            field("sif_pal", 2061, 260, 1380, 188, 0, rep::align::left, {}, arial(30, true)),
                            text("Roba:", 325, 672, 311, 92, R, arial(14)),
                            field("roba", 690, 648, 420, 136, 0, rep::align::left, {}, arial(20, true)),
                            field("roba_naziv", 1130, 644, 2220, 132, 0, rep::align::left, {}, arial(20, true)),
                            text("Datum berbe:", 46, 1100, 745, 92, R, arial(14)),
                            harvest,
                            text("Datum skladištenja:", 46, 1272, 745, 92, R, arial(14)),
                            storage_date,
                            text("Otkupno mesto:", 46, 1440, 745, 92, R, arial(14)),
                            mesto,
                            text("Broj kutija:", 2478, 1096, 407, 76, R, arial(14)),
                            field("br_kut", 2921, 1080, 425, 116, 0, R, "#,##0", arial(18, true)),
                            text("Neto težina kutije:", 2203, 1264, 686, 76, R, arial(14)),
                            net_per_box,
                            jm_1,
                            text("Neto težina palete:", 2171, 1456, 722, 76, R, arial(14)),
                            field("kolicina", 2921, 1436, 320, 108, 0, R, "#,##0", arial(18, true)),
                            field("jm", 3259, 1452, 165, 92, 0, rep::align::left, {}, arial(16, true))}),
                      band(rep::band_kind::summary, 0)});
    // the framed block is wider than the usual margins leave
    d.layout->margin_left = 60;
    d.layout->margin_right = 60;
    d.layout->title = "Paletni list";
    return d;
}

data_view_def make_d_otkup_obr_robp2() {
    // The small list set into every block of d_otkup_obr_robp1. Its three arguments match, in
    // number and order, the ones the nested item passes.
    data_view_def d;
    d.name = "d_otkup_obr_robp2";
    d.presentation = presentation_kind::report;
    d.select =
        "SELECT otkup_obr_rob_palete.sif_pal FROM public.otkup_obr_rob_palete"
        " WHERE otkup_obr_rob_palete.dokument = :m_dokument AND otkup_obr_rob_palete.vrsta = :m_vrsta"
        " AND otkup_obr_rob_palete.godina = :m_godina"
        " ORDER BY otkup_obr_rob_palete.auto_id";
    d.arguments = {{"m_dokument", col_type::text}, {"m_vrsta", col_type::text}, {"m_godina", col_type::number}};
    d.columns = {text_col("sif_pal", 14)};
    const rep::font_def tahoma = font("Tahoma", 12);
    d.layout =
        bands({band(rep::band_kind::header, 92, {text("Palete:", 0, 8, 448, 76, rep::align::left, tahoma)}),
               band(rep::band_kind::detail, 72, {field("sif_pal", 0, 4, 448, 64, 0, rep::align::left, {}, tahoma)})});
    return d;
}

// The composite print of a processing document; no window prints it.
data_view_def make_d_otkup_obr_robp() {
    data_view_def d;
    d.name = "d_otkup_obr_robp";
    d.presentation = presentation_kind::report;
    // The single column is a typed null that no item displays. The query is there to supply rows,
    // since the detail band with the nested reports prints once for each row.
    d.select = "SELECT CAST(NULL AS varchar(10)) AS a FROM public.dummy";
    d.columns = {text_col("a", 10)};
    d.layout = bands({band(rep::band_kind::detail, 368,
                           {nested("company", "d_firma_zg_malo", 0, 0, 1400, 300),
                            nested("stock_document", "d_obr_robp1", 0, 310, 2900, 50),
                            nested("consumed_pallets", "d_otkup_obr_robp2", 2950, 0, 485, 136)})});
    return d;
}

// These objects register the views while static objects are initialised, so the names are known by
// the time create attaches them or a nested item refers to them.
data_view_registrar reg_d_otkup_obr_robd{make_d_otkup_obr_robd};
data_view_registrar reg_d_otkup_obr_rob2{make_d_otkup_obr_rob2};
data_view_registrar reg_d_otkup_obr_rob_palete{make_d_otkup_obr_rob_palete};
data_view_registrar reg_d_otkup_obr_robp1{make_d_otkup_obr_robp1};
data_view_registrar reg_d_otkup_obr_robp2{make_d_otkup_obr_robp2};
data_view_registrar reg_d_otkup_obr_robp{make_d_otkup_obr_robp};

window_registrar reg{"w_otkup_obr_robd", [] { return new w_otkup_obr_robd; }};

}  // namespace

w_otkup_obr_robd::w_otkup_obr_robd() : w_azur_doc1("w_otkup_obr_robd") {}

void w_otkup_obr_robd::create() {
    // The base must run first, because the controls used below, such as dw_1, tp_1 and dw_grid1,
    // are inherited.
    w_azur_doc1::create();
    set_title("Obrada robe");
    kljuc = "auto_id";
    dw_1->set_data_object("d_otkup_obr_robd");
    gb_1->set_text("");
    dw_print->set_data_object("d_otkup_obr_robp1");
    tp_1->set_text("Roba");
    dw_grid1->set_data_object("d_otkup_obr_rob_palete");
    dw_grid1->setGeometry(units::rect_px(9, 80, 3190, 420));

    // The page is stacked by hand: pallets from y 80 to 500, the second caption from 520 to 584,
    // the goods grid from 592 to 1092. A change in one height has to be carried into the positions
    // below it.
    build_controls(*this, {
        {.kind = control_kind::static_text, .name = "st_1", .text = "Iz paleta", .x = 14, .y = 8, .width = 800,
         .height = 64, .font = {"Arial", 10, true}, .parent = "tp_1"},
        {.kind = control_kind::static_text, .name = "st_4", .text = "Dobijena roba", .x = 14, .y = 520, .width = 800,
         .height = 64, .font = {"Arial", 10, true}, .parent = "tp_1"},
        {.kind = control_kind::grid, .name = "dw_2", .x = 9, .y = 592, .width = 3190, .height = 500, .tab_order = 20,
         .parent = "tp_1", .data_object = "d_otkup_obr_rob2"},
    });
    // The pointers are looked up by name, so this can only follow build_controls and the strings
    // must match the names given there.
    st_1 = get<static_text>("st_1");
    st_4 = get<static_text>("st_4");
    dw_2 = get<d_grid>("dw_2");
    // The handler calls the grid's own focus routine itself before the window's, so that both run
    // whenever the grid gains focus.
    dw_2->on_getfocus = [this] {
        dw_2->getfocus();
        dw_2_getfocus();
    };
}

void w_otkup_obr_robd::open() {
    w_azur_doc1::open();
    transaction& t = sqlca();
    data_view& h = dw_1->dv();
    const long r = dw_1->get_row();

    // These three are set ahead of the row test, so the kind, the line key and a default line form
    // exist even when no header was found.
    vrste_vrsta = processing_kind(t).str();
    kljuc1 = "auto_id";
    s_azuriraj = k_pallet_form;
    if (r < 1) return;  // the header was not found: nothing to fill

    // izbor 1 prepares a new document with today's date and status 1, in preparation; izbor 2
    // loads the stored one.
    if (izbor == 1) {
        h.set_item(r, "vrsta", value(vrste_vrsta));
        h.set_item(r, "datum", value(date::today()));
        h.set_item(r, "status", value(1));
        h.set_item(r, "vrsta_obrade", value(1));
        f_disable(*dw_1, "nalog");
        // a number a reversal or another document's leftover rows hold is skipped
        const std::string dokument = next_processing_number(t, vrste_vrsta);
        if (t.sqlcode == sql_error) t.of_check();
        h.set_item(r, "dokument", value(dokument));
        // the journal number goes with the number proposed, as with one typed
        h.set_item(r, "nalog", value(nalog_od(dokument, vrste_vrsta)));
        value id = next_auto_id(t, "otkup_obr_rob");
        if (t.sqlcode == sql_error) t.of_check();
        // With no id available the row receives 0 instead of null.
        h.set_item(red1, "auto_id", id.is_null() ? value(0) : id);
        // Lines belong to a document by its key, and a header that has not been saved has none
        // stored yet, so the line page stays closed.
        tab_1->set_enabled(false);
    } else if (izbor == 2) {
        // The fallback -1 keeps a missing status from being taken for 0, which means posted and
        // locks the header.
        status = int(h.get_item(r, "status").whole(-1));
        if (status == 0) {
            dw_1->setEnabled(false);
            cb_snimi->set_enabled(false);
        }
        f_disable(*dw_1, "nalog");
        header_stored = true;
        // The key, date and journal number are copied from the row first because set_filters
        // builds its texts from these members, not from the screen.
        m_dokument = h.get_item_string(r, "dokument");
        m_vrsta = h.get_item_string(r, "vrsta");
        m_godina = int(h.get_item(r, "godina").whole(0));
        m_datum = h.get_item_date(r, "datum");
        m_nal1 = h.get_item_string(r, "nalog");
        set_filters();
    }
}

// Refreshes the goods grid when the window becomes active again, provided both grids hold rows.
// The row number is noted before the retrieve and restored if it still exists: with row 5 noted
// and four rows left, the position is whatever the retrieve gave.
void w_otkup_obr_robd::activate() {
    w_azur_doc1::activate();
    if (dw_grid1->dv().row_count() < 1 || dw_2->dv().row_count() < 1) return;
    const long r = dw_2->get_row();
    dw_2->retrieve();
    if (r >= 1 && r <= dw_2->dv().row_count()) {
        dw_2->set_row(r);
        dw_2->scroll_to_row(r);
    }
}

int w_otkup_obr_robd::of_valid(dw_control& /*dw*/, const std::string& data, const std::string& dwo, long row) {
    data_view& h = dw_1->dv();
    // A row outside the header falls back to the current one, and without a current row nothing is
    // done.
    const long r = row >= 1 && row <= h.row_count() ? row : dw_1->get_row();
    if (r < 1) return 0;
    if (dwo == "dokument") {
        // Uses the number just typed, from data, together with the kind held in the row, so the
        // journal number follows the input at once.
        h.set_item(r, "nalog", value(nalog_od(data, h.get_item_string(r, "vrsta"))));
    } else if (dwo == "rj" || dwo == "rj_izl") {
        // The code returned by the check is stored and used for the name lookup, so code and name
        // agree. A change in rj fills rj_naziv_rj, a change in rj_izl fills rj_naziv_rj_izl.
        const std::string code = check_rj(data);
        h.set_item(r, dwo, value(code));
        value unit_name = rj_name(sqlca(), code);
        h.set_item(r, dwo == "rj" ? "rj_naziv_rj" : "rj_naziv_rj_izl", value(unit_name.str()));
    }
    return 0;
}

// Built from the members and not from the header fields, so a number typed but not saved does not
// redirect posting or the VAT rows to another document.
processing_key w_otkup_obr_robd::document_key() const { return {m_dokument, m_vrsta, m_godina}; }

// filter finds the lines by document key; filter1 uses date, kind and journal number. Both are
// finished texts, not live conditions, so this has to run again whenever one of those members
// changes.
void w_otkup_obr_robd::set_filters() {
    // values enter as literals quoted by the connection
    filter = filter_equal({{"dokument", value(m_dokument)}, {"vrsta", value(m_vrsta)}, {"godina", value(m_godina)}});
    filter1 = filter_equal({{"datum", value(m_datum)}, {"vrsta", value(m_vrsta)}, {"nalog", value(m_nal1)}});
}

void w_otkup_obr_robd::narrow_grids() {
    dw_grid1->set_transaction(sqlca());
    // The SELECT is saved once, before the first filter goes in, because set_select replaces it.
    // Taking it again later would stack filters: after a renumbering from 5 to 6 the text would
    // demand both numbers and find nothing.
    if (br_tab1 == 0) {
        o_sql1 = dw_grid1->dv().select_text();
        br_tab1 = 1;
    }
    dw_grid1->dv().set_select(f_dw_where(o_sql1, filter));
    dw_2->set_transaction(sqlca());
    // The goods grid has its own flag and saved text, shared with tab_1_selectionchanged.
    // Whichever of the two runs first saves the text and the other must leave it alone.
    if (br_tab1b == 0) {
        o_sql1b = dw_2->dv().select_text();
        br_tab1b = 1;
    }
    dw_2->dv().set_select(f_dw_where(o_sql1b, filter));
}

bool w_otkup_obr_robd::header_complete(long r) {
    // the fields marked "*": a header without them could be stored but not posted soundly
    const data_view& h = dw_1->dv();
    // display turns every type into text, so the date passes through the same blank test as the
    // codes, and spaces count as empty. The check stops at the first gap: with both units missing,
    // the cursor goes to rj.
    for (const char* c : {"dokument", "datum", "rj", "rj_izl"})
        if (h.get_item(r, c).is_null() || trim(h.get_item(r, c).display()).empty()) {
            f_poruka("Unesite podatak!");
            dw_1->set_column(c);
            return false;
        }
    return true;
}

void w_otkup_obr_robd::cb_snimi_clicked() {
    w_azur_doc1::cb_snimi_clicked();
    save_header();
}

// An empty optional means the read itself failed. Otherwise the status is handed on as read, and
// it may be null.
std::optional<value> w_otkup_obr_robd::stored_status(transaction& t, const value& auto_id) {
    const processing_status s = read_processing_status(t, auto_id);
    if (!s.was_read) return std::nullopt;
    return s.status;
}

// The date goes into filter1 and is also printed as the storage date on the pallet list.
void w_otkup_obr_robd::copy_key(long r) { m_datum = dw_1->dv().get_item_date(r, "datum"); }

void w_otkup_obr_robd::after_save(long, bool key_moved) {
    // what the line forms re-read is this document's lines, also before the page is selected
    narrow_grids();
    // the lines followed the new number in the database: the grids show them as they are now
    if (key_moved) {
        // The retrieves run the SELECT that narrow_grids has just set. In the opposite order they
        // would still search by the old number.
        dw_grid1->retrieve();
        dw_2->retrieve();
    }
}

// dw_current and s_azuriraj work as a pair: the pallet form goes with dw_grid1, the goods form
// with dw_2. The header control travels along, which lets a line form read the header's date even
// before it is saved.
void w_otkup_obr_robd::cb_dodaj_clicked() {
    w_azur_doc1::cb_dodaj_clicked();
    b_stru.dw = dw_current;
    b_stru.dw1 = dw_1;
    f_dodaj(b_stru, kljuc1, s_azuriraj, win::w_azur1);
}

// Changing a line uses a_stru, separate from the b_stru used for adding, with the same grid and
// form pairing.
void w_otkup_obr_robd::cb_izmena_clicked() {
    w_azur_doc1::cb_izmena_clicked();
    a_stru.dw = dw_current;
    a_stru.dw1 = dw_1;
    f_izmeni(a_stru, kljuc1, s_azuriraj, win::w_azur1);
}

void w_otkup_obr_robd::cb_brisi_clicked() {
    w_azur_doc1::cb_brisi_clicked();
    d_grid* g = dw_current;
    // Without a current grid, or with its row outside the rows present, there is nothing to delete
    // and the question is not asked.
    if (!g || g->get_row() < 1 || g->get_row() > g->dv().row_count()) return;
    if (f_pitanje("Brisati slog?") != 1) return;
    // Any result but 1 means the row was not deleted. Only then is the transaction asked whether
    // the document was posted in the meantime, in which case the window turns view-only.
    if (f_brisi(*g) != 1 && g->dv().tx().posted_meanwhile()) set_view_only();
}

void w_otkup_obr_robd::tab_1_selectionchanged(int oldindex, int newindex) {
    w_azur_doc1::tab_1_selectionchanged(oldindex, newindex);
    // An empty filter means no document has been identified; retrieving then would bring in the
    // goods lines of all documents.
    if (trim(filter).empty() || newindex != 1) return;
    dw_current = dw_2;
    dw_2->set_transaction(sqlca());
    // The counter reaches 1 only if narrow_grids has not been here before. If it has, the count
    // moves on to 2 and the saved unfiltered text is kept.
    if (++br_tab1b == 1) o_sql1b = dw_2->dv().select_text();
    kljuc1 = "auto_id";
    new_sql = f_dw_where(o_sql1b, filter);
    dw_2->dv().set_select(new_sql);
    dw_2->retrieve();
    // The background colour serves as state: it tells which grid was in use last. If the goods
    // grid is not highlighted, the pallet grid becomes current and is highlighted. Recolouring a
    // grid elsewhere would therefore change which form opens.
    if (dw_2->background_color() == std::to_string(highlight)) {
        s_azuriraj = k_goods_form;
        dw_current = dw_2;
    } else {
        s_azuriraj = k_pallet_form;
        dw_current = dw_grid1;
        dw_grid1->set_background_color(highlight);
    }
}

// Makes the pallet grid current. Form, grid and both colours are set together, because the page
// change relies on the colour to restore the other two.
void w_otkup_obr_robd::dw_grid_getfocus(d_grid& g) {
    w_azur_doc1::dw_grid_getfocus(g);
    if (&g != dw_grid1) return;
    s_azuriraj = k_pallet_form;
    dw_current = dw_grid1;
    dw_grid1->set_background_color(highlight);
    dw_2->set_background_color(white);
}

// The counterpart for the goods grid, which ends with the highlight on dw_2 and white on dw_grid1.
void w_otkup_obr_robd::dw_2_getfocus() {
    s_azuriraj = k_goods_form;
    dw_current = dw_2;
    dw_2->set_transaction(sqlca());
    dw_2->set_background_color(highlight);
    dw_grid1->set_background_color(white);
}

void w_otkup_obr_robd::cb_stampa_clicked() {
    w_azur_doc1::cb_stampa_clicked();
    transaction& t = sqlca();
    value harvest = harvest_dates(t, m_dokument, m_godina);
    const long r = dw_1->get_row();
    // The place printed is the name of the receiving unit in the header. Without a header row it
    // is an empty text and the list still prints.
    const std::string mesto = r >= 1 ? dw_1->dv().get_item_string(r, "rj_naziv_rj_izl") : std::string();
    dw_print->set_transaction(t);
    // a list that could not be read is reported, not printed empty
    if (retrieve_reported(*dw_print, {value(m_dokument), value(m_vrsta), value(m_godina), harvest, value(m_datum),
                                      value(mesto)}) < 0)
        return;
    open_modal("w_print_dialog", static_cast<dw_control*>(dw_print));
}

// Posts the document after checking date, totals and status in that order. The inherited handler's
// answer is returned unchanged on every path, so it does not tell the caller whether posting
// succeeded.
std::optional<int> w_otkup_obr_robd::cb_knjizi_clicked() {
    std::optional<int> answer = w_azur_doc1::cb_knjizi_clicked();
    const long r = dw_1->get_row();
    data_view& h = dw_1->dv();
    std::optional<date> datum = r >= 1 && r <= h.row_count() ? h.get_item_date(r, "datum") : std::nullopt;
    // the date as the workstation writes it (no date: no text, which is no date to post on)
    datum_ispravan = check_datum(datum ? format_value(value(*datum), col_type::date, "[SHORTDATE]") : std::string());
    if (!datum_ispravan) return answer;
    // Going on takes an answer that is present and is not 1. No answer and an answer of 1 both
    // count as totals that do not agree.
    if (!answer || *answer == 1) {
        f_poruka("Ne slažu se zbirovi vrednosti u izvornoj i dobijenoj robi!");
        return answer;
    }
    transaction& t = sqlca();
    const processing_key k = document_key();
    // The status is read from the database because another workstation may have posted the
    // document since this window loaded it.
    const processing_status s = read_processing_status(t, k);
    if (!s.was_read) {
        t.of_check();
        return answer;
    }
    // If no stored document is found, the status already held stays in force, and post_processing
    // can still answer that the document is missing.
    if (s.found) status = int(s.status.whole(-1));
    if (status == 0) {
        f_poruka("Dokument je već ranije proknjižen!!!");
        return answer;
    }
    // The posting reports "already posted" as an outcome of its own, which covers a document
    // posted between the status read above and this call.
    switch (post_processing(t, k)) {
    case action_outcome::done: {
        // the header as stored now: posted, and nothing of it can be changed any more
        const value id = h.get_item(r, "auto_id");
        if (retrieve_reported(*dw_1, {id}) > 0) {
            dw_1->set_row(1);
            red1 = 1;
        }
        // Stands outside the reload's test: the posting has succeeded, so the window is locked
        // even if the header could not be read again.
        status = 0;
        lock_posted();
        break;
    }
    case action_outcome::posted:
        status = 0;
        f_poruka("Dokument je već ranije proknjižen!!!");
        break;
    case action_outcome::missing:
        f_poruka("Dokument nije snimljen! Snimite ga pre knjiženja.");
        break;
    case action_outcome::failed:
        t.of_check();
        break;
    }
    return answer;
}

// Closes the header and switches off saving, adding and deleting. cb_izmena is left as it is.
void w_otkup_obr_robd::lock_posted() {
    dw_1->setEnabled(false);
    cb_snimi->set_enabled(false);
    cb_dodaj->set_enabled(false);
    cb_brisi->set_enabled(false);
}

// Rebuilds this document's rows in the k_pdvu book. It returns 0 in every case, so a failure shows
// through of_check and not through the result.
int w_otkup_obr_robd::f_kpdvu() {
    if (!rebuild_processing_vat_rows(sqlca(), vat_book::k_pdvu, document_key())) sqlca().of_check();
    return 0;
}

// The same rebuild aimed at the k_pdvu_temp book, with the same fixed result of 0.
int w_otkup_obr_robd::f_kpdvu_temp() {
    if (!rebuild_processing_vat_rows(sqlca(), vat_book::k_pdvu_temp, document_key())) sqlca().of_check();
    return 0;
}

}  // namespace otkup
