// The purchase document window's reads apart from the window: the stored status the ancestor
// checks before a save tells a missing header from a failed read.
#include <gtest/gtest.h>

#include "host/db/transaction.h"
#include "purchase/purchase_actions.h"
#include "support/builders.h"
#include "support/test_db.h"

using namespace otkup;
using namespace otkup::host;
using namespace otkup::testing;

namespace {

class purchase_actions_db : public db_test {};

TEST_F(purchase_actions_db, the_stored_status_is_the_rows_null_without_a_row_and_none_when_the_read_fails) {
    transaction& t = sqlca();
    const long long posted = insert_header(t, {.dokument = "A1", .datum = "2024-07-15", .nalog = "A1/600", .rj = "OM01",
                                               .konto = "4354", .komitent = "K00001", .status = 0});
    const long long open = insert_header(t, {.dokument = "A2", .datum = "2024-07-15", .nalog = "A2/600", .rj = "OM01",
                                             .konto = "4354", .komitent = "K00001", .status = 1});
    ASSERT_NE(t.sqlcode, sql_error) << t.sqlerrtext;
    ASSERT_TRUE(post_documents(t)) << t.sqlerrtext;
    ASSERT_EQ(t.f_commit(), 0) << t.sqlerrtext;

    struct c {
        const char* what;
        long long auto_id;
        const char* status;  // "null" for a header that is not there
    };
    for (const c& x : std::initializer_list<c>{{"posted", posted, "0"}, {"in preparation", open, "1"},
                                               {"gone", open + 1000, "null"}}) {
        std::optional<value> st = read_otkupm_status(t, value(x.auto_id));
        ASSERT_TRUE(st.has_value()) << x.what;
        EXPECT_EQ(st->is_null() ? std::string("null") : std::to_string(st->whole()), x.status) << x.what;
    }

    ASSERT_EQ(t.f_commit(), 0) << t.sqlerrtext;  // the reads' lock would hold the change back

    // a read that fails is no missing header: the caller reports it instead of saving
    admin_exec(db_name(), "ALTER TABLE otkupm RENAME COLUMN status TO status_pre");
    std::optional<value> st = read_otkupm_status(t, value(open));
    t.rollback();
    admin_exec(db_name(), "ALTER TABLE otkupm RENAME COLUMN status_pre TO status");
    EXPECT_FALSE(st.has_value());
    EXPECT_EQ(t.sqlcode, sql_error);
}

}  // namespace
