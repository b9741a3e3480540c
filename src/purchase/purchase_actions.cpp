#include "purchase/purchase_actions.h"

#include "host/db/transaction.h"
#include "purchase/w_otkupm_d.h"

namespace otkup {

using namespace otkup::host;

// The print, the posting, the VAT-book writers and the partner card come with the printed
// purchase form; until then the buttons do nothing.
void stampa(w_otkupm_d&) {}
void knjizi(w_otkupm_d&, std::optional<int>) {}
void kartica_komitenta(w_otkupm_d&) {}
int kpdvu(w_otkupm_d&) { return 0; }
int kpdvu_temp(w_otkupm_d&) { return 0; }

void ocisti_kpdvu_temp(w_otkupm_d& w) {
    // left pending: the next commit on sqlca makes it durable
    sqlca().exec("DELETE FROM public.k_pdvu_temp WHERE nalog = $1 AND vrsta = $2 AND datum = $3",
                 {value(w.m_nal1), value(w.m_vrsta), value(w.m_datum1)});
}

}  // namespace otkup
