/*
 * Turns a setup value into a working report window, so a plain period report needs no class of its
 * own.
 */
#include "host/ancestors/period_report_window.h"

namespace otkup::host {

// The base is initialised before setup_, so class_name is read before s is moved from.
period_report_window::period_report_window(setup s) : w_pregled(s.class_name), setup_(std::move(s)) {}

void period_report_window::create() {
    w_pregled::create();
    set_title(setup_.title);
    dw_1->set_data_object(setup_.report);
    if (!setup_.dw_2_report.empty()) dw_2->set_data_object(setup_.dw_2_report);
}

void period_report_window::cb_obradi_clicked() {
    w_pregled::cb_obradi_clicked();
    dw_1->retrieve(retrieval_arguments());
}

std::vector<value> period_report_window::retrieval_arguments() const {
    std::vector<value> args{value(dat1), value(dat2)};
    args.insert(args.end(), setup_.more_arguments.begin(), setup_.more_arguments.end());
    return args;
}

}  // namespace otkup::host
