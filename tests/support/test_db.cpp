/*
 * Gives each test suite a PostgreSQL database of its own and drops it when the suite ends. The
 * suite hook creates the database and keeps its name and connection string in two function-local
 * statics, from which the per-test hooks connect the shared sqlca. Each test starts and ends with
 * a rollback, so uncommitted rows do not reach the next test, while committed ones stay until the
 * suite's database is dropped. Administrative SQL runs on short-lived superuser connections, apart
 * from sqlca.
 */
#include "support/test_db.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace otkup::testing {
namespace {
// A variable that is set but empty counts as unset and gives the fallback.
std::string env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}
std::string& suite_db() {
    static std::string s;
    return s;
}
std::string& suite_conn() {
    static std::string s;
    return s;
}

// Doubles embedded quotes, so a"b becomes "a""b"; the quoting also keeps the letter case.
std::string quote_ident(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

// The one suite whose rows stay pending on sqlca, uncommitted, with the triggers skipped (the
// purchase form reads a posted document inserted that way): it runs the program's code as the
// superuser. Every other suite runs it as the clerk login.
const char* const k_superuser_suites[] = {
    "purchase_print",
};
}  // namespace

static std::string connect_as(const std::string& user, const std::string& dbname) {
    std::string host = env("OTKUP_TEST_HOST", "");
    // Without a host, libpq would fall back to its own default server, so the run stops here.
    if (host.empty()) throw std::runtime_error("OTKUP_TEST_HOST is not set: run the tests with scripts/test.sh");
    return "host=" + host + " user=" + user + " dbname=" + dbname;
}

std::string conninfo(const std::string& dbname) { return connect_as(env("OTKUP_TEST_CLERK", "otkup_radnik"), dbname); }

std::string admin_conninfo(const std::string& dbname) { return connect_as(env("OTKUP_TEST_USER", "postgres"), dbname); }

std::string admin_exec(const std::string& dbname, const std::string& sql) {
    PGconn* c = PQconnectdb(admin_conninfo(dbname).c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish, which a failed
        // connection needs too.
        std::string e = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error(e);
    }
    // The string may hold several statements; PQexec returns the last result, so `out` is the
    // first value of that one.
    PGresult* r = PQexec(c, sql.c_str());
    std::string out;
    auto st = PQresultStatus(r);
    if (st == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0) out = PQgetvalue(r, 0, 0);
    std::string err = (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) ? "" : PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    if (!err.empty()) throw std::runtime_error(err);
    return out;
}

void test_tables(const std::string& dbname, const std::string& sql) {
    admin_exec(dbname, sql + ";"
        " DO $$ DECLARE r record; BEGIN"
        " FOR r IN SELECT c.oid::regclass AS t, c.relkind FROM pg_class c"
        "  WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'S')"
        "    AND pg_get_userbyid(c.relowner) <> 'otkup_owner' LOOP"
        "  EXECUTE format(CASE WHEN r.relkind = 'S' THEN 'GRANT ALL ON SEQUENCE %s TO otkup_clerk'"
        "                 ELSE 'GRANT ALL ON %s TO otkup_clerk' END, r.t);"
        " END LOOP; END $$");
}

std::string create_database(const std::string& name) {
    drop_database(name);
    // Sent alone because CREATE DATABASE cannot run inside a transaction block.
    admin_exec("postgres", "CREATE DATABASE " + quote_ident(name) + " TEMPLATE " +
                               quote_ident(env("OTKUP_TEST_TEMPLATE", "otkup_template")));
    return conninfo(name);
}

void drop_database(const std::string& name) {
    admin_exec("postgres", "DROP DATABASE IF EXISTS " + quote_ident(name) + " WITH (FORCE)");
}

void db_test::SetUpTestSuite() {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_suite();
    // The process id keeps parallel runs apart: suite Purchase_Print in process 4242 gets
    // t_purchase_print_4242.
    std::string name = std::string("t_") + info->name() + "_" + std::to_string(getpid());
    for (auto& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    suite_db() = name;
    suite_conn() = create_database(name);
    for (const char* s : k_superuser_suites)
        if (info->name() == std::string(s)) suite_conn() = admin_conninfo(name);
}

void db_test::TearDownTestSuite() {
    // SetUp connects only when sqlca is not connected, so a link left open would carry over into
    // the next suite.
    host::sqlca().disconnect();
    drop_database(suite_db());
}

const std::string& db_test::db_name() { return suite_db(); }
const std::string& db_test::db_conninfo() { return suite_conn(); }

void db_test::SetUp() {
    auto& t = host::sqlca();
    t.set_reporter([this](const std::string& m) { reported.push_back(m); });
    if (!t.connected() && !t.connect(suite_conn())) FAIL() << "connect: " << t.sqlerrtext;
    t.rollback();
}

void db_test::TearDown() {
    auto& t = host::sqlca();
    t.rollback();
    // The reporter captures this fixture, so it must go before the fixture is destroyed.
    t.set_reporter({});
    setup_.reset();
}

host::transaction& db_test::setup_tx() {
    if (!setup_) {
        setup_ = std::make_unique<host::transaction>();
        if (!setup_->connect(admin_conninfo(db_name()))) throw std::runtime_error(setup_->sqlerrtext);
    }
    return *setup_;
}

}  // namespace otkup::testing
