// One partner's crate card: every movement of the partner in a period, the period's totals and a
// summary per crate kind.
#include "packaging/w_amb_po_komitentu_detail.h"

#include "host/dataview/def_builder.h"
#include "shell/company_heading.h"

namespace otkup {

using namespace otkup::host::build;

namespace {

// Shared by the card and its summary per crate kind, so that both cover the same movements.
// BETWEEN takes in both end dates: with d1 on 1 March and d2 on 31 March, movements dated on
// either day count. The leading space matters, because the text is appended directly to a select
// list.
constexpr const char* card_rows =
    " FROM public.amb_promet"
    " JOIN public.kom_sif ON kom_sif.komitent = amb_promet.komitent"
    " JOIN public.ambalaza ON ambalaza.sif_amb = amb_promet.sif_amb"
    " WHERE amb_promet.komitent = :m_komitent AND amb_promet.datum BETWEEN :d1 AND :d2";

// The names match the placeholders in card_rows, and the nested summary is handed its values in
// this same order. The vector is defined above the registrars at the end, so it is already
// constructed when they are.
const std::vector<argument_def> card_arguments{
    {"m_komitent", col_type::text}, {"d1", col_type::date}, {"d2", col_type::date}};

// Header, detail and summary bands of the card all use these positions, which keeps the totals
// under their columns. The right edge is 2720 + 480 = 3200, the width also given to the nested
// summary.
constexpr int x_date = 0, x_nalog = 380, x_crate = 900, x_goods = 1260, x_razduzenje = 2200, x_zaduzenje = 2720, num_width = 480;

// Gives one line per crate kind. The condition fixes a single partner, so grouping by komitent
// splits nothing further; naz_amb is in the grouping because it is selected without being summed.
data_view_def make_d_amb_po_komitentu_suma() {
    data_view_def d;
    d.name = "d_amb_po_komitentu_suma";
    d.presentation = presentation_kind::report;
    d.arguments = card_arguments;
    // The first piece is made a std::string because two plain literals cannot be joined with +;
    // the remaining pieces are then appended to it.
    d.select = std::string("SELECT amb_promet.komitent, amb_promet.sif_amb, ambalaza.naz_amb,"
                           " sum(amb_promet.razduzenje) AS u_raz, sum(amb_promet.zaduzenje) AS u_zad") +
               card_rows +
               " GROUP BY amb_promet.komitent, amb_promet.sif_amb, ambalaza.naz_amb"
               " ORDER BY amb_promet.komitent, amb_promet.sif_amb";
    // komitent is selected for the grouping and order only
    d.columns = {text_col("sif_amb", 10), text_col("naz_amb", 35), with_format(num_col("u_raz", 6), "#,##0"),
                 with_format(num_col("u_zad", 6), "#,##0")};
    // brought back less handed out: the opposite sign of the partner's balance
    d.computed = {{.name = "saldo",
                   .type = col_type::number,
                   .scale = 6,
                   .expr = [](const row_ctx& x) { return value(x.number("u_raz") - x.number("u_zad")); },
                   .format = "#,##0"}};
    auto right = rep::align::right;
    constexpr int x_kind_name = 400, x_kind_razduzenje = 1500, x_kind_zaduzenje = 2000, x_kind_saldo = 2500, w = 460;
    // The closing line adds up all kinds, the computed saldo included. With 10 brought back and 25
    // handed out for one kind, and 8 and 3 for another, the lines show -15 and 5 and the total
    // shows -10, which equals 18 less 28.
    d.layout = bands({
        band(rep::band_kind::header, 170,
             {text("Ukupno po ambalazi", 0, 8, 1200, 64, rep::align::left, font(10, true)),
              text("Ambalaža", 0, 96, 380), text("Naziv", x_kind_name, 96, 1000), text("Razduženje", x_kind_razduzenje, 96, w, 64, right),
              text("Zaduženje", x_kind_zaduzenje, 96, w, 64, right), text("Saldo", x_kind_saldo, 96, w, 64, right)}),
        band(
            rep::band_kind::detail, 72,
            {field("sif_amb", 0, 4, 380), field("naz_amb", x_kind_name, 4, 1000),
             field("u_raz", x_kind_razduzenje, 4, w, 64, 0, right, "#,##0"), field("u_zad", x_kind_zaduzenje, 4, w, 64, 0, right, "#,##0"),
             computed(
                 "saldo", [](const row_ctx& x) { return x.get("saldo"); }, x_kind_saldo, 4, w, 64, rep::align::right, "#,##0")}),
        band(
            rep::band_kind::summary, 100,
            {rule(x_kind_razduzenje, 4, x_kind_saldo + w), computed("c_raz", sum_all("u_raz"), x_kind_razduzenje, 20, w, 64, rep::align::right, "#,##0"),
             computed("c_zad", sum_all("u_zad"), x_kind_zaduzenje, 20, w, 64, rep::align::right, "#,##0"),
             computed("c_saldo", sum_all("saldo"), x_kind_saldo, 20, w, 64, rep::align::right, "#,##0")}),
    });
    return d;
}

// Gives one line per movement. With a single partner selected, the order is in effect by date and
// then by crate kind; two movements of the same kind on the same day have no fixed order between
// them. The columns can be summed without grouping because no movement is split or merged here.
data_view_def make_d_amb_po_komitentu_detail() {
    data_view_def d;
    d.name = "d_amb_po_komitentu_detail";
    d.presentation = presentation_kind::report;
    d.arguments = card_arguments;
    // Unlike the summary, which groups, this select keeps datum and nalog, so each movement can be
    // traced to its day and its order.
    d.select = std::string("SELECT amb_promet.komitent, kom_sif.naziv, amb_promet.sif_amb, ambalaza.naz_amb,"
                           " amb_promet.datum, amb_promet.nalog, amb_promet.razduzenje, amb_promet.zaduzenje") +
               card_rows + " ORDER BY amb_promet.komitent, amb_promet.datum, amb_promet.sif_amb";
    d.columns = {text_col("komitent", 6),
                 text_col("naziv", 35),
                 text_col("sif_amb", 10),
                 text_col("naz_amb", 35),
                 with_format(date_col("datum"), "[general]"),
                 text_col("nalog", 20),
                 with_format(num_col("razduzenje", 2), "#,##0"),
                 with_format(num_col("zaduzenje", 2), "#,##0")};
    auto right = rep::align::right;
    rep::item title = text("Ambalaža po komitentu", 1800, 20, 1400, 80, rep::align::left, font(10, true));
    // The item is built with the usual bold font and only its size is raised afterwards, so the
    // other font settings stay as they were.
    title.font.points = 12;
    // The period in the heading is taken from the arguments and not from the rows, so it shows the
    // dates asked for even when the first movement is later. The summary band passes the same
    // partner and dates on to the nested view; its totals of crates brought back and handed out
    // therefore cover the same movements as c_razd and c_zad above it.
    d.layout = bands({
        band(rep::band_kind::header, 560,
             {company_heading(), title, text("od", 1800, 120, 100),
              computed("c_od", argument_of("d1"), 1910, 120, 400, 64, rep::align::left, "[SHORTDATE]"),
              text("do", 2340, 120, 100),
              computed("c_do", argument_of("d2"), 2450, 120, 400, 64, rep::align::left, "[SHORTDATE]"),
              text("Komitent:", 0, 330, 300, 64, rep::align::left, font(10, true)), field("komitent", 320, 330, 260),
              field("naziv", 600, 330, 1400), text("Datum", x_date, 470, 360), text("Nalog", x_nalog, 470, 500),
              text("Ambalaža", x_crate, 470, 340), text("Roba", x_goods, 470, 900),
              text("Razduženje", x_razduzenje, 470, num_width, 64, right), text("Zaduženje", x_zaduzenje, 470, num_width, 64, right)}),
        band(rep::band_kind::detail, 72,
             {field("datum", x_date, 4, 360, 64, 0, rep::align::left, "[general]"), field("nalog", x_nalog, 4, 500),
              field("sif_amb", x_crate, 4, 340), field("naz_amb", x_goods, 4, 900),
              field("razduzenje", x_razduzenje, 4, num_width, 64, 0, right, "#,##0"),
              field("zaduzenje", x_zaduzenje, 4, num_width, 64, 0, right, "#,##0")}),
        band(rep::band_kind::summary, 260,
             {rule(0, 4, x_zaduzenje + num_width),
              computed("c_razd", sum_all("razduzenje"), x_razduzenje, 20, num_width, 64, rep::align::right, "#,##0"),
              computed("c_zad", sum_all("zaduzenje"), x_zaduzenje, 20, num_width, 64, rep::align::right, "#,##0"),
              nested("kind_totals", "d_amb_po_komitentu_suma", 0, 120, 3200, 120,
                     {argument_of("m_komitent"), argument_of("d1"), argument_of("d2")})}),
    });
    return d;
}

// The card refers to this view only by its text name, in the nested item called kind_totals.
// Renaming d_amb_po_komitentu_suma means changing both places.
data_view_registrar reg_suma{make_d_amb_po_komitentu_suma};
data_view_registrar reg_card{make_d_amb_po_komitentu_detail};
// The factory makes a new window at each call and returns a bare pointer, so the object passes to
// whoever called it.
window_registrar reg{"w_amb_po_komitentu_detail", [] { return new w_amb_po_komitentu_detail; }};

}  // namespace

// Only settings are given here; the pickers and the retrieval are left to the base class. The
// third text is the name under which the card's view is registered above, and that view expects
// the partner followed by the two dates.
w_amb_po_komitentu_detail::w_amb_po_komitentu_detail()
    : partner_report_window("w_amb_po_komitentu_detail",
                            "Promet amblaže i robe po komitentu",
                            "d_amb_po_komitentu_detail",
                            pickers::account_on_top) {}

}  // namespace otkup
