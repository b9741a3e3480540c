#pragma once
// What goods processing writes and reads through embedded statements, apart from its windows:
// the posting, the VAT input book rows, the deletion and the reversal of a processing document,
// its number and stored status, the goods of its lines, the proposed price of obtained goods
// and the harvest dates of its pallet list.
//
// Postings, deletions and reversals are all or nothing: each runs as one statement (or one
// batch) and commits; on `failed` the error is in the transaction and nothing of it is kept.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/db/date.h"
#include "host/db/decimal.h"
#include "host/db/transaction.h"
#include "host/db/value.h"
#include "shell/nalog.h"
#include "shell/outcome.h"
#include "shell/vat_book.h"

namespace otkup {

// The key of a processing document (and of its lines).
struct processing_key {
    std::string dokument;
    std::string vrsta;
    int64_t godina = 0;
};


// The kind of processing documents (`vrste` with code 605); null when it is not there.
host::value processing_kind(host::transaction& t);

// The first number of the processing documents' counter that no processing document, reversal
// or leftover row of the stock module's processing tables of kind `vrsta` uses. Empty when
// none was drawn; a failed read leaves its error in `t`.
std::string next_processing_number(host::transaction& t, const std::string& vrsta);

// The stored status of a processing document, by its key or by its row id. `was_read` false:
// the read failed (the error is in `t`); `found` false: no such document.
struct processing_status {
    bool was_read = false;
    bool found = false;
    host::value status;
};
processing_status read_processing_status(host::transaction& t, const processing_key& k);
processing_status read_processing_status(host::transaction& t, const host::value& auto_id);

// Name and quantity per box of a goods code (empty and 0 when it is not in the register or
// could not be read).
struct goods_info {
    std::string roba_naziv;
    host::decimal konverzija_jm;
};
goods_info read_goods(host::transaction& t, const std::string& roba);

// The goods code and name of a pallet (both empty when it has no registered goods or could not
// be read).
struct pallet_goods {
    std::string roba;
    std::string roba_naziv;
};
pallet_goods read_pallet_goods(host::transaction& t, const std::string& sif_pal);

// Posts the document: one receipt of the goods ledger per obtained-goods line (for the
// receiving unit), its rows of the VAT input book rebuilt from the stock module's VAT lines,
// status 0; then commits. A document posted meanwhile is not posted again.
action_outcome post_processing(host::transaction& t, const processing_key& k);

// Rebuilds the document's rows of the book from its VAT lines in the stock module's tables
// (deleting the rows of an earlier run first), in one statement, without a commit.
// False when it failed (the error is in `t`).
bool rebuild_processing_vat_rows(host::transaction& t, vat_book book, const processing_key& k);

// Deletes an unposted document's header together with its rows of the stock module's
// processing tables (obr_rob1, obr_rob2, obr_robi, obr_robk), and commits. Its consumed
// pallets and obtained goods stay.
action_outcome delete_processing(host::transaction& t, const processing_key& k);

// Writes the negated copy of the document's rows of the stock module's processing tables under
// a new number, the date `datum` and its year, and commits. `dokument` is the new number (also
// when nothing was written because the document had no rows there).
struct storno_result {
    action_outcome outcome = action_outcome::failed;
    std::string dokument;
};
storno_result write_storno(host::transaction& t, const processing_key& k, const host::date& datum);

// The proposed price of obtained goods: the net value over the net quantity, in the goods
// ledger on account `konto` up to `datum`, of the goods on the document's consumed pallets;
// 0 when the net quantity is 0, null when no ledger row counts. nullopt when the read failed.
std::optional<host::value> proposed_price(host::transaction& t, const host::value& konto, const std::string& dokument,
                                        int64_t godina, const host::value& datum);

// "first -last" allocation dates on the document's consumed pallets (null without any).
host::value harvest_dates(host::transaction& t, const std::string& dokument, int64_t godina);

}  // namespace otkup
