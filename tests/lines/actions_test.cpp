// What the line form's clearings write when a form closes without saving, and what they answer
// when the database refuses: the form commits after them, so nothing is written before that,
// and a refusal keeps nothing of them.
#include "line_fixture.h"

#include "lines/lines_actions.h"

namespace otkup::testing {
namespace {

class line_actions : public line_db_test {
protected:
    std::string weights(long line) {
        return seen("SELECT coalesce(string_agg(kolicina::text || ' ' || dug::text, ', ' ORDER BY auto_id), '')"
                    " FROM otkupm1_palete WHERE otkupm1_auto_id = " + std::to_string(line));
    }
};

TEST_F(line_actions, the_clearings_stay_pending_and_a_refusal_keeps_nothing_of_them) {
    enum class before { open, posted, refused };
    struct c {
        const char* name;
        action_outcome (*action)(transaction&, int64_t);
        before state;
        action_outcome expected;
        long crates_after;
        const char* weights_after;  // of the allocations once committed
    };
    for (const c& x : std::initializer_list<c>{
             {"new line", delete_unsaved_line_rows, before::open, action_outcome::done, 0, ""},
             {"new line, posted", delete_unsaved_line_rows, before::posted, action_outcome::posted, 1, "1.00 false"},
             // the allocations refuse after the crates went: both stay
             {"new line, refused", delete_unsaved_line_rows, before::refused, action_outcome::failed, 1, "1.00 false"},
             // from the stored net weight 20 over 2 crates
             {"stored line", restore_raspored_weights, before::open, action_outcome::done, 1, "20.00 true"},
             {"stored line, posted", restore_raspored_weights, before::posted, action_outcome::posted, 1, "1.00 false"},
             {"stored line, refused", restore_raspored_weights, before::refused, action_outcome::failed, 1, "1.00 false"},
         }) {
        SCOPED_TRACE(x.name);
        long doc = make_doc({});
        long line = make_line(doc, {.bruto = "22", .kolicina = "20.000", .crates = {{"GPL", "2"}},
                                    .allocations = {{"PR01-000001", "GPL", "2", "1.00"}}});
        if (x.state == before::posted) post(doc);
        if (x.state == before::refused) {
            seen("CREATE FUNCTION refuse_change() RETURNS trigger LANGUAGE plpgsql AS"
                 " $$ BEGIN RAISE EXCEPTION 'allocations are locked'; END $$");
            seen("CREATE TRIGGER refuse BEFORE UPDATE OR DELETE ON otkupm1_palete FOR EACH ROW"
                 " EXECUTE FUNCTION refuse_change()");
        }

        transaction& t = sqlca();
        EXPECT_EQ(x.action(t, line), x.expected);
        EXPECT_EQ(t.sqlcode == sql_error, x.expected != action_outcome::done) << "the form reports from t";
        EXPECT_TRUE(reported.empty()) << "the form tells the user, not the action";
        EXPECT_EQ(count_of("amb_promet", line), 1) << "nothing is committed by the action";
        EXPECT_EQ(weights(line), "1.00 false");
        commit();
        EXPECT_EQ(count_of("amb_promet", line), x.crates_after);
        EXPECT_EQ(weights(line), x.weights_after);

        if (x.state == before::refused) {
            seen("DROP TRIGGER refuse ON otkupm1_palete");
            seen("DROP FUNCTION refuse_change()");
        }
    }
}

}  // namespace
}  // namespace otkup::testing
