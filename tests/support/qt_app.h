#pragma once
// One QApplication for a test executable (widgets need it); offscreen unless told otherwise.
class QApplication;

namespace otkup::testing {
QApplication& qt_app();
}
