// The host application: connects the transaction, opens the frame and the module's main window.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include "host/db/transaction.h"
#include "host/ui/w_proba_frame.h"

using namespace otkup::host;

namespace {
// Asks for the password only when the server wants one; it is never stored or logged.
std::optional<std::string> ask_password(const std::string& reason) {
    QDialog d;
    d.setWindowTitle("Prijava na bazu podataka");
    auto* form = new QFormLayout(&d);
    form->addRow(new QLabel(QString::fromStdString(reason).trimmed()));
    auto* pass = new QLineEdit;
    pass->setEchoMode(QLineEdit::Password);
    form->addRow("Lozinka:", pass);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(box);
    QObject::connect(box, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    std::string p = pass->text().toStdString();
    pass->clear();
    return p;
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("otkup");
    std::string conninfo = argc > 1 ? argv[1] : "";
    if (!sqlca().connect(conninfo, ask_password)) {
        QMessageBox::critical(nullptr, "Otkup", QString::fromStdString("Nije moguće povezivanje sa bazom:\n" + sqlca().sqlerrtext));
        return 1;
    }
    sqlca().set_reporter([](const std::string& m) {
        QMessageBox::warning(QApplication::activeWindow(), "Otkup", QString::fromStdString(m));
    });
    auto* frame = new w_proba_frame_t;
    w_proba_frame() = frame;
    frame->show();
    int rc = app.exec();
    delete frame;
    w_proba_frame() = nullptr;
    sqlca().disconnect();
    return rc;
}
