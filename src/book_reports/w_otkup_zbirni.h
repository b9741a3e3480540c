#pragma once
// The summary purchase list of one producer for a period ("Zbirni otkupni list - PDV
// priznanica"): the goods delivered with VAT, the advances in goods, services and cash, the
// credit notes, the total advance and the amount to pay out.
#include <optional>
#include <string>
#include <string_view>

#include "book_reports/book_queries.h"
#include "host/dataview/layout.h"
#include "host/ancestors/user_objects.h"
#include "host/ancestors/w_pregled.h"

namespace otkup {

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
