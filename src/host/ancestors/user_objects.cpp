/*
 * Builds the composite input fields of the host's windows: a date field and a code picker with its
 * three variants, plus a small tooltip registry. Each composite owns its child controls as Qt
 * children, passes focus to its edit and lays the children out again on every resize. In a picker,
 * entering the edit remembers the current code, and a modification runs the check, which rewrites
 * the edit, the remembered code and the name before the owner's handler is called.
 */
#include "host/ancestors/user_objects.h"

#include <QResizeEvent>

#include "host/services/checks.h"
#include "host/services/sql_text.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/controls/layout_units.h"
#include "host/ui/frame/window.h"

namespace otkup::host {

u_date_field::u_date_field(QWidget* parent, std::string name, std::string caption, bool from)
    : QWidget(parent), control(this, std::move(name)) {
    st_1 = new static_text(this, "st_1");
    st_1->set_text(caption);
    em_dat1 = new edit_mask(this, "em_dat1");
    em_dat1->set_date_mask();
    em_3 = new edit_mask(this, "em_3");
    em_3->set_mask("########");
    em_3->hide();
    setFocusProxy(em_dat1);
    watch_focus_of(em_dat1);
    // text written into em_3 (by code or typed) sets the date
    connect(em_3, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Runs on every change of the text; while it does not yet form a date, em_dat1 keeps its
        // previous one.
        if (auto d = date_without_separators(t.toStdString())) em_dat1->set_date(*d);
    });
    if (from) set_date(dat1 ? *dat1 : date::from_ymd(date::today().year(), 1, 1));
    else set_date(dat2 ? *dat2 : date::today());
    resize(units::x_px(700), units::y_px(88));
}

std::optional<date> u_date_field::date_value() const { return em_dat1->date_value(); }
void u_date_field::set_date(const std::optional<date>& d) { em_dat1->set_date(d); }
std::string u_date_field::get_text() const { return em_dat1->get_text(); }
void u_date_field::set_text(std::string_view t) { em_dat1->set_text(t); }

void u_date_field::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    int h = height();
    // The caption takes a third of the width but at most 150 units: at the initial 700, a third is
    // about 233, so it gets 150 and the date the remaining 550.
    int label = std::min(width() / 3, units::x_px(150));
    st_1->setGeometry(0, 0, label, h);
    em_dat1->setGeometry(label, 0, width() - label, h);
}

// ---------------------------------------------------------------------------------------------

u_code_picker::u_code_picker(QWidget* parent, std::string name, std::string caption, std::string edit_name,
                             int width, code_check_fn check, name_fn label_of)
    : QWidget(parent), control(this, std::move(name)), check_(check), label_of_(label_of) {
    st_1 = new static_text(this, "st_1");
    st_1->set_text(caption);
    edit = new edit_mask(this, std::move(edit_name));
    edit->setMaxLength(width);
    st_naziv = new static_text(this, "st_naziv");
    setFocusProxy(edit);
    watch_focus_of(edit);
    // what the edit held when the user entered it is what a pick list left alone answers
    edit->on_getfocus = [this] { held_ = edit->get_text(); };
    edit->on_modified = [this] { run_check(); };
    resize(units::x_px(1400), units::y_px(88));
}

std::string u_code_picker::get_text() const { return edit->get_text(); }

// Sets the text and the fallback code without checking: the name beside the edit stays as it was
// and on_modified is not called. Call run_check afterwards when those are needed.
void u_code_picker::set_text(std::string_view t) {
    edit->set_text(t);
    held_ = std::string(t);
}

void u_code_picker::run_check() {
    std::string code;
    {
        // The previous code is offered as the fallback only while the check runs; the inner block
        // ends the scope before the edit is rewritten.
        pick_fallback_scope scope(held_);
        code = check_(edit->get_text());
    }
    edit->set_text(code);
    // The accepted code becomes the next fallback, so a second check without leaving the edit does
    // not return to an older one.
    held_ = code;
    if (label_of_) st_naziv->set_text(label_of_(code));
    // Called last, so the handler already sees the checked code and its name.
    if (on_modified) on_modified();
}

void u_code_picker::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    int h = height();
    // At the initial 1400 a quarter is 350, so the caps apply: caption 260, code 300, and the name
    // starts at 580 with 820 left.
    int label = std::min(width() / 4, units::x_px(260));
    int code = std::min(width() / 4, units::x_px(300));
    st_1->setGeometry(0, 0, label, h);
    edit->setGeometry(label, 0, code, h);
    // In a widget narrower than twice the gap the remainder would be negative; it is held at 0.
    st_naziv->setGeometry(label + code + units::x_px(20), 0, std::max(0, width() - label - code - units::x_px(20)), h);
}

u_komitent::u_komitent(QWidget* parent, std::string name)
    : u_code_picker(parent, std::move(name), "Komitent:", "em_komitent", 6, check_kom, partner_label) {
    // A second name for the same edit, not another control; the other two pickers do likewise.
    em_komitent = edit;
}

u_kon_kom::u_kon_kom(QWidget* parent, std::string name)
    : u_code_picker(parent, std::move(name), "Konto:", "em_konto", 8, check_konto_kom, account_label) {
    em_konto = edit;
}

u_rj::u_rj(QWidget* parent, std::string name)
    : u_code_picker(parent, std::move(name), "Rj:", "em_rj", 4, check_rj, rj_label) {
    em_rj = edit;
}

int n_tooltip::of_addtool(dw_control& dw, std::string_view text, int) {
    // The view need not end in a zero byte, so its length is passed along. An empty text leaves an
    // existing tooltip in place.
    if (!text.empty()) dw.setToolTip(QString::fromUtf8(text.data(), qsizetype(text.size())));
    // Ids count from 1 within each n_tooltip; registering the same control again yields a new id.
    return ++next_;
}

}  // namespace otkup::host
