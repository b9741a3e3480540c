/*
 * Lays out two pickers over the period fields and feeds the chosen partner and period to the
 * inherited report run. create() builds and places the controls, open() fills in the account from
 * the settings, and f_obradi() lets other code set the pickers and start the report as the button
 * would. The fields are the source of the partner argument, so they must be filled before the run
 * starts.
 */
#include "shell/partner_report_window.h"

#include <optional>
#include <utility>

#include "host/db/transaction.h"
#include "host/services/sql_text.h"
#include "host/ui/controls/layout_units.h"
#include "shell/lookups.h"

namespace otkup {

using namespace otkup::host;

// The order is only stored here; create() reads it when it places the pickers.
partner_report_window::partner_report_window(std::string class_name, std::string title, std::string report,
                                             pickers order)
    : period_report_window({.class_name = std::move(class_name),
                            .title = std::move(title),
                            .report = std::move(report),
                            .dw_2_report = "d_kom_kr1"}),
      order_(order) {}

void partner_report_window::create() {
    // The ancestor's create comes first because the period fields, buttons, group box and dw_1
    // placed below are its controls.
    period_report_window::create();
    // the upper picker is made first, so the pickers stand in the order they are reached
    auto add_partner = [this](int y, int tab) {
        uo_komitent = add<u_komitent>("uo_komitent");
        uo_komitent->place(50, y, 1450, 88);
        uo_komitent->tab_order = tab;
    };
    auto add_account = [this](int y, int tab) {
        uo_konto = add<u_kon_kom>("uo_konto");
        uo_konto->place(50, y, 1450, 88);
        uo_konto->tab_order = tab;
    };
    // Rows are 100 units apart and 88 high: pickers at 40 and 140, period at 240. The period row
    // ends at 328, inside the group box, which ends at 350, and dw_1 starts at 380.
    if (order_ == pickers::partner_on_top) {
        add_partner(40, 1);
        add_account(140, 2);
    } else {
        add_account(40, 1);
        add_partner(140, 2);
    }
    uo_1->place(50, 240, 700, 88);
    uo_1->tab_order = 3;
    uo_2->place(800, 240, 700, 88);
    uo_2->tab_order = 4;
    gb_1->place(18, 0, 1560, 350);
    cb_obradi->place(1650, 236, 402, 112);
    cb_obradi->tab_order = 5;
    cb_stampaj->place(2080, 236, 402, 112);
    cb_stampaj->tab_order = 6;
    cb_1->place(3150, 236, 402, 112);
    cb_1->tab_order = 7;
    // setGeometry takes pixels, hence the conversion; place() and resize_to() are given layout
    // units.
    dw_1->setGeometry(units::x_px(18), units::y_px(380), units::x_px(3557), units::y_px(1580));
    resize_to(3611, 2000);
}

void partner_report_window::open() {
    period_report_window::open();
    otkup_kon_kom = sistem_value(sqlca(), "otkupm_kon_kom").str();
    uo_konto->em_konto->set_text(otkup_kon_kom);
}

std::vector<value> partner_report_window::retrieval_arguments() const {
    return {value(uo_komitent->em_komitent->get_text()), value(dat1), value(dat2)};
}

int partner_report_window::f_obradi(std::string_view kon, std::string_view kom) {
    std::string naziv = partner_name(sqlca(), kom).str();
    uo_konto->em_konto->set_text(kon);
    uo_komitent->em_komitent->set_text(kom);
    uo_komitent->st_naziv->set_text(naziv);
    // the report period as last set, also over a date typed meanwhile (em_3 takes a text only
    // when it changes); without one the fields keep what they show
    using period_field = std::pair<u_date_field*, std::optional<date>>;
    // Both pairs are built before the loop starts, so dat2 is already copied when uo_1 is changed,
    // and nothing that change sets off can alter the date meant for uo_2.
    for (auto [field, d] : {period_field{uo_1, dat1}, period_field{uo_2, dat2}}) {
        field->em_3->set_text("");
        field->em_3->set_text(f_dat_bez_sep(d));
    }
    cb_obradi_clicked();
    return 1;
}

}  // namespace otkup
