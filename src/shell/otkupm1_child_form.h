#pragma once
// The opening shared by a purchase line's child forms: the crate movement w_otkup_amb_d and the
// pallet allocation w_otkupm1_palete_d. Both derive from otkupm1_child_form, which replaces the
// host form's open; each descendant only names its copy of the record and fills its new row.
//
// The forms keep references to controls of the purchase-line form (the record's dw and dw1).
// Those references are cleared when the line form's controls go away, so a child form that
// outlives its caller never touches it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QPointer>

#include "host/dataview/data_view_def.h"
#include "host/ancestors/w_azur1.h"
#include "shell/stru_azur_otkup_amb.h"

namespace otkup {

// The title suffix: "- " in front of a naslov that is not blank; a blank one as it is.
std::string child_form_suffix(std::string_view naslov);

// The workstation's short-date pattern ("dd.MM.yyyy", "d.M.yy", "yyyy-MM-dd"; d, M, y with one
// separator) turned into the display / edit picture of our data views ("dd.mm.yyyy"). Anything
// that is not such a pattern (empty, other letters, quotes, two separators) gives "dd.mm.yyyy".
std::string short_date_picture(std::string_view workstation_pattern);

// A copy of `def` whose date columns (not date-time) show and take dates in `picture`.
std::shared_ptr<const host::data_view_def> with_date_picture(const host::data_view_def& def,
                                                            std::string_view picture);

// Where the opening's beep goes (QApplication::beep unless a test replaced it).
std::function<void()>& child_form_beep();

class otkupm1_child_form : public host::w_azur1 {
    Q_OBJECT
public:
    explicit otkupm1_child_form(std::string class_name);

    long m_otkupm1_auto_id = 0;  // the purchase line

    // The opening, in place of the host form's: disables "Snimi"; takes the record from the
    // message object (a stru_azur_otkup_amb; a host stru_azur gives only dw, dw1, izbor and
    // naslov) and destroys the message's copy; binds and empties dw_1; registers it with the
    // tooltip service; titles the form " Nova stavka " / " Izmena stavke " + nas; appends a row
    // (izbor 1) or retrieves the caller's current row by kljuc (izbor 2, into host::arg); beeps
    // once when sounds are on; gives date columns the workstation's short date; puts the
    // database user into every column whose name contains "korisnik". No ue_postopen.
    void open() override;

    // The caller's grid (dw_parent) and record (dw1) while the line form is open, else null.
    host::dw_control* caller_grid() const { return grid_.data(); }
    host::dw_control* caller_record() const { return record_.data(); }

    // "Izlaz" of both forms: re-reads the caller's panel with the line key when the line form is
    // still open, then closes. Stores nothing.
    void leave_to_caller();
    // "Snimi" of both forms: a line whose document was posted meanwhile is not written (the
    // database lets a movement be corrected in place, which is the crate register's way, not
    // this form's); the user is told and the form turns read-only.
    void cb_ok_clicked() override;

protected:
    // The frame both forms share: their size, the group box round dw_1, and the two buttons.
    void lay_out_frame();
    // The form's own copy of the record (stru_amb, pal_stru).
    virtual stru_azur_otkup_amb& record() = 0;
    // Right after the record's fields were taken (the allocation form copies more of them).
    virtual void record_taken() {}
    // izbor 1: right after the row was appended, before the beep.
    virtual void new_row_appended(long /*row*/) {}
    // izbor 1: at the end of the opening, after the column pass.
    virtual void new_row_opened(long /*row*/) {}

private:
    void take_record();
    void column_pass();
    void watch_caller();

    QPointer<host::dw_control> grid_;
    QPointer<host::dw_control> record_;
};

}  // namespace otkup
