// Pick list of the closed single-goods pallets (check_zatvorene_palete) and its data view.
#include "host/dataview/data_view_def.h"
#include "host/dataview/def_builder.h"
#include "host/db/transaction.h"
#include "shell/w_zatvorene_paleteh.h"
#include "shell/pick_list.h"
#include "shell/stru_azur_otkup_amb.h"

namespace otkup {
namespace {

using namespace otkup::host;
using namespace otkup::host::build;

// Lists closed pallets that are not mixed, with a computed mark for the consumed ones. The
// subquery takes distinct pallet codes, so a pallet with three rows in otkup_obr_rob_palete still
// appears once, with koriscena 1; a pallet with no row there stays in the list through the left
// join, with koriscena 0.
data_view_def make_d_zatvorene_palete() {
    data_view_def d;
    d.name = "d_zatvorene_palete";
    // The inner join drops a pallet whose goods are not in rob_sif; koriscena marks a pallet
    // that goods processing has consumed.
    d.select =
        "SELECT paleta_sif.sif_pal, paleta_sif.roba, paleta_sif.zatvorena,"
        " rob_sif.roba_naziv AS rob_sif_roba_naziv,"
        " public.iif(koriscene.sif_pal IS NOT NULL, 1, 0) AS koriscena"
        " FROM public.paleta_sif"
        " JOIN public.rob_sif ON rob_sif.roba = paleta_sif.roba"
        " LEFT JOIN (SELECT DISTINCT sif_pal FROM public.otkup_obr_rob_palete) koriscene"
        " ON koriscene.sif_pal = paleta_sif.sif_pal"
        " WHERE paleta_sif.zatvorena = 1 AND paleta_sif.mix = 0"
        " ORDER BY paleta_sif.sif_pal ASC";
    column_def koriscena = with_header(num_col("koriscena", 0), "Korisćena");
    // The codes are decimals because koriscena is a numeric column; they are the two values the
    // iif in the select can return.
    koriscena.codes = {{"", value(decimal(1))}, {"", value(decimal(0))}};
    koriscena.check_box = true;
    d.columns = {
        with_header(text_col("sif_pal", 14), "Paleta"),
        with_header(text_col("roba", 6), "Roba"),
        switch_col("zatvorena", "Zatvorena"),
        with_header(text_col("rob_sif_roba_naziv", 45), "Naziv"),
        koriscena,
    };
    // An unused pallet (koriscena 0) gets a white row, and a consumed one a pale tint of 242, 255,
    // 254. Consumed pallets stay in the list and are told apart by colour and check box.
    d.row_background = [](const row_ctx& ctx) -> std::optional<report::rgb> {
        if (ctx.number("koriscena") == decimal(0)) return report::rgb{255, 255, 255};
        return report::rgb{242, 255, 254};
    };
    return d;
}

static data_view_registrar dv{make_d_zatvorene_palete};

}  // namespace

w_zatvorene_paleteh::w_zatvorene_paleteh() : w_help("w_zatvorene_paleteh") {}

void w_zatvorene_paleteh::create() {
    w_help::create();
    // The list starts at y 188 to leave room for the button at y 60.
    shell_detail::apply(*this, {.title = "Zatvorene palete", .kljuc = "sif_pal", .data_object = "d_zatvorene_palete",
                                .width = 2702, .height = 2324, .list_y = 188, .list_width = 2651, .list_height = 1996,
                                .button_x = 2281, .button_y = 60, .button_tab_order = 60});
}

void w_zatvorene_paleteh::open() {
    // Hands the window's own members to the helper instead of running w_help::open.
    shell_detail::open_pallet_list(*this, pal_stru, m_roba, m_rj);
}

static window_registrar reg{"w_zatvorene_paleteh", [] { return new w_zatvorene_paleteh; }};

}  // namespace otkup
