#pragma once
// The summary purchase list of one producer for a period ("Zbirni otkupni list - PDV
// priznanica"): the goods delivered with VAT, the advances in goods, services and cash, the
// credit notes, the total advance and the amount to pay out.
#include <optional>
#include <string>
#include <string_view>

#include "host/db/date.h"
#include "host/db/decimal.h"
#include "host/dataview/layout.h"
#include "host/ancestors/user_objects.h"
#include "host/ancestors/w_pregled.h"

namespace otkup {

// The amounts of one run, all sums of stored amounts.
struct zbirni_amounts {
    host::decimal m_ot;         // posted purchases with VAT
    host::decimal m_usl;        // service invoices with status 0, with VAT
    host::decimal m_pla;        // cash paid (account 4354, charges)
    host::decimal u_knjizna;    // credit notes (odo_zad 3), value without VAT
    host::decimal u_pisma_pdv;  // their VAT
    host::decimal uku_ako() const { return m_pla; }
    host::decimal za_uplatu() const { return m_ot - uku_ako() + u_knjizna + u_pisma_pdv - m_usl; }
};

// Reads the amounts in one statement; nullopt when it failed (reported through of_check).
std::optional<zbirni_amounts> read_zbirni_amounts(std::string_view komitent, const std::optional<host::date>& d1,
                                                  const std::optional<host::date>& d2);

class w_otkup_zbirni : public host::w_pregled {
    Q_OBJECT
public:
    w_otkup_zbirni();

    host::u_komitent* uo_komitent = nullptr;
    std::string m_kom;  // the partner of the last run

    void create() override;
    // After the ancestor's step: the amounts for the partner as typed, then the print.
    void cb_obradi_clicked() override;
    void cb_stampaj_clicked() override;
    // Before each printed page: pages after the first carry no header.
    virtual void dw_1_printpage(int pagenumber, int copy, host::report::layout& page_layout);

    // Runs the list for partner `kom` over the report period dat1..dat2; `kon` is not used.
    int f_obradi(std::string_view kon, std::string_view kom);
};

}  // namespace otkup
