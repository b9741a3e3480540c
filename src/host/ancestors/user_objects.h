#pragma once
// The host's user objects: the period fields, the partner, account and unit pickers, and the
// tooltip service.
#include <optional>
#include <string>

#include "host/db/date.h"
#include "host/ui/controls/controls.h"

namespace otkup::host {

class dw_control;

// A date field: em_dat1 holds the date as text in the workstation's short-date format; text
// written into em_3 (a date without separators, as f_dat_bez_sep gives it) becomes em_dat1's
// date. A from-field starts at dat1 (else the first of January), a to-field at dat2 (else today).
class u_date_field : public QWidget, public control {
    Q_OBJECT
public:
    u_date_field(QWidget* parent, std::string name, std::string caption, bool from);
    static_text* st_1 = nullptr;
    edit_mask* em_dat1 = nullptr;
    edit_mask* em_3 = nullptr;

    std::optional<date> date_value() const;
    void set_date(const std::optional<date>& d);
    std::string get_text() const override;
    void set_text(std::string_view t) override;

protected:
    void resizeEvent(QResizeEvent* e) override;
};

class u_od2 : public u_date_field {
    Q_OBJECT
public:
    u_od2(QWidget* parent, std::string name) : u_date_field(parent, std::move(name), "Od:", true) {}
};
class u_do2 : public u_date_field {
    Q_OBJECT
public:
    u_do2(QWidget* parent, std::string name) : u_date_field(parent, std::move(name), "Do:", false) {}
};
class u_od : public u_date_field {
    Q_OBJECT
public:
    u_od(QWidget* parent, std::string name) : u_date_field(parent, std::move(name), "Od:", true) {}
};
class u_do : public u_date_field {
    Q_OBJECT
public:
    u_do(QWidget* parent, std::string name) : u_date_field(parent, std::move(name), "Do:", false) {}
};

// A code picker: the code typed in its edit is checked when the user leaves it (a code that
// is none opens the check's pick list) and its name shows beside it.
class u_code_picker : public QWidget, public control {
    Q_OBJECT
public:
    using code_check_fn = std::string (*)(std::string_view);
    using name_fn = std::string (*)(std::string_view);
    u_code_picker(QWidget* parent, std::string name, std::string caption, std::string edit_name, int width,
                  code_check_fn check, name_fn label_of);
    static_text* st_1 = nullptr;
    edit_mask* edit = nullptr;
    static_text* st_naziv = nullptr;
    std::string get_text() const override;
    void set_text(std::string_view t) override;
    // Checks the code in the edit as leaving it does.
    void run_check();
    std::function<void()> on_modified;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    code_check_fn check_;
    name_fn label_of_;
    std::string held_;
};

class u_komitent : public u_code_picker {
    Q_OBJECT
public:
    u_komitent(QWidget* parent, std::string name);
    edit_mask* em_komitent = nullptr;
};

class u_kon_kom : public u_code_picker {
    Q_OBJECT
public:
    u_kon_kom(QWidget* parent, std::string name);
    edit_mask* em_konto = nullptr;
};

class u_rj : public u_code_picker {
    Q_OBJECT
public:
    u_rj(QWidget* parent, std::string name);
    edit_mask* em_rj = nullptr;
};

// Tooltips of data view controls.
class n_tooltip {
public:
    // Registers the control (a non-empty text becomes its tooltip); answers the tool's id.
    int of_addtool(dw_control& dw, std::string_view text, int flags);

private:
    int next_ = 0;
};

}  // namespace otkup::host
