#include "shell/stru_azur_otkup_amb.h"

#include <QApplication>

#include "host/ui/controls/controls.h"
#include "host/ui/dw_control/dw_control.h"

namespace otkup {

using namespace otkup::host;

namespace {

// 1 when the control that has the focus lies directly on a window titled as one of the VAT
// books; a control on a tab page or inside a user object does not count.
int kpdv_prozor() {
    QWidget* f = QApplication::focusWidget();
    QWidget* c = f;
    while (c && !dynamic_cast<control*>(c) && !qobject_cast<dw_control*>(c)) c = c->parentWidget();
    if (!c) return 0;
    QWidget* parent = c->parentWidget();
    window* w = parent ? window_of(parent) : nullptr;
    if (!w || w->widget() != parent) return 0;
    const std::string t = w->title();
    return t == "Knjiga ulaznih računa" || t == "Knjiga izlaznih računa" ? 1 : 0;
}

}  // namespace

int f_dodaj_otkup(stru_azur_otkup_amb stru, const std::any& /*kljuc*/, std::string_view s_azuriraj,
                  window_ref& w_window) {
    stru.izbor = 1;
    int kpdv = kpdv_prozor();
    if (!stru.dw) {
        // without the caller's grid the child form could neither be positioned nor re-read
        qWarning("f_dodaj_otkup: the record carries no grid; nothing opened");
        return 0;
    }
    red = stru.dw->get_row();
    const std::string dataobject = stru.dw->data_object();
    if ((dataobject != "d_pdvu" && dataobject != "d_pdvi") || kpdv == 1) {
        if (window* w = open_sheet(s_azuriraj, stru, 2)) w_window = w;
    }
    return 0;
}

const stru_azur_otkup_amb* received_stru_azur_otkup_amb() {
    return std::any_cast<stru_azur_otkup_amb>(&message.object_parm);
}

}  // namespace otkup
