#pragma once
// Base for suites that open windows over their own database: the one QApplication first, then
// the suite's database.
#include "host/ancestors/startup.h"
#include "host/ui/controls/layout_units.h"
#include "host/ui/frame/settings.h"
#include "support/qt_app.h"
#include "support/test_db.h"

namespace otkup::testing {

class qt_db_test : public db_test {
public:
    static void SetUpTestSuite() {
        qt_app();
        db_test::SetUpTestSuite();
    }
};

// Suites that lay windows out as a clerk's screen shows them: 96 dpi, dates as dd.MM.yyyy, and
// the host services that bring errors and refusals to the user. A suite closes its windows in
// its own TearDown before calling this one's.
class window_db_test : public qt_db_test {
protected:
    void SetUp() override {
        db_test::SetUp();
        host::units::set_dpi_override(96);
        host::set_program_setting(host::setting_short_date, "dd.MM.yyyy");
        host::install_host_services();
    }
    void TearDown() override {
        host::units::set_dpi_override(0);
        host::set_program_setting(host::setting_short_date, std::nullopt);
        db_test::TearDown();
    }
};

}  // namespace otkup::testing
