#pragma once
// The one-partner report window: a period report with a partner picker and an account picker
// over the period fields. "Obradi" retrieves dw_1 with (the partner as typed, dat1, dat2); the
// account is shown only. dw_2 carries d_kom_kr1 and plays no part. The purchase report and the
// crate card are both of this shape; each keeps its own class name and data views.
#include <string>
#include <string_view>
#include <vector>

#include "host/ancestors/period_report_window.h"
#include "host/ancestors/user_objects.h"

namespace otkup {

class partner_report_window : public host::period_report_window {
    Q_OBJECT
public:
    // Which picker stands on top (tab position 1); the other is below it (tab position 2).
    enum class pickers { partner_on_top, account_on_top };

    partner_report_window(std::string class_name, std::string title, std::string report, pickers order);

    host::u_komitent* uo_komitent = nullptr;  // the partner whose report is shown
    host::u_kon_kom* uo_konto = nullptr;      // the account: shown only, no retrieval uses it
    std::string otkup_kon_kom;                // the settings' partner account

    void create() override;
    // After the ancestor's: the settings' partner account into the account picker.
    void open() override;

    // Shows partner `kom` (with account `kon`) for the report period dat1..dat2 and runs the
    // report. Returns 1.
    int f_obradi(std::string_view kon, std::string_view kom);

protected:
    std::vector<host::value> retrieval_arguments() const override;

private:
    pickers order_;
};

}  // namespace otkup
