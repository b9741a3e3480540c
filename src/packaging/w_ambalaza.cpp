// The register of crate kinds: the list.
#include "host/ancestors/w_azur.h"

namespace otkup {
namespace {

// Lines are identified by sif_amb, the code the user typed, where the movement list uses a
// database number. The same key name is set in w_ambalaza1, and the two must agree.
class w_ambalaza : public host::w_azur {
public:
    w_ambalaza() : w_azur("w_ambalaza") {
        s_azuriraj = "w_ambalaza1";
        kljuc = "sif_amb";
    }
    void create() override {
        w_azur::create();
        set_title("Šifarnik ambalaže");
        dw_browse->set_data_object("d_ambalaza");
        dw_print->set_data_object("d_rjp");
    }
    void open() override {
        w_azur::open();
        s_azuriraj = "w_ambalaza1";
        kljuc = "sif_amb";
    }
};

host::window_registrar reg{"w_ambalaza", [] { return new w_ambalaza; }};

}  // namespace
}  // namespace otkup
