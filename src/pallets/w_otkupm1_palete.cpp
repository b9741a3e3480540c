// The pallet allocations of one purchase line in a list of their own.
#include "host/db/transaction.h"
#include "host/services/records.h"
#include "host/ancestors/w_azur.h"
#include "shell/stru_azur_otkup_amb.h"

namespace otkup {
namespace {

using namespace otkup::host;

class w_otkupm1_palete : public w_azur {
public:
    w_otkupm1_palete() : w_azur("w_otkupm1_palete") {
        s_azuriraj = "w_otkupm1_palete_d";
        kljuc = "auto_id";
    }

    stru_azur_otkup_amb c_stru;
    long line_key = 0;

    void create() override {
        w_azur::create();
        set_title("Raspored po paletama za stavku robe");
        dw_browse->set_data_object("d_otkupm1_palete");
        dw_print->set_data_object("d_rjp");
    }

    // Replaces the list ancestor's open.
    void open() override {
        move_to(450, 650);
        if (const auto* s = received_stru_azur_otkup_amb()) {
            c_stru = *s;
            line_key = c_stru.otkupm1_auto_id;
            message.object_parm.reset();
        }
        dw_browse->set_transaction(sqlca());
        retrieve_reported(*dw_browse, {value(line_key)});
        if (dw_browse->dv().row_count() > 0) dw_browse->set_row(1);
        stru.dw = dw_browse;
        stru.naslov = title();
    }

    // The allocation form takes the line's record, not the host's: add and change hand it the
    // record received, pointed at this list.
    void cb_dodaj_clicked() override {
        if (line_key == 0) return;  // without a line a new allocation would belong to none
        stru_azur_otkup_amb s = for_form();
        f_dodaj_otkup(s, std::string(kljuc), s_azuriraj, win::w_azur1);
    }
    void cb_izmena_clicked() override {
        if (dw_browse->get_row() < 1) return;
        stru_azur_otkup_amb s = for_form();
        s.izbor = 2;
        if (window* w = open_sheet(s_azuriraj, s, 2)) win::w_azur1 = w;
    }

private:
    stru_azur_otkup_amb for_form() const {
        stru_azur_otkup_amb s = c_stru;
        s.dw = dw_browse;
        s.naslov = stru.naslov;
        return s;
    }
};

window_registrar reg{"w_otkupm1_palete", [] { return new w_otkupm1_palete; }};

}  // namespace
}  // namespace otkup
