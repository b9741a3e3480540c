// The closed single-goods pallets, each with whether goods processing has taken it as a source.
#include "host/db/transaction.h"
#include "host/services/checks.h"
#include "host/services/records.h"
#include "host/ancestors/w_pregled.h"
#include "host/dataview/def_builder.h"

namespace otkup {
namespace {

using namespace otkup::host::build;

// koriscena comes from the LEFT JOIN: a pallet found in three processing rows is grouped to one
// row of b and gives 1, while a pallet found in none has a null b.sif_pal and gives 0. The join to
// rob_sif is an inner one, so a pallet without a matching goods row is not listed.
data_view_def make_d_palete_zatvorene_koriscene() {
    data_view_def d;
    d.name = "d_palete_zatvorene_koriscene";
    d.presentation = presentation_kind::grid;
    // a pallet taken by several processing rows still gives one row
    d.select =
        "SELECT public.paleta_sif.sif_pal, public.paleta_sif.roba, public.paleta_sif.zatvorena, rob_sif.roba_naziv,"
        " public.iif(b.sif_pal is null, 0, 1) AS koriscena"
        " FROM public.paleta_sif"
        " JOIN public.rob_sif ON rob_sif.roba = public.paleta_sif.roba"
        " LEFT JOIN (SELECT sif_pal FROM public.otkup_obr_rob_palete GROUP BY sif_pal) b"
        " ON b.sif_pal = public.paleta_sif.sif_pal"
        " WHERE public.paleta_sif.zatvorena = 1 AND public.paleta_sif.mix = 0"
        " ORDER BY public.paleta_sif.sif_pal ASC";
    column_def koriscena = num_col("koriscena", 6);
    koriscena.header = "Koriscena";
    // The check box knows just the two values that the select's iif can yield, 1 for taken and 0
    // for not taken; a change there must be made here too.
    koriscena.codes = {{"", value(decimal(1))}, {"", value(decimal(0))}};
    koriscena.check_box = true;
    d.columns = {with_header(text_col("sif_pal", 14), "Paleta"), with_header(text_col("roba", 6), "Roba"),
                 switch_col("zatvorena", "Zatvorena"), with_header(text_col("roba_naziv", 45), "Roba Naziv"),
                 koriscena};
    // Headings and fields share their left edges and widths (10, 420, 670, 1840, 2250), so a
    // column has to be moved in both bands.
    const auto c = rep::align::center;
    d.layout = bands({
        band(rep::band_kind::header, 180,
             {with_font(text("Palete - zatvorene - korišćene", 10, 8, 2640, 80, c), font(12, true)),
              text("Paleta", 10, 108, 400), text("Roba", 420, 108, 240),
              text("Roba Naziv", 670, 108, 1160), text("Zatvorena", 1840, 108, 400, 64, c),
              text("Koriscena", 2250, 108, 400, 64, c)}),
        band(rep::band_kind::detail, 72,
             {field("sif_pal", 10, 4, 400, 64), field("roba", 420, 4, 240, 64), field("roba_naziv", 670, 4, 1160, 64),
              field("zatvorena", 1840, 4, 400, 64, 0, c), field("koriscena", 2250, 4, 400, 64, 0, c)}),
    });
    return d;
}

data_view_registrar reg_dv{make_d_palete_zatvorene_koriscene};

class w_palete_zatvorene_koriscene : public w_pregled {
public:
    w_palete_zatvorene_koriscene() : w_pregled("w_palete_zatvorene_koriscene") {}

    // The ancestor's create must come first: the controls hidden here and dw_1 are its own.
    void create() override {
        w_pregled::create();
        set_title("Palete - zatvorene - korišćene");
        // The select takes no arguments, so these inputs would have no effect on the report; they
        // are disabled as well as hidden. The casts give the list one common pointer type.
        for (control* c : {static_cast<control*>(uo_1), static_cast<control*>(uo_2), static_cast<control*>(gb_1)}) {
            c->set_visible(false);
            c->set_enabled(false);
        }
        dw_1->set_data_object("d_palete_zatvorene_koriscene");
    }

    // The ancestor's step runs before the reading, which passes no values because the definition
    // declares no arguments.
    void cb_obradi_clicked() override {
        w_pregled::cb_obradi_clicked();
        retrieve_reported(*dw_1);
    }

    // Replaces the ancestor's: prints what the report holds, without reading it again.
    void cb_stampaj_clicked() override {
        check_connection();
        open_modal("w_print_dialog", dw_1);
    }
};

window_registrar reg{"w_palete_zatvorene_koriscene", [] { return new w_palete_zatvorene_koriscene; }};

}  // namespace
}  // namespace otkup
