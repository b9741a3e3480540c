#pragma once
// A report window of the period shape: a title and a report on the report ancestor w_pregled.
// "Obradi" runs the ancestor's step (period into dat1 / dat2, dw_1 and dw_2 bound) and then
// retrieves dw_1 with retrieval_arguments(); "Stampa" is the ancestor's (prints what dw_1 holds).
// dw_2 carries the data view it is given and plays no part in the report.
#include <string>
#include <vector>

#include "host/db/value.h"
#include "host/ancestors/w_pregled.h"

namespace otkup::host {

class period_report_window : public w_pregled {
    Q_OBJECT
public:
    struct setup {
        std::string class_name;
        std::string title;
        std::string report;                   // dw_1's data view
        std::vector<value> more_arguments{};  // after dat1 and dat2
        std::string dw_2_report{};            // dw_2's data view, none when empty
    };
    explicit period_report_window(setup s);

    // After the ancestor's: the title and the data views of dw_1 and dw_2.
    void create() override;
    // After the ancestor's: dw_1 retrieved with retrieval_arguments().
    void cb_obradi_clicked() override;

protected:
    // dat1, dat2 and the further arguments; a report that takes others in another order says so.
    virtual std::vector<value> retrieval_arguments() const;

    const setup& report_setup() const { return setup_; }

private:
    setup setup_;
};

}  // namespace otkup::host
