// Crate-kind pick list of check_ambalaza.
#include "host/ancestors/w_help.h"
#include "shell/pick_list.h"

namespace otkup {

// Keeps no state of its own; what sets this list apart is the record create() passes to apply.
class w_ambalazah : public host::w_help {
public:
    w_ambalazah() : w_help("w_ambalazah") {}
    void create() override {
        w_help::create();
        shell_detail::apply(*this, {.title = "Šifarnik ambalaže", .kljuc = "sif_amb", .s_azuriraj = "w_ambalaza1",
                                    .data_object = "d_ambalaza", .width = 2423, .height = 1792, .list_width = 2377,
                                    .list_height = 1440, .button_x = 2053, .button_y = 16});
    }
};

// Repeats the name the constructor passes to w_help, so a rename has to change both.
static host::window_registrar reg{"w_ambalazah", [] { return new w_ambalazah; }};

}  // namespace otkup
