/*
 * Lets the user pick one of a purchase line's crate movements and answers with its crate kind and
 * the crates not yet on pallets. Opening takes the caller's record and retrieves by the line key
 * in it; leaving writes the current row into that record and puts it into message.object_parm. The
 * button and the double click answer before closing, and close answers for any other way out.
 */
#include "pallets/w_amb_raspodelah.h"

#include "host/db/transaction.h"
#include "host/services/records.h"
#include "host/ui/controls/layout_units.h"
#include "host/dataview/def_builder.h"

namespace otkup {

using namespace otkup::host::build;

namespace {

// The sum comes through a left join and is null while none of the kind is on a pallet; it then
// counts as 0. With 120 brought back, a null sum gives 120, a sum of 50 gives 70 and a sum of 130
// gives -10. The negative number is kept, and the allocation form refuses it.
value nerasporedjeno(const row_ctx& x) {
    value s = x.get("sum");
    return value(x.number("razduzenje") - (s.is_null() ? decimal(0) : s.num()));
}

data_view_def make_d_amb_raspodelah() {
    data_view_def d;
    d.name = "d_amb_raspodelah";
    d.arguments = {{"m_otkupm1_auto_id", col_type::number}};
    // The crate kind's own code and the movement's are equal by the join: one column holds it.
    d.select =
        "SELECT ambalaza.naz_amb, amb_promet.datum, amb_promet.komitent, amb_promet.sif_amb, amb_promet.auto_id,"
        " amb_promet.nalog, amb_promet.razduzenje, amb_promet.otkupm1_auto_id, amb_rasporedjeno.\"sum\""
        " FROM public.amb_promet"
        " JOIN public.ambalaza ON ambalaza.sif_amb = amb_promet.sif_amb"
        " LEFT JOIN public.amb_rasporedjeno ON amb_rasporedjeno.sif_amb = amb_promet.sif_amb"
        " AND amb_rasporedjeno.otkupm1_auto_id = amb_promet.otkupm1_auto_id"
        " WHERE amb_promet.otkupm1_auto_id = :m_otkupm1_auto_id"
        " ORDER BY amb_promet.datum, amb_promet.komitent, amb_promet.auto_id";
    // Hidden columns stay readable by name: nerasporedjeno needs the hidden sum beside the visible
    // razduzenje.
    d.columns = {text_col("naz_amb", 35),
                 hidden(date_col("datum")),
                 hidden(text_col("komitent", 6)),
                 text_col("sif_amb", 10),
                 hidden(int_col("auto_id")),
                 hidden(text_col("nalog", 20)),
                 num_col("razduzenje", 2),
                 hidden(int_col("otkupm1_auto_id")),
                 hidden(num_col("sum", 6))};
    // The detail band draws the same expression as an item, but answer() reads the number with
    // get_item, which needs it as a column of the view.
    d.computed = {{.name = "nerasporedjeno", .type = col_type::number, .scale = 6, .expr = nerasporedjeno,
                   .format = "#,##0"}};
    d.row_background = striped;
    const auto c = rep::align::center;
    const auto r = rep::align::right;
    rep::item ukupno = computed(
        "sum_nerasporedjeno",
        [](const row_ctx& x) {
            // Adds up the expression row by row, with rows numbered from 1, since the number is
            // calculated and not retrieved. Remainders of 70 and 30 give 100; an empty list gives
            // 0.
            decimal total;
            const data_view& v = x.dv();
            for (long i = 1; i <= v.row_count(); ++i) total += nerasporedjeno(row_ctx(v, i)).num();
            return value(total);
        },
        1510, 8, 460, 64, rep::align::right, "#,##0");
    d.layout = bands({
        band(rep::band_kind::header, 80,
             {text("Ambalaža", 10, 8, 300, 64, c), text("Opis", 320, 8, 780, 64, c),
              text("Količina", 1110, 8, 390, 64, c), text("Nerasporedjeno", 1510, 8, 460, 64, c)}),
        band(rep::band_kind::detail, 76,
             {field("sif_amb", 10, 4, 300, 64), field("naz_amb", 320, 4, 780, 64),
              field("razduzenje", 1110, 4, 390, 64, 0, r, "#,##0"),
              computed("nerasporedjeno", nerasporedjeno, 1510, 4, 460, 64, rep::align::right, "#,##0")}),
        band(rep::band_kind::summary, 80, {text("Ukupno:", 1110, 8, 390, 64, r), ukupno}),
    });
    return d;
}

data_view_registrar reg_dv{make_d_amb_raspodelah};
window_registrar reg{"w_amb_raspodelah", [] { return new w_amb_raspodelah; }};

}  // namespace

w_amb_raspodelah::w_amb_raspodelah() : w_help("w_amb_raspodelah") { kljuc = "sif_amb"; }

void w_amb_raspodelah::create() {
    w_help::create();
    set_title("Šifarnik ambalaže");
    resize_to(2100, 1500);
    dw_browse->setGeometry(units::rect_px(23, 136, 2040, 1300));
    dw_browse->set_data_object("d_amb_raspodelah");
    cb_izlaz->move_to(1716, 16);
}

void w_amb_raspodelah::open() {
    // the message keeps its copy: the caller reads the answer from there
    if (const auto* s = received_stru_azur_otkup_amb()) amb_stru = *s;
    // The transaction has to be set before the retrieve, which reads through it.
    dw_browse->set_transaction(sqlca());
    retrieve_reported(*dw_browse, {value(amb_stru.otkupm1_auto_id)});
    if (dw_browse->dv().row_count() > 0) dw_browse->set_row(1);
}

// With no current row the code is answered as an empty string and the number as 0, so the rest of
// the record still reaches the caller.
void w_amb_raspodelah::answer() {
    red = dw_browse->get_row();
    arg = red != 0 ? f_getitemany(*dw_browse, kljuc, red) : value(std::string());
    amb_stru.sif_amb = arg.str();
    // with no movement there is no row to take a number from
    amb_stru.kol_amb = red != 0 ? dw_browse->dv().get_item(red, "nerasporedjeno").num() : decimal(0);
    message.object_parm = amb_stru;
    // Tells close(), which runs after the button as well, that the answer is already in the
    // message.
    answered_ = true;
}

void w_amb_raspodelah::cb_izlaz_clicked() {
    answer();
    close_window();
}

// A double click outside the rows arrives with row 0; it leaves the current row as it is and
// answers with that one.
void w_amb_raspodelah::dw_browse_doubleclicked(long row, const std::string&) {
    if (row > 0) dw_browse->set_row(row);
    cb_izlaz_clicked();
}

void w_amb_raspodelah::close() {
    if (!answered_) answer();
    w_help::close();
}

}  // namespace otkup
