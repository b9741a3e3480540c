#include "host/ancestors/startup.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include "host/db/transaction.h"
#include "host/services/messages.h"
#include "host/ancestors/pick_lists.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/frame/settings.h"
#include "host/ui/frame/user_interface.h"
#include "host/ui/frame/w_proba_frame.h"
#include "host/ui/frame/window.h"

namespace otkup::host {

void install_host_services() {
    sqlca().set_reporter([](const std::string& m) { f_poruka(m); });
    dw_control::message_sink = [](const std::string& m) { f_poruka(m); };
    apply_workstation_locale();
    register_host_windows();
    end_reads_between_actions();
}

void end_reads_between_actions() {
    // The event loop is about to wait for the user: a transaction that only read ends here.
    // While a list reads its rows in pieces the loop is busy with them, not waiting.
    static bool connected = false;
    auto* d = QCoreApplication::instance() ? QAbstractEventDispatcher::instance() : nullptr;
    if (connected || !d) return;
    connected = true;
    QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [] {
        if (!sqlca().fetching()) sqlca().end_read_only();
    });
}

bool connect_database(const std::string& conninfo) {
    return sqlca().connect(conninfo, [](const std::string& reason) { return ui().password(reason); });
}

w_proba_frame_t* open_frame() {
    if (!w_proba_frame()) {
        auto* frame = new w_proba_frame_t;
        w_proba_frame() = frame;
        win_menu = frame->window_menu_position();
        frame->show();
    }
    return w_proba_frame();
}

void close_frame() {
    delete w_proba_frame();
    w_proba_frame() = nullptr;
}

}  // namespace otkup::host
