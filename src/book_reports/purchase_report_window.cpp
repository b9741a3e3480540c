/*
 * Holds the title, report name and further arguments given at construction until create() and the
 * "Obradi" handler apply them to dw_1.
 */
#include "book_reports/purchase_report_window.h"

#include "host/services/checks.h"

namespace otkup {

purchase_report_window::purchase_report_window(std::string class_name, std::string title, std::string report,
                                               std::vector<host::value> more_arguments)
    : w_pregled(std::move(class_name)),
      title_(std::move(title)),
      report_(std::move(report)),
      more_(std::move(more_arguments)) {}

void purchase_report_window::create() {
    w_pregled::create();
    set_title(title_);
    dw_1->set_data_object(report_);
}

void purchase_report_window::cb_obradi_clicked() {
    w_pregled::cb_obradi_clicked();
    // Arguments go by position: with one further argument X the list is dat1, dat2, X, so a report
    // has to declare the two period bounds first.
    std::vector<host::value> args{host::value(host::dat1), host::value(host::dat2)};
    args.insert(args.end(), more_.begin(), more_.end());
    dw_1->retrieve(args);
}

void purchase_report_window::cb_stampaj_clicked() {
    host::check_connection();
    host::open_modal("w_print_dialog", dw_1);
}

}  // namespace otkup
