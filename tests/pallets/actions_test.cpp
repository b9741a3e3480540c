// Opening and closing a pallet through its actions: what each commits, and that a refused
// statement or commit keeps nothing of it.
#include <gtest/gtest.h>

#include "fixture.h"
#include "pallets/pallet_actions.h"

namespace otkup::testing::pallets {
namespace {

class pallet_actions : public pallet_test {
protected:
    // Makes the commit of a transaction that `event`s a pallet fail (a deferred check), or
    // drops that check again (event empty).
    void fail_commit_on(const std::string& event) {
        sqlca().rollback();  // DDL would wait for sqlca's open work
        seen("SET lock_timeout = '5s'; DROP TRIGGER IF EXISTS t_fail ON public.paleta_sif;"
             " DROP FUNCTION IF EXISTS public.t_fail();" +
             (event.empty() ? std::string()
                            : "CREATE FUNCTION public.t_fail() RETURNS trigger LANGUAGE plpgsql"
                              " AS $$BEGIN RAISE EXCEPTION 'odbijeno pri potvrdi'; END$$;"
                              " CREATE CONSTRAINT TRIGGER t_fail AFTER " + event +
                                  " ON public.paleta_sif DEFERRABLE INITIALLY DEFERRED FOR EACH ROW"
                                  " EXECUTE FUNCTION public.t_fail();"));
    }
    void TearDown() override {
        fail_commit_on("");
        pallet_test::TearDown();
    }
};

TEST_F(pallet_actions, opening_and_closing_commit_what_they_write_and_a_refusal_keeps_nothing) {
    pallet("Z1", 1);  // a closed pallet: opening its code again is refused
    commit();
    const std::string overlong(200, 'X');
    enum class action { open, close };
    struct case_t {
        const char* what;
        action r;
        const char* code;
        const char* fail;  // the event whose commit fails, or none
        action_outcome expected;
        const char* after;  // "zatvorena" of the code as another session sees it ("" when not there)
    } cases[] = {
        {"a new pallet is open and committed", action::open, "N1", "", action_outcome::done, "0"},
        {"a code of a pallet already there", action::open, "Z1", "", action_outcome::exists, "1"},
        {"a new pallet whose commit fails", action::open, "N2", "INSERT", action_outcome::failed, ""},
        {"closing a pallet whose commit fails", action::close, "N1", "UPDATE", action_outcome::failed, "0"},
        {"closing an open pallet", action::close, "N1", "", action_outcome::done, "1"},
        {"closing a pallet that is not there", action::close, "N3", "", action_outcome::missing, ""},
        {"a code longer than the column", action::open, overlong.c_str(), "", action_outcome::failed, ""},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        fail_commit_on(c.fail);
        transaction& t = sqlca();
        const action_outcome got = c.r == action::open ? open_pallet(t, c.code) : close_pallet(t, c.code);
        EXPECT_EQ(got, c.expected);
        if (got == action_outcome::failed) {
            EXPECT_EQ(t.sqlcode, sql_error);
        }
        t.rollback();
        EXPECT_EQ(seen("SELECT coalesce((SELECT zatvorena::text FROM paleta_sif WHERE sif_pal = " +
                       t.quote_literal(c.code) + "), '')"),
                  c.after);
    }
}

}  // namespace
}  // namespace otkup::testing::pallets
