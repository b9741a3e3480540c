#pragma once
// Rows of a purchase document for tests, written through a transaction with bound parameters:
// the header, a line, a crate movement of a line and a pallet allocation of a line. Each answers
// what it wrote (an auto_id where the table has one) and leaves committing to the caller.
#include <optional>
#include <string>

#include "host/db/transaction.h"

namespace otkup::testing {

// Columns left empty are not written: the table's defaults hold for them.
struct purchase_header {
    std::string dokument;
    std::string vrsta = "600";
    int godina = 2024;
    std::optional<std::string> datum, nalog, rj, konto, konto_rob, komitent, u_pdv;
    std::optional<int> status, radi_se_raspored, otkupljivac;
};

struct purchase_line {
    std::string dokument;
    std::string vrsta = "600";
    int godina = 2024;
    std::optional<std::string> roba, jm, t, stopa, bruto, ostalo_tara, kolicina, s_pdv, s_fakt, fakt_cena_sa_pdv,
        pdv_moze, fakturna;
};

// A crate movement brought back on a line, dated and partnered as the line's document.
struct crate_movement {
    long long line = 0;  // 0: a movement of the document, of no line
    std::string sif_amb;
    std::string razduzenje;
    // another nalog than the document's
    bool foreign = false;
};

// A pallet allocation of a line, dated and partnered as the line's document; the pallet is put
// in the register when it is not there.
struct pallet_allocation {
    long long line = 0;
    std::string sif_pal;
    std::string sif_amb;
    std::string kol_amb;
    std::string kolicina = "0";
    std::string roba = "100001";
};

// The header and the line answer their auto_id, or 0 with the transaction's error set when the insert fails.
// A header asked for posted (status 0) is inserted in preparation and posted by post_documents, once
// its rows are in: a posted document takes no more rows, whoever writes them.
long long insert_header(host::transaction& t, const purchase_header& h);
// Posts the headers of t asked for posted since the last call; false with t's error set on a refusal.
bool post_documents(host::transaction& t);
long long insert_line(host::transaction& t, const purchase_line& l);
// The document of the movement or allocation is named by dokument, vrsta and godina.
bool insert_crate(host::transaction& t, const crate_movement& c, const std::string& dokument,
                  const std::string& vrsta = "600", int godina = 2024);
bool insert_allocation(host::transaction& t, const pallet_allocation& a, const std::string& dokument,
                       const std::string& vrsta = "600", int godina = 2024);

}  // namespace otkup::testing
