// The settings row and the common names: each read sees what is stored now.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "host/db/transaction.h"
#include "shell/lookups.h"
#include "support/test_db.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;

// Reads settings and names through the shell's lookup functions right after writing them on the
// same connection. The lookups answer with a value and leave their outcome in the transaction's
// sqlcode, which therefore has to be read before the next call.
class lookups_test : public db_test {};

TEST_F(lookups_test, a_setting_saved_meanwhile_is_read_at_the_next_call) {
    transaction& t = sqlca();
    t.exec("UPDATE public.sistem SET otkupm_kon_kom = '4350'");
    ASSERT_NE(t.sqlcode, sql_error) << t.sqlerrtext;
    EXPECT_EQ(sistem_value(t, "otkupm_kon_kom").str(), "4350");
    t.exec("UPDATE public.sistem SET otkupm_kon_kom = '4355'");
    ASSERT_NE(t.sqlcode, sql_error) << t.sqlerrtext;
    EXPECT_EQ(sistem_value(t, "otkupm_kon_kom").str(), "4355");
    EXPECT_EQ(t.sqlcode, sql_ok);
}

TEST_F(lookups_test, only_a_column_name_reaches_the_statement) {
    for (std::string bad : {std::string(), std::string("t; DELETE FROM sistem"), std::string("\"t\""),
                            std::string("t\0x", 3), std::string("t--"), std::string("\xc3\x28")})
        EXPECT_THROW(sistem_value(sqlca(), bad), std::invalid_argument) << bad;
}

TEST_F(lookups_test, names_of_a_partner_and_a_unit) {
    transaction& t = sqlca();
    // the registers are the rest of the application's to write
    otkup::testing::admin_exec(db_name(), "INSERT INTO kom_sif (komitent, naziv) VALUES ('TK01', 'Komitent ''test''')"
                                          " ON CONFLICT DO NOTHING;"
                                          " INSERT INTO rj (rj, naziv_rj) VALUES ('TR09', 'Jedinica test') ON CONFLICT DO NOTHING");
    EXPECT_EQ(partner_name(t, "TK01").str(), "Komitent 'test'");
    EXPECT_EQ(rj_name(t, "TR09").str(), "Jedinica test");
    // an unknown code (also one with a quote) names nothing and is told as not found
    for (const char* code : {"NEMA", "TK01'--", ""}) {
        EXPECT_TRUE(partner_name(t, code).is_null()) << code;
        EXPECT_EQ(t.sqlcode, sql_not_found) << code;
        EXPECT_TRUE(rj_name(t, code).is_null()) << code;
        EXPECT_EQ(t.sqlcode, sql_not_found) << code;
    }
}

}  // namespace
}  // namespace otkup::testing
