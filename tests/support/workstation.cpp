/*
 * Opens the second connection and hands its errors to f_poruka; a failed connect fails the test,
 * and open work is rolled back before disconnecting.
 */
#include "support/workstation.h"

#include <gtest/gtest.h>

#include "host/services/messages.h"

namespace otkup::testing {

workstation::workstation(const std::string& conninfo) {
    tx_.set_reporter([](const std::string& m) { host::f_poruka(m); });
    if (!tx_.connect(conninfo)) ADD_FAILURE() << "connect: " << tx_.sqlerrtext;
}

workstation::~workstation() {
    tx_.rollback();
    tx_.disconnect();
}

}  // namespace otkup::testing
