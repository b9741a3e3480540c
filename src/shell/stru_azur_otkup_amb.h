#pragma once
// The parameter record of a purchase line's child forms, and the opener that hands it to them.
#include <any>
#include <functional>
#include <vector>
#include <optional>
#include <string>
#include <string_view>

#include <QPointer>

#include "host/db/date.h"
#include "host/db/decimal.h"
#include "host/db/transaction.h"
#include "host/db/value.h"
#include "host/ui/frame/window.h"

namespace otkup {

// Travels by value (a copy in message.object_parm); dw and dw1 point at the caller's controls,
// so the caller must stay open while the child lives.
struct stru_azur_otkup_amb {
    host::dw_control* dw = nullptr;    // the caller's grid, re-read by the child when it is left
    host::dw_control* dw1 = nullptr;   // the caller's record: the purchase line
    int izbor = 0;                     // 1 new row, 2 change
    int kon_otkup_podvrsta_stanje = 0;
    std::string naslov;                // title prefix of the child form
    std::string m_t;                   // tariff of the line
    long otkupm1_auto_id = 0;          // the purchase line
    std::string m_nalog;
    std::optional<host::date> m_datum;
    std::string m_komitent;
    std::string m_dokument;
    std::string m_vrsta;
    int m_godina = 0;
    std::string m_roba;
    std::string sif_amb;               // answered by the crate list
    host::decimal kol_amb;             // crates of sif_amb not yet on pallets
    QPointer<host::window> par_otkupm1; // the line form that sent the record
    std::string m_rj;
    // what the caller reads next, after the child has re-read its grid: sent with that re-read
    std::function<std::vector<host::statement>()> reads_after_reread;
};

// Opens the form class `s_azuriraj` as a sheet for a new row, with a copy of `stru` (izbor 1)
// as its object parameter; `w_window` then refers to it. Stores the current row of stru.dw in
// the global red. A VAT-book grid (d_pdvu, d_pdvi) opens its form only from a window titled
// "Knjiga ulaznih računa" or "Knjiga izlaznih računa". `kljuc` is not used. Always 0.
int f_dodaj_otkup(stru_azur_otkup_amb stru, const std::any& kljuc, std::string_view s_azuriraj,
                  host::window_ref& w_window);

// The record a window received in message.object_parm, if it is one; the message's copy is
// left in place (the receiver resets message.object_parm itself when it destroys it).
const stru_azur_otkup_amb* received_stru_azur_otkup_amb();

}  // namespace otkup
