/*
 * Builds the data view definitions the tests open, two free forms and two lists, with no database
 * behind them. Small helpers make layout items and columns; the builders put columns, formats,
 * codes and rules into a data_view_def and hang a layout of bands on it. Columns and items are
 * tied by column name alone, so a name has to be spelled the same in both. Every call returns a
 * fresh definition, so a test may change its copy without touching another's. Positions are in
 * layout units, and several tests repeat them or results that follow from them.
 */
#pragma once
// Small data views in the shape of the module's: a purchase header form, a purchase line form,
// a crate list with totals and a document list with a status colour. Filled in memory.
#include <memory>
#include <string>

#include "host/dataview/data_view.h"

namespace otkup::testing {

using namespace otkup::host;

// Right aligned so that a caption ends just before its field: at x 20 with the default width it
// ends at 400, and the header form's fields begin at 420. No name is set; a test that looks for
// the label has to name it.
inline report::item text_item(std::string text, int x, int y, int w = 380, int h = 64) {
    report::item i;
    i.kind = report::item_kind::text;
    i.text = std::move(text);
    i.x = x, i.y = y, i.width = w, i.height = h;
    i.alignment = report::align::right;
    return i;
}

// The item is named after its column, which is how the tests find the editor with findChild. A tab
// of 0 makes the field display only; positive values give the order of entry.
inline report::item field_item(std::string column, int x, int y, int w, int h, int tab) {
    report::item i;
    i.kind = report::item_kind::column;
    i.name = i.column = std::move(column);
    i.x = x, i.y = y, i.width = w, i.height = h;
    i.tab_order = tab;
    i.border = true;
    return i;
}

// The caption goes into the item's text, and the free form shows it as the title of a group box.
inline report::item box_item(std::string caption, int x, int y, int w, int h) {
    report::item i;
    i.kind = report::item_kind::rectangle;
    i.text = std::move(caption);
    i.x = x, i.y = y, i.width = w, i.height = h;
    return i;
}

// The builders give a width for text columns and a scale, the number of decimals, for number
// columns; 0 stands for not given.
inline column_def col(std::string name, col_type t, int width = 0, int scale = 0) {
    column_def c;
    c.name = std::move(name);
    c.type = t;
    c.width = width;
    c.scale = scale;
    c.updatable = true;
    return c;
}

// The purchase header: number, date (with a rule), partner, unit, status shown by its code list,
// the partner's name display only.
inline std::shared_ptr<data_view_def> header_form() {
    auto d = std::make_shared<data_view_def>();
    d->name = "test_header_view";
    d->presentation = presentation_kind::freeform;
    d->columns = {col("auto_id", col_type::integer), col("dokument", col_type::text, 10),
                  col("datum", col_type::date),      col("komitent", col_type::text, 6),
                  col("rj", col_type::text, 4),      col("status", col_type::integer),
                  col("kom_naziv", col_type::text, 35)};
    d->columns[0].key = true;
    // Columns are reached by position here and below, so a column added in the middle of the list
    // shifts the indexes after it. The reference holds only as long as the list does not grow.
    column_def& datum = d->columns[2];
    // Looks at the text being entered, not at a stored date, and refuses it if "2099" occurs
    // anywhere in it. True means the text is good; rule_message belongs to the refusal.
    datum.rule = [](const row_ctx& ctx) { return ctx.gettext().find("2099") == std::string::npos; };
    datum.rule_message = "Datum nije ispravan!";
    d->columns[5].codes = {{"U pripremi ", value(1)}, {"Završen", value(0)}};
    auto l = std::make_shared<report::layout>();
    report::band b;
    b.kind = report::band_kind::detail;
    b.height = 640;
    // "kom_naziv" and "status" have tab order 0 and take no input. The others run 10, 20, 60, 70.
    b.items = {text_item("Dokument:", 20, 24), field_item("dokument", 420, 20, 420, 76, 10),
               text_item("Datum:", 20, 128), field_item("datum", 420, 124, 420, 76, 20),
               text_item("Komitent:", 20, 232), field_item("komitent", 420, 228, 260, 76, 60),
               field_item("kom_naziv", 700, 228, 1100, 76, 0),
               text_item("Radna jedinica:", 20, 336), field_item("rj", 420, 332, 200, 76, 70),
               field_item("status", 2200, 20, 420, 76, 0)};
    l->bands.push_back(std::move(b));
    d->layout = l;
    return d;
}

// The purchase line: weights with their decimals, a tariff, a check box, group boxes.
inline std::shared_ptr<data_view_def> line_form() {
    auto d = std::make_shared<data_view_def>();
    d->name = "test_line_view";
    d->presentation = presentation_kind::freeform;
    d->columns = {col("auto_id", col_type::integer), col("roba", col_type::text, 6), col("naziv", col_type::text, 45),
                  col("bruto", col_type::number, 0, 3), col("ostalo_tara", col_type::number, 0, 3),
                  col("kolicina", col_type::number, 0, 3), col("jm", col_type::text, 3),
                  col("fakt_cena_sa_pdv", col_type::number, 0, 6), col("pdv_moze", col_type::text, 5),
                  col("s_fakt", col_type::number, 0, 3)};
    // The weights keep three decimals but show two, so what is displayed may be rounded and is not
    // the stored value; the price keeps six and also shows two.
    d->columns[3].format = "###,###.00";
    d->columns[4].format = "#,##0.00";
    d->columns[5].format = "#,##0.00";
    d->columns[7].format = "###,###.00";
    d->columns[9].format = "###,##0.00";
    column_def& pdv = d->columns[8];
    pdv.check_box = true;
    pdv.header = "PDV se može odbiti";
    // The column is of type text, so the two states are the strings "1" and "0"; document_list()
    // has an integer column and uses numbers.
    pdv.codes = {{"", value("1")}, {"", value("0")}};
    auto l = std::make_shared<report::layout>();
    report::band b;
    b.kind = report::band_kind::detail;
    b.height = 1700;
    // Made apart from the list so that its border can be taken off before it is copied in.
    report::item check = field_item("pdv_moze", 320, 1108, 900, 64, 60);
    check.border = false;
    // The first box ends at 12 + 568 = 580 and the second begins at 604. The freeform test repeats
    // this box's four numbers, so a change here has to be made there too.
    b.items = {box_item("Unesi podatke", 50, 12, 1815, 568),
               text_item("Šifra robe:", 250, 112, 480), field_item("roba", 750, 108, 260, 76, 10),
               field_item("naziv", 745, 212, 1080, 76, 0),
               text_item("Količina BRUTO:", 250, 328, 480), field_item("bruto", 750, 324, 420, 76, 20),
               text_item("Ostala TARA:", 250, 456, 480), field_item("ostalo_tara", 754, 452, 420, 76, 30),
               box_item("Ostali podaci", 55, 604, 1815, 1000),
               text_item("Količina NETO:", 250, 716, 480), field_item("kolicina", 750, 712, 420, 76, 40),
               field_item("jm", 1216, 712, 150, 76, 0),
               text_item("Cena sa PDV:", 250, 828, 480), field_item("fakt_cena_sa_pdv", 750, 824, 420, 76, 50),
               check,
               text_item("Fakturna vrednost:", 130, 1224, 580), field_item("s_fakt", 736, 1220, 420, 76, 0)};
    // Sets the number fields right aligned in place, by column name, so it has to run before the
    // band is moved into the layout. A new number column has to be added to this condition.
    for (auto& i : b.items)
        if (i.kind == report::item_kind::column && (i.column == "bruto" || i.column == "ostalo_tara" ||
                                                    i.column == "kolicina" || i.column == "fakt_cena_sa_pdv" ||
                                                    i.column == "s_fakt"))
            i.alignment = report::align::right;
    l->bands.push_back(std::move(b));
    d->layout = l;
    return d;
}

// The crate list of a purchase line: striped rows, totals in the summary band.
inline std::shared_ptr<data_view_def> crate_list() {
    auto d = std::make_shared<data_view_def>();
    d->name = "test_crates_view";
    d->columns = {col("sif_amb", col_type::text, 10), col("naz_amb", col_type::text, 35),
                  col("razduzenje", col_type::number, 0, 2), col("zaduzenje", col_type::number, 0, 2),
                  col("saldo", col_type::number, 0, 6), col("auto_id", col_type::integer)};
    d->columns[0].header = "Ambalaža";
    d->columns[1].header = "Opis";
    d->columns[2].header = "Razduženje";
    d->columns[2].format = "#,##0";
    d->columns[3].header = "Zaduženje";
    d->columns[4].header = "Saldo";
    // Kept in the buffers with no item in the layout: not shown, yet still usable as a sort key.
    d->columns[5].visible = false;
    d->row_background = [](const row_ctx& ctx) -> std::optional<report::rgb> {
        // Rows count from 1, so the first row gets the tint and the second is white.
        return ctx.row() % 2 == 0 ? report::rgb{255, 255, 255} : report::rgb{245, 245, 255};
    };
    auto l = std::make_shared<report::layout>();
    report::band detail;
    detail.kind = report::band_kind::detail;
    detail.height = 76;
    report::item c0 = field_item("sif_amb", 10, 4, 300, 64, 0), c1 = field_item("naz_amb", 320, 4, 800, 64, 0),
                 c2 = field_item("razduzenje", 1130, 4, 330, 64, 0), c3 = field_item("zaduzenje", 1470, 4, 330, 64, 0),
                 c4 = field_item("saldo", 1810, 4, 330, 64, 0);
    detail.items = {c2, c0, c1, c3, c4};  // the grid orders them by position, not by the list
    report::band summary;
    summary.kind = report::band_kind::summary;
    summary.height = 76;
    report::item ukupno = text_item("Ukupno:", 320, 4, 800);
    // Named by hand because text_item() leaves the name empty and the summary test looks the label
    // up.
    ukupno.name = "t_ukupno";
    report::item sum_r;
    sum_r.kind = report::item_kind::computed;
    sum_r.name = "sum_razduzenje";
    // The same x and width as the "razduzenje" field above, which puts the total under its column.
    // Move one and the other has to follow.
    sum_r.x = 1130, sum_r.y = 4, sum_r.width = 330, sum_r.height = 64;
    sum_r.format = "#,##0";
    sum_r.alignment = report::align::right;
    sum_r.expr = [](const row_ctx& ctx) { return value(ctx.sum("razduzenje")); };
    // A copy, so whatever both totals share has to be set on sum_r before this line. Position,
    // format and expression are then replaced; the x of 1470 is that of the "zaduzenje" field.
    report::item sum_z = sum_r;
    sum_z.name = "sum_zaduzenje";
    sum_z.x = 1470;
    sum_z.format = "#,##0.00";
    sum_z.expr = [](const row_ctx& ctx) { return value(ctx.sum("zaduzenje")); };
    summary.items = {ukupno, sum_r, sum_z};
    l->bands = {detail, summary};
    d->layout = l;
    return d;
}

// A document list: status by its code list with the status cell coloured by status, an amount
// and a check box that take input in the grid.
inline std::shared_ptr<data_view_def> document_list() {
    auto d = std::make_shared<data_view_def>();
    d->name = "test_documents_view";
    d->columns = {col("dokument", col_type::text, 10), col("datum", col_type::date), col("iznos", col_type::number, 0, 2),
                  col("status", col_type::integer), col("stampa", col_type::integer), col("auto_id", col_type::integer)};
    d->columns[0].header = "Dokument";
    d->columns[1].header = "Datum";
    d->columns[2].header = "Iznos";
    d->columns[2].format = "#,##0.00";
    d->columns[3].header = "Status";
    d->columns[3].codes = {{"U pripremi", value(1)}, {"Završen", value(0)}};
    d->columns[4].header = "Štampa";
    d->columns[4].check_box = true;
    d->columns[4].codes = {{"", value(1)}, {"", value(0)}};
    auto l = std::make_shared<report::layout>();
    report::band detail;
    detail.kind = report::band_kind::detail;
    detail.height = 76;
    report::item status = field_item("status", 1400, 4, 400, 64, 0);
    // Colours this one cell, where row_background in crate_list() colours a whole row. Status 0,
    // "Završen", gives the reddish shade and any other number the greenish one.
    status.background_expr = [](const row_ctx& ctx) -> std::optional<report::rgb> {
        return ctx.integer("status") == 0 ? report::rgb{255, 230, 230} : report::rgb{230, 254, 230};
    };
    // Only "iznos" and "stampa" have a positive tab order, so they alone take input; the editing
    // test relies on "dokument" being 0.
    detail.items = {field_item("dokument", 10, 4, 400, 64, 0), field_item("datum", 420, 4, 400, 64, 0),
                    field_item("iznos", 830, 4, 500, 64, 10), status, field_item("stampa", 1810, 4, 200, 64, 20)};
    l->bands = {detail};
    d->layout = l;
    return d;
}

}  // namespace otkup::testing
