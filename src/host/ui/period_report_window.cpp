/*
 * Runs a period report on top of w_pregled: `spec_` supplies the title and data objects in create,
 * and the cb_obradi click retrieves dw_1.
 */
#include "host/ui/period_report_window.h"

namespace otkup::host {

// The base reads class_name before `s` is moved into spec_.
period_report_window::period_report_window(spec s) : w_pregled(s.class_name), spec_(std::move(s)) {}

void period_report_window::create() {
    w_pregled::create();
    set_title(spec_.title);
    dw_1->set_data_object(spec_.report);
    if (!spec_.dw_2_report.empty()) dw_2->set_data_object(spec_.dw_2_report);
}

void period_report_window::cb_obradi_clicked() {
    w_pregled::cb_obradi_clicked();
    // Runs after the ancestor's handler, so a period set there is used.
    dw_1->retrieve(retrieval_arguments());
}

std::vector<value> period_report_window::retrieval_arguments() const {
    std::vector<value> args{value(dat1), value(dat2)};
    args.insert(args.end(), spec_.more_arguments.begin(), spec_.more_arguments.end());
    return args;
}

}  // namespace otkup::host
