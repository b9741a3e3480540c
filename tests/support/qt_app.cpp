/*
 * Builds the process's QApplication on the first call and returns that same object afterwards;
 * argc and argv are static because Qt keeps referring to them.
 */
#include "support/qt_app.h"

#include <QApplication>

namespace otkup::testing {

QApplication& qt_app() {
    static int argc = 1;
    static char name[] = "otkup_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

}  // namespace otkup::testing
