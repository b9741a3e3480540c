/*
 * Drives data_view objects against a live PostgreSQL table, mostly through one shared definition,
 * and compares the buffer in memory with what the database holds. The usual path is retrieve, then
 * set_item, accept_text, insert_row or delete_row, then update and a commit on sqlca(); update
 * itself does not commit. A separate connection then reads the table back, so it sees only
 * committed work, and it also plays the part of another user who changes or deletes rows in
 * between. Failure tests check that update returns -1, that the buffer keeps its edits and that a
 * later commit makes nothing partial permanent. The last two tests use no fixture and work on
 * definitions built in memory.
 */
#include <gtest/gtest.h>

#include <limits>

#include "host/dataview/data_view.h"
#include "host/dataview/data_view_impl.h"
#include "host/dataview/sql_text.h"
#include "support/data_view_describe.h"
#include "support/test_db.h"

using namespace otkup::host;
using otkup::testing::admin_exec;
using otkup::testing::db_test;
using otkup::testing::describe;

namespace {

// Takes the number as text so that an amount such as 1.235 stays exact; a floating-point literal
// could already be off before the rounding under test.
value num(const char* s) { return value(decimal::of(s)); }
// Pass only real calendar days: the result of from_ymd is dereferenced without a check.
value day(int y, int m, int d) { return value(*date::from_ymd(y, m, d)); }
// The time of day is kept as microseconds since midnight. 10:11:12 gives (10 * 60 + 11) * 60 + 12
// = 36672 seconds, so 36672000000; the LL suffixes keep the product out of 32-bit arithmetic,
// where it would overflow.
value at(int y, int m, int d, int h, int mi, int s) {
    return value(datetime(*date::from_ymd(y, m, d), ((h * 60LL + mi) * 60 + s) * 1000000LL));
}

// The last argument means width for text and scale for numbers, and is ignored for the other
// types. Columns come out updatable, so a test that wants a read-only column has to clear the flag
// itself.
column_def col(std::string name, col_type t, int width_or_scale = 0) {
    column_def c;
    c.name = std::move(name);
    c.type = t;
    if (t == col_type::text) c.width = width_or_scale;
    if (t == col_type::number) c.scale = width_or_scale;
    c.updatable = true;
    return c;
}

// One table with a column of every type; `naziv` is written by a second connection in tests.
std::shared_ptr<data_view_def> probe_def() {
    // Each call builds a new definition, which lets a test alter its columns, rules or select
    // without touching the views of another test.
    auto d = std::make_shared<data_view_def>();
    d->name = "probe_view";
    // The select sends one column, visak, that no column definition names, so retrieve has to
    // match by name and leave the surplus alone. The coalesce makes a null kol count as 0, which
    // keeps row C3 in the result for a negative min_kol.
    d->select =
        "SELECT auto_id, sifra, naziv, kol, cena, kom, datum, vreme, sat, aktivan, status, velik, 'x' AS visak "
        "FROM dv_probe WHERE coalesce(kol, 0) >= :min_kol ORDER BY auto_id";
    d->arguments = {{"min_kol", col_type::number}};
    d->update_table = "public.dv_probe";
    auto id = col("auto_id", col_type::integer);
    // The key comes from the table's sequence: it is never written by update but read back into
    // new rows, and it then identifies the row for later changes.
    id.key = true;
    id.updatable = false;
    d->columns = {id,
                  col("sifra", col_type::text, 6),
                  col("naziv", col_type::text, 20),
                  col("kol", col_type::number, 2),  // the table keeps 3 places
                  col("cena", col_type::number, 2),
                  col("kom", col_type::integer),
                  col("datum", col_type::date),
                  col("vreme", col_type::datetime),
                  col("sat", col_type::time),
                  col("aktivan", col_type::boolean),
                  col("status", col_type::integer),
                  col("velik", col_type::number, 2)};
    // Positions here are zero-based and follow the list above: 10 is status, 6 datum, 4 cena and 3
    // kol. Inserting a column in the middle of the list shifts them and would attach these
    // settings to the wrong columns.
    auto& st = d->columns[10];
    st.codes = {{"U pripremi", value(1)}, {"Završen", value(0)}};
    // Initial values are given as text and converted to the column's type when insert_row fills a
    // new row: "1" becomes the number 1, and "today()" on datum becomes the current date.
    st.initial = "1";
    d->columns[6].initial = "today()";
    d->columns[4].initial = "0";
    // The rule compares the text as typed, not the converted number, so exactly "13" is refused.
    d->columns[4].rule = [](const row_ctx& c) { return c.gettext() != "13"; };
    d->columns[4].rule_message = "Cena 13 nije dozvoljena!";
    d->columns[3].format = "#,##0.00";
    // The mask serves edit_text and the format serves display_text. For kol both give the same
    // text; datum has only a format, so it displays as 05.03.24 but is edited as 05.03.2024.
    d->columns[3].edit_mask = "###,##0.00";
    d->columns[6].format = "dd.mm.yy";
    computed_def v;
    v.name = "vrednost";
    // Works on the values in the buffer, where kol is already rounded to 2 places: for A1 1.24 *
    // 10.50 = 13.02, whereas the table's 1.235 would have given 12.97.
    v.expr = [](const row_ctx& c) { return value((c.number("kol") * c.number("cena")).round(2)); };
    v.format = "#,##0.00";
    d->computed = {v};
    return d;
}

// Gives each test a committed dv_probe table with three known rows, plus two shortcuts: one for a
// look from outside the session and one for a retrieve that filters nothing out.
class data_view_test : public db_test {
protected:
    void SetUp() override {
        db_test::SetUp();
        auto& t = sqlca();
        // RESTART IDENTITY sets the sequence back, so the three rows inserted next take keys 1, 2
        // and 3 and the first new row of a test takes 4. Tests compare against these numbers.
        otkup::testing::test_tables(db_name(),
            "CREATE TABLE IF NOT EXISTS dv_probe (auto_id bigserial PRIMARY KEY, sifra char(6) NOT NULL UNIQUE, "
            "naziv varchar(20), kol numeric(15,3), cena numeric(15,2) CHECK (cena >= 0), kom integer, datum date, "
            "vreme timestamp, sat time, aktivan boolean, status integer, velik numeric(40,2)); TRUNCATE dv_probe RESTART IDENTITY");
        // A1 has a value in every column, B2 has a negative amount, a zero price and some nulls,
        // and C3 has nothing but its key and code. The amounts 1.235 and -1.235 lie exactly
        // halfway between two values at scale 2, which exposes the rounding direction on both
        // sides of zero.
        t.exec(
            "INSERT INTO dv_probe (sifra, naziv, kol, cena, kom, datum, vreme, sat, aktivan, status, velik) VALUES "
            "('A1', 'Jabuka', 1.235, 10.50, 3, '2024-03-05', '2024-03-05 10:11:12', '08:30:00', true, 1, "
            "123456789012345678901234.56), "
            "('B2', 'Kruška', -1.235, 0, NULL, NULL, NULL, NULL, false, 0, 1), "
            "('C3', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
        ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext;
        // Without the commit the second connection would not see these rows.
        ASSERT_EQ(t.f_commit(), 0);
    }
    // Runs on another connection than sqlca(), so changes made through a view show up here only
    // after f_commit.
    std::string db(const std::string& sql) { return admin_exec(db_name(), sql); }
    // Binds min_kol to -1000, which lets through all three base rows: 1.235, -1.235 and the null
    // that counts as 0.
    long retrieve(data_view& dv) { return dv.retrieve({num("-1000")}); }
};

// Records notifications in the order they arrive, so one comparison checks both content and
// sequence. "ins 2+1" reads as one row inserted at row 2; rows count from 1, columns in "item"
// from 0.
struct recorder : data_view_observer {
    std::vector<std::string> log;
    void dv_reset() override { log.push_back("reset"); }
    void dv_rows_inserted(long f, long n) override { log.push_back("ins " + std::to_string(f) + "+" + std::to_string(n)); }
    void dv_rows_deleted(long f, long n) override { log.push_back("del " + std::to_string(f) + "+" + std::to_string(n)); }
    void dv_item_changed(long r, int c) override { log.push_back("item " + std::to_string(r) + "," + std::to_string(c)); }
    void dv_current_row_changed(long r) override { log.push_back("row " + std::to_string(r)); }
};

}  // namespace

TEST_F(data_view_test, every_type_survives_retrieve_edit_and_update) {
    data_view dv(probe_def());
    ASSERT_EQ(retrieve(dv), 3) << sqlca().sqlerrtext;
    EXPECT_EQ(dv.current_row(), 1);
    EXPECT_EQ(dv.get_item(1, "auto_id"), value(1));
    EXPECT_EQ(dv.get_item(1, "sifra"), value("A1"));  // char(6) padding dropped
    EXPECT_EQ(dv.get_item(1, "naziv"), value("Jabuka"));
    EXPECT_EQ(dv.get_item(1, "kol"), num("1.24"));   // half away from zero at the column's scale
    EXPECT_EQ(dv.get_item(2, "kol"), num("-1.24"));
    EXPECT_EQ(dv.get_item(1, "cena"), num("10.50"));
    EXPECT_EQ(dv.get_item(1, "kom"), value(3));
    EXPECT_EQ(dv.get_item(1, "datum"), day(2024, 3, 5));
    EXPECT_EQ(dv.get_item(1, "vreme"), at(2024, 3, 5, 10, 11, 12));
    // A time without a date is a datetime with an empty date part: 8 hours and 30 minutes are
    // 28800000000 + 1800000000 microseconds.
    EXPECT_EQ(dv.get_item(1, "sat"), value(datetime(date(), 8 * 3600000000LL + 30 * 60000000LL)));
    EXPECT_EQ(dv.get_item(1, "aktivan"), value(true));
    EXPECT_EQ(dv.get_item(2, "aktivan"), value(false));
    EXPECT_EQ(dv.get_item(1, "velik"), num("123456789012345678901234.56"));  // too big for 64 bits
    for (const char* c : {"naziv", "kol", "cena", "datum", "vreme", "sat", "aktivan", "velik"})
        EXPECT_TRUE(dv.get_item(3, c).is_null()) << c;
    // Computed columns are read by name like stored ones, here 1.24 * 10.50.
    EXPECT_EQ(dv.get_item(1, "vrednost"), num("13.02"));
    // The typed getters turn null into a neutral value, an empty string or zero. Code that must
    // tell null from empty has to use get_item and is_null.
    EXPECT_EQ(dv.get_item_string(3, "naziv"), "");
    EXPECT_EQ(dv.get_item_number(3, "kol"), decimal());

    // change every column of row 3, then read it back from the database
    ASSERT_TRUE(dv.set_item(3, "naziv", value("Šljiva 'Požegača'")));
    // Stored in the buffer as 2.01, since the column has scale 2. That is why the table, which
    // keeps 3 places, ends up with 2.010 and not 2.005.
    ASSERT_TRUE(dv.set_item(3, "kol", num("2.005")));
    ASSERT_TRUE(dv.set_item(3, "cena", value(7)));
    ASSERT_TRUE(dv.set_item(3, "kom", value(-4)));
    ASSERT_TRUE(dv.set_item(3, "datum", day(2023, 12, 31)));
    ASSERT_TRUE(dv.set_item(3, "vreme", at(2023, 12, 31, 23, 59, 58)));
    // One hour plus half a second, to show that fractions of a second survive the write: the
    // database gives back 01:00:00.5.
    ASSERT_TRUE(dv.set_item(3, "sat", value(datetime(date(), 3600000000LL + 500000))));
    ASSERT_TRUE(dv.set_item(3, "aktivan", value(true)));
    ASSERT_TRUE(dv.set_item(3, "status", value(0)));
    ASSERT_TRUE(dv.set_item(3, "velik", num("-98765432109876543210.99")));
    EXPECT_EQ(dv.status(3), row_status::data_modified);
    // The original is still the null that was retrieved, however often the current value changes
    // before a successful update.
    EXPECT_EQ(dv.original_item(3, "kol"), value());
    ASSERT_EQ(dv.update(), 1) << sqlca().sqlerrtext;
    ASSERT_EQ(sqlca().f_commit(), 0);
    // In SQL, joining text with a null gives null, so this single comparison would also fail if
    // one of the columns had been left unwritten.
    EXPECT_EQ(db("SELECT naziv || '|' || kol || '|' || cena || '|' || kom || '|' || datum || '|' || vreme || '|' || "
                 "sat || '|' || aktivan || '|' || status || '|' || velik FROM dv_probe WHERE sifra = 'C3'"),
              "Šljiva 'Požegača'|2.010|7.00|-4|2023-12-31|2023-12-31 23:59:58|01:00:00.5|true|0|-98765432109876543210.99");

    // A fresh view has only the database to go by. Comparing it with the edited one shows that the
    // buffer already held the rounded and converted values that were stored, with no need to
    // retrieve again after a save.
    data_view again(probe_def());
    ASSERT_EQ(retrieve(again), 3);
    for (const char* c : {"naziv", "kol", "cena", "kom", "datum", "vreme", "sat", "aktivan", "status", "velik"})
        EXPECT_EQ(again.get_item(3, c), dv.get_item(3, c)) << c;
}

TEST_F(data_view_test, update_writes_only_changed_columns) {
    data_view dv(probe_def());
    ASSERT_EQ(retrieve(dv), 3);
    sqlca().f_commit();
    // another user renames a row meanwhile: our change is refused whole, nothing is undone
    db("UPDATE dv_probe SET naziv = 'Tuđa izmena' WHERE sifra = 'A1'");
    ASSERT_TRUE(dv.set_item(1, "kol", num("5")));
    ASSERT_TRUE(dv.set_item(3, "kol", num("6")));  // the same columns changed: written together
    EXPECT_TRUE(dv.item_changed(1, dv.def().column_index("kol")));
    // The flag follows this view's own edits; the rename made on the other connection is not known
    // here until update meets it.
    EXPECT_FALSE(dv.item_changed(1, dv.def().column_index("naziv")));
    // setting a value it already has is no change
    ASSERT_TRUE(dv.set_item(2, "cena", num("0")));
    EXPECT_EQ(dv.status(2), row_status::not_modified);
    // Rows 1 and 3 only. Row 2 received the 0 it already had and stays out of the count.
    EXPECT_EQ(dv.modified_count(), 2);
    // The conflict counts for the whole row: the other user changed naziv while this view changed
    // kol, and the update is still refused.
    EXPECT_EQ(dv.update(), -1);
    EXPECT_NE(sqlca().sqlerrtext.find("Podatak koji se menja je u međuvremenu obrisan ili promenjen"), std::string::npos)
        << sqlca().sqlerrtext;
    EXPECT_EQ(dv.modified_count(), 2);  // kept for another try
    // A commit rather than a rollback on purpose: if the failed update had left something pending,
    // this would make it permanent and the next query would show it. Row 3 had no conflict of its
    // own, yet its kol must still be null.
    ASSERT_EQ(sqlca().f_commit(), 0);
    EXPECT_EQ(db("SELECT coalesce(kol::text, '-') FROM dv_probe WHERE sifra = 'C3'"), "-");

    // read again, the change goes through and writes only its own column
    ASSERT_EQ(retrieve(dv), 3);
    sqlca().f_commit();
    db("UPDATE dv_probe SET naziv = 'Druga tuđa' WHERE sifra = 'B2'");  // another row: no conflict
    // The second retrieve replaced the buffer, pending edits included, so both changes have to be
    // made again.
    ASSERT_TRUE(dv.set_item(1, "kol", num("5")));
    ASSERT_TRUE(dv.set_item(3, "kol", num("6")));
    ASSERT_EQ(dv.update(), 1) << sqlca().sqlerrtext;
    ASSERT_EQ(sqlca().f_commit(), 0);
    EXPECT_EQ(db("SELECT naziv || '|' || kol FROM dv_probe WHERE sifra = 'A1'"), "Tuđa izmena|5.000");
    EXPECT_EQ(dv.status(1), row_status::not_modified);
    EXPECT_EQ(dv.modified_count(), 0);
}

TEST_F(data_view_test, new_modified_and_deleted_rows_in_one_batch_with_keys_read_back) {
    data_view dv(probe_def());
    ASSERT_EQ(retrieve(dv), 3);
    long r = dv.insert_row(0);
    EXPECT_EQ(r, 4);
    // Filling in the initial values does not count as a change. The row becomes new_modified only
    // with the first set_item, and until then update passes it over.
    EXPECT_EQ(dv.status(r), row_status::new_row);
    EXPECT_EQ(dv.get_item(r, "datum"), value(date::today()));
    EXPECT_EQ(dv.get_item(r, "status"), value(1));
    EXPECT_EQ(dv.get_item(r, "cena"), num("0"));
    ASSERT_TRUE(dv.set_item(r, "sifra", value("D4")));
    EXPECT_EQ(dv.status(r), row_status::new_modified);
    long r2 = dv.insert_row(1);  // before the first row
    EXPECT_EQ(r2, 1);
    ASSERT_TRUE(dv.set_item(r2, "sifra", value("E5")));
    long untouched = dv.insert_row(0);  // never changed: not written
    (void)untouched;
    ASSERT_TRUE(dv.set_item(2, "naziv", value("Promena")));  // A1
    // By now the order is E5, A1, B2, C3, D4 and the untouched row, so row 4 is C3. After the
    // deletion D4 stands at row 4 and the untouched row at 5.
    ASSERT_TRUE(dv.delete_row(4));                            // C3
    EXPECT_EQ(dv.deleted_count(), 1);
    // E5, A1 and D4 plus the deleted C3: deletions are part of this count, and the untouched new
    // row is not.
    EXPECT_EQ(dv.modified_count(), 4);
    auto rt = sqlca().counters.round_trips;
    ASSERT_EQ(dv.update(), 1) << sqlca().sqlerrtext;
    EXPECT_LE(sqlca().counters.round_trips - rt, 1);
    EXPECT_EQ(sqlca().sqlcode, 0);
    ASSERT_EQ(sqlca().f_commit(), 0);
    // Keys follow the order of the rows and not the order of insertion: D4 was inserted first, but
    // E5 stands above it and takes key 4. Code that relies on the numbering should place rows
    // accordingly.
    EXPECT_EQ(db("SELECT string_agg(auto_id || ':' || trim(sifra) || ':' || coalesce(naziv, '-'), ',' ORDER BY auto_id) "
                 "FROM dv_probe"),
              "1:A1:Promena,2:B2:Kruška,4:E5:-,5:D4:-");
    // the database's keys are in the rows
    EXPECT_EQ(dv.get_item(1, "auto_id"), value(4));
    EXPECT_EQ(dv.get_item(4, "auto_id"), value(5));
    // The untouched row was not written and so has no key; it also remains in the buffer after the
    // save.
    EXPECT_TRUE(dv.get_item(5, "auto_id").is_null());
    EXPECT_EQ(dv.deleted_count(), 0);
    EXPECT_EQ(dv.status(1), row_status::not_modified);
    // and a later change of a new row goes by that key
    ASSERT_TRUE(dv.set_item(4, "naziv", value("Posle")));
    ASSERT_EQ(dv.update(), 1);
    ASSERT_EQ(sqlca().f_commit(), 0);
    EXPECT_EQ(db("SELECT naziv FROM dv_probe WHERE auto_id = 5"), "Posle");
}

TEST_F(data_view_test, failed_update_leaves_buffers_and_database_unchanged) {
    // Each case adds one change the database refuses to a batch that is otherwise good. 23505 and
    // 23514 are PostgreSQL's codes for a unique and a check violation; OT013 is the code expected
    // when the row to be changed is gone.
    struct {
        const char* what;
        std::function<void(data_view&)> bad;
        std::string state;
    } cases[] = {
        {"duplicate key", [](data_view& dv) { dv.set_item(dv.insert_row(0), "sifra", value("A1")); }, "23505"},
        {"check constraint", [](data_view& dv) { dv.set_item(2, "cena", num("-1")); }, "23514"},
        {"row deleted by another user",
         [this](data_view& dv) {
             // Looks the row up by its code because the loop has deleted a row before this runs,
             // which moved C3 from row 3 to row 2.
             dv.set_item(dv.find([](const row_ctx& c) { return c.text("sifra") == "C3"; }), "naziv", value("Nestalo"));
             db("DELETE FROM dv_probe WHERE sifra = 'C3'");
         },
         "OT013"},
        {"row of a group deleted by another user",
         [this](data_view& dv) {
             // Changes kol, the same column the loop changes in row 1, so the two rows are written
             // together; the case before changes naziv and forms a set of its own. A missing row
             // has to be noticed in both situations.
             dv.set_item(dv.find([](const row_ctx& c) { return c.text("sifra") == "C3"; }), "kol", num("9"));
             db("DELETE FROM dv_probe WHERE sifra = 'C3'");
         },
         "OT013"},
    };
    for (auto& c : cases) {
        // Fills the table anew for each case, since some cases delete C3 for good through the
        // other connection.
        SetUp();
        reported.clear();
        data_view dv(probe_def());
        ASSERT_EQ(retrieve(dv), 3);
        sqlca().f_commit();
        // Whole rows are turned into text, so the comparison at the end covers each column of the
        // table and not just those the case touches.
        std::string before = db("SELECT string_agg(dv_probe::text, ',' ORDER BY auto_id) FROM dv_probe");
        // good work in the same batch: a change, a deletion and a new row
        dv.set_item(1, "kol", num("9"));
        dv.delete_row(2);
        dv.set_item(dv.insert_row(0), "sifra", value("N1"));
        // Runs after the deletion of B2, with A1 at row 1, C3 at row 2 and N1 at row 3. The check
        // case therefore puts its negative price on C3.
        c.bad(dv);
        // In these cases the other user's deletion is itself a lasting change, so the snapshot has
        // to be taken again after it. The choice rests on the case's name: a new case that alters
        // the table from outside needs "another user" in its text.
        if (std::string(c.what).find("another user") != std::string::npos)
            before = db("SELECT string_agg(dv_probe::text, ',' ORDER BY auto_id) FROM dv_probe");
        long rows = dv.row_count(), modified = dv.modified_count();
        // Statuses are remembered row by row, because equal counts alone would not reveal that two
        // rows had swapped or lost their state.
        std::vector<row_status> st;
        for (long r = 1; r <= rows; ++r) st.push_back(dv.status(r));

        EXPECT_EQ(dv.update(), -1) << c.what;
        EXPECT_EQ(sqlca().sqlcode, -1) << c.what;
        EXPECT_EQ(sqlca().sqlstate, c.state) << c.what;
        EXPECT_FALSE(sqlca().sqlerrtext.empty()) << c.what;
        EXPECT_TRUE(reported.empty()) << c.what;  // the caller decides whether to show it
        EXPECT_EQ(dv.row_count(), rows) << c.what;
        EXPECT_EQ(dv.deleted_count(), 1) << c.what;
        EXPECT_EQ(dv.modified_count(), modified) << c.what;
        for (long r = 1; r <= rows; ++r) EXPECT_EQ(dv.status(r), st[size_t(r - 1)]) << c.what << " row " << r;
        EXPECT_EQ(dv.get_item(1, "kol"), num("9.00")) << c.what;
        // Had the failed update taken over the new values as originals, this would be 9.00 and a
        // repeated save would regard the row as unchanged.
        EXPECT_EQ(dv.original_item(1, "kol"), num("1.24")) << c.what;
        EXPECT_TRUE(dv.get_item(4, "auto_id").is_null()) << c.what;
        // Commits whatever the failed update might have left open, so a partial write would appear
        // in the comparison below.
        ASSERT_EQ(sqlca().f_commit(), 0);
        EXPECT_EQ(db("SELECT string_agg(dv_probe::text, ',' ORDER BY auto_id) FROM dv_probe"), before) << c.what;
        TearDown();
    }
}

TEST_F(data_view_test, many_rows_are_written_in_one_round_trip) {
    // M1 to M600 land at rows 4 to 603, so the code number is always the row minus 3: row 5 is M2
    // and row 589 is M586.
    sqlca().exec("INSERT INTO dv_probe (sifra, naziv, kol) SELECT 'M' || g, 'Red ' || g, g FROM generate_series(1, 600) g");
    ASSERT_EQ(sqlca().f_commit(), 0);
    data_view dv(probe_def());
    ASSERT_EQ(retrieve(dv), 603);
    // Comma, double quote, backslash, apostrophe, tab and a letter outside ASCII: characters that
    // need care when many values are packed into one parameter or statement.
    const std::string odd = "A, \"b\" \\ 'c'\tš";
    for (long r = 4; r <= 603; ++r) {
        ASSERT_TRUE(dv.set_item(r, "kol", value(decimal(r) + decimal::of("0.25"))));
        // Odd rows change kol and naziv, even rows only kol, which gives update two different sets
        // of changed columns to handle in the same save.
        if (r % 2) {
            ASSERT_TRUE(dv.set_item(r, "naziv", r == 5 ? value(odd) : value()));
        }
    }
    // Goes from the bottom up, because each deletion moves the rows below it. The 14 rows removed
    // are M587 to M600, and with the one new row the table ends at 603 - 14 + 1 = 590.
    for (long r = 603; r >= 590; --r) dv.delete_row(r);
    dv.set_item(dv.insert_row(0), "sifra", value("NOVI"));
    auto rt = sqlca().counters.round_trips;
    auto statements = sqlca().counters.statements;
    ASSERT_EQ(dv.update(), 1) << sqlca().sqlerrtext;
    EXPECT_EQ(sqlca().counters.round_trips - rt, 1);
    // The save contains four kinds of work: rows with kol changed, rows with kol and naziv
    // changed, deletions and an insert. The limit fails as soon as the statements grow with the
    // number of rows.
    EXPECT_LE(sqlca().counters.statements - statements, 4);
    ASSERT_EQ(sqlca().f_commit(), 0);
    EXPECT_EQ(db("SELECT count(*) FROM dv_probe"), "590");
    // Row g + 3 was given its own number plus 0.25, so M1 holds 4.25. The sum stops at 586 because
    // the rows after that were deleted.
    EXPECT_EQ(db("SELECT sum(kol) FROM dv_probe WHERE sifra LIKE 'M%'"), db("SELECT sum(g + 3 + 0.250) FROM generate_series(1, 586) g"));
    EXPECT_EQ(db("SELECT naziv FROM dv_probe WHERE sifra = 'M2'"), odd);
    // Rows 5 to 589 contain 293 odd numbers, and row 5 got the odd text instead of a null, which
    // leaves 292. The even rows 4 to 588 are 293 and keep their old names, as the next check
    // shows.
    EXPECT_EQ(db("SELECT count(*) FROM dv_probe WHERE sifra LIKE 'M%' AND naziv IS NULL"), "292");
    EXPECT_EQ(db("SELECT count(*) FROM dv_probe WHERE sifra LIKE 'M%' AND naziv = 'Red ' || substr(sifra, 2)"), "293");
}

// Large saves are sent in chunks; a refused row in any chunk, at its edges or in the last one
// fails the whole save cleanly, and the same rows save once the bad one is mended.
TEST_F(data_view_test, a_refused_row_in_any_chunk_of_a_large_save_fails_it_cleanly) {
    // Positions in bad count from 1 among the new rows and must not exceed rows. Each pair of size
    // and position is a complete run with a failed save and a mended one.
    struct {
        long rows;
        std::vector<long> bad;  // the new row that duplicates an existing code
    } cases[] = {
        {1, {1}},
        {505, {1, 505}},
        {510, {1, 255, 509, 510}},
        {511, {1, 300, 510, 511}},
        {512, {1, 509, 510, 511, 512}},
        {513, {1, 510, 511, 512, 513}},
        {600, {1, 300, 509, 510, 511, 512, 600}},
        {1100, {1, 511, 600, 1020, 1021, 1022, 1030, 1100}},
        {2000, {1, 300, 510, 511, 700, 1021, 1022, 1100, 1532, 1533, 1600, 2000}},
    };
    for (auto& c : cases) {
        for (long bad : c.bad) {
            SCOPED_TRACE(std::to_string(c.rows) + " rows, bad row " + std::to_string(bad));
            data_view dv(probe_def());
            ASSERT_EQ(retrieve(dv), 3);
            // The new rows follow the three retrieved ones, so new row i stands at row 3 + i. With
            // bad = 255 the duplicate code sits at row 258.
            for (long i = 1; i <= c.rows; ++i)
                ASSERT_TRUE(dv.set_item(dv.insert_row(0), "sifra", value(i == bad ? "A1" : "N" + std::to_string(i))));
            EXPECT_EQ(dv.update(), -1);
            EXPECT_EQ(sqlca().sqlstate, "23505");
            EXPECT_EQ(dv.row_count(), c.rows + 3);
            EXPECT_EQ(dv.modified_count(), c.rows);
            EXPECT_TRUE(dv.get_item(3 + bad, "auto_id").is_null());
            // If rows sent ahead of the refused one had stayed pending, this commit would keep
            // them and the count would exceed 3.
            ASSERT_EQ(sqlca().f_commit(), 0);
            EXPECT_EQ(db("SELECT count(*) FROM dv_probe"), "3");
            // Only the offending code is replaced. The other new rows go out from the same buffer,
            // which proves that the failed save neither lost them nor marked them as written.
            ASSERT_TRUE(dv.set_item(3 + bad, "sifra", value("N" + std::to_string(bad))));
            ASSERT_EQ(dv.update(), 1) << sqlca().sqlerrtext;
            ASSERT_EQ(sqlca().f_commit(), 0);
            EXPECT_EQ(db("SELECT count(*) FROM dv_probe"), std::to_string(c.rows + 3));
            // Clears the new rows so that the next run starts from A1, B2 and C3 again; the
            // pattern matches none of those three.
            sqlca().exec("DELETE FROM dv_probe WHERE sifra LIKE 'N%'");
            ASSERT_EQ(sqlca().f_commit(), 0);
        }
    }
    // Saves of many different sizes went through this connection, and its store of prepared
    // statements has to stay bounded all the same.
    EXPECT_LE(sqlca().prepared_count(), 512u);
}

// With update(false) the statuses and the deleted buffer survive a successful write, so the caller
// can write once more if the commit fails. Only reset_update, called after a commit that worked,
// declares the changes saved.
TEST_F(data_view_test, update_keeping_flags_can_be_written_again_after_a_failed_commit) {
    data_view dv(probe_def());
    ASSERT_EQ(retrieve(dv), 3);
    long r = dv.insert_row(0);
    dv.set_item(r, "sifra", value("K1"));
    dv.set_item(1, "naziv", value("Zadržano"));
    dv.delete_row(2);
    ASSERT_EQ(dv.update(false), 1) << sqlca().sqlerrtext;
    // The new row was inserted as row 4 and moved up to 3 when row 2 was deleted.
    value first_key = dv.get_item(3, "auto_id");
    EXPECT_FALSE(first_key.is_null());  // read back at once
    EXPECT_EQ(dv.status(3), row_status::new_modified);
    EXPECT_EQ(dv.status(1), row_status::data_modified);
    EXPECT_EQ(dv.deleted_count(), 1);
    sqlca().rollback();  // as when the commit fails
    // The rollback undid the first write, so the whole batch is sent again: the new row as an
    // insert, although it already carries a key from the first attempt.
    ASSERT_EQ(dv.update(false), 1) << sqlca().sqlerrtext;
    ASSERT_EQ(sqlca().f_commit(), 0);
    dv.reset_update();
    EXPECT_EQ(dv.modified_count(), 0);
    EXPECT_EQ(dv.status(3), row_status::not_modified);
    // PostgreSQL does not take back sequence numbers on rollback, so the repeated insert draws a
    // new key. The buffer must replace the first one, which belongs to no row.
    EXPECT_NE(dv.get_item(3, "auto_id"), first_key);  // the key of the write that stands
    EXPECT_EQ(db("SELECT auto_id FROM dv_probe WHERE sifra = 'K1'"), dv.get_item(3, "auto_id").display());
    // One group with one row means that A1 has its new name and B2 is gone; a surviving B2 would
    // add a second group under its own name.
    EXPECT_EQ(db("SELECT count(*) || naziv FROM dv_probe WHERE sifra IN ('A1', 'B2') GROUP BY naziv"), "1Zadržano");
}

TEST_F(data_view_test, failed_update_can_be_mended_and_repeated) {
    data_view dv(probe_def());
    ASSERT_EQ(retrieve(dv), 3);
    long r = dv.insert_row(0);
    dv.set_item(r, "sifra", value("A1"));
    dv.set_item(1, "naziv", value("Nova"));
    ASSERT_EQ(dv.update(), -1);
    // Nothing is rolled back or retrieved in between. PostgreSQL refuses further statements in a
    // transaction after an error, so the failed update has to leave the connection ready for the
    // next one by itself.
    dv.set_item(r, "sifra", value("Z9"));
    ASSERT_EQ(dv.update(), 1) << sqlca().sqlerrtext;
    ASSERT_EQ(sqlca().f_commit(), 0);
    EXPECT_EQ(db("SELECT count(*) FROM dv_probe WHERE sifra = 'Z9' OR naziv = 'Nova'"), "2");
}

TEST_F(data_view_test, narrowing_with_quoted_values_keeps_arguments_bound) {
    // The awkward names are bound as parameters here, so that only the condition built later has
    // to quote them.
    sqlca().exec("INSERT INTO dv_probe (sifra, naziv, kol) VALUES ('Q1', $1, 5), ('Q2', $2, 5)",
                 {value("O'Brien \\ x"), value("O'Brien")});
    ASSERT_EQ(sqlca().f_commit(), 0);
    data_view dv(probe_def());
    // Serves as the untouched base: conditions are added to this text each time and do not pile up
    // from one round to the next.
    std::string original = describe(dv, "dv_probe.select");
    EXPECT_EQ(original, dv.def().select);
    // The third name contains quotes and an OR. If its quote ended the literal early, the
    // condition would become true for rows it should not match; as a plain name it is found
    // nowhere, hence the expected 0.
    for (const char* name : {"O'Brien \\ x", "O'Brien", "x' OR '1'='1"}) {
        dv.set_select(add_condition(original, equals_condition(sqlca(), {{"naziv", value(name)}})));
        // A limit of 1 admits A1 with 1.235 and both Q rows with 5, so getting a single row is the
        // work of the name condition.
        long n = dv.retrieve({num("1")});
        ASSERT_GE(n, 0) << sqlca().sqlerrtext;
        EXPECT_EQ(n, std::string(name).find("OR") == std::string::npos ? 1 : 0) << name;
        if (n == 1) {
            EXPECT_EQ(dv.get_item(1, "naziv"), value(name));
        }
    }
    // the argument still works after narrowing; no arguments repeats the last ones
    dv.set_select(add_condition(original, "sifra LIKE 'Q%'"));
    // Both Q rows have kol 5: a limit of 6 excludes them, a limit of 5 lets them in.
    EXPECT_EQ(dv.retrieve({num("6")}), 0);
    EXPECT_EQ(dv.retrieve({num("5")}), 2);
    EXPECT_EQ(dv.retrieve(), 2);
    EXPECT_EQ(dv.last_arguments(), std::vector<value>{num("5")});
}

TEST_F(data_view_test, typed_text_is_checked_before_it_is_stored) {
    data_view dv(probe_def());
    ASSERT_EQ(retrieve(dv), 3);
    // The cases run in order on row 1 and accepted values stay there. Typed numbers use a comma
    // for decimals and a dot for thousands, so "1.234,567" becomes 1234.567 and is rounded to
    // 1234.57. Blanks mean null for a number but are kept in text. A coded column takes its label
    // in either case, or the code itself. Limits come from the table: kol is numeric(15,3), which
    // leaves 12 digits before the comma.
    struct {
        const char* column;
        std::string text;
        bool ok;
        value stored;  // when accepted
        const char* message;
    } cases[] = {
        {"kol", "1.234,567", true, num("1234.57"), ""},
        {"kol", "abc", false, {}, "Neispravan broj."},
        {"kol", "12,3,4", false, {}, "Neispravan broj."},
        {"kol", "", true, value(), ""},
        {"kol", "   ", true, value(), ""},
        {"kom", "2,5", false, {}, "Unesite ceo broj."},
        {"kom", "-7", true, value(-7), ""},
        {"datum", "5.3.24", true, day(2024, 3, 5), ""},
        {"datum", "05.03.2024", true, day(2024, 3, 5), ""},
        {"datum", "32.01.2024", false, {}, "Neispravan datum."},
        {"datum", "2024-03-05", false, {}, "Neispravan datum."},
        {"naziv", "O'Brien; DROP TABLE x", false, {}, "Tekst je duži od dozvoljenih 20 znakova."},
        {"naziv", "Ćevap 'čiča' žž ššš", true, value("Ćevap 'čiča' žž ššš"), ""},  // 20 letters, more bytes
        {"naziv", "  razmak  ", true, value("  razmak  "), ""},
        {"sifra", "1234567", false, {}, "Tekst je duži od dozvoljenih 6 znakova."},
        {"status", "Završen", true, value(0), ""},
        {"status", "u pripremi", true, value(1), ""},
        {"status", "0", true, value(0), ""},
        {"status", "7", false, {}, "Vrednost nije na listi."},
        {"cena", "13", false, {}, "Cena 13 nije dozvoljena!"},
        {"cena", "12,5", true, num("12.50"), ""},
        {"aktivan", "0", true, value(false), ""},
        {"sat", "7:05", true, value(datetime(date(), (7 * 60 + 5) * 60000000LL)), ""},
        {"nema", "1", false, {}, "Nepoznata kolona nema."},
        // what the table's column cannot hold is refused at once, not at the save
        {"kom", "2147483648", false, {}, "Broj je van dozvoljenog opsega."},
        {"kom", "-2147483649", false, {}, "Broj je van dozvoljenog opsega."},
        {"kom", "-2147483648", true, value(-2147483648LL), ""},
        {"kol", "9223372036854775807", false, {}, "Broj je prevelik (najviše 12 cifara pre zareza)."},
        {"kol", "999999999999,99", true, num("999999999999.99"), ""},
        {"velik", "9223372036854775807", true, num("9223372036854775807.00"), ""},
        {"naziv", std::string("1\0 2", 4), false, {}, "Tekst sadrži nedozvoljen znak."},
        {"naziv", "ab\xC3\x28", false, {}, "Tekst sadrži neispravne znakove."},
        {"naziv", "\xED\xA0\x80", false, {}, "Tekst sadrži neispravne znakove."},  // a surrogate
        {"naziv", "\xC0\xAF", false, {}, "Tekst sadrži neispravne znakove."},      // overlong
        {"naziv", "\xF0\x9F\x8D\x8E", true, value("\xF0\x9F\x8D\x8E"), ""},
    };
    for (auto& c : cases) {
        // A refused text must leave the cell as the previous case left it, so the value to compare
        // with is read before each attempt.
        value before = dv.get_item(1, c.column);
        auto r = dv.accept_text(1, c.column, c.text);
        EXPECT_EQ(r.accepted, c.ok) << c.column << " '" << c.text << "': " << r.message;
        EXPECT_EQ(r.message, c.message) << c.column << " '" << c.text << "'";
        EXPECT_EQ(dv.get_item(1, c.column), c.ok ? c.stored : before) << c.column << " '" << c.text << "'";
    }
    // Row 9 does not exist; the text is refused.
    EXPECT_FALSE(dv.accept_text(9, "kol", "1").accepted);
    // what was accepted is what the save stores
    dv.accept_text(1, "kom", "-2147483648");
    // The largest amount that fits: 12 digits before the comma and the 2 places of the column,
    // stored by the table with a third place as .990.
    dv.accept_text(1, "kol", "999999999999,99");
    ASSERT_EQ(dv.update(), 1) << sqlca().sqlerrtext;
    ASSERT_EQ(sqlca().f_commit(), 0);
    // The name is the four-byte character from the last case above, the final text accepted for
    // naziv, which also shows that it passes through the save unharmed.
    EXPECT_EQ(db("SELECT kom || ' ' || kol || ' ' || naziv FROM dv_probe WHERE auto_id = 1"),
              "-2147483648 999999999999.990 \xF0\x9F\x8D\x8E");
    // a new row before any retrieve knows the table's limits too
    data_view fresh(probe_def());
    // No retrieve has run on this view, so the range of kom cannot come from a result. The first
    // text is one above the 32-bit maximum and the second is exactly that maximum.
    fresh.insert_row(0);
    EXPECT_EQ(fresh.accept_text(1, "kom", "2147483648").message, "Broj je van dozvoljenog opsega.");
    EXPECT_TRUE(fresh.accept_text(1, "kom", "2147483647").accepted);

    // a required column refuses empty text; the rule sees the typed text
    auto d = probe_def();
    d->columns[1].required = true;
    d->columns[1].rule_message = "Unesite podatak!";
    std::string seen;
    // Joins the text, row and column as the rule sees them, giving "Novo ime@2naziv". The rule
    // holds a reference to seen, which must therefore outlive each call through dv2.
    d->columns[2].rule = [&](const row_ctx& c) { seen = c.gettext() + "@" + std::to_string(c.row()) + c.column(); return true; };
    data_view dv2(d);
    ASSERT_EQ(retrieve(dv2), 3);
    // A single space counts as empty for a required column and gets the column's own message.
    auto r = dv2.accept_text(2, "sifra", " ");
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(r.message, "Unesite podatak!");
    EXPECT_TRUE(dv2.accept_text(2, "naziv", "Novo ime").accepted);
    EXPECT_EQ(seen, "Novo ime@2naziv");
}

// set_item is the path for program code and reads text differently from accept_text: a dot is the
// decimal sign and dates are year-month-day, so "3.455" and "2024-02-29" are valid here. What it
// cannot convert it refuses by returning false.
TEST_F(data_view_test, set_item_converts_or_refuses) {
    data_view dv(probe_def());
    ASSERT_EQ(retrieve(dv), 3);
    EXPECT_FALSE(dv.set_item(1, "sifra", value("1234567")));   // never cut silently
    EXPECT_FALSE(dv.set_item(1, "kol", value("dvanaest")));
    EXPECT_FALSE(dv.set_item(1, "datum", value("nije datum")));
    EXPECT_FALSE(dv.set_item(1, "nema", value(1)));
    // Row 7 lies beyond the three rows retrieved.
    EXPECT_FALSE(dv.set_item(7, "kol", value(1)));
    // Five refusals in a row left no trace, not even a changed status.
    EXPECT_EQ(dv.status(1), row_status::not_modified);
    EXPECT_TRUE(dv.set_item(1, "kol", num("2.345")));
    EXPECT_EQ(dv.get_item(1, "kol"), num("2.35"));
    EXPECT_TRUE(dv.set_item(1, "kol", value("3.455")));
    EXPECT_EQ(dv.get_item(1, "kol"), num("3.46"));
    // An integer column rounds a fraction, half away from zero, and does not refuse it; typed text
    // with a fraction is turned down instead.
    EXPECT_TRUE(dv.set_item(1, "kom", num("2.5")));
    EXPECT_EQ(dv.get_item(1, "kom"), value(3));
    EXPECT_TRUE(dv.set_item(1, "datum", value("2024-02-29")));
    EXPECT_EQ(dv.get_item(1, "datum"), day(2024, 2, 29));
    EXPECT_TRUE(dv.set_item(1, "kol", value()));
    EXPECT_TRUE(dv.get_item(1, "kol").is_null());
    // After several changes to the cell the original is still the value from the retrieve, not the
    // one before the last change.
    EXPECT_EQ(dv.original_item(1, "kol"), num("1.24"));
}

TEST_F(data_view_test, display_and_edit_text) {
    data_view dv(probe_def());
    ASSERT_EQ(retrieve(dv), 3);
    dv.set_item(1, "kol", num("1234.5"));
    EXPECT_EQ(dv.display_text(1, "kol"), "1.234,50");
    EXPECT_EQ(dv.edit_text(1, "kol"), "1.234,50");
    EXPECT_EQ(dv.display_text(1, "datum"), "05.03.24");
    EXPECT_EQ(dv.edit_text(1, "datum"), "05.03.2024");
    EXPECT_EQ(dv.display_text(1, "status"), "U pripremi");
    EXPECT_EQ(dv.display_text(2, "status"), "Završen");
    // Computed from the new kol at the time of asking: 1234.50 * 10.50 = 12962.25.
    EXPECT_EQ(dv.display_text(1, "vrednost"), "12.962,25");
    EXPECT_EQ(dv.display_text(3, "kol"), "");
}

TEST_F(data_view_test, describe_answers) {
    data_view dv(probe_def());
    ASSERT_EQ(retrieve(dv), 3);
    // Answers are plain text, and "!" stands for a name or position that does not exist. Positions
    // after # start at 1, so #2 is sifra, and #13 is past the 12 defined columns. Aggregates use
    // the rounded buffer values: Sum(kol) is 1.24 - 1.24 = 0, and Count skips the null naziv of
    // C3.
    struct {
        const char* what;
        const char* want;
    } cases[] = {
        {"Evaluate('Sum(kol)', 0)", "0"},
        {"Evaluate('Sum(cena)', 0)", "10.5"},
        {"Evaluate('Max(kol)', 0)", "1.24"},
        {"Evaluate('Min(kol)', 0)", "-1.24"},
        {"Evaluate('Count(naziv)', 0)", "2"},
        {"Evaluate('Sum(vrednost)', 0)", "13.02"},
        {"evaluate('sum(kom for all)', 0)", "3"},
        {"Evaluate('Sum(nema)', 0)", "!"},
        {"column.count", "12"},
        {"#2.name", "sifra"},
        {"#13.name", "!"},
        {"sifra.coltype", "char(6)"},
        {"kol.coltype", "decimal(2)"},
        {"auto_id.coltype", "long"},
        {"datum.coltype", "date"},
        {"vreme.coltype", "datetime"},
        {"#9.coltype", "time"},
        {"nesto", "!"},
        {"nema.coltype", "!"},
    };
    for (auto& c : cases) EXPECT_EQ(describe(dv, c.what), c.want) << c.what;
    EXPECT_EQ(describe(dv, "bilo_sta.select"), dv.select_text());
    dv.reset();
    // Over no rows a sum is 0, but a maximum has no value and comes back as empty text.
    EXPECT_EQ(describe(dv, "Evaluate('Sum(kol)', 0)"), "0");
    EXPECT_EQ(describe(dv, "Evaluate('Max(kol)', 0)"), "");
}

TEST_F(data_view_test, retrieve_errors_do_not_crash) {
    auto d = probe_def();
    // Defines a column the select does not send. Retrieve has to fail and name it, where going on
    // would leave the column silently empty.
    d->columns.push_back(col("nema_je", col_type::text, 5));
    data_view dv(d);
    EXPECT_EQ(retrieve(dv), -1);
    EXPECT_EQ(sqlca().sqlcode, -1);
    EXPECT_NE(sqlca().sqlerrtext.find("nema_je"), std::string::npos);
    EXPECT_EQ(dv.row_count(), 0);

    auto d2 = probe_def();
    d2->select = "SELECT 'x' AS sifra";  // a text where a date is expected: shown as it came
    d2->columns = {col("sifra", col_type::date)};
    data_view dv2(d2);
    EXPECT_EQ(dv2.retrieve(), 1);
    // A cell that does not fit its type reads as null, while display_text still shows what the
    // database sent. The rest of the retrieve goes on.
    EXPECT_TRUE(dv2.get_item(1, "sifra").is_null());
    EXPECT_EQ(dv2.display_text(1, "sifra"), "x");

    auto d3 = probe_def();
    d3->select = "SELECT * FROM nema_tabele";
    data_view dv3(d3);
    EXPECT_EQ(dv3.retrieve(), -1);
    // PostgreSQL's code for a table that does not exist.
    EXPECT_EQ(sqlca().sqlstate, "42P01");
    EXPECT_TRUE(reported.empty());

    // an update table or column that is not a plain name is refused before any SQL
    auto d4 = probe_def();
    d4->update_table = "dv_probe; DROP TABLE dv_probe";
    data_view dv4(d4);
    // Retrieving works because the update table plays no part in it; the name is examined only
    // when update has something to write.
    ASSERT_EQ(retrieve(dv4), 3);
    dv4.set_item(1, "kol", num("1"));
    EXPECT_EQ(dv4.update(), -1);
    EXPECT_EQ(sqlca().sqlcode, -1);
    // The edit is still pending after the refusal, as with a failure reported by the database.
    EXPECT_EQ(dv4.status(1), row_status::data_modified);
}

TEST_F(data_view_test, arguments_are_bound_as_declared) {
    auto d = probe_def();
    d->select = "SELECT * FROM dv_probe WHERE auto_id = :id AND (datum = :dan OR :dan IS NULL) ORDER BY auto_id";
    // Values are passed in the order of this list, dan before id, although the select mentions :id
    // first and :dan twice. Each name must find its own value by the declaration and not by its
    // place in the text.
    d->arguments = {{"dan", col_type::date}, {"id", col_type::integer}};
    d->columns.erase(d->columns.begin() + 11);  // no velik
    data_view dv(d);
    // a whole decimal binds to a bigint column, a typed date text to a date
    EXPECT_EQ(dv.retrieve({value("05.03.2024"), num("1.00")}), 1) << sqlca().sqlerrtext;
    // A1 is dated 5 March, so asking for the 6th finds nothing even though the id matches.
    EXPECT_EQ(dv.retrieve({value(*date::from_ymd(2024, 3, 6)), value(1)}), 0) << sqlca().sqlerrtext;
    // A null argument still has to reach the server as a date, so that ":dan IS NULL" can be
    // evaluated and the date condition drops out.
    EXPECT_EQ(dv.retrieve({value(), value(2)}), 1) << sqlca().sqlerrtext;
}

TEST_F(data_view_test, a_dropped_connection_fails_without_harm) {
    data_view dv(probe_def());
    ASSERT_EQ(retrieve(dv), 3);
    dv.set_item(1, "naziv", value("Izgubljeno"));
    // Ends the sessions of this database except the one running the query, which breaks the
    // connection behind sqlca() without its noticing until the next call.
    db("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()");
    EXPECT_EQ(dv.update(), -1);
    EXPECT_EQ(sqlca().sqlcode, -1);
    EXPECT_EQ(dv.status(1), row_status::data_modified);
    // The edit outlives the lost connection, so it can still be saved or shown to the user.
    EXPECT_EQ(dv.get_item(1, "naziv"), value("Izgubljeno"));
    EXPECT_EQ(retrieve(dv), 3) << sqlca().sqlerrtext;  // the next call reconnects
    db("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()");
    EXPECT_EQ(retrieve(dv), -1);
    // A retrieve that fails leaves the view empty; rows from the earlier retrieve are not kept as
    // if they were current.
    EXPECT_EQ(dv.row_count(), 0);
    EXPECT_EQ(retrieve(dv), 3) << sqlca().sqlerrtext;
}

TEST_F(data_view_test, changes_to_columns_not_written_need_no_update_table) {
    auto d = probe_def();
    // With no update table and no updatable column, an edit exists only in the buffer.
    d->update_table.clear();
    for (auto& c : d->columns) c.updatable = false;
    data_view dv(d);
    ASSERT_EQ(retrieve(dv), 3);
    dv.set_item(1, "naziv", value("Samo prikaz"));
    auto statements = sqlca().counters.statements;
    EXPECT_EQ(dv.update(), 1);
    // Update succeeds without sending a statement, yet it still resets the status of the row.
    EXPECT_EQ(sqlca().counters.statements, statements);
    EXPECT_EQ(dv.status(1), row_status::not_modified);
    dv.delete_row(1);
    EXPECT_EQ(dv.update(), -1);  // a deletion has nowhere to go
    EXPECT_EQ(dv.deleted_count(), 1);
}

TEST_F(data_view_test, numbers_from_the_database_at_the_column_scale) {
    auto d = std::make_shared<data_view_def>();
    d->name = "numbers_view";
    // The same eight numbers arrive as numeric into scale 2, as numeric into an integer column and
    // as float8. The two beginning with 92233720368547758 are the largest and smallest that fit a
    // 64-bit integer when counted in hundredths, and the twenty-digit one does not fit even as
    // whole units.
    d->select =
        "SELECT v::numeric AS n, v::numeric AS i, v::float8 AS f FROM (VALUES ('0.005'), ('-0.005'), ('2.4449'), "
        "('92233720368547758.07'), ('-92233720368547758.08'), ('1e-7'), ('12345678901234567890'), ('0')) x(v)";
    d->columns = {col("n", col_type::number, 2), col("i", col_type::integer), col("f", col_type::number, 2)};
    data_view dv(d);
    ASSERT_EQ(dv.retrieve(), 8) << sqlca().sqlerrtext;
    const char* want_n[] = {"0.01", "-0.01", "2.44", "92233720368547758.07", "-92233720368547758.08", "0.00",
                            "12345678901234567890.00", "0.00"};
    const char* want_i[] = {"0", "0", "2", "92233720368547758", "-92233720368547758", "0", "12345678901234567890", "0"};
    for (long r = 1; r <= 8; ++r) {
        EXPECT_EQ(dv.get_item(r, "n").num(), decimal::of(want_n[r - 1])) << r;
        EXPECT_EQ(dv.get_item(r, "i").num(), decimal::of(want_i[r - 1])) << r;
    }
    EXPECT_EQ(dv.get_item(6, "f").num(), decimal::of("0.00"));  // float text with an exponent
    // Adds the rounded values: 0.01 and -0.01 cancel, the two large ones leave -0.01, and 2.44 -
    // 0.01 = 2.43 comes on top of 12345678901234567890.
    EXPECT_EQ(dv.sum("n"), decimal::of("12345678901234567892.43"));
    EXPECT_EQ(dv.max("n"), num("12345678901234567890.00"));
    EXPECT_EQ(dv.min("n"), num("-92233720368547758.08"));
}

TEST_F(data_view_test, large_results_parse_in_parallel_and_keep_a_bad_cell_as_its_text) {
    auto d = std::make_shared<data_view_def>();
    d->name = "large_view";
    // The argument bad picks the one row whose date is the text x. Numbering starts at 1, so a
    // value of 0 leaves no bad row.
    d->select =
        "SELECT g AS id, 'red ' || g AS naziv, (g * 1.005)::numeric(15,3) AS kol, "
        "CASE WHEN g = :bad THEN 'x' ELSE (date '2024-01-01' + g % 400)::text END AS datum, g % 3 = 0 AS parno "
        "FROM generate_series(1, 40000) g ORDER BY g";
    d->arguments = {{"bad", col_type::integer}};
    d->columns = {col("id", col_type::integer), col("naziv", col_type::text), col("kol", col_type::number, 2),
                  col("datum", col_type::date), col("parno", col_type::boolean)};
    data_view dv(d);
    ASSERT_EQ(dv.retrieve({value(0)}), 40000) << sqlca().sqlerrtext;
    for (long r : {1L, 2L, 19999L, 40000L}) {
        EXPECT_EQ(dv.get_item(r, "id"), value(r));
        EXPECT_EQ(dv.get_item(r, "naziv"), value("red " + std::to_string(r)));
        // The expected value repeats the rounding: row 1 is 1.005 and becomes 1.01, row 19999 is
        // 20098.995 and becomes 20099.00.
        EXPECT_EQ(dv.get_item(r, "kol"), value((decimal(r) * decimal::of("1.005")).round(2)));
        EXPECT_EQ(dv.get_item(r, "datum"), value(date::from_ymd(2024, 1, 1)->add_days(int(r % 400))));
        EXPECT_EQ(dv.get_item(r, "parno"), value(r % 3 == 0));
    }
    EXPECT_EQ(dv.sum("id"), decimal(40000L * 40001L / 2));
    EXPECT_EQ(dv.retrieve({value(25000)}), 40000) << sqlca().sqlerrtext;
    EXPECT_TRUE(dv.get_item(25000, "datum").is_null());
    EXPECT_EQ(dv.display_text(25000, "datum"), "x");
    // The row after the bad cell and the other cells of the bad row must be intact, so one
    // unreadable value does not shift or spoil its neighbours. Here 25001 % 400 = 201 days are
    // added.
    EXPECT_EQ(dv.get_item(25001, "datum"), value(date::from_ymd(2024, 1, 1)->add_days(25001 % 400)));
    EXPECT_EQ(dv.get_item(25000, "kol"), value((decimal(25000) * decimal::of("1.005")).round(2)));
}

TEST_F(data_view_test, rows_current_row_sort_find_and_observers) {
    data_view dv(probe_def());
    recorder rec;
    dv.add_observer(&rec);
    ASSERT_EQ(retrieve(dv), 3);
    // Filling the view is announced as one reset and the new current row, not as inserted rows.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"reset", "row 1"}));
    rec.log.clear();
    dv.set_current_row(3);
    dv.set_item(3, "kol", num("4"));
    long r = dv.insert_row(2);
    EXPECT_EQ(r, 2);
    EXPECT_EQ(dv.current_row(), 4);  // the same row, moved down
    dv.delete_row(1);
    EXPECT_EQ(dv.current_row(), 3);
    // Inserting above the current row and deleting above it both report a new number for it, and
    // always after the message about the rows themselves.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"row 3", "item 3,3", "ins 2+1", "row 4", "del 1+1", "row 3"}));
    // a new row vanishes when deleted; a retrieved one goes to the deleted buffer
    dv.delete_row(1);
    // Just the retrieved A1 is held for deletion; the inserted row, which had moved up to row 1,
    // left nothing to send.
    EXPECT_EQ(dv.deleted_count(), 1);
    EXPECT_EQ(dv.row_count(), 2);
    // The view was given the address of rec, and rec is declared later and thus destroyed first,
    // so it is taken off the list beforehand.
    dv.remove_observer(&rec);

    data_view s(probe_def());
    ASSERT_EQ(retrieve(s), 3);
    // Gives A1 and B2 the same kom, so that the later sort by kom has a tie to keep in order.
    s.set_item(1, "kom", value(1));
    s.set_item(2, "kom", value(1));
    s.set_current_row(2);
    s.sort({{"kol", true}});  // null first
    EXPECT_EQ(s.get_item(1, "sifra"), value("C3"));
    EXPECT_EQ(s.get_item(2, "sifra"), value("B2"));
    EXPECT_EQ(s.current_row(), 2);  // still B2
    s.sort({{"kom", false}});         // stable: B2 before A1 as they stood
    EXPECT_EQ(s.get_item(1, "sifra"), value("B2"));
    EXPECT_EQ(s.get_item(2, "sifra"), value("A1"));
    // A computed column can be a sort key: A1 with 13.02 comes first in descending order.
    s.sort({{"vrednost", false}});
    EXPECT_EQ(s.get_item(1, "sifra"), value("A1"));

    EXPECT_EQ(s.find([](const row_ctx& c) { return c.text("sifra") == "C3"; }), 3);
    // The bounds are rows and both count. C3 is at row 3, so a search of rows 1 to 2 returns 0 for
    // not found; with the start above the end, as in the next call, the search runs upwards.
    EXPECT_EQ(s.find([](const row_ctx& c) { return c.text("sifra") == "C3"; }, 1, 2), 0);
    EXPECT_EQ(s.find([](const row_ctx& c) { return !c.is_null("naziv"); }, 3, 1), 2);
    // Row 2 adds B2's price of 0, and the null price of C3 at row 3 adds nothing.
    EXPECT_EQ(row_ctx(s, 2).cumulative_sum("cena"), decimal::of("10.50"));
    EXPECT_EQ(row_ctx(s, 3).cumulative_sum("cena"), decimal::of("10.50"));
    s.set_item(3, "cena", num("1"));
    // The running total has to follow an edit made after it was first asked for: 10.50 + 0 + 1.
    EXPECT_EQ(row_ctx(s, 3).cumulative_sum("cena"), decimal::of("11.50"));
}

TEST_F(data_view_test, columns_sharing_a_name_take_their_own_result_column) {
    auto d = std::make_shared<data_view_def>();
    d->name = "twice_registered_view";
    d->select = "SELECT a.sifra, a.naziv, b.sifra, b.auto_id FROM dv_probe a JOIN dv_probe b ON b.auto_id = a.auto_id ORDER BY 4";
    d->update_table = "dv_probe";
    auto id = col("auto_id", col_type::integer);
    id.key = true;
    // The name sifra occurs at positions 0 and 2. A number addresses one of them, while setting by
    // name changes both, so they cannot drift apart before the save.
    d->columns = {col("sifra", col_type::text, 6), col("naziv", col_type::text, 20), col("sifra", col_type::text, 6), id};
    data_view dv(d);
    ASSERT_EQ(dv.retrieve(), 3) << sqlca().sqlerrtext;
    EXPECT_EQ(dv.get_item(1, 2), value("A1"));
    ASSERT_TRUE(dv.set_item(1, "sifra", value("AA")));
    EXPECT_EQ(dv.get_item(1, 0), value("AA"));
    EXPECT_EQ(dv.get_item(1, 2), value("AA"));
    ASSERT_EQ(dv.update(), 1) << sqlca().sqlerrtext;  // one assignment, not two
    ASSERT_EQ(sqlca().f_commit(), 0);
    EXPECT_EQ(db("SELECT trim(sifra) FROM dv_probe WHERE auto_id = 1"), "AA");
}

// A column the select leaves out comes from its lookup in the same round trip: each row takes
// the value of its code, whatever the kinds of code and value.
TEST_F(data_view_test, a_looked_up_column_takes_the_value_of_its_code) {
    auto d = std::make_shared<data_view_def>();
    d->name = "d_dv_lookup";
    // Array positions start at 1, so g % 5 = 0 gives A1, 1 gives B2, 2 gives C3, 3 the unknown ZZ
    // and 4 a null; kom runs from 0 to 3.
    d->select =
        "SELECT g AS id, (ARRAY['A1', 'B2', 'C3', 'ZZ', NULL])[1 + g % 5] AS sifra, g % 4 AS kom FROM generate_series(1, :n) g ORDER BY g";
    d->arguments = {{"n", col_type::integer}};
    auto naziv = col("naziv", col_type::text, 20);
    // A lookup is a select and the name of its key. The key column carries the same name in the
    // view and in the lookup, and the value is taken from the lookup's column named like the
    // view's. The table's char(6) pads its codes with blanks, which must not stop 'A1' from
    // matching.
    naziv.lookup = {"SELECT sifra, naziv FROM dv_probe", "sifra"};  // sifra is char(6)
    auto cena = col("cena", col_type::number, 2);
    // Code 2 appears twice, and the first price has to win. Codes 0 and 3 are absent and leave the
    // price null.
    cena.lookup = {"SELECT kom, cena FROM (VALUES (1, 1.5), (2, 123456789012345678901234.56), (2, 9)) v (kom, cena)", "kom"};
    d->columns = {col("id", col_type::integer), col("sifra", col_type::text, 6), naziv, col("kom", col_type::integer), cena};
    data_view dv(d);

    const auto trips = sqlca().counters.round_trips;
    ASSERT_EQ(dv.retrieve({value(20000)}), 20000) << sqlca().sqlerrtext;
    EXPECT_EQ(sqlca().counters.round_trips - trips, 1);
    // A1 and B2 have names, C3 a null one; ZZ is not there, a null code finds nothing; the first
    // row of a code counts, and a number too big for the buffer's integers comes whole
    const std::vector<value> names{value("Jabuka"), value("Kruška"), value(), value(), value()};
    const std::vector<value> prices{value(), num("1.5"), value(decimal::of("123456789012345678901234.56")), value()};
    for (long r : {1L, 2L, 3L, 4L, 5L, 9999L, 20000L}) {
        SCOPED_TRACE(r);
        // The lists are indexed by the same remainders the select uses: row 9999 has 9999 % 5 = 4,
        // a null code and so no name.
        EXPECT_EQ(dv.get_item(r, "naziv"), names[size_t(r % 5)]);
        EXPECT_EQ(dv.get_item(r, "cena"), prices[size_t(r % 4)]);
    }
    // rows of one code in a run, and the column edited like any other
    d->select = "SELECT 'A1' AS sifra FROM generate_series(1, 3)";
    d->columns = {col("sifra", col_type::text, 6), naziv};
    data_view runs(d);
    ASSERT_EQ(runs.retrieve(), 3);
    ASSERT_TRUE(runs.set_item(3, "naziv", value("Druga")));
    // The three rows share one code, but the looked-up value belongs to each row separately, so
    // the edit in row 3 must not reach the other two.
    EXPECT_EQ(runs.get_item(1, "naziv"), value("Jabuka"));
    EXPECT_EQ(runs.get_item(2, "naziv"), value("Jabuka"));
    EXPECT_EQ(runs.get_item(3, "naziv"), value("Druga"));

    // a select that sends the column wins; a list of them is read whole
    d->select = "SELECT sifra, 'iz upita' AS naziv FROM dv_probe ORDER BY sifra";
    data_view sent(d);
    ASSERT_EQ(sent.retrieve_in_pieces(), 3) << sqlca().sqlerrtext;
    // Nothing remains to be fetched: with a lookup column the first call already brings in the
    // full result.
    EXPECT_FALSE(sent.fetching());
    EXPECT_EQ(sent.get_item(1, "naziv"), value("iz upita"));
    d->select = "SELECT sifra FROM dv_probe ORDER BY sifra";
    data_view whole(d);
    ASSERT_EQ(whole.retrieve_in_pieces(), 3) << sqlca().sqlerrtext;
    EXPECT_EQ(whole.get_item(2, "naziv"), value("Kruška"));

    // a lookup that fails, or gives no value, fails the retrieve and says why
    for (auto [select, key, what] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"SELECT sifra, naziv FROM nema_tabele", "sifra", "nema_tabele"},
             {"SELECT sifra FROM dv_probe", "sifra", "naziv"},
             {"SELECT sifra, naziv FROM dv_probe", "nema_kolone", "naziv"}}) {
        SCOPED_TRACE(select + " / " + key);
        d->columns[1].lookup = {select, key};
        data_view bad(d);
        EXPECT_EQ(bad.retrieve(), -1);
        EXPECT_EQ(bad.retrieve_in_pieces(), -1);
        EXPECT_EQ(sqlca().sqlcode, -1);
        EXPECT_NE(sqlca().sqlerrtext.find(what), std::string::npos) << sqlca().sqlerrtext;
        EXPECT_EQ(bad.row_count(), 0);
        // Ends the failed transaction before the next case, so that each error text comes from its
        // own retrieve.
        sqlca().rollback();
    }
    // a key the select does not send (itself looked up) finds nothing to key on
    d->select = "SELECT 1 AS broj";
    // The select sends only broj, and the two looked-up columns each name the other as key, so
    // neither has a value to start from.
    d->columns = {col("sifra", col_type::text, 6), naziv};
    d->columns[0].lookup = {"SELECT naziv, sifra FROM dv_probe", "naziv"};
    data_view keyless(d);
    EXPECT_EQ(keyless.retrieve(), -1);
    EXPECT_NE(sqlca().sqlerrtext.find("Kolona "), std::string::npos) << sqlca().sqlerrtext;
    sqlca().rollback();
    EXPECT_TRUE(reported.empty());
}

// find_equal scans an integer column's storage; it must find what the generic comparison finds,
// in either direction, past nulls and the largest numbers, and fall back for the rest.
TEST(data_view_find_equal, finds_what_a_comparison_of_values_finds) {
    auto d = std::make_shared<data_view_def>();
    d->name = "find_equal_view";
    d->columns = {col("id", col_type::integer), col("t", col_type::text, 30)};
    data_view dv(d);
    // Built to catch shortcuts: 5 occurs at rows 1 and 4, row 2 is null, and there is the largest
    // 64-bit integer, a negative number and a zero that must not be mistaken for the null.
    const std::vector<value> ids = {value(5), value(), value(7), value(5), value(std::numeric_limits<int64_t>::max()),
                                    value(-3), value(0)};
    for (const value& v : ids) {
        long r = dv.insert_row(0);
        ASSERT_TRUE(dv.set_item(r, "id", v)) << v.display();
        ASSERT_TRUE(dv.set_item(r, "t", value(v.is_null() ? std::string("null") : v.display())));
    }
    // The yardstick: a plain search that compares whole values, including null with null.
    // find_equal has to return the same row for the same column, value and range.
    auto oracle = [&](int c, const value& v, long from, long to) {
        return dv.find([&](const row_ctx& x) { return compare(dv.get_item(x.row(), c), v) == 0; }, from, to);
    };
    // Besides values that occur, there is an absent one, a null, a number too large for 64 bits, a
    // 7 built as a decimal, a text column and a column index that does not exist.
    struct c {
        int column;
        value v;
    } cases[] = {
        {0, value(5)}, {0, value(7)}, {0, value(-3)}, {0, value(0)}, {0, value(8)}, {0, value()},
        {0, value(decimal::of("99999999999999999999"))}, {0, value(std::numeric_limits<int64_t>::max())},
        {0, value(std::numeric_limits<int64_t>::min())}, {0, value(decimal::of("7"))}, {1, value("7")},
        {1, value("null")}, {5, value(5)},
    };
    // Covers searches in both directions, a single row, and bounds outside the seven rows at
    // either end.
    const std::pair<long, long> ranges[] = {{1, -1}, {7, 1}, {2, 4}, {4, 2}, {5, 5}, {0, 100}, {100, 0}};
    for (const auto& x : cases)
        for (auto [from, to] : ranges)
            EXPECT_EQ(dv.find_equal(x.column, x.v, from, to), oracle(x.column, x.v, from, to))
                << "column " << x.column << " value " << x.v.display() << " rows " << from << ".." << to;
    EXPECT_EQ(dv.find_equal(0, value(5), 7, 1), 4) << "the last of two equal keys, searching back";
    data_view empty(d);
    EXPECT_EQ(empty.find_equal(0, value(5), 1, -1), 0);
}

TEST(data_view_registry, names_are_unique) {
    auto d = std::make_shared<data_view_def>();
    d->name = "registry_probe_view";
    // Registration outlives the test within the process, so the name must differ from that of each
    // other registered view.
    register_data_view(d);
    EXPECT_EQ(find_data_view("registry_probe_view"), d);
    EXPECT_THROW(register_data_view(d), std::logic_error);
    EXPECT_EQ(find_data_view("no_such_view"), nullptr);
    // An unknown name gives a view without a usable definition rather than an error; it starts
    // with no rows, and a row can still be inserted.
    data_view empty("no_such_view");
    EXPECT_EQ(empty.row_count(), 0);
    EXPECT_EQ(empty.insert_row(), 1);
}
