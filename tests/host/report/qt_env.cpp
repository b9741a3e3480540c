// The report tests measure fonts and paint: they need an application object.
#include <QApplication>
#include <gtest/gtest.h>

namespace {
struct qt_environment : ::testing::Environment {
    void SetUp() override {
        if (qApp) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_host_report";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
};
const auto* env = ::testing::AddGlobalTestEnvironment(new qt_environment);
}  // namespace
