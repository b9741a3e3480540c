/*
 * Declares the main window together with the table that drives its report list. create() fills the
 * list from the first half of each pair in report_items, and ddlb_izvestaji_selectionchanged()
 * uses the second half as the class to open, so the table is the one place to edit when a report
 * is added. The control pointers are set in create() and then used by the other methods.
 */
#pragma once
// The module's main window: ten buttons and the report list open the module's windows as
// sheets of the frame, without a parameter.
#include <array>
#include <string_view>
#include <utility>

#include "host/ui/controls/controls.h"
#include "host/ancestors/w_dijalog.h"

namespace otkup {

class w_otkup_glavni : public host::w_dijalog {
public:
    w_otkup_glavni();

    // The report list's items, in their stored order, and the window each opens.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> report_items{{
        {"Ambalaža po komitentima - zbirno", "w_amb_po_komitentu"},
        {"Roba po komitentima - zbirno", "w_otkup_promet_robe_po_komitentima"},
        {"Roba po komitentu - pojedinačno", "w_otkup_promet_robe_po_komitentu_detail"},
        {"Ambalaža po komitentu - pojedinačno", "w_amb_po_komitentu_detail"},
        {"Ambalaža bez otkupljivača", "w_amb_bez_otkupljivaca"},
        {"Ukupno ambalaža bez otkupljivača", "w_uku_amb_bez_otkupljivaca"},
        {"Ukupno ambalaža - otkupljivači", "w_uku_amb_otkupljivaci"},
        {"Ukupan promet robe - zbirno", "w_otkup_promet_robe_zbirno"},
        {"Uporedni - otkupljivači i proizvodjači - po datumu i rj", "w_otkup_uporedni_opsti"},
        {"Kartice ambalaže", "w_otkup_kartica_ambalaze"},
        {"Izveštaj o obradjenoj robi", "w_otkup_obr_rob_izv"},
        {"Uporedni - otkupljivači i proizvodjači - po robi", "w_otkup_uporedni_opsti_zb"},
        {"Proizvodjači - teren po komitentima", "w_proizvodjaci_teren_po_komitentima"},
        {"Palette- zartvorene - koriscene", "w_palete_zatvorene_koriscene"},
    }};

    // These pointers are null until create() has run. cb_ok and cb_cancel are not among them,
    // since they come from the ancestor.
    host::button* cb_1 = nullptr;
    host::button* cb_2 = nullptr;
    host::button* cb_3 = nullptr;
    host::button* cb_4 = nullptr;
    host::static_text* st_time = nullptr;
    host::button* cb_5 = nullptr;
    host::button* cb_podesavanje = nullptr;
    host::button* cb_6 = nullptr;
    host::drop_down_list_box* ddlb_izvestaji = nullptr;
    host::static_text* st_1 = nullptr;
    host::button* cb_7 = nullptr;
    host::button* cb_8 = nullptr;
    host::button* cb_9 = nullptr;

    void create() override;
    void open() override;
    void timer() override;
    // The index is ignored; the text of the control decides what opens.
    void ddlb_izvestaji_selectionchanged(int index);

private:
    // Writes through st_time without a null check, so it must run after create().
    void show_time();
};

}  // namespace otkup
