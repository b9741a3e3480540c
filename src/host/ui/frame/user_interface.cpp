/*
 * Shows the program's messages, questions, password prompt, modal windows and print dialog with Qt
 * widgets. Callers reach them through ui(), which answers the implementation put in by set_ui, or
 * a built-in Qt one when none is installed. Dialogs made here take dialog_parent() as their owner
 * and block until the user has answered. The print dialog can also be opened by class name, and
 * that path ends in the same print call.
 */
#include "host/ui/frame/user_interface.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "host/report/print.h"
#include "host/ui/controls/controls.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/frame/structures.h"
#include "host/ui/frame/w_proba_frame.h"
#include "host/ui/frame/window.h"

namespace otkup::host {

namespace {

// The print dialog opens by its class name as a response window does, over a control or the
// print parameters (the control and its copies); the print hook shows it, or a test answers it.
const modal_registrar print_dialog{"w_print_dialog", [](std::any& parm) {
    dw_control* dw = nullptr;
    // Zero means no count was given, so print falls back on the control's print_copies: 3 there
    // gives 3, 0 gives 1. A stru_param left at its default brings 1, which wins over print_copies.
    int copies = 0;
    if (auto* p = std::any_cast<dw_control*>(&parm)) dw = *p;
    else if (auto* s = std::any_cast<stru_param>(&parm)) {
        dw = s->dw;
        copies = s->broj_kopija;
    }
    // The pointer form of any_cast yields null instead of throwing, so an empty or foreign
    // parameter ends here too, with no dialog shown.
    if (!dw) return false;
    ui().print(*dw, copies, dialog_parent());
    return true;
}};

class qt_ui : public user_interface {
public:
    void message(const std::string& text, bool long_text) override {
        if (!long_text) {
            QMessageBox::information(dialog_parent(), "Poruka", qs(text));
            return;
        }
        QDialog d(dialog_parent());
        d.setWindowTitle("Poruka");
        auto* lay = new QVBoxLayout(&d);
        auto* t = new QPlainTextEdit(qs(text));
        t->setReadOnly(true);
        lay->addWidget(t);
        auto* box = new QDialogButtonBox(QDialogButtonBox::Ok);
        QObject::connect(box, &QDialogButtonBox::accepted, &d, &QDialog::accept);
        lay->addWidget(box);
        d.resize(520, 320);
        d.exec();
    }

    int question(const std::string& text) override {
        QMessageBox box(QMessageBox::Question, "Pitanje", qs(text), QMessageBox::NoButton, dialog_parent());
        QPushButton* yes = box.addButton("&Da", QMessageBox::YesRole);
        QPushButton* no = box.addButton("&Ne", QMessageBox::NoRole);
        // Enter and Escape both land on "Ne", so only a deliberate "Da" answers 1.
        box.setDefaultButton(no);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? 1 : 0;
    }

    void run_modal(window& w) override {
        // A window whose container is not a QDialog is not run; the call returns at once.
        if (auto* d = qobject_cast<QDialog*>(w.container())) d->exec();
    }

    void print(dw_control& dw, int copies, QWidget* parent) override {
        report::open_print_dialog(dw.dv(), copies > 0 ? copies : std::max(1, dw.print_copies), parent);
    }

    std::optional<std::string> password(const std::string& reason) override {
        QDialog d(dialog_parent());
        d.setWindowTitle("Prijava na bazu podataka");
        auto* form = new QFormLayout(&d);
        form->addRow(new QLabel(qs(reason).trimmed()));
        auto* pass = new QLineEdit;
        pass->setEchoMode(QLineEdit::Password);
        form->addRow("Lozinka:", pass);
        auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        form->addRow(box);
        QObject::connect(box, &QDialogButtonBox::accepted, &d, &QDialog::accept);
        QObject::connect(box, &QDialogButtonBox::rejected, &d, &QDialog::reject);
        if (d.exec() != QDialog::Accepted) {
            pass->clear();
            return std::nullopt;
        }
        // every copy on the way is overwritten; the caller wipes the one it gets
        QString t = pass->text();
        pass->clear();  // t is now the only holder of the text
        QByteArray b = t.toUtf8();
        // OK on an empty field gives an empty string, which differs from the nullopt of a cancel.
        std::optional<std::string> p(std::in_place, b.constData(), size_t(b.size()));
        // data() detaches a shared QString, so the field had to be cleared first; otherwise the
        // zeros could go into a fresh copy.
        std::fill(t.data(), t.data() + t.size(), QChar(0));
        std::fill(b.data(), b.data() + b.size(), '\0');
        return p;
    }
};

user_interface*& current() {
    static user_interface* u = nullptr;
    return u;
}

}  // namespace

user_interface& ui() {
    static qt_ui qt;
    user_interface* u = current();
    return u ? *u : qt;
}

user_interface* set_ui(user_interface* u) {
    // Null here means the Qt one was in use, so handing the result back to set_ui restores the
    // earlier state. Ownership stays with the caller.
    user_interface* before = current();
    current() = u;
    return before;
}

QWidget* dialog_parent() {
    // A modal widget comes first so that a dialog opened from another dialog belongs to it.
    if (QWidget* m = QApplication::activeModalWidget()) return m;
    if (QWidget* a = QApplication::activeWindow()) return a;
    return w_proba_frame();
}

}  // namespace otkup::host
