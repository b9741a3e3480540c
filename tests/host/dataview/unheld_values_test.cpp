// Values a column's type cannot hold (NaN, infinity, more digits than a decimal keeps) stop no
// retrieve, whole or in pieces: such a cell reads null and shows the database's text, every
// other row and cell is as stored, and a save neither compares such a cell nor writes it back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/dataview/data_view.h"
#include "support/qt_db_test.h"

using namespace otkup::host;
using otkup::testing::admin_exec;

namespace {

constexpr int k_rows = 1200;  // several pieces after the first

column_def col(std::string name, col_type t, int scale = 0, bool updatable = true) {
    column_def c;
    c.name = std::move(name);
    c.type = t;
    c.scale = scale;
    c.width = t == col_type::text ? 30 : 0;
    c.updatable = updatable;
    return c;
}

std::shared_ptr<data_view_def> probe_def() {
    auto d = std::make_shared<data_view_def>();
    d->name = "unheld_probe_view";
    d->select = "SELECT id, naziv, kol, datum FROM unheld_probe ORDER BY id";
    d->update_table = "public.unheld_probe";
    d->columns = {col("id", col_type::integer, 0, false), col("naziv", col_type::text), col("kol", col_type::number, 2),
                  col("datum", col_type::date)};
    d->columns[0].key = true;
    return d;
}

class unheld_values : public otkup::testing::qt_db_test {
protected:
    void SetUp() override {
        qt_db_test::SetUp();
        // made by the superuser, for the clerk to read and write
        otkup::testing::test_tables(
            otkup::testing::db_test::db_name(),
            "CREATE TABLE unheld_probe (id integer PRIMARY KEY, naziv varchar(30), kol numeric, datum date);"
            " INSERT INTO unheld_probe SELECT i, 'red ' || i, i * 1.5, DATE '2024-01-01' + (i % 300)"
            " FROM generate_series(1, " + std::to_string(k_rows) + ") i;"
            " UPDATE unheld_probe SET kol = 'NaN' WHERE id = 10;"
            " UPDATE unheld_probe SET kol = 123456789012345678901234567890 WHERE id = 400;"
            " UPDATE unheld_probe SET kol = 1234567890123456789012345678901234567890 WHERE id = 401;"
            " UPDATE unheld_probe SET datum = 'infinity' WHERE id = 700;"
            " UPDATE unheld_probe SET datum = '-infinity', kol = 'NaN' WHERE id = 1100");
    }
    static std::string stored(int id) {
        return admin_exec(otkup::testing::db_test::db_name(),
                          "SELECT concat_ws('|', naziv, kol, datum) FROM unheld_probe WHERE id = " + std::to_string(id));
    }
};

TEST_F(unheld_values, a_value_no_column_can_hold_stops_no_retrieve_and_is_never_written_back) {
    for (const bool in_pieces : {false, true}) {
        SCOPED_TRACE(in_pieces ? "in pieces" : "whole");
        data_view dv(probe_def());
        const long first = in_pieces ? dv.retrieve_in_pieces({}) : dv.retrieve({});
        ASSERT_GT(first, 0) << sqlca().sqlerrtext;
        ASSERT_EQ(dv.row_count(), k_rows);  // the rest of a list in pieces arrives
        EXPECT_TRUE(reported.empty()) << reported.front();
        // rows come in key order: row r holds id r
        const struct {
            long row;
            const char* column;
            const char* shown;
        } cells[] = {
            {10, "kol", "NaN"},
            {401, "kol", "1234567890123456789012345678901234567890"},
            {700, "datum", "infinity"},
            {1100, "datum", "-infinity"},
            {1100, "kol", "NaN"},
        };
        for (const auto& c : cells) {
            SCOPED_TRACE(std::to_string(c.row) + " " + c.column);
            EXPECT_TRUE(dv.get_item(c.row, c.column).is_null());
            EXPECT_EQ(dv.display_text(c.row, c.column), c.shown);
        }
        // the rest of those rows, and the rows around them, as stored
        EXPECT_EQ(dv.get_item_string(10, "naziv"), "red 10");
        EXPECT_EQ(dv.get_item(10, "datum").as_date(), date::from_ymd(2024, 1, 11));
        EXPECT_EQ(dv.get_item(11, "kol").num(), decimal::of("16.5"));
        EXPECT_EQ(dv.get_item(1200, "kol").num(), decimal(1800));
        const value thirty = dv.get_item(400, "kol");
        if (!thirty.is_null()) EXPECT_EQ(thirty.num(), *decimal::parse("123456789012345678901234567890"));
        else EXPECT_EQ(dv.display_text(400, "kol"), "123456789012345678901234567890");

        // a save of other columns of those rows (and of an ordinary one) keeps what they hold
        const std::string tag = in_pieces ? "b" : "a";
        for (long r : {10L, 401L, 700L, 1100L, 12L}) dv.set_item(r, "naziv", value(tag + std::to_string(r)));
        ASSERT_EQ(dv.update(), 1) << sqlca().sqlerrtext;
        ASSERT_EQ(sqlca().f_commit(), 0);
        EXPECT_EQ(stored(10), tag + "10|NaN|2024-01-11");
        EXPECT_EQ(stored(401), tag + "401|1234567890123456789012345678901234567890|" +
                                   admin_exec(otkup::testing::db_test::db_name(),
                                              "SELECT datum FROM unheld_probe WHERE id = 401"));
        EXPECT_EQ(stored(700), tag + "700|1050.0|infinity");
        EXPECT_EQ(stored(1100), tag + "1100|NaN|-infinity");
        EXPECT_EQ(stored(12), tag + "12|18.0|2024-01-13");
        // a second save compares what is held, not the texts it could not hold
        dv.set_item(700, "kol", value(decimal(7)));
        ASSERT_EQ(dv.update(), 1) << sqlca().sqlerrtext;
        ASSERT_EQ(sqlca().f_commit(), 0);
        EXPECT_EQ(stored(700), tag + "700|7|infinity");
        // a value given to such a cell is written and compared from then on
        dv.set_item(10, "kol", value(decimal(3)));
        ASSERT_EQ(dv.update(), 1) << sqlca().sqlerrtext;
        ASSERT_EQ(sqlca().f_commit(), 0);
        EXPECT_EQ(stored(10), tag + "10|3|2024-01-11");
        admin_exec(otkup::testing::db_test::db_name(), "UPDATE unheld_probe SET naziv = 'red ' || id;"
                                                       " UPDATE unheld_probe SET kol = 'NaN' WHERE id = 10;"
                                                       " UPDATE unheld_probe SET kol = 1050.0 WHERE id = 700");
    }
}

}  // namespace
