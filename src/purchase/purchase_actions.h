#pragma once
// What the purchase windows write and read through embedded statements, apart from the
// windows: the posting, the header's defaults and new number, what the header's codes bring
// with them, what the purchaser rule reads, the clearing of the VAT book's working copy, and the
// deletes that take a document's or a line's crate movements and pallet allocations with them.
//
// The posting is all or nothing: one statement, then the commit; when it fails the error is in
// the transaction and nothing of it is kept. The others read, or leave what they write pending
// for the caller's next commit.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/db/date.h"
#include "host/db/transaction.h"
#include "host/db/value.h"
#include "purchase/purchase_rules.h"
#include "shell/outcome.h"

namespace otkup {

// Posts the document (the database function f_otkupm_knjiz) and commits. False when it was
// refused or the commit failed (the error is in `t`, nothing posted).
bool post_document(host::transaction& t, const std::string& dokument, const std::string& vrsta, int godina);

// What a new header takes: the purchase kind (vrste, sifra '600') and, from the settings row,
// the goods account, the partner account and the default tariff of the lines. Both read in one
// statement; a missing settings row gives nulls. nullopt when the read failed.
struct header_defaults {
    std::string vrsta;
    std::optional<std::string> konto_rob;
    std::optional<std::string> kon_kom;
    std::string t;
};
std::optional<header_defaults> read_header_defaults(host::transaction& t);

// The next document number of the purchase headers (f_sledeci); null when it could not be read.
host::value next_document_number(host::transaction& t);

// The sub-kind (podvrsta) of account `konto`; null without the account.
host::value account_podvrsta(host::transaction& t, const std::optional<std::string>& konto);

// What the header takes from its partner. nullopt for a code without a partner row, and when
// the read failed.
struct header_partner {
    host::value naziv;
    host::value u_pdv;
    host::value tip_kom;
};
std::optional<header_partner> read_header_partner(host::transaction& t, std::string_view komitent);

// The stored status of header `auto_id`: null when the row is not there, nullopt when the read
// failed (the error is in `t`).
std::optional<host::value> read_otkupm_status(host::transaction& t, const host::value& auto_id);

// Whether header `auto_id` is still stored under this journal number, date and kind (what the
// purchase form is found by); nullopt when the read failed (the error is in `t`).
std::optional<bool> otkupm_key_holds(host::transaction& t, const host::value& auto_id, const std::string& nalog,
                                     const std::optional<host::date>& datum, const std::string& vrsta);

// Deletes the document's rows of the VAT book's working copy (by nalog, vrsta and datum),
// pending on `t`, not committed. False when the statement failed.
bool clear_k_pdvu_temp(host::transaction& t, const std::string& nalog, const std::string& vrsta,
                       const std::optional<host::date>& datum);

// Reads what the rule needs for unit `rj` and partner `komitent` in one round trip; nullopt
// when the read failed (the error is in `t`).
std::optional<otkupljivac_input> read_otkupljivac_input(host::transaction& t, const std::optional<std::string>& rj,
                                                        const std::optional<std::string>& komitent);

// Deletes the header (by its key, only while it is not posted) together with the crate
// movements and pallet allocations of the document (by its stored nalog, vrsta and datum) in
// one statement, and commits. On `failed` the error is in `t` and nothing of it is kept;
// `posted` and `missing` change nothing.
action_outcome delete_document(host::transaction& t, const std::string& dokument, const std::string& vrsta, int64_t godina);

// Deletes purchase line `auto_id` (only while its document is not posted) with its crate
// movements and pallet allocations, in one savepoint, and commits.
action_outcome delete_line(host::transaction& t, int64_t auto_id);

}  // namespace otkup
