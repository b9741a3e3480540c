#pragma once
// Rows of a purchase document for tests, written through a transaction with bound parameters:
// the header, a line, a crate movement of a line and a pallet allocation of a line. Each answers
// what it wrote (an auto_id where the table has one) and leaves committing to the caller.
#include <string>

#include "host/db/transaction.h"

namespace otkup::testing {

struct purchase_header {
    std::string dokument;
    std::string vrsta = "600";
    int godina = 2024;
    std::string datum = "2024-07-15";
    // empty: "<dokument>/<vrsta>"
    std::string nalog;
    std::string rj = "PR01";
    std::string konto = "4354";
    std::string konto_rob = "1320";
    std::string komitent = "K00004";
    std::string u_pdv = "1";
    int status = 1;
    int radi_se_raspored = 1;
};

struct purchase_line {
    std::string dokument;
    std::string vrsta = "600";
    int godina = 2024;
    std::string roba = "100001";
    std::string jm = "kg";
    std::string t = "2";
    std::string stopa = "10";
    std::string bruto = "0";
    // null when absent
    const char* ostalo_tara = "0";
    std::string kolicina = "0";
    std::string cena = "0";
};

// A crate movement brought back on a line, dated and partnered as the line's document.
struct crate_movement {
    long long line = 0;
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

// Each answers 0 and leaves the transaction's error set when the insert fails.
long long insert_header(host::transaction& t, const purchase_header& h);
long long insert_line(host::transaction& t, const purchase_line& l);
// The document of the movement or allocation is named by dokument, vrsta and godina.
bool insert_crate(host::transaction& t, const crate_movement& c, const std::string& dokument,
                  const std::string& vrsta = "600", int godina = 2024);
bool insert_allocation(host::transaction& t, const pallet_allocation& a, const std::string& dokument,
                       const std::string& vrsta = "600", int godina = 2024);

}  // namespace otkup::testing
