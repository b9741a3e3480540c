// The shell's code checks: each passes its code as typed, or answers what its pick list gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/dataview/data_view_def.h"
#include "host/ancestors/w_help.h"
#include "host/ui/frame/window.h"
#include "shell/checks.h"
#include "shell/stru_azur_otkup_amb.h"
#include "shell_fixture.h"
#include "support/scripted_user.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;

// Stands in for the open-pallet list of the pallets, to see the record the check sends.
stru_azur_otkup_amb open_list_received;
// Tells a list opened with a record from one opened without. The record variable keeps its earlier
// contents when nothing arrives, so a test has to look at this flag before it reads the fields.
bool open_list_had_record = false;
class fake_open_pallet_list : public window {
public:
    fake_open_pallet_list() : window("w_otvorene_paleteh") {}
    void open() override {
        // Both variables outlive a single test, so the flag is cleared on each opening. Otherwise
        // a record from an earlier opening would pass for this one's.
        open_list_had_record = false;
        if (const auto* s = received_stru_azur_otkup_amb()) {
            open_list_received = *s;
            open_list_had_record = true;
        }
    }
};

// Answers `answer` (empty: answers nothing) and closes.
std::function<void(window&)> answering(std::string answer) {
    // The answer is captured by value because the returned function runs long after the parameter
    // is gone.
    return [answer](window& w) {
        // The answer goes into the shared message before the window closes, so it is in place when
        // the check that opened the list goes on. An empty answer overwrites whatever stood there
        // too.
        message.string_parm = answer;
        w.close_window();
    };
}

// The check is held as a function, so it runs inside the loop while that row's scripted user
// exists, not while the table is being built.
struct passing_case {
    const char* what;
    std::function<std::string()> check;
    std::string expected;
};

class checks_test : public shell_db_test {
protected:
    void SetUp() override {
        // The base class writes the pallets, goods and crate kinds that the cases name, such as
        // T-ZS (closed, not mixed) and T-OM (open, mixed).
        shell_db_test::SetUp();
        // over the pallets' own list, whatever registered first
        register_window("w_otvorene_paleteh", [] { return new fake_open_pallet_list; });
    }
};

// The cases also pin what a check leaves out of account. T-ZU passes though it has consumption
// rows, T-ZX though its goods are in no register, and T-OM passes as mixed while open. For goods,
// switch 1 asks for afternoon goods, while 0, 2 and null ask for morning goods.
TEST_F(checks_test, a_code_that_passes_comes_back_as_typed_and_opens_nothing) {
    const passing_case cases[] = {
        {"closed single-goods pallet", [] { return check_zatvorene_palete("T-ZS"); }, "T-ZS"},
        {"closed single-goods pallet already consumed", [] { return check_zatvorene_palete("T-ZU"); }, "T-ZU"},
        {"closed single-goods pallet whose goods are unknown", [] { return check_zatvorene_palete("T-ZX"); }, "T-ZX"},
        {"closed mixed pallet", [] { return check_miks_palete("T-ZM"); }, "T-ZM"},
        {"open mixed pallet", [] { return check_miks_palete("T-OM"); }, "T-OM"},
        {"register pallet with blanks", [] { return check_sif_pal(" T-ZM "); }, " T-ZM "},
        {"open pallet whatever goods and unit", [] { return check_otvorene_palete(" T-OS ", "XX", "YY"); }, " T-OS "},
        {"crate kind with blanks", [] { return check_ambalaza(" TA "); }, " TA "},
        {"morning goods, switch 0", [] { return check_roba_otkup("TJ", 0); }, "TJ"},
        {"morning goods, switch 2", [] { return check_roba_otkup("TJ", 2); }, "TJ"},
        {"morning goods, switch null", [] { return check_roba_otkup("TJ ", std::nullopt); }, "TJ "},
        {"afternoon goods, switch 1", [] { return check_roba_otkup("TP", 1); }, "TP"},
    };
    for (const auto& c : cases) {
        scripted_user user;  // any pick list fails the test
        EXPECT_EQ(c.check(), c.expected) << c.what;
        user.verify();
    }
    // Passing means more than the right answer: no lookup may have reported an error on the way.
    EXPECT_TRUE(reported.empty());
}

// Shared by the two tests below. The cancelling test leaves the chosen row empty, since nothing is
// picked there.
struct failing_case {
    const char* what;
    std::function<std::string()> check;
    std::string pick_list;
    std::string chosen;  // a row of the list (lists of this subsystem only)
};

// T-ZM is closed but mixed, so the closed-pallet check refuses it, opens its list, and returns the
// picked T-ZS in place of the typed code. The pallet cases with a blank show that these two checks
// do not trim, unlike the register and open-pallet checks above.
TEST_F(checks_test, a_code_that_does_not_pass_answers_the_row_chosen_in_its_pick_list) {
    const failing_case cases[] = {
        {"closed mixed pallet", [] { return check_zatvorene_palete("T-ZM"); }, "w_zatvorene_paleteh", "T-ZS"},
        {"open single-goods pallet", [] { return check_zatvorene_palete("T-OS"); }, "w_zatvorene_paleteh", "T-ZU"},
        {"unknown pallet", [] { return check_zatvorene_palete("NEMA"); }, "w_zatvorene_paleteh", "T-ZS"},
        {"leading blank, compared as typed", [] { return check_zatvorene_palete(" T-ZS"); }, "w_zatvorene_paleteh", "T-ZS"},
        {"single-goods pallet as mixed", [] { return check_miks_palete("T-ZS"); }, "w_miks_paleteh", "T-OM"},
        {"trailing blank, compared as typed", [] { return check_miks_palete("T-ZM "); }, "w_miks_paleteh", "T-ZM"},
        {"afternoon goods in the morning", [] { return check_roba_otkup("TP", 0); }, "w_rob_sifh_prepodne", "TJ"},
        {"afternoon goods, switch 2", [] { return check_roba_otkup("TP", 2); }, "w_rob_sifh_prepodne", "TJ"},
        {"afternoon goods, switch null", [] { return check_roba_otkup("TP", std::nullopt); }, "w_rob_sifh_prepodne", "TJ"},
        {"morning goods in the afternoon", [] { return check_roba_otkup("TJ", 1); }, "w_rob_sifh_poslepodne", "TP"},
        {"empty goods code", [] { return check_roba_otkup("", 1); }, "w_rob_sifh_poslepodne", "TP"},
    };
    for (const auto& c : cases) {
        scripted_user user;
        // The pick has to be announced before the check is called, because the list opens and is
        // answered inside that call.
        user.expect_pick(c.pick_list, c.chosen);
        EXPECT_EQ(c.check(), c.chosen) << c.what;
        user.verify();
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(checks_test, a_cancelled_or_empty_pick_list_keeps_what_the_field_held) {
    const failing_case cases[] = {
        {"closed pallets", [] { return check_zatvorene_palete("NEMA"); }, "w_zatvorene_paleteh", ""},
        {"mixed pallets", [] { return check_miks_palete("NEMA"); }, "w_miks_paleteh", ""},
        {"register pallets", [] { return check_sif_pal("NEMA"); }, "w_paleta_sifh", ""},
        {"crate kinds", [] { return check_ambalaza("NEMA"); }, "w_ambalazah", ""},
        {"morning goods", [] { return check_roba_otkup("NEMA", 0); }, "w_rob_sifh_prepodne", ""},
        {"afternoon goods", [] { return check_roba_otkup("NEMA", 1); }, "w_rob_sifh_poslepodne", ""},
    };
    // Each case runs twice in separate blocks. The held value lasts only as long as its scope
    // object, so the second block sees a field that held nothing and expects an empty answer.
    for (const auto& c : cases) {
        {
            scripted_user user;
            user.expect_pick_cancel(c.pick_list);
            pick_fallback_scope held("HELD");
            message.string_parm = "STALE";  // the answer of an earlier list is never read
            EXPECT_EQ(c.check(), "HELD") << c.what;
        }
        {
            scripted_user user;  // outside an item change the field held nothing
            user.expect_pick_cancel(c.pick_list);
            message.string_parm = "STALE";
            EXPECT_EQ(c.check(), "") << c.what;
        }
    }
    {
        scripted_user user;
        // This list is replaced by a plain window, so it is scripted as a window that closes
        // itself and not as a pick. Its empty answer has to fall back to the held value just as a
        // cancelled list does.
        user.expect_window("w_otvorene_paleteh", answering(""));
        pick_fallback_scope held("HELD");
        EXPECT_EQ(check_otvorene_palete("NEMA", "TJ", "PR01"), "HELD") << "a list answering nothing";
    }
}

// T-ZS has zatvorena 1, so the check refuses it and opens the list. The record must carry the
// goods and unit given to the check, with the line number at 0 and m_nalog empty.
TEST_F(checks_test, the_open_pallet_check_hands_goods_and_unit_to_the_open_pallet_list) {
    scripted_user user;
    user.expect_window("w_otvorene_paleteh", answering("T-OS"));
    EXPECT_EQ(check_otvorene_palete("T-ZS", "TJ", "PR01"), "T-OS");  // a closed pallet is not open
    // Stops here if no record came, because the field checks below would then read what an earlier
    // opening left.
    ASSERT_TRUE(open_list_had_record);
    EXPECT_EQ(open_list_received.m_roba, "TJ");
    EXPECT_EQ(open_list_received.m_rj, "PR01");
    EXPECT_EQ(open_list_received.otkupm1_auto_id, 0);
    EXPECT_TRUE(open_list_received.m_nalog.empty());
}

TEST_F(checks_test, a_failed_lookup_is_reported_and_the_code_does_not_pass) {
    struct error_case {
        const char* table;  // renamed away for the test: the lookup fails
        std::function<std::string()> check;
        std::string pick_list;
    };
    const error_case cases[] = {
        {"paleta_sif", [] { return check_zatvorene_palete("T-ZS"); }, "w_zatvorene_paleteh"},
        {"paleta_sif", [] { return check_miks_palete("T-ZM"); }, "w_miks_paleteh"},
        {"paleta_sif", [] { return check_sif_pal("T-ZM"); }, "w_paleta_sifh"},
        {"otvorene_palete", [] { return check_otvorene_palete("T-OS", "TJ", "PR01"); }, "w_otvorene_paleteh"},
        {"ambalaza", [] { return check_ambalaza("TA"); }, "w_ambalazah"},
        {"rob_sif_prepodne", [] { return check_roba_otkup("TJ", 0); }, "w_rob_sifh_prepodne"},
    };
    auto& t = sqlca();
    for (const auto& c : cases) {
        // ALTER TABLE renames views as well; the owner does it, no clerk may
        admin_exec(db_name(), std::string("ALTER TABLE ") + c.table + " RENAME TO " + c.table + "_gone");
        // Cleared for each case, so the check for a report further down cannot be met by the error
        // of the case before.
        reported.clear();
        {
            scripted_user user;
            if (c.pick_list == "w_otvorene_paleteh") user.expect_window(c.pick_list, answering(""));
            else user.expect_pick_cancel(c.pick_list);
            pick_fallback_scope held("HELD");
            // The codes are ones the fixture has stored, so getting HELD back shows that the
            // failed lookup counted as a refusal. The checks here do not end the test on failure,
            // because leaving early would skip the rename that restores the table.
            EXPECT_EQ(c.check(), "HELD") << c.table << " / " << c.pick_list;
        }
        EXPECT_FALSE(reported.empty()) << c.pick_list;
        // PostgreSQL refuses further statements in a transaction after one has failed, so the
        // transaction is ended before the next case uses this connection.
        t.rollback();
        // The old name must be back before the next case, and before the fixture's clean-up, which
        // deletes from paleta_sif and ambalaza by name.
        admin_exec(db_name(), std::string("ALTER TABLE ") + c.table + "_gone RENAME TO " + c.table);
    }
}

TEST_F(checks_test, seek_otkupm1_amb_tells_whether_the_line_has_that_crate_kind) {
    struct seek_case {
        long line;
        const char* sif_amb;
        bool expected;
    };
    const seek_case cases[] = {
        {9001, "TA", true},    // one movement
        {9002, "TA", true},    // two
        {9003, "TA", false},   // another line
        {9001, "TB", false},   // another kind
        {9001, " TA", false},  // compared as typed
        {9001, "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(seek_otkupm1_amb(c.line, c.sif_amb), c.expected) << c.line << " " << c.sif_amb;
    EXPECT_TRUE(reported.empty());
}

TEST_F(checks_test, seek_otkupm1_amb_that_cannot_look_answers_already_there) {
    admin_exec(db_name(), "ALTER TABLE amb_promet RENAME TO amb_promet_gone");
    EXPECT_TRUE(seek_otkupm1_amb(9003, "TA"));
    EXPECT_FALSE(reported.empty());
    sqlca().rollback();
    admin_exec(db_name(), "ALTER TABLE amb_promet_gone RENAME TO amb_promet");
}

}  // namespace
}  // namespace otkup::testing
