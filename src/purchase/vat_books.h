#pragma once
// The VAT-book rows of a purchase document's calculation (vp_kal and its detail tables, keyed by
// the document's dokument, vrsta and godina): the input book k_pdvu or its working copy
// k_pdvu_temp, and for an intake of kind 2 the book k_pdvi; written by statements of their own.
#include <optional>
#include <string>

#include "host/db/transaction.h"
#include "shell/vat_book.h"

namespace otkup {

struct k_pdvu_result {
    int rc = 0;                          // 0 = written; -1 = a statement failed (reported, nothing kept)
    std::optional<int64_t> otkup_da_pdv; // sistem.otkup_da_pdv as read
};

// Replaces the calculation's rows of the book: its earlier rows (by dokument, vrsta and the
// calculation's datum and nalog) go and the new ones are written, all in one savepoint and left
// pending on `t` for the caller to commit. A calculation that is not there writes nothing.
k_pdvu_result write_k_pdvu(host::transaction& t, vat_book k, const std::string& dokument, const std::string& vrsta,
                           int godina);

}  // namespace otkup
