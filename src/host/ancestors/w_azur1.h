#pragma once
// The one-row edit form: dw_1 with "Snimi" and "Izlaz". Opened with a stru_azur in the message
// object (f_dodaj / f_izmeni, the list ancestor's "&Dodaj" / "I&zmeni"): mode 1 inserts an
// empty row, mode 2 retrieves the row whose `kljuc` is that of the caller's current row.
// "Snimi" saves (f_snimi) and keeps the form open; after a save the caller's grid shows the row.
#include <string>

#include <QPointer>

#include "host/ui/controls/controls.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/frame/form_events.h"
#include "host/ui/frame/structures.h"
#include "host/ancestors/user_objects.h"
#include "host/ui/frame/window.h"

namespace otkup::host {

class w_azur1 : public window, public form_events {
    Q_OBJECT
public:
    explicit w_azur1(std::string class_name = "w_azur1");

    dw_control* dw_1 = nullptr;
    button* cb_ok = nullptr;      // "Snimi"
    button* cb_cancel = nullptr;  // "Izlaz"

    int izbor = 0;                // 1 new row, 2 change
    // The caller's grid and record; null once the caller's controls are gone, so a form that
    // outlives its caller (or replaces open) never reaches into a closed window.
    QPointer<dw_control> dw_parent;
    QPointer<dw_control> dw1;
    stru_azur a_stru;
    std::string kljuc;            // key column of dw_1 and of the caller's grid
    std::string* form_key() override { return &kljuc; }
    long red1 = 0;                // the row of dw_1 (inserted in mode 1, retrieved in mode 2)
    long reds = 0;
    std::string nas;              // title suffix
    int ii_dwid = 0;
    n_tooltip inv_tooltip;
    long lred = 0;                // current row and column of dw_1
    std::string dwime;

    void create() override;
    // Takes the record, binds dw_1, inserts or retrieves its row, titles the form and queues
    // ue_postopen.
    void open() override;

    virtual void cb_ok_clicked();
    // The row can no longer be changed (its document was posted meanwhile): nothing more is
    // edited or saved in this form.
    virtual void set_view_only();
    virtual void cb_cancel_clicked();
    virtual void dw_1_getfocus() {}
    // Takes the text being typed, so that what follows sees it in the row.
    virtual void dw_1_losefocus();
    virtual void dw_1_downkey() {}
    virtual void dw_1_itemfocuschanged(long row, const std::string& column);

    // Positions the caller's grid on the row `dw` edited: the grid is read again first (when it
    // holds no unsaved changes), so a new row is there. Answers the row, 0 when not found.
    long f_parent_position(dw_control& dw, dw_control* parent, std::string_view key, int mode);
    // The statement f_parent_position re-reads the caller's grid with, if it will: a save sends
    // it after its commit, in the same round trip.
    std::vector<statement> parent_reread() const;
};

}  // namespace otkup::host
