// The pallet register: the list.
#include "host/ancestors/w_azur.h"

namespace otkup {
namespace {

class w_paleta_sif : public host::w_azur {
public:
    w_paleta_sif() : w_azur("w_paleta_sif") {}
    void create() override {
        w_azur::create();
        set_title("Šifarnik paleta");
        dw_browse->set_data_object("d_paleta_sif");
        dw_print->set_data_object("d_rjp");
    }
    void open() override {
        // The ancestor's open() runs before both names are set. The form name must equal the name
        // under which w_paleta_sif1 is registered, and the key is that form's code column.
        w_azur::open();
        s_azuriraj = "w_paleta_sif1";
        kljuc = "sif_pal";
    }
};

host::window_registrar reg{"w_paleta_sif", [] { return new w_paleta_sif; }};

}  // namespace
}  // namespace otkup
