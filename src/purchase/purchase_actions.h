#pragma once
// What the purchase document window hands on to the print, the posting, the VAT-book writers
// and the partner card. The window calls these after its ancestor's step.
#include <optional>

namespace otkup {

class w_otkupm_d;

// "&Stampa": prints the purchase form of the document as last opened or saved.
void stampa(w_otkupm_d& w);
// "&Knjiži": `r` is the ancestor's posting step's answer (1 or none refuses).
void knjizi(w_otkupm_d& w, std::optional<int> r);
// "Kartica komitenta": the partner's purchase report for the header's account and partner.
void kartica_komitenta(w_otkupm_d& w);
// The VAT-book writers of the document's calculation (window functions f_kpdvu, f_kpdvu_temp).
int kpdvu(w_otkupm_d& w);
int kpdvu_temp(w_otkupm_d& w);
// When the window closes: the document's rows of the VAT book's working copy go (pending on
// sqlca, not committed), for a document in preparation.
void ocisti_kpdvu_temp(w_otkupm_d& w);

}  // namespace otkup
