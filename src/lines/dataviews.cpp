// d_otkupm1_palete: a purchase line's crates on pallets. The line form's pallet panel and the
// allocation list of a line both show it.
#include <ctime>
#include <memory>

#include "lines/dataviews.h"
#include "host/dataview/def_builder.h"
#include "shell/lookups.h"

namespace otkup {

using namespace otkup::host;
using namespace otkup::host::build;

// Compares the pallet's total over all its allocations, not the row's own crates: a row of 40
// crates on a pallet totalling 240 is full, and at 239 it is not. The total comes from an outer
// join, so it can be null, which counts as not full.
bool full_pallet(const row_ctx& ctx) {
    value s = ctx.get("sum_kol_amb");
    return !s.is_null() && s.num() >= decimal(full_pallet_crates);
}

std::optional<report::rgb> full_pallet_background(const row_ctx& ctx) {
    return full_pallet(ctx) ? report::rgb{255, 253, 187} : report::rgb{255, 255, 255};
}

// The second is a parameter, so the answer depends on nothing but its arguments: on a pallet of
// 240 crates second 31 gives red and second 32 black. Nothing here asks for a repaint; the colour
// changes when the cell is next evaluated.
std::optional<report::rgb> full_pallet_text(const row_ctx& ctx, int second_of_minute) {
    if (full_pallet(ctx) && second_of_minute % 2 == 1) return report::rgb{255, 0, 0};
    return report::rgb{0, 0, 0};
}

namespace {

// localtime_r fills the local tm, where localtime would hand out a buffer shared by the whole
// process.
int current_second() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_sec;
}

data_view_def make_d_otkupm1_palete() {
    data_view_def d;
    d.name = "d_otkupm1_palete";
    // The inner join drops an allocation whose crate code is not in ambalaza, from the list and so
    // from its totals. The outer lateral join keeps an allocation whose pallet has no row in
    // palete_sum_amb and leaves sum_kol_amb null.
    d.select =
        "SELECT otkupm1_palete.nalog, otkupm1_palete.vrsta, otkupm1_palete.datum, otkupm1_palete.roba,"
        " otkupm1_palete.sif_pal, otkupm1_palete.otkupm1_auto_id, otkupm1_palete.sif_amb, otkupm1_palete.kol_amb,"
        " otkupm1_palete.auto_id, ambalaza.naz_amb AS ambalaza_naz_amb, otkupm1_palete.kolicina, otkupm1_palete.dug,"
        " palete_sum_amb.sum_kol_amb"
        " FROM public.otkupm1_palete"
        " JOIN public.ambalaza ON ambalaza.sif_amb = otkupm1_palete.sif_amb"
        // per allocation (the fence keeps the planner from totalling every pallet)
        " LEFT JOIN LATERAL (SELECT v.sum_kol_amb FROM public.palete_sum_amb v"
        " WHERE v.sif_pal = otkupm1_palete.sif_pal OFFSET 0) palete_sum_amb ON true"
        " WHERE otkupm1_palete.otkupm1_auto_id = :otkupm1_auto_id"
        " ORDER BY otkupm1_palete.auto_id";
    d.arguments = {{"otkupm1_auto_id", col_type::number}};
    d.update_table = "public.otkupm1_palete";
    // The key is the retrieve argument, not a value of some row, so an empty list can lock its
    // line's header too. Before the first retrieve there is no argument and a null key is passed.
    d.lock_first = [](const data_view& v) {
        return lock_line_header(v.last_arguments().empty() ? value() : v.last_arguments().front());
    };

    // Takes the column by value and hands back the changed copy. The column stays in the
    // definition, so its value can still be read and stored.
    auto hidden = [](column_def c) {
        c.visible = false;
        return c;
    };
    // Pallet codes are as long as the register holds them.
    column_def sif_pal = text_col("sif_pal", 14, true);
    sif_pal.header = "Paleta";
    column_def sif_amb = text_col("sif_amb", 10, true);
    sif_amb.header = "Ambalaža";
    column_def kol_amb = num_col("kol_amb", 2, true);
    kol_amb.header = "Kol. ambalaže";
    kol_amb.format = "#,##0";
    column_def auto_id = hidden(int_col("auto_id", true));
    auto_id.key = true;
    // Built without the updatable flag, like sum_kol_amb below: both come from joined relations
    // and are no columns of the update table.
    column_def crate_name = text_col("ambalaza_naz_amb", 35);
    crate_name.header = "Naziv ambalaže";
    column_def kolicina = num_col("kolicina", 2, true);
    kolicina.header = "Neto";
    kolicina.format = "#,##0.00";
    column_def dug = col("dug", col_type::boolean, 0, 0, true);
    column_def sum_kol_amb = num_col("sum_kol_amb", 6);
    sum_kol_amb.header = "Sum.Amb";
    // The columns stand in the order of the select list, so a column added to one has to go to the
    // same place in the other.
    d.columns = {hidden(text_col("nalog", 20, true)),
                 hidden(text_col("vrsta", 4, true)),
                 hidden(date_col("datum", true)),
                 hidden(text_col("roba", 6, true)),
                 sif_pal,
                 hidden(int_col("otkupm1_auto_id", true)),
                 sif_amb,
                 kol_amb,
                 auto_id,
                 crate_name,
                 kolicina,
                 dug,
                 sum_kol_amb};

    auto l = std::make_shared<report::layout>();
    report::band detail;
    detail.kind = report::band_kind::detail;
    detail.height = 76;
    auto right = report::align::right;
    report::item count = boxed(field("kol_amb", 1530, 4, 330, 64, 0, right));
    count.background_expr = full_pallet_background;
    // The clock is read inside the expression, at each evaluation; reading it while the definition
    // is built would freeze the colour.
    count.color_expr = [](const row_ctx& ctx) { return full_pallet_text(ctx, current_second()); };
    // an 11-character pallet code and a crate kind's name show whole
    detail.items = {boxed(field("sif_pal", 10, 4, 410)),
                    boxed(field("sif_amb", 430, 4, 300)),
                    boxed(field("ambalaza_naz_amb", 740, 4, 780)),
                    count,
                    boxed(field("kolicina", 1870, 4, 330, 64, 0, right)),
                    boxed(field("sum_kol_amb", 2210, 4, 300, 64, 0, right)),
                    boxed(field("dug", 2520, 4, 80))};
    for (auto& i : detail.items) i.border = false;
    report::band summary;
    summary.kind = report::band_kind::summary;
    summary.height = 76;
    // Crates and net weight are totalled, the pallet total is not: two allocations on one pallet
    // each carry that pallet's whole total, and a sum would count it twice.
    summary.items = {text("Ukupno:", 710, 4, 640, 64, rep::align::right),
                     computed("sum_kol_amb_ukupno", sum_all("kol_amb"), 1360, 4, 330, 64, rep::align::right, "#,##0"),
                     computed("sum_kolicina", sum_all("kolicina"), 1700, 4, 380, 64, rep::align::right, "#,##0.00")};
    l->bands = {detail, summary};
    d.layout = l;
    return d;
}

// Registered during static initialisation, so the name is known before a form binds a grid to it.
data_view_registrar reg_d_otkupm1_palete{make_d_otkupm1_palete};

}  // namespace
}  // namespace otkup
