/*
 * Compares, for one unit and period, the purchaser's goods with those of the producers, and the
 * crates of both. Four view definitions are registered by name; create() lays out five grids and
 * binds each to a view, and cb_obradi_clicked() reads the fields and retrieves them all. One
 * definition serves both partner grids, told apart only by the otkupljivac argument, 1 or 0. The
 * views share the argument order first date, last date, unit, and the retrieve calls pass their
 * values by position, so the two have to change together.
 */
#include "book_reports/w_otkup_uporedni_otkupljivac_proizv.h"

#include "book_reports/book_build.h"
#include "host/db/transaction.h"
#include "host/ui/controls/layout_units.h"

namespace otkup {

using namespace otkup::book_reports_dv;

namespace {

// The order is a contract with cb_obradi_clicked(), which passes values without names. The vector
// stands above the registrars because objects of one source are initialised from top to bottom, so
// it is filled before any of them could build a view.
const std::vector<argument_def> k_unit_period{
    {"dat1", col_type::date}, {"dat2", col_type::date}, {"rj", col_type::text}};
// Starts with a blank so that it can follow any fragment directly. The alias h has to be supplied
// by purchase_lines, and both end dates count.
constexpr const char* k_unit_lines = " WHERE h.datum BETWEEN :dat1 AND :dat2 AND h.rj = :rj";
const rep::align R = rep::align::right;

// One side of the unit: quantities per partner and goods, with a subtotal per goods.
data_view_def make_d_otkup_uporedni_otkupljivac_proizv() {
    data_view_def d;
    d.name = "d_otkup_uporedni_otkupljivac_proizv";
    d.presentation = presentation_kind::report;
    d.arguments = k_unit_period;
    // Appended to this view's own copy, so the shared list keeps three arguments. It comes fourth,
    // where the retrieve calls put the 1 or the 0.
    d.arguments.push_back({"otkupljivac", col_type::number});
    // Ordering by goods before partner keeps the rows of one goods together, which the group on
    // roba below needs for a single subtotal. Two partners with 100 and 50 of the same goods give
    // two rows and a subtotal of 150.
    d.select = std::string("SELECT h.komitent, kom_sif.naziv, l.roba, sum(l.kolicina) AS neto") + purchase_lines +
               " JOIN public.kom_sif ON kom_sif.komitent = h.komitent"
               " JOIN public.rob_sif ON rob_sif.roba = l.roba" +
               k_unit_lines + " AND h.otkupljivac = :otkupljivac"
               " GROUP BY h.komitent, kom_sif.naziv, l.roba"
               " ORDER BY l.roba, h.komitent";
    d.columns = {text_col("komitent", 6), text_col("naziv", 35), text_col("roba", 6), num_col("neto", 3)};
    // The group header has no height and no items; it is there to open group level 1 on roba. The
    // trailer carries the same level, so its sum starts anew with each goods.
    d.layout = bands({
        band(rep::band_kind::header, 64,
             {text("Komitent", 0, 4, 300, 52, rep::align::left, font(9, true)),
              text("Naziv", 310, 4, 860, 52, rep::align::left, font(9, true)),
              text("Roba", 1180, 4, 220, 52, rep::align::left, font(9, true)),
              text("Neto", 1410, 4, 380, 52, R, font(9, true))}),
        band(rep::band_kind::group_header, 0, {}, 1, {"roba"}),
        band(rep::band_kind::detail, 56,
             {field("komitent", 0, 0, 300, 52, 0, rep::align::left, {}, font(9)),
              field("naziv", 310, 0, 860, 52, 0, rep::align::left, {}, font(9)),
              field("roba", 1180, 0, 220, 52, 0, rep::align::left, {}, font(9)),
              field("neto", 1410, 0, 380, 52, 0, R, "#,##0.00", font(9))}),
        band(rep::band_kind::group_trailer, 64,
             {rule(1410, 2, 1790),
              computed("c_neto_roba", sum_group("neto"), 1410, 8, 380, 52, rep::align::right, "#,##0.00", font(9))},
             1, {}),
    });
    return d;
}

data_view_def make_d_otkup_uporedni_otkpro_roba() {
    data_view_def d;
    d.name = "d_otkup_uporedni_otkpro_roba";
    d.arguments = k_unit_period;
    // The flag on the document decides which sum a line's quantity enters; the other sum gets 0
    // for it. Lines of 120 with flag 1 and 100 with flag 0 give one row with 120 and 100.
    d.select = std::string("SELECT l.roba, rob_sif.roba_naziv,"
                           " sum(public.iif(h.otkupljivac = 1, l.kolicina, 0)) AS neto_otkupljivac,"
                           " sum(public.iif(h.otkupljivac = 0, l.kolicina, 0)) AS neto_proizvodjac") +
               purchase_lines + " JOIN public.rob_sif ON rob_sif.roba = l.roba" + k_unit_lines +
               " GROUP BY l.roba, rob_sif.roba_naziv";
    d.columns = {text_col("roba", 6), text_col("roba_naziv", 45), num_col("neto_otkupljivac", 3),
                 num_col("neto_proizvodjac", 3)};
    computed_def razlika;
    razlika.name = "razlika";
    razlika.scale = 3;
    // Purchaser minus producers, so 120 and 100 give 20, while 80 and 100 give -20. If either side
    // is null the difference stays empty, instead of showing the other side's whole quantity as a
    // difference.
    razlika.expr = [](const row_ctx& x) {
        if (x.is_null("neto_otkupljivac") || x.is_null("neto_proizvodjac")) return value();
        return value(x.number("neto_otkupljivac") - x.number("neto_proizvodjac"));
    };
    razlika.format = "#,##0.00";
    d.computed = {razlika};
    d.layout = bands({
        band(rep::band_kind::header, 64,
             {text("Roba", 0, 4, 220, 52, rep::align::left, font(9, true)),
              text("Roba Naziv", 230, 4, 1100, 52, rep::align::left, font(9, true)),
              text("Neto Otkupljivac", 1340, 4, 450, 52, R, font(9, true)),
              text("Neto Proizvodjac", 1800, 4, 450, 52, R, font(9, true)),
              text("Razlika", 2260, 4, 450, 52, R, font(9, true))}),
        band(rep::band_kind::detail, 56,
             {field("roba", 0, 0, 220, 52, 0, rep::align::left, {}, font(9)),
              field("roba_naziv", 230, 0, 1100, 52, 0, rep::align::left, {}, font(9)),
              field("neto_otkupljivac", 1340, 0, 450, 52, 0, R, "#,##0.00", font(9)),
              field("neto_proizvodjac", 1800, 0, 450, 52, 0, R, "#,##0.00", font(9)),
              field("razlika", 2260, 0, 450, 52, 0, R, "#,##0.00", font(9))}),
    });
    return d;
}

// Crates brought back on purchases ("600") by the partners of the unit: its purchaser, or the
// others. A unit without a purchaser has only producers.
data_view_def crates_of_unit(std::string name, bool purchaser) {
    data_view_def d;
    d.name = std::move(name);
    d.arguments = k_unit_period;
    // The join on rj puts the chosen unit's row beside each crate line, and tip_kom limits the
    // partners to that unit. IS DISTINCT FROM treats null as a value: when rj.komitent is null,
    // each partner of the unit counts as different and lands in the second view, whereas a plain
    // <> would give null and drop them all. The equality finds nobody then, so a partner shows up
    // in one of the two views and not in both.
    d.select = std::string(
                   "SELECT a.komitent, kom_sif.naziv, sum(a.razduzenje) AS kolicina"
                   " FROM public.amb_promet a"
                   " JOIN public.kom_sif ON kom_sif.komitent = a.komitent"
                   " JOIN public.rj ON rj.rj = :rj"
                   " WHERE a.vrsta = '600' AND a.datum BETWEEN :dat1 AND :dat2 AND kom_sif.tip_kom = rj.rj AND ") +
               (purchaser ? "rj.komitent = kom_sif.komitent" : "rj.komitent IS DISTINCT FROM kom_sif.komitent") +
               " GROUP BY a.komitent, kom_sif.naziv";
    d.columns = {text_col("komitent", 6), text_col("naziv", 35), num_col("kolicina", 2)};
    d.layout = bands({
        band(rep::band_kind::header, 64,
             {text("Komitent", 0, 4, 300, 52, rep::align::left, font(9, true)),
              text("Naziv", 310, 4, 860, 52, rep::align::left, font(9, true)),
              text("Ambalaza-razduženje", 1180, 4, 580, 52, R, font(9, true))}),
        band(rep::band_kind::detail, 56,
             {field("komitent", 0, 0, 300, 52, 0, rep::align::left, {}, font(9)),
              field("naziv", 310, 0, 860, 52, 0, rep::align::left, {}, font(9)),
              field("kolicina", 1180, 0, 580, 52, 0, R, "#,##0.00", font(9))}),
        band(rep::band_kind::summary, 72,
             {rule(1180, 2, 1760),
              computed("c_kolicina", sum_all("kolicina"), 1180, 10, 580, 52, rep::align::right, "#,##0.00", font(9))}),
    });
    return d;
}

data_view_registrar reg_proizv{make_d_otkup_uporedni_otkupljivac_proizv};
data_view_registrar reg_roba{make_d_otkup_uporedni_otkpro_roba};
// The lambdas fix the name and the side, because a registrar takes a builder without arguments.
// The names have to match those bound in create().
data_view_registrar reg_amb{[] { return crates_of_unit("d_otkup_uporedni_otkupljivac_amb", true); }};
data_view_registrar reg_proizv_amb{[] { return crates_of_unit("d_otkup_uporedni_otkupljivac_proizv_amb", false); }};
host::window_registrar reg{"w_otkup_uporedni_otkupljivac_proizv",
                           [] { return new w_otkup_uporedni_otkupljivac_proizv; }};

// Takes layout units and converts them to pixels for each axis separately, so positions and sizes
// in create() stay in the same units as the other controls.
void place_grid(dw_control* dw, int x, int y, int w, int h) {
    dw->setGeometry(units::x_px(x), units::y_px(y), units::x_px(w), units::y_px(h));
}

}  // namespace

// Passes on only the class name; the controls are made in create(), and the pointers of this class
// stay null until then.
w_otkup_uporedni_otkupljivac_proizv::w_otkup_uporedni_otkupljivac_proizv()
    : w_pregled("w_otkup_uporedni_otkupljivac_proizv") {}

void w_otkup_uporedni_otkupljivac_proizv::create() {
    // Has to come first: gb_1, uo_1, uo_2, dw_1 and the buttons are used below without being made
    // here.
    w_pregled::create();
    set_title("Uporedni  otkupljivači - proizvodjači");
    resize_to(3611, 2300);
    uo_3 = add<u_rj>("uo_3");
    uo_3->place(50, 20, 1450, 88);
    uo_3->tab_order = 5;
    gb_1->place(18, 0, 1560, 250);
    uo_1->place(50, 130, 700, 88);
    uo_2->place(800, 130, 700, 88);
    // Only the height on the window changes; each button keeps the x it already has.
    for (button* b : {cb_obradi, cb_stampaj, cb_1}) b->move_to(b->x_lu(), 80);
    dw_1->set_data_object("d_otkup_uporedni_otkupljivac_proizv");
    // The upper grids stand in two columns of 1770, from 18 to 1788 and from 1805 to 3575. The
    // bottom grid spans both, 18 + 3557 = 3575, and ends at 2240, inside the window's height of
    // 2300.
    place_grid(dw_1, 18, 270, 1770, 760);
    dw_4 = add<d_grid>("dw_4");
    // The same view as dw_1; the side it shows is settled only by the last value of its retrieve.
    dw_4->set_data_object("d_otkup_uporedni_otkupljivac_proizv");
    place_grid(dw_4, 1805, 270, 1770, 760);
    dw_6 = add<d_grid>("dw_6");
    dw_6->set_data_object("d_otkup_uporedni_otkupljivac_amb");
    place_grid(dw_6, 18, 1045, 1770, 480);
    dw_5 = add<d_grid>("dw_5");
    dw_5->set_data_object("d_otkup_uporedni_otkupljivac_proizv_amb");
    place_grid(dw_5, 1805, 1045, 1770, 480);
    dw_3 = add<d_grid>("dw_3");
    dw_3->set_data_object("d_otkup_uporedni_otkpro_roba");
    place_grid(dw_3, 18, 1540, 3557, 700);
}

void w_otkup_uporedni_otkupljivac_proizv::cb_obradi_clicked() {
    // The ancestor's step runs before the fields are read and before any of the five views is
    // retrieved here.
    w_pregled::cb_obradi_clicked();
    const value d1(uo_1->em_dat1->date_value()), d2(uo_2->em_dat1->date_value());
    const value m_rj(uo_3->em_rj->get_text());
    // The 1 picks documents marked as the purchaser's; the 0 for dw_4 picks the rest of the
    // comparison, with period and unit unchanged.
    dw_1->retrieve({d1, d2, m_rj, value(1)});
    dw_4->set_transaction(sqlca());
    dw_4->retrieve({d1, d2, m_rj, value(0)});
    // These three views declare no otkupljivac argument, so they get three values. Each grid is
    // given the connection before its retrieve, which needs one to run its query.
    for (d_grid* dw : {dw_3, dw_5, dw_6}) {
        dw->set_transaction(sqlca());
        dw->retrieve({d1, d2, m_rj});
    }
}

}  // namespace otkup
