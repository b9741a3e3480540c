#pragma once
// The host's tests and code checks. A code check takes the typed code and answers the code
// when it is one (without leading and trailing blanks), else the code picked in its pick list;
// a pick list left without a choice answers what the field held. An empty text is answered
// as it is. A lookup that fails with a database error is reported and does not pass.
#include <string>
#include <string_view>

namespace otkup::host {

// Makes sure the connection is usable (reconnecting when it was lost): 1 = usable, -1 = not
// (reported).
int check_connection();
// 1 = sounds are on (the program's setting "zvuci"), else 0.
int check_zvuci();
// True when the text is a date in the workstation's short-date format or as yyyy-mm-dd, of a
// year from 1900 to 2099.
bool check_datum(std::string_view text);

std::string check_kom(std::string_view code);          // partners (kom_sif)
std::string check_rj(std::string_view code);           // units (rj)
std::string check_roba(std::string_view code);         // goods (rob_sif)
std::string check_konto_dob(std::string_view code);    // partner accounts (kon_plan.kom_konto)
std::string check_konto_kom(std::string_view code);    // partner accounts (kon_plan.kom_konto)
std::string check_kon_rob_vp(std::string_view code);   // goods accounts (kon_plan.rob_konto)
std::string check_tip_rj(std::string_view code);       // unit types (tip_rj)
std::string check_tip_rob(std::string_view code);      // goods types (tip_rob)

// The name of a code, for the pickers' labels ("" when there is none).
std::string partner_label(std::string_view code);
std::string rj_label(std::string_view code);
std::string account_label(std::string_view code);

}  // namespace otkup::host
