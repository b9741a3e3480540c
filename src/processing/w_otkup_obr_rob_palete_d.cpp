// The consumed-pallet form and its data view d_otkup_obr_rob_palete_d.
#include "processing/w_otkup_obr_rob_palete_d.h"

#include "host/db/transaction.h"
#include "host/dataview/def_builder.h"
#include "processing/processing_actions.h"
#include "shell/checks.h"

namespace otkup {

using namespace otkup::host;
using namespace otkup::host;
using namespace otkup::host::build;

namespace {

// Describes one pallet line fetched by auto_id and runs the form that edits it. The pallet code is
// the one field the form reacts to: of_valid checks it, stores the checked code and fills in the
// goods code and name that belong to it. The view and the window are registered by name at static
// initialisation, and open takes the header before it starts the line.
data_view_def make_d_otkup_obr_rob_palete_d() {
    data_view_def d;
    d.name = "d_otkup_obr_rob_palete_d";
    d.presentation = presentation_kind::freeform;
    d.select =
        "SELECT otkup_obr_rob_palete.sif_pal, otkup_obr_rob_palete.dokument, otkup_obr_rob_palete.vrsta,"
        " otkup_obr_rob_palete.godina, otkup_obr_rob_palete.auto_id, paleta_sif.roba, rob_sif.roba_naziv"
        " FROM public.otkup_obr_rob_palete"
        " JOIN public.paleta_sif ON paleta_sif.sif_pal = otkup_obr_rob_palete.sif_pal"
        " JOIN public.rob_sif ON rob_sif.roba = paleta_sif.roba"
        " WHERE otkup_obr_rob_palete.auto_id = :auto_id";
    d.arguments = {{"auto_id", col_type::number}};
    d.update_table = "public.otkup_obr_rob_palete";
    // The flag marks the five columns that belong to the update table. Goods code and name come
    // through the joins and go without it.
    d.columns = {text_col("sif_pal", 14, true), text_col("dokument", 15, true), text_col("vrsta", 4, true),
                 num_col("godina", 0, true),    key_col("auto_id", true),       text_col("roba", 6),
                 text_col("roba_naziv", 45)};
    const auto R = rep::align::right;
    auto box = [](rep::item i) {
        i.border = true;
        return i;
    };
    // Only the pallet code is given a tab position, as the two fields below follow from it.
    d.layout = bands({band(rep::band_kind::detail, 480,
                           {text("Paleta:", 40, 84, 300, 64, R), box(field("sif_pal", 370, 80, 520, 72, 10)),
                            text("Roba:", 40, 204, 300, 64, R), box(field("roba", 370, 200, 260, 72)),
                            text("Naziv:", 40, 324, 300, 64, R), box(field("roba_naziv", 370, 320, 1500, 72))})});
    return d;
}

data_view_registrar reg_d{make_d_otkup_obr_rob_palete_d};
window_registrar reg{"w_otkup_obr_rob_palete_d", [] { return new w_otkup_obr_rob_palete_d; }};

}  // namespace

w_otkup_obr_rob_palete_d::w_otkup_obr_rob_palete_d() : processing_line_form("w_otkup_obr_rob_palete_d") {}

void w_otkup_obr_rob_palete_d::create() {
    w_azur1::create();
    lay_out("d_otkup_obr_rob_palete_d", 800);
}

void w_otkup_obr_rob_palete_d::open() {
    w_azur1::open();
    take_header();
    start_new_line("otkup_obr_rob_palete");
}

// The row number is used without a range check, so the caller must pass an existing row.
int w_otkup_obr_rob_palete_d::of_valid(dw_control& dw, const std::string& data, const std::string& dwo, long row) {
    if (dwo != "sif_pal") return 0;
    data_view& v = dw.dv();
    m_sif_pal = check_zatvorene_palete(data);
    v.set_item(row, "sif_pal", value(m_sif_pal));
    // Looks up the goods by the code the check returned, not by the raw text, so the row's three
    // values describe the same pallet.
    const pallet_goods p = read_pallet_goods(sqlca(), m_sif_pal);
    v.set_item(row, "roba", value(p.roba));
    v.set_item(row, "roba_naziv", value(p.roba_naziv));
    return 0;
}

}  // namespace otkup
