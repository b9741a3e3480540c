// Goods pick list of the afternoon shift (check_roba_otkup) and its data view.
#include "host/dataview/data_view_def.h"
#include "host/dataview/def_builder.h"
#include "host/ancestors/w_help.h"
#include "shell/pick_list.h"

namespace otkup {
namespace {

using namespace otkup::host;
using namespace otkup::host::build;

data_view_def make_d_rob_sif_poslepodne() {
    data_view_def d;
    d.name = "d_rob_sif_poslepodne";
    // Reads the codes from rob_sif_poslepodne, not from rob_sif, so goods missing from that source
    // do not appear here even if the general register has them.
    d.select = "SELECT roba, roba_naziv FROM public.rob_sif_poslepodne ORDER BY roba ASC";
    d.columns = {with_header(text_col("roba", 6), "Roba"), with_header(text_col("roba_naziv", 45), "Roba Naziv")};
    return d;
}

static data_view_registrar dv{make_d_rob_sif_poslepodne};

}  // namespace

class w_rob_sifh_poslepodne : public w_help {
public:
    w_rob_sifh_poslepodne() : w_help("w_rob_sifh_poslepodne") {}
    void create() override {
        w_help::create();
        // Gives no list_height, unlike the other pick lists, so that field keeps its default. The
        // key roba has to remain a column of the view above.
        shell_detail::apply(*this, {.title = "Šifarnik robe", .kljuc = "roba", .s_azuriraj = "w_rob_sif1",
                                    .data_object = "d_rob_sif_poslepodne", .width = 1650, .height = 1736,
                                    .list_width = 1586, .button_x = 1189, .button_y = 8});
    }
};

// The window is registered separately from its data view, which create() reaches through the name
// d_rob_sif_poslepodne.
static window_registrar reg{"w_rob_sifh_poslepodne", [] { return new w_rob_sifh_poslepodne; }};

}  // namespace otkup
