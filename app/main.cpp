// The host application: connects the transaction, opens the frame and the module's main window.
#include <QApplication>

#include "host/db/transaction.h"
#include "host/services/messages.h"
#include "host/ancestors/startup.h"
#include "host/ui/frame/w_proba_frame.h"
#include "host/ui/frame/window.h"

using namespace otkup::host;

// Runs start-up in order: host services, then the database connection from the first argument
// (empty without one), then the frame and main window. A failed connection shows the database's
// error text and exits with 1; otherwise the frame closes before the connection does.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("otkup");
    install_host_services();
    std::string conninfo = argc > 1 ? argv[1] : "";
    if (!connect_database(conninfo)) {
        f_poruka("Nije moguće povezivanje sa bazom:\n" + sqlca().sqlerrtext);
        return 1;
    }
    open_frame()->set_main_window("w_otkup_glavni");
    w_proba_frame()->open_main_window();
    int rc = app.exec();
    close_frame();
    sqlca().disconnect();
    return rc;
}
