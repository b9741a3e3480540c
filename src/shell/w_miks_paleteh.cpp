// Pick list of the mixed pallets (check_miks_palete) and its data view.
#include "host/dataview/data_view_def.h"
#include "host/dataview/def_builder.h"
#include "host/db/transaction.h"
#include "shell/w_miks_paleteh.h"
#include "shell/pick_list.h"
#include "shell/stru_azur_otkup_amb.h"

namespace otkup {
namespace {

using namespace otkup::host;
using namespace otkup::host::build;

data_view_def make_d_miks_palete() {
    data_view_def d;
    d.name = "d_miks_palete";
    // The filter mix = 1 is the counterpart of mix = 0 in d_zatvorene_palete, so no pallet is in
    // both lists. The column zatvorena is shown but not filtered on: open and closed mixed pallets
    // both appear.
    d.select = "SELECT sif_pal, roba, zatvorena, mix FROM public.paleta_sif WHERE mix = 1 ORDER BY sif_pal ASC";
    d.columns = {
        with_header(text_col("sif_pal", 14), "Paleta"),
        with_header(text_col("roba", 6), "Roba"),
        switch_col("zatvorena", "Zatvorena"),
        switch_col("mix", "Miks"),
    };
    return d;
}

static data_view_registrar dv{make_d_miks_palete};

}  // namespace

w_miks_paleteh::w_miks_paleteh() : w_help("w_miks_paleteh") {}

void w_miks_paleteh::create() {
    w_help::create();
    // The data_object string has to match d.name above; the compiler does not check it.
    shell_detail::apply(*this, {.title = "Miks palete", .kljuc = "sif_pal", .data_object = "d_miks_palete",
                                .width = 1440, .height = 2316, .list_y = 188, .list_width = 1385, .list_height = 1996,
                                .button_x = 1051, .button_y = 60, .button_tab_order = 60});
}

void w_miks_paleteh::open() {
    // The ancestor's open is not called. w_zatvorene_paleteh uses the same helper, so a change
    // there reaches both pallet lists.
    shell_detail::open_pallet_list(*this, pal_stru, m_roba, m_rj);
}

static window_registrar reg{"w_miks_paleteh", [] { return new w_miks_paleteh; }};

}  // namespace otkup
