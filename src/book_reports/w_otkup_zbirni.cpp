/*
 * Prints one partner's summary purchase list for a period: goods delivered, advances in goods and
 * services, cash paid and a closing statement. An outer view holds the heading and nests the five
 * sections, each with its own query, handing its arguments down to them by position. The window
 * reads the partner and the precomputed amounts first and then retrieves only the outer view.
 * Amounts such as the payout therefore come in as arguments and are not worked out in the layouts.
 * A page handler on the window's own copy of the layout keeps the large heading to page 1.
 */
#include "book_reports/w_otkup_zbirni.h"

#include "book_reports/book_build.h"
#include "host/db/transaction.h"
#include "host/services/checks.h"
#include "host/services/sql_text.h"
#include "host/ui/controls/layout_units.h"
#include "shell/lookups.h"

namespace otkup {

using namespace otkup::book_reports_dv;

namespace {

// A section without rows shows its totals under the heading's rule; a second rule just below it
// would print as a double rule.
bool has_rows(const row_ctx& x) { return x.row_count() > 0; }

const rep::align R = rep::align::right;
constexpr const char* k_n = "#,##0.00";
// The leading arguments of the four sections that query by partner, and of the list itself. Values
// are matched to them by position, so a change of order here has to be made in the nested() lists
// and in the window's retrieve as well.
const std::vector<argument_def> k_partner_period{
    {"m_komitent", col_type::text}, {"d1", col_type::date}, {"d2", col_type::date}};

// Reads an argument of the view as a number, for expressions that add amounts handed in from
// outside to sums over the rows.
decimal arg_number(const row_ctx& x, const char* name) { return rep::argument(x, name).num(); }

// Value with VAT of a line; an empty part counts as none.
rep::expression with_vat(std::string value_column, std::string vat_column) {
    // The column names are moved into the lambda because the expression runs when the report is
    // evaluated, long after the parameters are gone. A value of 100 with VAT of 8 gives 108.
    return [v = std::move(value_column), p = std::move(vat_column)](const row_ctx& x) {
        return value(x.number(v) + x.number(p));
    };
}

// The price with VAT of an advance line; no price for a line without a quantity.
rep::expression price_with_vat(std::string value_column, std::string vat_column, std::string quantity_column) {
    return [v = std::move(value_column), p = std::move(vat_column), q = std::move(quantity_column)](const row_ctx& x) {
        // The quantity is tested before the division, so a line that carries only an amount gets
        // an empty price and no division by zero.
        const decimal qty = x.number(q);
        if (qty == decimal(0)) return value();
        // Worked out from the line's totals, not from its stored price: value 1000 and VAT 80 over
        // a quantity of 40 give 27. Six decimals are kept, so 108 over 7 gives 15.428571.
        return value((x.number(v) + x.number(p)).div(qty, 6));
    };
}

// The name given here is what fields and sums use to reach the result, so it must not clash with a
// column of the same view. The scale is two decimals unless the caller asks for more.
computed_def computed_field(std::string name, rep::expression e, int scale = 2) {
    computed_def c;
    c.name = std::move(name);
    c.scale = scale;
    c.expr = std::move(e);
    return c;
}

// Adds up a computed column over the rows, as opposed to sum_all, which the layouts use for
// columns of the query. The name has to be one that the same view defines through computed_field.
rep::expression sum_of(std::string computed) {
    return [c = std::move(computed)](const row_ctx& x) { return value(x.sum(c)); };
}

// ---- 2: goods delivered ---------------------------------------------------------------------

data_view_def make_d_otkup_zbirni2() {
    data_view_def d;
    d.name = "d_otkup_zbirni2";
    d.presentation = presentation_kind::report;
    d.arguments = k_partner_period;
    // The two amounts are not part of the query; only the summary band uses them. They take the
    // fourth and fifth place, and the list fills the fifth, u_pisma, from its own u_pisma_pdv:
    // position counts here, not the name.
    d.arguments.push_back({"u_knjizna", col_type::number});
    d.arguments.push_back({"u_pisma", col_type::number});
    // Prices are part of the grouping, so the same goods bought at two prices give two lines: 100
    // at 50 and 40 at 55 stay apart, each with its own value and VAT. Only documents with status 0
    // count, and lines whose goods are not in rob_sif drop out with the inner join.
    d.select = std::string("SELECT rob_sif.roba AS rob_sif_roba, rob_sif.roba_naziv AS rob_sif_roba_naziv,"
                           " rob_sif.jm AS rob_sif_jm, sum(l.kolicina) AS kolicina, sum(l.s_fakt) AS vrednost,"
                           " l.fakturna AS otkupm1_fakturna, l.fakt_cena_sa_pdv AS otkupm1_fakt_cena_sa_pdv,"
                           " sum(l.s_pdv) AS pdv") +
               purchase_lines +
               " JOIN public.rob_sif ON rob_sif.roba = l.roba"
               " WHERE h.status = 0 AND h.komitent = :m_komitent AND h.datum BETWEEN :d1 AND :d2"
               " GROUP BY rob_sif.roba, rob_sif.roba_naziv, rob_sif.jm, l.fakturna, l.fakt_cena_sa_pdv"
               " ORDER BY rob_sif.roba, l.fakturna";
    // The names are the aliases of the select list, not the names in the table; the prefixed ones
    // exist only through their AS.
    d.columns = {text_col("rob_sif_roba", 6),      text_col("rob_sif_roba_naziv", 45),
                 text_col("rob_sif_jm", 3),        num_col("kolicina", 6),
                 num_col("vrednost", 6),        num_col("otkupm1_fakturna", 6),
                 num_col("otkupm1_fakt_cena_sa_pdv", 2), num_col("pdv", 6)};
    // Six decimals, unlike the default of two, keep the rounding of single lines out of the total.
    // Three lines of 0.004 would each become 0.00 at two decimals; at six they add up to 0.012,
    // printed as 0.01.
    d.computed = {computed_field("vrednost_sa_pdv", with_vat("vrednost", "pdv"), 6)};

    // The unit has no heading of its own. It sits between name and quantity: the name ends at 220
    // + 1030 = 1250, the unit runs from 1260 to 1370, and the quantity starts at 1380.
    const int x_name = 220, x_unit = 1260, x_quantity = 1380, x_price = 1800, x_price_vat = 2220, x_value = 2640, w = 400, wv = 740;
    // The amount with VAT is the credit value plus its VAT part, while the left column of the
    // summary shows the VAT part alone. With u_knjizna 100 and u_pisma 8 the left shows 8 and the
    // right 108.
    auto credit_notes = [](const row_ctx& x) { return value(arg_number(x, "u_knjizna") + arg_number(x, "u_pisma")); };
    // The credit amounts are added to the delivered value, not taken from it as a separate
    // deduction: lines of 1080 with 100 and 8 give 1188. A negative argument lowers the total.
    auto total = [](const row_ctx& x) {
        return value(x.sum("vrednost_sa_pdv") + arg_number(x, "u_knjizna") + arg_number(x, "u_pisma"));
    };
    // The rate in the labels is fixed text. The VAT figures beside them come from the pdv column
    // and from the argument, so another rate in the data would change the amounts but not the
    // labels.
    d.layout = bands({
        band(rep::band_kind::header, 150,
             {text("Vrsta i količina isporučenih dobara", 0, 0, 2000, 52, rep::align::left, font(10, true)),
              text("Roba", 0, 80, 210, 52, rep::align::left, font(9, true)),
              text("Naziv robe", x_name, 80, 1030, 52, rep::align::left, font(9, true)),
              text("Količina", x_quantity, 80, w, 52, R, font(9, true)),
              text("Cena bez PDV", x_price, 80, w, 52, R, font(9, true)),
              text("Cena sa Pdv", x_price_vat, 80, w, 52, R, font(9, true)),
              text("Vrednost sa PDV:", x_value, 80, wv, 52, R, font(9, true)), rule(0, 140, x_value + wv)}),
        band(rep::band_kind::detail, 56,
             {field("rob_sif_roba", 0, 0, 210, 52, 0, rep::align::left, {}, font(9)),
              field("rob_sif_roba_naziv", x_name, 0, 1030, 52, 0, rep::align::left, {}, font(9)),
              field("rob_sif_jm", x_unit, 0, 110, 52, 0, rep::align::left, {}, font(9)),
              field("kolicina", x_quantity, 0, w, 52, 0, R, k_n, font(9)),
              field("otkupm1_fakturna", x_price, 0, w, 52, 0, R, k_n, font(9)),
              field("otkupm1_fakt_cena_sa_pdv", x_price_vat, 0, w, 52, 0, R, k_n, font(9)),
              field("vrednost_sa_pdv", x_value, 0, wv, 52, 0, R, k_n, font(9))}),
        band(rep::band_kind::summary, 220,
             {shown_if(rule(0, 4, x_value + wv), has_rows),
              text("Obračunati PDV na isporučena dobra (8%):", 0, 16, 1070, 52, rep::align::left, font(9)),
              computed("c_pdv", sum_all("pdv"), 1070, 16, 340, 52, rep::align::right, k_n, font(9)),
              text("Knjižna odobrenja - PDV(8%):", 0, 84, 1070, 52, rep::align::left, font(9)),
              computed("c_u_pisma", argument_of("u_pisma"), 1070, 84, 340, 52, rep::align::right, k_n, font(9)),
              text("Ukupna vrednost isporučenih dobara(sa PDV):", 1420, 16, 1210, 52, R, font(9)),
              computed("c_vrednost", sum_of("vrednost_sa_pdv"), x_value, 16, wv, 52, rep::align::right, k_n, font(9)),
              text("Knjižna odobrenja - vrednost:sa PDV", 1420, 84, 1210, 52, R, font(9)),
              computed("c_knjizna", credit_notes, x_value, 84, wv, 52, rep::align::right, k_n, font(9)),
              text("Ukupna vrednost sa PDV:", 1420, 152, 1210, 52, R, font(9, true)),
              computed("c_ukupno", total, x_value, 152, wv, 52, R, k_n, font(9, true))}),
    });
    return d;
}

// ---- 3 and 6: advances in goods and in services ---------------------------------------------

// One column of an advances section: heading and field at the same x.
struct advance_place {
    // Entries are written as bare braced lists, so the order of the members matters. A new member
    // belongs at the end with a default value, or the existing entries would shift or fail to
    // compile.
    const char* heading;
    const char* column;
    // Used for both the heading and the field, which keeps the two aligned.
    int x, w;
    // Chooses the right edge for alignment and, when no format is given, the amount format.
    bool number;
    const char* format = nullptr;  // null: the amount format for numbers, else as stored
    // Handed to the detail item only; headings stay on one line.
    bool wrap = false;
};

// Both advances sections: a titled header of column headings, one line per row, and the totals
// without VAT, of VAT and with VAT.
std::shared_ptr<rep::layout> advance_layout(const char* title, const std::vector<advance_place>& places,
                                            const char* vrednost, const char* pdv) {
    // Ten columns have to fit the width, so the lines use a smaller font than the totals below
    // them.
    const rep::font_def f8 = font(8), f8b = font(8, true);
    std::vector<rep::item> head{text(title, 0, 0, 2000, 52, rep::align::left, font(10, true))}, det;
    for (const advance_place& p : places) {
        const rep::align a = p.number ? R : rep::align::left;
        head.push_back(text(p.heading, p.x, 80, p.w, 52, a, f8b));
        // An explicit format wins, for numbers and text alike. Without one, a number gets two
        // decimals and thousands separators, and text gets an empty format.
        rep::item i = field(p.column, p.x, 0, p.w, 52, 0, a, p.format ? p.format : (p.number ? k_n : ""), f8);
        i.wrap = p.wrap;
        det.push_back(std::move(i));
    }
    // Ends at 3370, the right edge of the last column in both sections: 3010 + 360.
    head.push_back(rule(0, 140, 3370));
    // The first two totals use the column names passed in, but the third has its name fixed: each
    // view that uses this layout has to define a computed vrednost_sa_pdv. The columns stop at the
    // price with VAT, so that value shows up only in this total.
    return bands({
        band(rep::band_kind::header, 150, std::move(head)),
        band(rep::band_kind::detail, 56, std::move(det)),
        band(rep::band_kind::summary, 220,
             {shown_if(rule(1690, 4, 3370), has_rows), text("Ukupna vrednost bez PDV:", 1600, 16, 1000, 52, R, font(9)),
              computed("c_vrednost", sum_all(vrednost), 2700, 16, 670, 52, rep::align::right, k_n, font(9)),
              text("Ukupan PDV:", 1600, 84, 1000, 52, R, font(9)),
              computed("c_pdv", sum_all(pdv), 2700, 84, 670, 52, rep::align::right, k_n, font(9)),
              text("Ukupna vrednost sa PDV:", 1600, 152, 1000, 52, R, font(9)),
              computed("c_sa_pdv", sum_of("vrednost_sa_pdv"), 2700, 152, 670, 52, rep::align::right, k_n, font(9))}),
    });
}

data_view_def make_d_otkup_zbirni3() {
    data_view_def d;
    d.name = "d_otkup_zbirni3";
    d.presentation = presentation_kind::report;
    d.arguments = k_partner_period;
    // A line belongs to its document by number, year and kind together. Joining on the number
    // alone would attach a line to each document that shares it in another year or kind, and the
    // totals would count it more than once. Rows are not grouped, so each document line prints by
    // itself.
    d.select =
        "SELECT rob_sif.roba AS rob_sif_roba, rob_sif.roba_naziv AS rob_sif_roba_naziv, rob_sif.jm AS rob_sif_jm,"
        " fak_rob1.kolicina AS fak_rob1_kolicina, fak_rob1.cena AS fak_rob1_cena,"
        " fak_rob1.vrednost AS fak_rob1_vrednost, fak_rob1.pdv AS fak_rob1_pdv,"
        " fak_rob.datum AS fak_rob_datum, fak_rob.dokument AS fak_rob_dokument"
        " FROM public.fak_rob1"
        " JOIN public.fak_rob ON fak_rob.dokument = fak_rob1.dokument AND fak_rob.godina = fak_rob1.godina"
        " AND fak_rob.vrsta = fak_rob1.vrsta"
        " JOIN public.rob_sif ON rob_sif.roba = fak_rob1.roba"
        " WHERE fak_rob.komitent = :m_komitent AND fak_rob.datum BETWEEN :d1 AND :d2"
        " ORDER BY fak_rob.datum, fak_rob.dokument";
    // Quantities and prices carry three decimals and amounts two, yet the layout prints them all
    // with two.
    d.columns = {text_col("rob_sif_roba", 6),        text_col("rob_sif_roba_naziv", 45),
                 text_col("rob_sif_jm", 3),          num_col("fak_rob1_kolicina", 3),
                 num_col("fak_rob1_cena", 3),     num_col("fak_rob1_vrednost", 2),
                 num_col("fak_rob1_pdv", 2),      date_col("fak_rob_datum"),
                 text_col("fak_rob_dokument", 15)};
    // The price keeps six decimals because it comes from a division; the value is a plain sum of
    // two amounts with two decimals and loses nothing at the default scale.
    d.computed = {
        computed_field("cena_sa_pdv", price_with_vat("fak_rob1_vrednost", "fak_rob1_pdv", "fak_rob1_kolicina"), 6),
        computed_field("vrednost_sa_pdv", with_vat("fak_rob1_vrednost", "fak_rob1_pdv"))};

    // Each column starts 10 after the end of the one before it, for instance 260 + 330 = 590 and
    // then 600. Widening one means moving all those to its right and keeping the last edge at
    // 3370, where the rules end.
    d.layout = advance_layout("Akontacija data u robi",
                              {{"Datum", "fak_rob_datum", 0, 250, false},
                               {"Dokument", "fak_rob_dokument", 260, 330, false},
                               {"Roba", "rob_sif_roba", 600, 170, false},
                               {"Roba Naziv:", "rob_sif_roba_naziv", 780, 800, false},
                               {"Jm", "rob_sif_jm", 1590, 90, false},
                               {"Količina", "fak_rob1_kolicina", 1690, 320, true},
                               {"Cena", "fak_rob1_cena", 2020, 320, true},
                               {"Vrednost", "fak_rob1_vrednost", 2350, 340, true},
                               {"Pdv", "fak_rob1_pdv", 2700, 300, true},
                               {"Cena sa PDV", "cena_sa_pdv", 3010, 360, true}},
                              "fak_rob1_vrednost", "fak_rob1_pdv");
    return d;
}

data_view_def make_d_otkup_zbirni6() {
    data_view_def d;
    d.name = "d_otkup_zbirni6";
    d.presentation = presentation_kind::report;
    d.arguments = k_partner_period;
    // Name and unit are taken from the line itself, so no lookup table is joined and no line can
    // be lost that way. The three-part document key is the same as in the goods advances.
    d.select =
        "SELECT fak_usl1.naz_usl AS fak_usl1_naz_usl, fak_usl1.jm AS fak_usl1_jm,"
        " fak_usl1.kolicina AS fak_usl1_kolicina, fak_usl1.cena AS fak_usl1_cena,"
        " fak_usl1.vrednost AS fak_usl1_vrednost, fak_usl1.pdv AS fak_usl1_pdv,"
        " fak_usl.datum AS fak_usl_datum, fak_usl.dokument AS fak_usl_dokument"
        " FROM public.fak_usl1"
        " JOIN public.fak_usl ON fak_usl.dokument = fak_usl1.dokument AND fak_usl.godina = fak_usl1.godina"
        " AND fak_usl.vrsta = fak_usl1.vrsta"
        " WHERE fak_usl.komitent = :m_komitent AND fak_usl.datum BETWEEN :d1 AND :d2"
        " ORDER BY fak_usl.datum, fak_usl.dokument";
    // The service name can hold 254 characters, far more than its place on the page takes, which
    // is why it is the one column marked to wrap.
    d.columns = {text_col("fak_usl1_naz_usl", 254),   text_col("fak_usl1_jm", 4),
                 num_col("fak_usl1_kolicina", 3),  num_col("fak_usl1_cena", 3),
                 num_col("fak_usl1_vrednost", 2),  num_col("fak_usl1_pdv", 2),
                 date_col("fak_usl_datum"),           text_col("fak_usl_dokument", 15)};
    // The same two computed columns as in the goods advances, under the same names, because the
    // shared layout looks for vrednost_sa_pdv and the last column for cena_sa_pdv.
    d.computed = {
        computed_field("cena_sa_pdv", price_with_vat("fak_usl1_vrednost", "fak_usl1_pdv", "fak_usl1_kolicina"), 6),
        computed_field("vrednost_sa_pdv", with_vat("fak_usl1_vrednost", "fak_usl1_pdv"))};

    // the totals of the section, as the goods advances show theirs
    d.layout = advance_layout("Akontacija usluge",
                              {{"Datum", "fak_usl_datum", 0, 250, false, "[general]"},
                               {"Dokument", "fak_usl_dokument", 260, 330, false, "[general]"},
                               {"Naziv usluge:", "fak_usl1_naz_usl", 600, 980, false, "[general]", true},
                               {"Jm", "fak_usl1_jm", 1590, 90, false, "[general]"},
                               {"Količina", "fak_usl1_kolicina", 1690, 320, true, "[general]"},
                               {"Cena", "fak_usl1_cena", 2020, 320, true, "[general]"},
                               {"Vrednost", "fak_usl1_vrednost", 2350, 340, true, "[general]"},
                               {"Pdv", "fak_usl1_pdv", 2700, 300, true, "[general]"},
                               {"Cena sa PDV", "cena_sa_pdv", 3010, 360, true, k_n}},
                              "fak_usl1_vrednost", "fak_usl1_pdv");
    return d;
}

// ---- 4: cash paid ---------------------------------------------------------------------------

data_view_def make_d_otkup_zbirni_4() {
    data_view_def d;
    d.name = "d_otkup_zbirni_4";
    d.presentation = presentation_kind::report;
    d.arguments = k_partner_period;
    // The bare dug serves as a condition, so rows where it is false or null are left out. The
    // dates bind as d1 and d2 like in the other sections, although the partner stands last in the
    // text: the query uses names, only the callers go by position.
    d.select =
        "SELECT komit.datum, komit.nalog, komit.vrednost FROM public.komit"
        " WHERE komit.dug AND komit.datum BETWEEN :d1 AND :d2 AND komit.komitent = :m_komitent"
        " AND komit.konto = '4354'";
    d.columns = {date_col("datum"), text_col("nalog", 20), num_col("vrednost", 2)};
    // Heading, amounts and total share the place from 940 to 1440, and the rule above the total
    // covers just that column.
    d.layout = bands({
        band(rep::band_kind::header, 150,
             {text("Isplaćeno u novcu", 0, 0, 2000, 52, rep::align::left, font(10, true)),
              text("Datum", 0, 80, 300, 52, rep::align::left, font(9, true)),
              text("Nalog", 320, 80, 600, 52, rep::align::left, font(9, true)),
              text("Vrednost", 940, 80, 500, 52, R, font(9, true)), rule(0, 140, 1440)}),
        band(rep::band_kind::detail, 56,
             {field("datum", 0, 0, 300, 52, 0, rep::align::left, {}, font(9)),
              field("nalog", 320, 0, 600, 52, 0, rep::align::left, {}, font(9)),
              field("vrednost", 940, 0, 500, 52, 0, R, k_n, font(9))}),
        band(rep::band_kind::summary, 84,
             {shown_if(rule(940, 4, 1440), has_rows),
              computed("c_vrednost", sum_all("vrednost"), 940, 16, 500, 52, rep::align::right, k_n, font(9))}),
    });
    return d;
}

// ---- 5: the closing block -------------------------------------------------------------------

data_view_def make_d_otkup_zbirni_5() {
    data_view_def d;
    d.name = "d_otkup_zbirni_5";
    d.presentation = presentation_kind::report;
    // The amounts are the only arguments. The query takes neither partner nor period, so this
    // section differs between lists only by what is handed in.
    d.arguments = {{"uku_ako", col_type::number}, {"za_uplatu", col_type::number}, {"u_knjizna", col_type::number}};
    // There is no condition, so the block prints once for each row of firma. The layout counts on
    // that table holding a single row; an empty table would leave out the whole closing block.
    d.select =
        "SELECT firma.mesto AS firma_mesto, firma.naziv AS firma_naziv, firma.naziv1 AS naziv1 FROM public.firma";
    d.columns = {text_col("firma_mesto", 30), text_col("firma_naziv", 35), text_col("naziv1", 100)};
    // the name and its continuation, with a blank between them
    auto company = [](const row_ctx& x) {
        // Both parts are trimmed before the test, so a name padded with blanks counts as empty.
        // Two parts "AB" and "C" give "AB C", while "AB" with an empty second part gives "AB"
        // without a trailing blank.
        std::string a = trimmed_text(x, "firma_naziv"), b = trimmed_text(x, "naziv1");
        return a.empty() || b.empty() ? a + b : a + " " + b;
    };
    const rep::font_def f9 = font(9), f9b = font(9, true);
    // Makes a wrapped paragraph over the full width; the default height of 110 leaves room for two
    // lines of the 52 that single texts get. It refers to the local font and is used only while
    // this function runs.
    auto para = [&](std::string t, int y, int h = 110) {
        return wrapped(text(std::move(t), 0, y, 3370, h, rep::align::left, f9));
    };
    // The company's name stands inside the sentence, so the text has to be computed per row and
    // cannot be a fixed paragraph. The company lambda is captured by copy, since the expression is
    // evaluated after this function has returned.
    rep::item plant_protection = wrapped(computed(
        "c_zastita",
        [company](const row_ctx& x) {
            return value("Izjavljujem da sam  se pridržavao svih preporuka vezanih za zaštitu bilja datih od strane " +
                         company(x) + " i da ću u suprotnom snositi sve pravne posledice");
        },
        0, 280, 3370, 52, rep::align::left, "", f9));
    // Built with the height of one line and raised here to that of the other paragraphs. From 280
    // it now reaches 390, just above the next text at 410.
    plant_protection.height = 110;
    // Everything has a fixed y inside one band: the last texts start at 1270 and end at 1322,
    // within the height of 1340. A paragraph that is added or grows needs the ones after it moved
    // down and the band made higher.
    d.layout = bands({band(
        rep::band_kind::detail, 1340,
        {text("Ukupan iznos akontacije:", 1600, 0, 1030, 52, R, font(9, true)),
         computed("c_uku_ako", argument_of("uku_ako"), 2640, 0, 730, 52, R, k_n, f9b),
         text("Iznos za isplatu:", 1600, 64, 1030, 52, R, font(9, true)),
         computed("c_za_uplatu", argument_of("za_uplatu"), 2640, 64, 730, 52, R, k_n, f9b),
         para("Saglasan sam da se za robu preuzetu kao akontacija izvrši kompenzacija sa istom vrednošću predatog voća "
              "shodno Zakonu o obligacionim odnosima.",
              150),
         plant_protection,
         text("Izjavljujem da sam:", 0, 410, 1500, 52, rep::align::left, f9b),
         text("1. Nosioc poljoprivrednog gazdinstva", 100, 464, 1800, 52, rep::align::left, f9),
         text("2. Član poljoprivrednog gazdinstva", 100, 516, 1800, 52, rep::align::left, f9),
         text("3. Vlasnik poljoprivrednog gazdinstva", 100, 568, 1800, 52, rep::align::left, f9),
         text("4. Zakupac poljoprivrednog gazdinstva", 100, 620, 1800, 52, rep::align::left, f9),
         text("što dokazujem gore navedenim dokumentom.", 0, 676, 1800, 52, rep::align::left, f9),
         para("Saglasan/saglasna sam da mi se u skladu sa Zakonom o porezu na dohodak građana obračuna i naplati porez "
              "na dohodak građana prema podnetim dokumentima.",
              750),
         para("Saglasan/saglasna sam da mi se  skladu sa Zakonom o doprinosima za obavezno socijalno osiguranje "
              "obračunaju i naplate doprinosi za penzijsko i invalidsko osiguranje i za zdravstveno osiguranje.",
              870),
         text("Izjavljujem da nemam nikakvih drugih potraživanja ni po kom osnovu od preduzeća", 0, 990, 3370, 52,
              rep::align::left, f9),
         computed(
             "c_preduzece", [company](const row_ctx& x) { return value(company(x)); }, 0, 1046, 3370, 52,
             rep::align::left, "", f9b),
         rule(0, 1250, 1200),
         text("Obračun izvršio i isplatio", 0, 1270, 1200, 52, rep::align::center, f9),
         rule(2170, 1251, 3370),
         text("Potpis primaoca", 2170, 1270, 1200, 52, rep::align::center, f9)})});
    return d;
}

// ---- 1: the list ----------------------------------------------------------------------------

data_view_def make_d_otkup_zbirni_list() {
    data_view_def d;
    d.name = "d_otkup_zbirni_list";
    d.presentation = presentation_kind::report;
    d.arguments = k_partner_period;
    // Appended after partner and period, so they are the fourth to seventh values of the window's
    // retrieve. They only pass through to the nested sections; the query below uses the partner
    // alone.
    for (const char* a : {"uku_ako", "za_uplatu", "u_knjizna", "u_pisma_pdv"})
        d.arguments.push_back({a, col_type::number});
    // The two tables are combined without a join condition: one partner row times the rows of
    // firma. With one firma row there is a single detail row, so each section prints once; with
    // none, the list would stay empty even for an existing partner.
    d.select =
        "SELECT kom_sif.komitent, kom_sif.naziv1, kom_sif.pib, kom_sif.adresa, kom_sif.mesto, kom_sif.bpg, "
        "kom_sif.naziv,"
        " firma.mesto AS firma_mesto, firma.naziv AS firma_naziv"
        " FROM public.kom_sif, public.firma WHERE kom_sif.komitent = :m_komitent";
    d.columns = {text_col("komitent", 6), text_col("naziv1", 60), text_col("pib", 13),
                 text_col("adresa", 40),  text_col("mesto", 30),  text_col("bpg", 14),
                 text_col("naziv", 35),   text_col("firma_mesto", 30), text_col("firma_naziv", 35)};

    const rep::font_def f10 = font(10), f10b = font(10, true);
    // The lambda keeps bare pointers, which is sound for the string literals passed below because
    // they last as long as the program. Text from a temporary string would be gone by the time the
    // report is evaluated. The blank goes in even if one part is empty.
    auto joined = [](const char* a, const char* b) {
        return [a, b](const row_ctx& x) { return value(trimmed_text(x, a) + " " + trimmed_text(x, b)); };
    };
    // The number is the partner and the year of the first date: partner 00123 from 1 March 2024
    // gives 00123/2024. A period that runs over New Year keeps the starting year, while the issue
    // date in the heading is the last day, d2. Without a first date the number ends after the
    // slash.
    auto list_number = [](const row_ctx& x) {
        auto d1 = rep::argument(x, "d1").as_date();
        return value(trimmed_text(x, "komitent") + "/" + (d1 ? std::to_string(d1->year()) : std::string()));
    };
    auto mesto = [](const row_ctx& x) { return value(trimmed_text(x, "firma_mesto")); };
    // Passes one of the list's arguments on to a section; the name refers to the list, and the
    // place in the braces decides where it lands in the section.
    auto arg = [](const char* name) { return argument_of(name); };
    // The sections start 130 apart in the order they are read on paper, which is not the order of
    // the numbers in their names: the services view, 6, stands third. The delivered goods take the
    // partner from the row and the others from the argument; both are the same value, because the
    // query selects that partner. The summary band is empty, since each section prints its own
    // totals.
    d.layout = bands({
        // the header of page 1: the window's page handling hides it on later pages
        band(rep::band_kind::page_header, 760,
             {company_heading(), text("Primalac priznanice:", 1900, 0, 1000, 52, rep::align::left, font(10, true)),
              text("Dobavljač:", 1900, 70, 300, 56, rep::align::left, f10),
              computed("c_dobavljac", joined("naziv", "naziv1"), 2210, 70, 1160, 52, rep::align::left, "", f10b),
              text("Jmbg:", 1900, 140, 300, 56, rep::align::left, f10), field("pib", 2210, 140, 600, 56, 0, rep::align::left, "", f10),
              text("Adresa:", 1900, 210, 300, 56, rep::align::left, f10),
              computed("c_adresa", joined("adresa", "mesto"), 2210, 210, 1160, 52, rep::align::left, "", f10),
              text("Bpg:", 1900, 280, 300, 56, rep::align::left, f10), field("bpg", 2210, 280, 600, 56, 0, rep::align::left, "", f10),
              text("Zbirni otkupni list - PDV priznanica", 400, 420, 2000, 80, R, font(13, true)),
              computed("c_broj", list_number, 2450, 424, 700, 52, rep::align::left, "", font(13, true)),
              text("Mesto i datum izdavanja:", 0, 560, 700, 56, rep::align::left, f10),
              computed("c_mesto", mesto, 710, 560, 700, 52, rep::align::left, "", f10),
              computed("c_datum", argument_of("d2"), 1420, 560, 400, 52, rep::align::left, "[SHORTDATE]", f10),
              rule(0, 650, 3370)}),
        band(rep::band_kind::detail, 640,
             {nested("delivered", "d_otkup_zbirni2", 0, 0, 3380, 100,
                     {column_of("komitent"), arg("d1"), arg("d2"), arg("u_knjizna"), arg("u_pisma_pdv")}),
              nested("goods_advances", "d_otkup_zbirni3", 0, 130, 3380, 100, {arg("m_komitent"), arg("d1"), arg("d2")}),
              nested("service_advances", "d_otkup_zbirni6", 0, 260, 3380, 100,
                     {arg("m_komitent"), arg("d1"), arg("d2")}),
              nested("cash_paid", "d_otkup_zbirni_4", 0, 390, 3380, 100, {arg("m_komitent"), arg("d1"), arg("d2")}),
              nested("closing", "d_otkup_zbirni_5", 0, 520, 3380, 100,
                     {arg("uku_ako"), arg("za_uplatu"), arg("u_knjizna")})}),
        band(rep::band_kind::summary, 0, {}),
        band(rep::band_kind::footer, 100,
             {computed("c_strana", [](const row_ctx& x) {
                           // Needs the total page count as well as the current page, so it can be
                           // evaluated only once the whole list has been laid out.
                           return value("Strana " + std::to_string(x.page()) + " od " + std::to_string(x.page_count()));
                       }, 2570, 30, 800, 52, R, "", font(9))}),
    });
    d.layout->title = "Zbirni otkupni list - PDV priznanica";
    return d;
}

// The names registered from here on are the ones the nested() entries refer to. Renaming a section
// means changing its d.name and its entry in the list together.
data_view_registrar reg_2{make_d_otkup_zbirni2};
data_view_registrar reg_3{make_d_otkup_zbirni3};
data_view_registrar reg_6{make_d_otkup_zbirni6};
data_view_registrar reg_4{make_d_otkup_zbirni_4};
data_view_registrar reg_5{make_d_otkup_zbirni_5};
// create() looks this view up by name and uses the result at once, so it has to be registered
// before the window is built.
data_view_registrar reg_list{make_d_otkup_zbirni_list};
host::window_registrar reg{"w_otkup_zbirni", [] { return new w_otkup_zbirni; }};

}  // namespace

w_otkup_zbirni::w_otkup_zbirni() : w_pregled("w_otkup_zbirni") {}

void w_otkup_zbirni::create() {
    // The inherited controls, dw_1 among them, are only moved and bound below, so the ancestor has
    // to run first.
    w_pregled::create();
    set_title("Zbirni otkupni list");
    uo_komitent = add<u_komitent>("uo_komitent");
    uo_komitent->place(50, 40, 1450, 88);
    uo_komitent->tab_order = 5;
    uo_1->place(50, 150, 700, 88);
    uo_2->place(800, 150, 700, 88);
    gb_1->place(18, 0, 1560, 260);
    // Moves the buttons down to the period's row and leaves their x alone.
    for (button* b : {cb_obradi, cb_stampaj, cb_1}) b->move_to(b->x_lu(), 146);
    // The one grid of the window takes the full width, 18 to 3575, in units converted per axis.
    dw_1->setGeometry(units::x_px(18), units::y_px(290), units::x_px(3557), units::y_px(1670));
    // dw_1 prints its own copy of the list, so that its pages go through this window's handler
    auto def = std::make_shared<data_view_def>(*find_data_view("d_otkup_zbirni_list"));
    // Copying the definition copies only its pointer to the layout, so the layout needs a copy of
    // its own. Without it the handler set below would land in the registered view and act for
    // everyone who uses it.
    auto lay = std::make_shared<report::layout>(*def->layout);
    // The layout is held by shared pointers and can outlive the window. The QPointer turns null
    // when the window is destroyed, so a late print call does nothing, where a captured this would
    // dangle.
    QPointer<w_otkup_zbirni> self(this);
    lay->printpage = [self](int page, int copy, report::layout& l) {
        if (self) self->dw_1_printpage(page, copy, l);
    };
    // The handler has to be set and the copied layout put in place before the view is bound,
    // because dw_1 receives the definition as const.
    def->layout = lay;
    dw_1->set_data_object(std::shared_ptr<const data_view_def>(def));
}

void w_otkup_zbirni::dw_1_printpage(int pagenumber, int, report::layout& page_layout) {
    // Pages count from 1, and the first keeps the heading at its full height of 760.
    if (pagenumber <= 1) return;
    // find() may come back without a band, hence the test. Height 0 takes away the space of the
    // heading on the later pages, so their lines can start at the top.
    if (report::band* header = page_layout.find(report::band_kind::page_header)) header->height = 0;
}

void w_otkup_zbirni::cb_obradi_clicked() {
    // dat1 and dat2 are used below without being read in this method, so the ancestor's step has
    // to come before them.
    w_pregled::cb_obradi_clicked();
    // Kept in a member and used for both the amounts and the list, so the two are bound to the
    // same partner.
    m_kom = uo_komitent->em_komitent->get_text();
    // Read before the list, because the amounts are arguments of it. An empty optional means the
    // reading failed, which is different from amounts of zero: those go on and are printed.
    std::optional<summary_list_amounts> a = read_summary_list_amounts(sqlca(), m_kom, dat1, dat2);
    if (!a) {
        // Checks the connection's state right after the failed read, before anything else touches
        // it. The reset that follows clears the rows of an earlier partner, so they do not stay on
        // view beside the newly entered one.
        sqlca().of_check();
        // amounts that could not be read are not printed as if they were
        dw_1->dv().reset();
        return;
    }
    // Seven values in the order declared by the list: partner, two dates, then uku_ako, za_uplatu,
    // u_knjizna and u_pisma_pdv. The first two amounts are calculated by the result's own methods,
    // the last two are stored in it. Swapping two amounts would raise no error, since all four are
    // numbers.
    dw_1->retrieve({value(m_kom), value(dat1), value(dat2), value(a->uku_ako()), value(a->za_uplatu()),
                    value(a->u_knjizna), value(a->u_pisma_pdv)});
}

void w_otkup_zbirni::cb_stampaj_clicked() {
    // Comes before the dialog opens. Nothing is retrieved here: the dialog gets dw_1 with the rows
    // of the last processing, even if the fields have been changed since.
    check_connection();
    open_modal("w_print_dialog", dw_1);
}

// Fills the window for a given partner and runs the processing without a click. The first argument
// is ignored, and dat1 and dat2 have to be set beforehand, as the period fields are filled from
// them.
int w_otkup_zbirni::f_obradi(std::string_view, std::string_view kom) {
    const std::string naziv = partner_name(sqlca(), kom).str();
    // The code has to be in the field before the processing below, which reads the partner from
    // there and not from kom.
    uo_komitent->em_komitent->set_text(kom);
    uo_komitent->st_naziv->set_text(naziv);
    // The casts bring both period controls to one type, which a braced list in a range loop needs.
    for (u_date_field* f : {static_cast<u_date_field*>(uo_1), static_cast<u_date_field*>(uo_2)}) {
        // Emptying the field first makes the next line a real change of text even when the field
        // already shows the same date.
        f->em_3->set_text("");
        // The comparison picks the date by control: uo_1 gets dat1, and uo_2 gets dat2.
        f->em_3->set_text(f_dat_bez_sep(f == uo_1 ? dat1 : dat2));
    }
    // The same step as the button, called last because it works from the fields filled above.
    cb_obradi_clicked();
    // The result is 1 whichever way the processing went, also when the amounts could not be read
    // and the list was left empty.
    return 1;
}

}  // namespace otkup
