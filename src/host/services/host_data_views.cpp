/*
 * Builds the definitions of the host's data views and registers them under their names. A
 * definition joins a select with its columns, listed here in the select's order, and prints and
 * forms add a layout of bands with items placed by coordinates. Small builders supply the repeated
 * pieces, such as money columns, the VAT books' key columns and the company heading.
 * register_host_data_views runs the make functions once and hands over each result as a shared
 * constant, so a definition is complete before anyone can look it up. Some definitions refer to
 * others by name, so a renamed one must be changed there too.
 */
#include "host/services/host_data_views.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/dataview/data_view.h"
#include "host/dataview/data_view_def.h"
#include "host/dataview/def_builder.h"
#include "host/db/parse.h"
#include "host/report/engine.h"
#include "host/dataview/layout.h"

namespace otkup::host {

namespace rep = otkup::host::report;

namespace {

using namespace otkup::host::build;

// ---- small builders -------------------------------------------------------------------------

column_def money_col(const char* name, const char* header, int shown = 330) {
    // Pairs two decimals in the column with two in the format and groups the thousands, so that
    // amounts look alike in the grids. The last parameter is the shown width.
    return with_format(with_header(num_col(name, 2), header, shown), "#,##0.00");
}
// A VAT flag shown as a box: ticked when the VAT may be deducted.
column_def vat_flag(const char* name) {
    column_def c = with_header(col(name, col_type::boolean), "PDV se može odbiti", 300);
    c.check_box = true;
    c.codes = {{"", value(1)}, {"", value(0)}};
    return c;
}

std::string trimmed(const value& v) { return trim(v.str()); }
// Empty parts are skipped together with their separator: an empty address and the town Novi Sad
// joined with a comma give just Novi Sad, and two empty parts give an empty text.
std::string joined(const std::vector<std::string>& parts, const std::string& sep) {
    std::string out;
    for (const std::string& p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += sep;
        out += p;
    }
    return out;
}

// ---- drop-down lists ------------------------------------------------------------------------

data_view_def make_d_rob_sif() {
    // No filter here: check_roba accepts any code found in rob_sif, so the list has to offer every
    // one of them.
    data_view_def d;
    d.name = "d_rob_sif";
    d.select = "SELECT rob_sif.roba, rob_sif.roba_naziv FROM public.rob_sif ORDER BY rob_sif.roba";
    d.columns = {with_header(text_col("roba", 6), "Roba", 300),
                 with_header(text_col("roba_naziv", 45), "Naziv robe", 1300)};
    return d;
}

// Every unit: the check of a typed unit accepts any unit, so the list offers them all.
data_view_def make_units(const char* name) {
    data_view_def d;
    d.name = name;
    d.select = "SELECT rj.rj, rj.naziv_rj FROM public.rj ORDER BY rj.rj";
    d.columns = {with_header(text_col("rj", 4), "Rj", 250), with_header(text_col("naziv_rj", 35), "Naziv", 1100)};
    return d;
}

// The partner accounts, the same ones the check of a typed partner account accepts.
data_view_def make_d_kon_dob() {
    data_view_def d;
    d.name = "d_kon_dob";
    // An account whose kom_konto is false or null is left out, as in the lookup of the typed code.
    d.select =
        "SELECT kon_plan.konto, kon_plan.naziv FROM public.kon_plan WHERE kon_plan.kom_konto ORDER BY kon_plan.konto";
    d.columns = {with_header(text_col("konto", 8), "Konto", 350), with_header(text_col("naziv", 60), "Naziv", 1500)};
    return d;
}

// ---- grids of the purchase document's pages --------------------------------------------------
// One table each, its columns unqualified, so that the document window can narrow the select
// by the document's dokument, vrsta and godina (f_dw_where) before it reads it.

data_view_def make_calc_grid(const char* name, const char* table) {
    // One shape for three tables that differ in name alone. The table name is pasted into the SQL
    // text and cannot be a bound parameter, so pass constants from the code and never user input;
    // the table must have the eleven columns selected here.
    data_view_def d;
    d.name = name;
    d.select = std::string("SELECT auto_id, dokument, vrsta, godina, konto, komitent, rn, dpo, vrednost, pdv, pdv_moze "
                           "FROM public.") +
               table + " ORDER BY auto_id";
    // The hidden columns are not shown but stay in the definition: auto_id gives the order of the
    // rows, and dokument, vrsta and godina are the key the document window narrows by.
    d.columns = {
        hidden(int_col("auto_id")),
        hidden(text_col("dokument", 15)),
        hidden(text_col("vrsta", 4)),
        hidden(int_col("godina")),
        with_header(text_col("konto", 8), "Konto", 300),
        with_header(text_col("komitent", 6), "Komitent", 300),
        with_header(text_col("rn", 10), "Račun", 380),
        with_header(date_col("dpo"), "Datum", 380),
        money_col("vrednost", "Vrednost"),
        money_col("pdv", "PDV"),
        vat_flag("pdv_moze"),
    };
    return d;
}

// The VAT books keep the document's date and journal number but no year: the year of the
// book row's date stands for it, so the books narrow by the same key as the document's lines
// (and, as the crate grid does, by datum, vrsta and nalog).
std::string book_select(const char* table, const char* columns) {
    // The year is computed in an inner select because a WHERE clause cannot use a name defined in
    // its own select list; from outside, godina is a column like the others. A datum of 2024-03-15
    // gives 2024, and a row without a datum gives null and so matches no year. The cast is needed
    // because date_part returns a floating-point number. The inner select takes the table's own
    // name as its alias, so conditions qualified with that name still work.
    return std::string("SELECT ") + columns + " FROM (SELECT " + table + ".*, CAST(date_part('year', " + table +
           ".datum) AS integer) AS godina FROM public." + table + ") " + table + " ORDER BY auto_id";
}

// The first eight columns of both VAT books. Their column lists passed to book_select begin with
// the same eight names in this order; a change here has to be made in both.
std::vector<column_def> book_key_columns() {
    return {hidden(int_col("auto_id")),
            with_header(text_col("dokument", 15), "Dokument", 330),
            hidden(text_col("vrsta", 4)),
            hidden(int_col("godina")),
            with_header(date_col("datum"), "Datum", 380),
            with_header(text_col("nalog", 20), "Nalog", 400),
            with_header(text_col("konto", 8), "Konto", 300),
            with_header(text_col("komitent", 6), "Komitent", 300)};
}

data_view_def make_d_pdvu() {
    data_view_def d;
    d.name = "d_pdvu";
    d.select = book_select("k_pdvu",
                           "auto_id, dokument, vrsta, godina, datum, nalog, konto, komitent, naziv, pib, rn, dpo, "
                           "ukupno, oslobodjeno, uvoz_bez_pdv, naknada_bez_pdv, pdv, pdv_odbiti, pdv_ne_odbiti, "
                           "uvoz_vred, uvoz_pdv, otkup_vred, otkup_pdv");
    // The shared key columns come first and the book's own are appended, in the order in which the
    // select names them.
    d.columns = book_key_columns();
    // The loop variable is a copy because the elements of a braced list are const; the copy is
    // then moved into the vector.
    for (column_def c : {with_header(text_col("naziv", 20), "Naziv", 700), with_header(text_col("pib", 13), "PIB", 400),
                         with_header(text_col("rn", 10), "Račun", 380), with_header(date_col("dpo"), "DPO", 380),
                         money_col("ukupno", "Ukupno"), money_col("oslobodjeno", "Oslobođeno"),
                         money_col("uvoz_bez_pdv", "Uvoz bez PDV"), money_col("naknada_bez_pdv", "Naknada bez PDV"),
                         money_col("pdv", "PDV"), money_col("pdv_odbiti", "PDV za odbitak"),
                         money_col("pdv_ne_odbiti", "PDV bez odbitka"), money_col("uvoz_vred", "Uvoz vrednost"),
                         money_col("uvoz_pdv", "Uvoz PDV"), money_col("otkup_vred", "Otkup vrednost"),
                         money_col("otkup_pdv", "Otkup PDV")})
        d.columns.push_back(std::move(c));
    return d;
}

data_view_def make_d_pdvi() {
    data_view_def d;
    d.name = "d_pdvi";
    // Names its own columns after the shared eight. The numbered amounts are listed one by one, so
    // a new one needs an entry both here and in the loop below.
    d.select = book_select("k_pdvi",
                           "auto_id, dokument, vrsta, godina, datum, nalog, konto, komitent, broj_dok, dpo, "
                           "iznos1, iznos2, iznos3, iznos4, iznos5, rb12, rb13, rb14, rb15, rb16, rb17");
    d.columns = book_key_columns();
    for (column_def c :
         {with_header(text_col("broj_dok", 15), "Broj dok.", 380), with_header(date_col("dpo"), "DPO", 380),
          money_col("iznos1", "Iznos 1"), money_col("iznos2", "Iznos 2"), money_col("iznos3", "Iznos 3"),
          money_col("iznos4", "Iznos 4"), money_col("iznos5", "Iznos 5"), money_col("rb12", "Rb 12"),
          money_col("rb13", "Rb 13"), money_col("rb14", "Rb 14"), money_col("rb15", "Rb 15"),
          money_col("rb16", "Rb 16"), money_col("rb17", "Rb 17")})
        d.columns.push_back(std::move(c));
    return d;
}

// ---- the partner card: one partner's ledger over a period --------------------------------------

data_view_def make_d_kom_kr1() {
    data_view_def d;
    d.name = "d_kom_kr1";
    d.arguments = {{"komitent", col_type::text}, {"dat1", col_type::date}, {"dat2", col_type::date}};
    // One amount column is split in two by the flag dug: a booking of 500 with dug true gives
    // duguje 500 and an empty potrazuje, and with dug false the reverse. The missing ELSE gives
    // null rather than zero, so the other cell stays empty. BETWEEN includes both end dates, and
    // auto_id settles the order of bookings of the same account and day.
    d.select =
        "SELECT komit.auto_id, komit.komitent, komit.konto, komit.datum, komit.nalog, "
        "CASE WHEN komit.dug THEN komit.vrednost END AS duguje, "
        "CASE WHEN NOT komit.dug THEN komit.vrednost END AS potrazuje "
        "FROM public.komit WHERE komit.komitent = :komitent AND komit.datum BETWEEN :dat1 AND :dat2 "
        "ORDER BY komit.konto, komit.datum, komit.auto_id";
    d.columns = {hidden(int_col("auto_id")),
                 hidden(text_col("komitent", 6)),
                 with_header(text_col("konto", 8), "Konto", 300),
                 with_header(date_col("datum"), "Datum", 380),
                 with_header(text_col("nalog", 20), "Nalog", 400),
                 money_col("duguje", "Duguje", 400),
                 money_col("potrazuje", "Potražuje", 400)};
    return d;
}

// ---- company headings -----------------------------------------------------------------------
// Nested at the top left of prints, without arguments: the company's one row of `firma`, in
// the look of the module's own heading (bold name, address line, tax and company numbers).

rep::item company_name() {
    // Reads naziv and naziv1 from the row, so a definition that uses this item must have both
    // columns. The two texts are joined into one item because a separate item at a fixed position
    // would leave a gap after a short name.
    return computed(
        "c_naziv",
        [](const row_ctx& c) {
            // the continuation follows the name as stored (it brings its own blank)
            return value(trimmed(c.get("naziv")) + c.get("naziv1").str());
        },
        0, 0, 1400, 52, rep::align::left, {}, font(9, true));
}
// The caller gives the vertical position, while the left edge and the width match the name above.
// With just one of the two parts filled in, no comma is printed.
rep::item company_address(int y) {
    return computed(
        "c_adresa",
        [](const row_ctx& c) {
            return value(joined({trimmed(c.get("adresa")), trimmed(c.get("mesto"))}, ", "));
        },
        0, y, 1400, 46, rep::align::left, {}, font(8));
}
// Two label and value pairs on one line. The pib value runs from 140 to 560, which leaves 40 units
// before the second label at 600; widening it further would make them overlap.
std::vector<rep::item> company_numbers(int y) {
    return {text("PIB:", 0, y, 130, 52, rep::align::left, font(9, true)),
            field("pib", 140, y, 420, 52, 0, rep::align::left, {}, font(9)),
            text("Mat.br.:", 600, y, 230, 52, rep::align::left, font(9, true)),
            field("mat_br", 840, y, 420, 52, 0, rep::align::left, {}, font(9))};
}

// The common start of the headings: the presentation and the select. Columns and layout are left
// to the caller, whose column list must match the names it passes in. There are no arguments, so a
// print can nest the heading without handing anything over.
data_view_def company_def(const char* name, const char* columns) {
    data_view_def d;
    d.name = name;
    d.presentation = presentation_kind::report;
    d.select = std::string("SELECT ") + columns + " FROM public.firma ORDER BY firma.pib";
    return d;
}

data_view_def make_d_firma_zg_otkup() {
    data_view_def d = company_def("d_firma_zg_otkup",
                                  "firma.naziv, firma.naziv1, firma.adresa, firma.mesto, firma.pib, firma.mat_br, "
                                  "firma.ziro, firma.ziro1");
    d.columns = {text_col("naziv", 35),  text_col("naziv1", 100), text_col("adresa", 30), text_col("mesto", 30),
                 text_col("pib", 13),    text_col("mat_br", 13),  text_col("ziro", 20),   text_col("ziro1", 20)};
    std::vector<rep::item> items = {company_name(), company_address(58)};
    for (rep::item& i : company_numbers(110)) items.push_back(std::move(i));
    // The line of numbers begins at 110 and is 52 high, so it ends at 162 and this one can start
    // at 168. It ends at 220, inside the band's 224.
    items.push_back(text("Tekući račun:", 0, 168, 370, 52, rep::align::left, font(9, true)));
    items.push_back(computed(
        "c_racun",
        [](const row_ctx& c) {
            return value(joined({trimmed(c.get("ziro")), trimmed(c.get("ziro1"))}, "; "));
        },
        380, 168, 1320, 46, rep::align::left, {}, font(8)));
    d.layout = std::make_shared<rep::layout>();
    // The heading sits in the detail band because its texts come from the row: one row of firma
    // gives one heading. The header and footer are given no height, so they add no space around it
    // when it is nested.
    d.layout->bands = {band(rep::band_kind::header, 0, {}), band(rep::band_kind::detail, 224, std::move(items)),
                       band(rep::band_kind::footer, 0, {})};
    return d;
}

// The small heading of the trade-book forms: name, address and the two numbers.
data_view_def make_d_firma_zg_malo() {
    data_view_def d = company_def("d_firma_zg_malo",
                                  "firma.naziv, firma.naziv1, firma.adresa, firma.mesto, firma.pib, firma.mat_br");
    d.columns = {text_col("naziv", 35), text_col("naziv1", 100), text_col("adresa", 30),
                 text_col("mesto", 30), text_col("pib", 13),     text_col("mat_br", 13)};
    std::vector<rep::item> items = {company_name(), company_address(58)};
    for (rep::item& i : company_numbers(110)) items.push_back(std::move(i));
    d.layout = std::make_shared<rep::layout>();
    // Without the bank account line the content ends at 110 + 52 = 162, so 168 is enough. The
    // print that nests this heading reserves 170 for it; a taller band here needs more room there.
    d.layout->bands = {band(rep::band_kind::header, 0, {}), band(rep::band_kind::detail, 168, std::move(items)),
                       band(rep::band_kind::footer, 0, {})};
    return d;
}

// ---- the units' print of the registers' "&Stampa" --------------------------------------------

data_view_def make_d_rjp() {
    data_view_def d;
    d.name = "d_rjp";
    d.presentation = presentation_kind::report;
    d.select = "SELECT rj.rj, rj.naziv_rj, rj.tip_rj FROM public.rj ORDER BY rj.rj";
    d.columns = {text_col("rj", 4), text_col("naziv_rj", 35), text_col("tip_rj", 30)};
    d.layout = std::make_shared<rep::layout>();
    // Also serves as the name of the print job and as the proposed PDF file name, since title_of
    // prefers a layout's title to the definition's name.
    d.layout->title = "Šifarnik radnih jedinica";
    // The captions and the fields below them share their left edges, 0, 300 and 1500, and their
    // widths, so a column has to be moved in both bands. The last one ends at 1500 + 600 = 2100,
    // where the rule ends too.
    d.layout->bands = {
        band(rep::band_kind::header, 100,
             {text("Šifarnik radnih jedinica", 0, 0, 1800, 72, rep::align::left, font(12, true))}),
        band(rep::band_kind::page_header, 76,
             {text("Rj", 0, 0, 280, 60, rep::align::left, font(10, true)),
              text("Naziv", 300, 0, 1180, 60, rep::align::left, font(10, true)),
              text("Tip Rj", 1500, 0, 600, 60, rep::align::left, font(10, true)), rule(0, 68, 2100)}),
        band(rep::band_kind::detail, 60,
             {field("rj", 0, 0, 280, 56, 0, rep::align::left, {}, font(10)),
              field("naziv_rj", 300, 0, 1180, 56, 0, rep::align::left, {}, font(10)),
              field("tip_rj", 1500, 0, 600, 56, 0, rep::align::left, {}, font(10))}),
    };
    return d;
}

// ---- the trade book: entry view and print ----------------------------------------------------

// The same one-row view of a trade-book entry as the module's own entry form uses.
data_view_def make_d_kepu2_d() {
    data_view_def d;
    d.name = "d_kepu2_d";
    d.presentation = presentation_kind::freeform;
    d.arguments = {{"auto_id", col_type::number}};
    // The unit's name comes from a join, so the row holds columns of two tables while just one of
    // them is written back. The inner join returns a booking only when its unit exists in rj.
    d.select =
        "SELECT kepu.rj, kepu.datum, kepu.nalog, kepu.opis, kepu.duguje, kepu.potrazuje, kepu.duguje_bezpdv, "
        "kepu.potrazuje_bezpdv, kepu.uplata, kepu.auto_id, rj.naziv_rj AS rj_naziv_rj "
        "FROM public.kepu JOIN public.rj ON rj.rj = kepu.rj WHERE kepu.auto_id = :auto_id";
    d.update_table = "public.kepu";
    // The edit mask is set on every amount, the display format on those asked for; the two amounts
    // without VAT are created without one.
    auto amount = [](const char* name, bool formatted) {
        column_def c = num_col(name, 2);
        c.edit_mask = "###,###,###.00";
        if (formatted) c.format = "#,##0.00";
        return c;
    };
    d.columns = {text_col("rj", 4),
                 date_col("datum"),
                 text_col("nalog", 20),
                 text_col("opis", 32560),
                 amount("duguje", true),
                 amount("potrazuje", true),
                 amount("duguje_bezpdv", false),
                 amount("potrazuje_bezpdv", false),
                 amount("uplata", true),
                 int_col("auto_id"),
                 text_col("rj_naziv_rj", 35)};
    // auto_id identifies the row and rj_naziv_rj belongs to the joined table, so neither may be
    // written to public.kepu; the other columns may. A joined column added to the select must be
    // excluded here as well.
    for (column_def& c : d.columns) c.updatable = c.name != "auto_id" && c.name != "rj_naziv_rj";
    // Marks the column that finds the row again when changes are saved; it is also the one the
    // select is narrowed by.
    column_named(d, "auto_id").key = true;
    // The drop-down uses the data view registered as d_rj, which lists units without a filter.
    // Both column names given are its rj, the same code the field stores.
    column_named(d, "rj").dddw = {"d_rj", "rj", "rj"};

    // Labels are right-aligned and end at 600, and the entries begin at 620, so the form reads as
    // two columns with a gap of 20. A label is placed 4 units below the top of its entry to bring
    // the two texts level.
    auto label = [](const char* t, int y) { return text(t, 0, y, 600, 64, rep::align::right, font(10)); };
    auto entry = [](const char* c, int y, int w, int tab, int h = 76) {
        return boxed(field(c, 620, y, w, h, tab, rep::align::left, {}, font(10)));
    };
    // Stands on the unit's row, where the code field ends at 620 + 260 = 880. It is protected and
    // has tab position 0, unlike the entries, since the name follows from the code and is not
    // typed.
    rep::item naziv = boxed(field("rj_naziv_rj", 920, 116, 900, 76, 0, rep::align::left, {}, font(10)));
    naziv.protect = true;
    // Taller than the other entries, for several wrapped lines: it runs from 308 to 608 and the
    // next row starts at 640. More height means moving all the rows below.
    rep::item opis = entry("opis", 308, 1200, 40, 300);
    opis.wrap = true;
    d.layout = std::make_shared<rep::layout>();
    // The tab positions go up in tens from top to bottom, which leaves room to insert a field
    // without renumbering. The last entry ends at 1024 + 76 = 1100, inside the band's 1110.
    d.layout->bands = {band(rep::band_kind::detail, 1110, {label("Datum:", 24), entry("datum", 20, 330, 10),
                                label("Rj:", 120), entry("rj", 116, 260, 20), naziv,
                                label("Nalog:", 216), entry("nalog", 212, 480, 30),
                                label("Opis:", 312), opis,
                                label("Zaduženje sa PDV:", 644), entry("duguje", 640, 480, 50),
                                label("Razduženje sa PDV:", 740), entry("potrazuje", 736, 480, 60),
                                label("Zaduženje bez PDV:", 836), entry("duguje_bezpdv", 832, 480, 70),
                                label("Razduženje bez PDV:", 932), entry("potrazuje_bezpdv", 928, 480, 80),
                                label("Uplata:", 1028), entry("uplata", 1024, 480, 90)})};
    return d;
}

// The stored print of the trade-book list, which the list replaces before every print: the
// bookings with VAT of the units of one type over a period.
data_view_def make_d_kepu2p() {
    data_view_def d;
    d.name = "d_kepu2p";
    d.presentation = presentation_kind::report;
    d.arguments = {{"dat1", col_type::date},
                   {"dat2", col_type::date},
                   {"donosdug", col_type::number},
                   {"donospot", col_type::number},
                   {"m_rj", col_type::text}};
    // The argument m_rj is compared with tip_rj, so it holds a type of unit and not a unit's code;
    // bookings of all units of that type are mixed in date order. Both end dates are included, and
    // auto_id keeps bookings of one day in a fixed order.
    d.select =
        "SELECT kepu.datum, kepu.nalog, kepu.opis, kepu.duguje, kepu.potrazuje, kepu.rj, kepu.uplata, kepu.auto_id "
        "FROM public.rj JOIN public.kepu ON kepu.rj = rj.rj "
        "WHERE kepu.datum BETWEEN :dat1 AND :dat2 AND rj.tip_rj = :m_rj ORDER BY kepu.datum, kepu.auto_id";
    d.columns = {date_col("datum"),
                 text_col("nalog", 20),
                 text_col("opis", 8190),
                 num_col("duguje", 2),
                 num_col("potrazuje", 2),
                 text_col("rj", 4),
                 num_col("uplata", 2),
                 int_col("auto_id")};

    const rep::align R = rep::align::right;
    // The company heading is another data view, found by its registered name. The 170 units
    // reserved hold its 168, and the title below starts at 190.
    rep::item nested;
    nested.kind = rep::item_kind::nested;
    nested.name = "dw_firma";
    nested.nested = "d_firma_zg_malo";
    nested.x = 0, nested.y = 0, nested.width = 1700, nested.height = 170;
    // Its right edge, 2888 + 500 = 3388, is also the end of the rules and of the centred title, so
    // the mark sits flush with the print's right side.
    rep::item mark = text("Obrazac KEP", 2888, 0, 500, 64, rep::align::center, font(10, true));
    mark.border = true;
    // The period is printed from the arguments and not from the rows, so it shows the dates asked
    // for even when the first booking is later.
    rep::item od = computed("c_od", argument_of("dat1"), 1300, 270, 300, 56, rep::align::left, "[SHORTDATE]", font(10));
    rep::item do_ =
        computed("c_do", argument_of("dat2"), 1700, 270, 300, 56, rep::align::left, "[SHORTDATE]", font(10));
    // Long descriptions wrap within 1500 units. The column ends at 450 + 1500 = 1950, 50 units
    // before the first amount.
    rep::item opis = field("opis", 450, 0, 1500, 52, 0, rep::align::left, {}, font(9));
    opis.wrap = true;
    d.layout = std::make_shared<rep::layout>();
    d.layout->title = "Obrazac KEP";
    // Captions, row values and totals share the same left edges, 2000 and 2500 for the two
    // amounts, so a column is moved in all three bands together. The ordinal is built from the
    // row's number and a dot, not read from the database. The totals in the summary add up duguje
    // and potrazuje over the rows and use the rows' format.
    d.layout->bands = {
        band(rep::band_kind::page_header, 460,
             {nested, mark, text("Knjiga evidencije prometa ", 0, 190, 3388, 72, rep::align::center, font(12, true)),
              text("za period od", 950, 270, 330, 56, R, font(10)), od,
              text("do", 1610, 270, 80, 56, rep::align::left, font(10)), do_,
              text("Rb", 0, 380, 140, 56, rep::align::left, font(9, true)),
              text("Datum", 150, 380, 280, 56, rep::align::left, font(9, true)),
              text("Opis knjiženja", 450, 380, 1500, 56, rep::align::left, font(9, true)),
              text("Zaduženje", 2000, 380, 450, 56, R, font(9, true)),
              text("Razduženje", 2500, 380, 450, 56, R, font(9, true)), rule(0, 450, 3388)}),
        band(rep::band_kind::detail, 60,
             {computed(
                  "c_rb", [](const row_ctx& c) { return value(std::to_string(c.row()) + "."); }, 0, 0, 140, 52,
                  rep::align::left, {}, font(9)),
              field("datum", 150, 0, 280, 52, 0, rep::align::left, "[SHORTDATE]", font(9)), opis,
              field("duguje", 2000, 0, 450, 52, 0, R, "#,##0.00", font(9)),
              field("potrazuje", 2500, 0, 450, 52, 0, R, "#,##0.00", font(9))}),
        band(rep::band_kind::summary, 80,
             {rule(0, 4, 3388),
              computed(
                  "c_duguje", [](const row_ctx& c) { return value(c.sum("duguje")); }, 2000, 16, 450, 52, R, "#,##0.00",
                  font(9, true)),
              computed(
                  "c_potrazuje", [](const row_ctx& c) { return value(c.sum("potrazuje")); }, 2500, 16, 450, 52, R,
                  "#,##0.00", font(9, true))}),
    };
    return d;
}

// ---- the stock module's processing document print --------------------------------------------

// Its consumed goods (strana 1) and obtained goods (strana 2), each with its value total; it
// fits the 2900 units across that the processing composite gives it.
data_view_def make_d_obr_robp1() {
    data_view_def d;
    d.name = "d_obr_robp1";
    d.presentation = presentation_kind::report;
    d.arguments = {{"m_dokument", col_type::text}, {"m_vrsta", col_type::text}, {"m_godina", col_type::number}};
    // Builds the select for one side of the document; the constant strana marks which side a line
    // came from. The document's own data repeat on every line, where the header band reads them.
    // The left join keeps a line whose goods code is not in rob_sif, just without a name, so it
    // still counts in the total.
    auto side = [](const char* strana, const char* lines) {
        return std::string("SELECT ") + strana +
               " AS strana, h.dokument, h.datum, h.nalog, h.rj, h.rj_izl, l.roba, rob_sif.roba_naziv, l.konto, "
               "l.kolicina, l.cena, l.vrednost FROM public.obr_rob h JOIN public." + lines +
               " l ON l.dokument = h.dokument AND l.vrsta = h.vrsta AND l.godina = h.godina "
               "LEFT JOIN public.rob_sif ON rob_sif.roba = l.roba "
               "WHERE h.dokument = :m_dokument AND h.vrsta = :m_vrsta AND h.godina = :m_godina";
    };
    // UNION ALL keeps identical lines, which a plain UNION would merge and so falsify the total.
    // The ORDER BY applies to the combined result: the lines of one side must stand together,
    // because the group breaks whenever strana changes.
    d.select = side("1", "obr_rob1") + " UNION ALL " + side("2", "obr_rob2") + " ORDER BY strana, roba";
    d.columns = {int_col("strana"),
                 text_col("dokument", 15),
                 date_col("datum"),
                 text_col("nalog", 20),
                 text_col("rj", 4),
                 text_col("rj_izl", 4),
                 text_col("roba", 6),
                 text_col("roba_naziv", 45),
                 text_col("konto", 8),
                 num_col("kolicina", 3),
                 num_col("cena", 3),
                 num_col("vrednost", 2)};

    const rep::align R = rep::align::right;
    const rep::font_def f = font(9), b = font(9, true);
    // Printed at the start of each side: its heading, chosen by strana, then the captions. Their
    // left edges and widths repeat those of the detail fields, so the two lists change together.
    rep::band group = band(
        rep::band_kind::group_header, 130,
        {computed(
             "c_strana",
             [](const row_ctx& c) { return value(c.get("strana").whole() == 1 ? "Izvorna roba" : "Dobijena roba"); }, 0,
             10, 1200, 56, rep::align::left, {}, b),
         text("Roba", 0, 70, 220, 52, rep::align::left, b), text("Naziv", 230, 70, 1000, 52, rep::align::left, b),
         text("Konto", 1240, 70, 260, 52, rep::align::left, b), text("Količina", 1510, 70, 420, 52, R, b),
         text("Cena", 1940, 70, 420, 52, R, b), text("Vrednost", 2370, 70, 480, 52, R, b)});
    // The trailer below has the same level, and its sum names level 1 as well; the three must
    // agree for the total to cover this group.
    group.level = 1;
    group.group_by = {"strana"};
    // Adds up the value of one side: lines of 100.00 and 250.50 print 350.50, and the other side
    // starts again from zero. The rule spans 2370 to 2850, exactly the width of the value column.
    rep::band trailer =
        band(rep::band_kind::group_trailer, 76,
             {rule(2370, 4, 2850), computed(
                                       "c_ukupno", [](const row_ctx& c) { return value(c.group_sum("vrednost", 1)); },
                                       2370, 16, 480, 52, R, "#,##0.00", b)});
    trailer.level = 1;
    d.layout = std::make_shared<rep::layout>();
    // The document number comes from the argument, the other heading data from the row. The
    // rightmost column ends at 2370 + 480 = 2850, which keeps the print inside the 2900 units
    // available.
    d.layout->bands = {
        band(rep::band_kind::header, 140,
             {text("Dokument:", 0, 0, 300, 56, rep::align::left, b),
              computed("c_dokument", argument_of("m_dokument"), 310, 0, 500, 56, rep::align::left, {}, f),
              text("Datum:", 900, 0, 220, 56, rep::align::left, b),
              field("datum", 1130, 0, 330, 56, 0, rep::align::left, "[SHORTDATE]", f),
              text("Nalog:", 1550, 0, 220, 56, rep::align::left, b),
              field("nalog", 1780, 0, 500, 56, 0, rep::align::left, {}, f),
              text("Rj:", 0, 70, 300, 56, rep::align::left, b),
              field("rj", 310, 70, 200, 56, 0, rep::align::left, {}, f),
              text("Rj izlaza:", 900, 70, 300, 56, rep::align::left, b),
              field("rj_izl", 1210, 70, 200, 56, 0, rep::align::left, {}, f)}),
        group,
        band(rep::band_kind::detail, 60,
             {field("roba", 0, 0, 220, 52, 0, rep::align::left, {}, f),
              field("roba_naziv", 230, 0, 1000, 52, 0, rep::align::left, {}, f),
              field("konto", 1240, 0, 260, 52, 0, rep::align::left, {}, f),
              field("kolicina", 1510, 0, 420, 52, 0, R, "#,##0.000", f),
              field("cena", 1940, 0, 420, 52, 0, R, "#,##0.000", f),
              field("vrednost", 2370, 0, 480, 52, 0, R, "#,##0.00", f)}),
        trailer,
    };
    return d;
}

}  // namespace

// May be called repeatedly and from several threads: the first call registers, and the others wait
// for it and then do nothing. Should a builder throw, the flag stays unset and the next call
// starts again from the first definition.
void register_host_data_views() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Holds the builders without parameters; those that take a name need the loops below. A
        // new make function has no effect until it is added to one of these lists.
        for (data_view_def (*make)() :
             {make_d_rob_sif, make_d_kon_dob, make_d_pdvu, make_d_pdvi, make_d_kom_kr1, make_d_firma_zg_otkup,
              make_d_firma_zg_malo, make_d_rjp, make_d_kepu2_d, make_d_kepu2p, make_d_obr_robp1})
            register_data_view(std::make_shared<const data_view_def>(make()));
        // Two names for the same list of units, each registered as a definition of its own. The
        // trade-book entry refers to d_rj by name.
        for (const char* units : {"d_rj", "d_rj_vp"})
            register_data_view(std::make_shared<const data_view_def>(make_units(units)));
        // Pairs of data view name and table name, passed on in that order.
        const char* calc[][2] = {{"d_vp_kal_car", "vp_kal_car"}, {"d_vp_kalk", "vp_kalk"}, {"d_vp_kalav", "vp_kalav"}};
        for (auto& c : calc) register_data_view(std::make_shared<const data_view_def>(make_calc_grid(c[0], c[1])));
    });
}

}  // namespace otkup::host
