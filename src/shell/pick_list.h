#pragma once
// What the shell's pick lists set in their window definitions: title, answer column,
// maintenance window, the list's data view and the sizes (layout units).
#include <optional>
#include <string>

#include "host/ancestors/w_help.h"
#include "shell/stru_azur_otkup_amb.h"

namespace otkup::shell_detail {

struct pick_list_def {
    std::string title;
    std::string kljuc;
    std::string s_azuriraj;
    std::string data_object;
    int width = 0, height = 0;        // the window
    std::optional<int> list_y;        // dw_browse; unset: the ancestor's
    int list_width = 0;
    std::optional<int> list_height;
    int button_x = 0, button_y = 0;   // cb_izlaz
    std::optional<int> button_tab_order;
};

// Applies `d` after the ancestor's create.
void apply(host::w_help& w, const pick_list_def& d);

// The open of the closed- and mixed-pallet lists: keep the received record (and release the
// message's copy), then read the list and stand on its first row.
void open_pallet_list(host::w_help& w, stru_azur_otkup_amb& pal_stru, std::string& m_roba, std::string& m_rj);

}  // namespace otkup::shell_detail
