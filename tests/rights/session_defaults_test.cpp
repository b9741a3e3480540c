// The server's and the role's defaults set otherwise than the code relies on: the connection sets
// its own, and the main paths (a number, a save, a posting, a reversal, a list with dates) work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/dataview/data_view.h"
#include "host/db/transaction.h"
#include "processing/processing_actions.h"
#include "purchase/purchase_actions.h"
#include "support/test_db.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;

// The defaults are stored in the server's catalog and outlive a connection, but a session reads
// them only when it starts. Each change therefore needs a new connection to be felt, and each test
// has to clear up after itself.
class session_defaults : public db_test {
protected:
    static std::string admin(const std::string& sql) { return admin_exec(db_name(), sql); }
    // This must name the login that the tested connection uses: the role's defaults are set for
    // it, and the posted row's korisnik is compared with it.
    static std::string login() {
        const char* c = std::getenv("OTKUP_TEST_CLERK");
        return c && *c ? c : "otkup_radnik";
    }
    // A role's setting within a database overrides the database's own, so both levels are cleared.
    // RESET ALL removes every setting stored at these two levels, not just those made here.
    void reset_defaults() {
        admin("ALTER DATABASE " + db_name() + " RESET ALL");
        admin("ALTER ROLE " + login() + " IN DATABASE " + db_name() + " RESET ALL");
    }
    // Runs also when an ASSERT has ended the test early. The disconnect comes after the reset
    // because an open session keeps the defaults it started with.
    void TearDown() override {
        db_test::TearDown();
        reset_defaults();
        sqlca().disconnect();
    }
};

TEST_F(session_defaults, main_paths_work_whatever_the_server_and_the_role_default_to) {
    struct defaults {
        const char* what;
        std::vector<std::string> set;  // "DATABASE" or "ROLE" settings, as SQL after SET
        bool for_database;
    } cases[] = {
        {"repeatable read and SQL, DMY dates for the database",
         {"default_transaction_isolation = 'repeatable read'", "DateStyle = 'SQL, DMY'"}, true},
        {"German dates for the role", {"DateStyle = 'German'"}, false},
        {"Postgres dates for the role", {"DateStyle = 'Postgres, DMY'"}, false},
        {"serializable, read only, no standard strings, another path and Latin-2 text for the role",
         {"default_transaction_isolation = 'serializable'", "default_transaction_read_only = on",
          "standard_conforming_strings = off", "search_path = pg_catalog", "client_encoding = 'LATIN2'",
          "jit = on", "statement_timeout = 1", "lock_timeout = 1"},
         false},
    };
    // Numbers the documents S1, S2 and so on, since the rows committed in one case are still there
    // in the next and a repeated key would clash.
    int n = 0;
    for (const defaults& d : cases) {
        SCOPED_TRACE(d.what);
        // Clears the case before, so that each case is tried alone and not on top of the others.
        reset_defaults();
        for (const std::string& s : d.set)
            admin((d.for_database ? "ALTER DATABASE " + db_name() : "ALTER ROLE " + login() + " IN DATABASE " + db_name()) +
                  " SET " + s);
        auto& t = sqlca();
        t.disconnect();
        ASSERT_TRUE(t.connect(db_conninfo())) << t.sqlerrtext;

        // what the code relies on
        struct setting {
            const char* name;
            const char* value;
        } settings[] = {{"transaction_isolation", "read committed"}, {"DateStyle", "ISO, DMY"},
                        {"transaction_read_only", "off"}, {"standard_conforming_strings", "on"},
                        {"search_path", "public"}, {"client_encoding", "UTF8"}, {"jit", "off"}};
        // The two timeouts of the last case are not in this list. They count in milliseconds, so
        // if the value 1 stayed in force, any longer statement on the paths below would be
        // cancelled.
        for (const setting& s : settings) {
            std::string v = t.select_value(std::string("SELECT current_setting('") + s.name + "')").str();
            // Only the output style is compared; the order of day and month after the comma is cut
            // off, so "ISO, DMY" becomes "ISO".
            if (std::string(s.name) == "DateStyle") v = v.substr(0, 3);
            EXPECT_EQ(v, std::string(s.name) == "DateStyle" ? "ISO" : s.value) << s.name;
        }
        t.rollback();

        // a number, a header saved from the list's data view, its posting
        value broj = next_document_number(t);
        ASSERT_FALSE(broj.is_null()) << t.sqlerrtext;
        const std::string dokument = "S" + std::to_string(++n);
        data_view list("d_otkupm");
        ASSERT_GE(list.retrieve(), 2) << t.sqlerrtext;
        long demo = list.find([](const row_ctx& c) { return c.text("dokument") == "1"; });
        ASSERT_GT(demo, 0);
        // The 8th of July shows a swapped day and month: read the wrong way round it would become
        // the 7th of August, still a valid date.
        EXPECT_EQ(list.get_item_date(demo, "datum"), date::from_ymd(2024, 7, 8)) << "a list with dates";
        long r = list.insert_row();
        list.set_item(r, "dokument", value(dokument));
        list.set_item(r, "vrsta", value("600"));
        list.set_item(r, "godina", value(2024));
        list.set_item(r, "komitent", value("K00004"));
        list.set_item(r, "datum", value(*date::from_ymd(2024, 7, 20)));
        list.set_item(r, "nalog", value(dokument + "/600"));
        list.set_item(r, "status", value(1));
        ASSERT_EQ(list.update(), 1) << t.sqlerrtext;
        ASSERT_EQ(t.f_commit(), 0) << t.sqlerrtext;
        EXPECT_TRUE(post_document(t, dokument, "600", 2024)) << t.sqlerrtext;
        // Admin reads on another connection, so the status 0 seen here has been committed. to_char
        // fixes the date's form, which would otherwise follow the database's DateStyle in the
        // first case.
        EXPECT_EQ(admin("SELECT concat_ws('|', status, to_char(datum, 'YYYY-MM-DD'), korisnik) FROM otkupm"
                        " WHERE dokument = '" + dokument + "'"),
                  "0|2024-07-20|" + login());

        // a reversal of a posted processing document draws its number
        admin("INSERT INTO otkup_obr_rob (dokument, vrsta, godina, datum, nalog, status) VALUES ('O" + dokument +
              "', '605', 2024, '2024-07-21', 'O" + dokument + "/605', 1);"
              " UPDATE otkup_obr_rob SET status = 0 WHERE dokument = 'O" + dokument + "'");
        // The document it reverses was stored by admin with status 1 and then set to 0; in the
        // first case its key is OS1, 605, 2024.
        storno_result s = write_storno(t, {"O" + dokument, "605", 2024}, *date::from_ymd(2024, 8, 1));
        EXPECT_EQ(s.outcome, action_outcome::done) << t.sqlerrtext;
        EXPECT_FALSE(s.dokument.empty());
        t.rollback();
    }
}

TEST_F(session_defaults, the_callers_own_options_stay_and_ours_win_where_both_set_one) {
    auto& t = sqlca();
    t.disconnect();
    // work_mem is set only by the caller and must survive. DateStyle is set by both sides, and ISO
    // has to win over German.
    ASSERT_TRUE(t.connect(db_conninfo() + " options='-c work_mem=12345kB -c DateStyle=German'")) << t.sqlerrtext;
    EXPECT_EQ(t.select_value("SELECT current_setting('work_mem')").str(), "12345kB");
    EXPECT_EQ(t.select_value("SELECT current_setting('DateStyle')").str().substr(0, 3), "ISO");
    t.rollback();
    // a reconnect keeps them
    admin("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '" + login() +
          "' AND datname = current_database()");
    // The session has just been ended from outside, so the next statement meets a dead connection;
    // the empty reporter keeps that expected error quiet.
    t.set_reporter([](const std::string&) {});
    // Its answer is not checked, as this call is there to run into the lost connection. The one
    // after it must find a session with both the caller's and the code's own settings.
    t.select_value("SELECT 1");
    EXPECT_EQ(t.select_value("SELECT current_setting('work_mem') || current_setting('transaction_isolation')").str(),
              "12345kBread committed");
    t.rollback();
}

}  // namespace
}  // namespace otkup::testing
