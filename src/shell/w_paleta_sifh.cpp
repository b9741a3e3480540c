// Pallet-register pick list of check_sif_pal.
#include "host/ancestors/w_help.h"
#include "shell/pick_list.h"

namespace otkup {

class w_paleta_sifh : public host::w_help {
public:
    // This name and the one given to the registrar below have to stay the same.
    w_paleta_sifh() : w_help("w_paleta_sifh") {}
    void create() override {
        w_help::create();
        // Lists d_paleta_sif with sif_pal as its key. Both w_paleta_sif1 and the view are given by
        // name, so a misspelling still compiles.
        shell_detail::apply(*this, {.title = "Šifarnik paleta", .kljuc = "sif_pal", .s_azuriraj = "w_paleta_sif1",
                                    .data_object = "d_paleta_sif", .width = 2098, .height = 1784, .list_width = 2043,
                                    .list_height = 1440, .button_x = 1742, .button_y = 16});
    }
};

static host::window_registrar reg{"w_paleta_sifh", [] { return new w_paleta_sifh; }};

}  // namespace otkup
