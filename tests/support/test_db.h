#pragma once
// Each test suite gets a fresh database copied from the template that scripts/test.sh built.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/db/transaction.h"

namespace otkup::testing {

// Connection string of the throwaway cluster for `dbname`, as a workstation's clerk login: the
// program's code runs with a clerk's rights.
std::string conninfo(const std::string& dbname);
// The same as the cluster's superuser, for setting up and inspecting.
std::string admin_conninfo(const std::string& dbname);
// Creates `name` from the template (dropping an older one); returns its connection string.
std::string create_database(const std::string& name);
void drop_database(const std::string& name);
// Runs SQL on a separate superuser connection (for setting up or inspecting from "another user").
std::string admin_exec(const std::string& dbname, const std::string& sql);
// Runs a test's own DDL (probe tables of the platform's tests) as the superuser and lets the clerk
// use what it made: the tables and sequences of schema public that the schema's owner does not own.
void test_tables(const std::string& dbname, const std::string& sql);

// Base for suites that work through sqlca on their own database.
class db_test : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // The suite's database name.
    static const std::string& db_name();
    static const std::string& db_conninfo();

protected:
    void SetUp() override;
    void TearDown() override;
    // Messages sqlca reported during the test.
    std::vector<std::string> reported;
    // A superuser connection to the suite's database, for set-up a clerk may not do (registers of
    // the rest of the application, rows under posted documents); closed after the test.
    host::transaction& setup_tx();

private:
    std::unique_ptr<host::transaction> setup_;
};

}  // namespace otkup::testing
