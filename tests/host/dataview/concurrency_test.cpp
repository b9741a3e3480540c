// Two users on one table: a row changed or deleted by the other since it was read is not
// written over, and a user's own saves, the database's defaults and triggers on columns the
// data view does not write are no conflict.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/dataview/data_view.h"
#include "support/test_db.h"

using namespace otkup::host;
using otkup::testing::admin_exec;
using otkup::testing::db_test;
using otkup::testing::test_tables;

namespace {

const char* const k_conflict = "Podatak koji se menja je u međuvremenu obrisan ili promenjen";

column_def col(std::string name, col_type t, int scale = 0, bool updatable = true) {
    column_def c;
    c.name = std::move(name);
    c.type = t;
    c.scale = scale;
    c.updatable = updatable;
    return c;
}

// `korisnik` takes the database's default; `oznaka` is written only by a trigger; `grupa`
// comes from a join.
std::shared_ptr<data_view_def> occ_def() {
    auto d = std::make_shared<data_view_def>();
    d->name = "optimistic_view";
    d->select =
        "SELECT o.id, o.naziv, o.kol, o.korisnik, o.oznaka, g.naziv AS grupa FROM occ o"
        " LEFT JOIN occ_grupa g ON g.id = o.grupa_id ORDER BY o.id";
    d->update_table = "public.occ";
    auto id = col("id", col_type::integer, 0, false);
    id.key = true;
    d->columns = {id, col("naziv", col_type::text), col("kol", col_type::number, 2), col("korisnik", col_type::text),
                  col("oznaka", col_type::text, 0, false), col("grupa", col_type::text, 0, false)};
    return d;
}

class concurrency : public db_test {
protected:
    void SetUp() override {
        db_test::SetUp();
        fill();
    }
    static void fill() {
        test_tables(db_name(), "DROP TABLE IF EXISTS occ; DROP TABLE IF EXISTS occ_grupa;"
           " CREATE TABLE occ_grupa (id int PRIMARY KEY, naziv text);"
           " CREATE TABLE occ (id serial PRIMARY KEY, naziv text, kol numeric(15,3),"
           "  korisnik text DEFAULT 'baza', oznaka text, grupa_id int);"
           " CREATE OR REPLACE FUNCTION occ_oznaka() RETURNS trigger LANGUAGE plpgsql AS"
           "  $$ BEGIN NEW.oznaka := coalesce(NEW.oznaka, '') || '*'; RETURN NEW; END $$;"
           " CREATE TRIGGER occ_oznaka BEFORE INSERT OR UPDATE ON occ FOR EACH ROW EXECUTE FUNCTION occ_oznaka();"
           " INSERT INTO occ_grupa VALUES (1, 'Voće');"
           " INSERT INTO occ (naziv, kol, grupa_id) VALUES ('A', 1.235, 1), ('B', 2, 1), ('C', 3, NULL)");
    }
    static std::string db(const std::string& sql) { return admin_exec(db_name(), sql); }
    long read(data_view& dv) {
        long n = dv.retrieve();
        sqlca().f_commit();
        return n;
    }
    // The update fails as a conflict, writes nothing and keeps what is to be written.
    void expect_conflict(data_view& dv, const std::string& before) {
        const long pending = dv.modified_count();
        EXPECT_EQ(dv.update(), -1);
        EXPECT_NE(sqlca().sqlerrtext.find(k_conflict), std::string::npos) << sqlca().sqlerrtext;
        EXPECT_TRUE(sqlca().changed_meanwhile()) << sqlca().sqlstate;
        // the clerk reads it under the database error's heading, as always
        std::string shown;
        sqlca().set_reporter([&](const std::string& m) { shown = m; });
        sqlca().of_check();
        sqlca().set_reporter({});
        EXPECT_EQ(shown.rfind("Greška u radu sa bazom podataka:\n", 0), 0u) << shown;
        EXPECT_EQ(dv.modified_count(), pending);
        sqlca().rollback();
        EXPECT_EQ(db("SELECT string_agg(id || ':' || naziv || ':' || kol, ' ' ORDER BY id) FROM occ"), before);
    }
};

TEST_F(concurrency, another_users_change_or_delete_since_the_read_fails_the_whole_update) {
    struct case_t {
        const char* what;
        const char* other;                   // what the other user did after our read
        std::function<void(data_view&)> ours;  // our unsaved change
    } cases[] = {
        {"the same column", "UPDATE occ SET kol = 9 WHERE id = 1", [](data_view& v) { v.set_item(1, "kol", value(decimal::of("5"))); }},
        {"another column of the row", "UPDATE occ SET naziv = 'X' WHERE id = 1",
         [](data_view& v) { v.set_item(1, "kol", value(decimal::of("5"))); }},
        {"one row of a group", "UPDATE occ SET naziv = 'X' WHERE id = 2",
         [](data_view& v) {
             v.set_item(1, "kol", value(decimal::of("5")));
             v.set_item(2, "kol", value(decimal::of("6")));
             v.set_item(3, "kol", value(decimal::of("7")));
         }},
        {"a row it deleted, changed here", "DELETE FROM occ WHERE id = 3",
         [](data_view& v) { v.set_item(3, "naziv", value("Z")); }},
        {"a row it deleted, deleted here", "DELETE FROM occ WHERE id = 3", [](data_view& v) { v.delete_row(3); }},
        {"a row it changed, deleted here", "UPDATE occ SET kol = 4 WHERE id = 3", [](data_view& v) { v.delete_row(3); }},
        {"one of several deleted here", "UPDATE occ SET naziv = 'Y' WHERE id = 2",
         [](data_view& v) {
             v.delete_row(3);
             v.delete_row(2);
         }},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        fill();
        data_view dv(occ_def());
        ASSERT_EQ(read(dv), 3);
        db(c.other);
        const std::string before = db("SELECT string_agg(id || ':' || naziv || ':' || kol, ' ' ORDER BY id) FROM occ");
        c.ours(dv);
        expect_conflict(dv, before);
    }
}

// A trigger of the table that fails on its own is that failure, never a change by another user,
// whichever statement of the save (single or grouped, update or delete) sets it off.
TEST_F(concurrency, an_error_of_a_trigger_is_reported_as_itself_not_as_a_conflict) {
    const std::vector<std::pair<const char*, std::function<void(data_view&)>>> cases = {
        {"an update of one row", [](data_view& v) { v.set_item(2, "naziv", value("X")); }},
        {"a grouped update",
         [](data_view& v) {
             v.set_item(1, "kol", value(decimal::of("5")));
             v.set_item(2, "kol", value(decimal::of("6")));
         }},
        {"a delete of one row", [](data_view& v) { v.delete_row(2); }},
        {"a grouped delete",
         [](data_view& v) {
             v.delete_row(3);
             v.delete_row(2);
         }},
    };
    for (const auto& [what, ours] : cases) {
        SCOPED_TRACE(what);
        fill();
        // row 2 cannot be changed or deleted: the trigger divides by zero on it
        test_tables(db_name(),
                    "CREATE OR REPLACE FUNCTION occ_kvar() RETURNS trigger LANGUAGE plpgsql AS"
                    " $$ BEGIN IF OLD.id = 2 THEN PERFORM 1 / (OLD.id - 2); END IF; RETURN coalesce(NEW, OLD); END $$;"
                    " CREATE TRIGGER occ_kvar BEFORE UPDATE OR DELETE ON occ FOR EACH ROW EXECUTE FUNCTION occ_kvar()");
        data_view dv(occ_def());
        ASSERT_EQ(read(dv), 3);
        const std::string before = db("SELECT string_agg(id || ':' || naziv || ':' || kol, ' ' ORDER BY id) FROM occ");
        ours(dv);
        const long pending = dv.modified_count();
        EXPECT_EQ(dv.update(), -1);
        EXPECT_EQ(sqlca().sqlstate, "22012");
        EXPECT_FALSE(sqlca().changed_meanwhile());
        EXPECT_EQ(sqlca().sqlerrtext.find(k_conflict), std::string::npos) << sqlca().sqlerrtext;
        EXPECT_EQ(dv.modified_count(), pending);
        sqlca().rollback();
        EXPECT_EQ(db("SELECT string_agg(id || ':' || naziv || ':' || kol, ' ' ORDER BY id) FROM occ"), before);
    }
}

TEST_F(concurrency, own_saves_defaults_and_trigger_columns_are_no_conflict) {
    data_view dv(occ_def());
    ASSERT_EQ(read(dv), 3);
    // a new row: the database gives the key, korisnik's default and the trigger's oznaka
    long r = dv.insert_row(0);
    dv.set_item(r, "naziv", value("D"));
    ASSERT_EQ(dv.update(), 1) << sqlca().sqlerrtext;
    ASSERT_EQ(sqlca().f_commit(), 0);
    EXPECT_EQ(dv.get_item(r, "korisnik"), value("baza"));
    // the second and third save of the same rows, in one statement and as a group
    for (const char* kol : {"1.5", "2.5"}) {
        SCOPED_TRACE(kol);
        dv.set_item(r, "kol", value(decimal::of(kol)));
        dv.set_item(1, "naziv", value(std::string("A") + kol));
        dv.set_item(2, "naziv", value(std::string("B") + kol));
        const auto rt = sqlca().counters.round_trips;
        ASSERT_EQ(dv.update(), 1) << sqlca().sqlerrtext;
        EXPECT_EQ(sqlca().counters.round_trips - rt, 1);
        ASSERT_EQ(sqlca().f_commit(), 0);
    }
    // the trigger rewrote oznaka and another user renamed the joined group: neither is ours to compare
    EXPECT_EQ(db("SELECT oznaka FROM occ WHERE id = 1"), "***");
    db("UPDATE occ_grupa SET naziv = 'Povrće'");
    dv.set_item(1, "kol", value(decimal::of("8")));
    ASSERT_EQ(dv.update(), 1) << sqlca().sqlerrtext;
    ASSERT_EQ(sqlca().f_commit(), 0);
    // a value stored with more places than the data view keeps is compared at its places
    dv.set_item(1, "naziv", value("A"));
    ASSERT_EQ(dv.update(), 1) << sqlca().sqlerrtext;
    ASSERT_EQ(sqlca().f_commit(), 0);
    EXPECT_EQ(db("SELECT naziv || ':' || kol FROM occ WHERE id = 1"), "A:8.000");
    EXPECT_EQ(db("SELECT naziv || ':' || kol || ':' || korisnik FROM occ WHERE naziv = 'D'"), "D:2.500:baza");
}

TEST_F(concurrency, a_failed_commit_keeps_what_is_compared_for_the_next_try) {
    data_view dv(occ_def());
    ASSERT_EQ(read(dv), 3);
    dv.set_item(1, "kol", value(decimal::of("5")));
    ASSERT_EQ(dv.update(false), 1);
    sqlca().rollback();  // the commit did not happen: the row is as read
    ASSERT_EQ(dv.update(false), 1) << sqlca().sqlerrtext;
    ASSERT_EQ(sqlca().f_commit(), 0);
    dv.reset_update();
    EXPECT_EQ(db("SELECT kol FROM occ WHERE id = 1"), "5.000");
    dv.set_item(1, "naziv", value("A2"));
    ASSERT_EQ(dv.update(), 1) << sqlca().sqlerrtext;
    ASSERT_EQ(sqlca().f_commit(), 0);
}

}  // namespace
