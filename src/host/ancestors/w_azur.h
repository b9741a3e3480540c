#pragma once
// The register list: dw_browse lists the register, "&Dodaj" and "I&zmeni" open the edit form
// `s_azuriraj` (mode 1 / mode 2 on the current row, handing it `stru`), "&Briši" deletes the
// current row after asking, "&Stampa" prints dw_print, "&Izlaz" closes.
#include <string>

#include "host/ui/controls/controls.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/frame/structures.h"
#include "host/ui/frame/window.h"

namespace otkup::host {

class w_azur : public window {
    Q_OBJECT
public:
    explicit w_azur(std::string class_name = "w_azur");

    dw_control* dw_browse = nullptr;
    dw_control* dw_print = nullptr;   // hidden
    button* cb_dodaj = nullptr;
    button* cb_izmena = nullptr;
    button* cb_brisi = nullptr;
    button* cb_stampa = nullptr;
    button* cb_izlaz = nullptr;

    std::string s_azuriraj;  // class of the edit form
    std::string kljuc;       // key column of the list
    stru_azur stru;          // handed to the form; dw is dw_browse unless a descendant set it

    void create() override;
    // Binds dw_browse to sqlca and fills it.
    void open() override;

    virtual void cb_dodaj_clicked();
    virtual void cb_izmena_clicked();
    virtual void cb_brisi_clicked();
    virtual void cb_stampa_clicked();
    virtual void cb_izlaz_clicked();
};

}  // namespace otkup::host
