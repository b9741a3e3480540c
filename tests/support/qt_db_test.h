#pragma once
// Base for suites that open windows over their own database: the one QApplication first, then
// the suite's database.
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

}  // namespace otkup::testing
