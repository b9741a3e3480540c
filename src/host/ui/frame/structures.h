#pragma once
// The host's structures that travel in the message object. They are copied by value; the data
// view controls inside are references to the caller's controls.
#include <string>

#include "host/db/date.h"

namespace otkup::host {

class dw_control;

// Handed to an edit form by the list ancestors and by f_dodaj / f_izmeni. The first six fields
// are in the order the module's own record shares with it.
struct stru_azur {
    dw_control* dw = nullptr;    // the caller's grid (the form's dw_parent)
    dw_control* dw1 = nullptr;   // the caller's record (the form's dw1)
    int izbor = 0;               // 1 new row, 2 change of the grid's current row
    int kon_otkup_podvrsta_stanje = 0;
    std::string naslov;          // title suffix
    std::string m_t;             // default tariff
};

// Handed to the print dialog: what to print and how many copies.
struct stru_param {
    dw_control* dw = nullptr;
    int broj_kopija = 1;
};

// The date dialog's answer: ret 0 = cancelled, else dat is the date chosen.
struct s_mat_uldat {
    int ret = 0;
    date dat;
};

}  // namespace otkup::host
