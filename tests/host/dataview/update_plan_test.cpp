// The statements a save sends, from buffer states alone (no database).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "host/dataview/data_view.h"
#include "host/dataview/update_plan.h"

using namespace otkup::host;

namespace otkup::host {
// Parameters show as the text they bind (null as NULL) when a case fails.
void PrintTo(const value& v, std::ostream* os) { *os << (v.is_null() ? std::string("NULL") : '"' + v.display() + '"'); }
}  // namespace otkup::host

namespace {

// A number column gets scale 3, and that scale is where the 3 in the expected round(..., 3)
// comparisons comes from. Changing it here breaks k_compared_single and k_join_compared.
column_def col(std::string name, col_type t, bool updatable = true) {
    column_def c;
    c.name = std::move(name);
    c.type = t;
    c.updatable = updatable;
    if (t == col_type::number) c.scale = 3;
    return c;
}

// A line as a grid shows it: key, a text, a number written to a column of another name, a time
// (written, never compared) and a joined name (shown, never written).
std::shared_ptr<data_view_def> line_def() {
    // Builds a new definition on each call, so a test may spoil its copy without touching another
    // case.
    auto d = std::make_shared<data_view_def>();
    d->name = "line_sample_view";
    d->update_table = "public.stavka";
    // The key is not updatable, so no expected SET list names it, even in the case that changes an
    // id.
    auto id = col("id", col_type::integer, false);
    id.key = true;
    auto kol = col("kol", col_type::number);
    // Tests address the column as kol while the expected SQL must say kolicina, which shows that
    // statements are built from db_column.
    kol.db_column = "kolicina";
    // The order matters: tests refer to columns by position from 0, such as refresh {1, 2} for
    // naziv and kol, cols {0} for the key and columns[2] for the spoilt name.
    d->columns = {id, col("naziv", col_type::text), kol, col("vreme", col_type::datetime),
                  col("partner", col_type::text, false)};
    return d;
}

value num(const char* s) { return value(decimal::of(s)); }

// A row as a retrieve leaves it: values in place, nothing to write.
void read_row(data_view& dv, value id, value naziv, value kol) {
    // vreme is not set here, so it stays as insert_row leaves it.
    long r = dv.insert_row();
    dv.set_item(r, "id", id);
    dv.set_item(r, "naziv", naziv);
    dv.set_item(r, "kol", kol);
    dv.set_item(r, "partner", value("Partner"));
    // Must come last: the set_item calls above count as edits of a new row until the status is
    // reset. From here on these values are the ones a plan compares with as read.
    dv.set_status(r, row_status::not_modified);
}

// Rows 1..3: ids 1, 2, 3; row 2 read with nulls.
void three_rows(data_view& dv) {
    read_row(dv, value(1), value("Jabuka"), num("2.500"));
    read_row(dv, value(2), value(), value());
    read_row(dv, value(3), value("Šljiva"), num("0"));
}

// IS NOT DISTINCT FROM lets a null read match a null stored, where = would match nothing. Both
// sides of the number are rounded to the column's scale, so digits the view does not keep cannot
// make an untouched row look changed. %o1 and %o2 are filled with parameter numbers by
// compared_at.
const std::string k_compared_single =
    " AND naziv IS NOT DISTINCT FROM $%o1 AND round((kolicina)::numeric, 3) IS NOT DISTINCT FROM round(($%o2)::numeric, 3)";
// Starts with the parenthesis that closes the CTE opened in single_update. count(*) gives one row
// even when nothing was updated, and the LEFT JOIN keeps it, so the check function is called with
// 0 rows too.
const std::string k_update_tail = "), c AS (SELECT count(*) AS n FROM u) SELECT public.otkup_redovi_kao_procitani(c.n, 1) AS ok, u.* FROM c LEFT JOIN u ON true";
// The same comparison for statements on several rows: the values as read come from a joined
// record, with alias o for updates and v for deletes, instead of from numbered parameters.
const std::string k_join_compared =
    " AND t.naziv IS NOT DISTINCT FROM %a.naziv AND round((t.kolicina)::numeric, 3) IS NOT DISTINCT FROM round((%a.kolicina)::numeric, 3)";

std::string fill(std::string s, const std::string& what, const std::string& with) {
    // Searches from the start after each replacement, so the replacement must not contain the text
    // it replaces, or the loop would not end.
    for (size_t p; (p = s.find(what)) != std::string::npos;) s.replace(p, what.size(), with);
    return s;
}
// The two compared values take consecutive parameters: compared_at(3) gives $3 for naziv and $4
// for kolicina.
std::string compared_at(int first) {
    return fill(fill(k_compared_single, "%o1", std::to_string(first)), "%o2", std::to_string(first + 1));
}
std::string joined(const char* alias) { return fill(k_join_compared, "%a", alias); }

// first_compared is the first parameter number left free by the SET list and the key: 3 after
// "naziv = $1" and "id = $2", but 2 when the key condition is "id IS NULL" and binds nothing.
std::string single_update(const std::string& sets, const std::string& key, int first_compared) {
    return "WITH u AS (UPDATE public.stavka AS t SET " + sets + " WHERE " + key + compared_at(first_compared) +
           " RETURNING t.naziv, t.kolicina" + k_update_tail;
}

struct expected_statement {
    std::string sql;
    std::vector<value> params;
};

void expect_plan(const write_plan& plan, const std::vector<expected_statement>& want, const std::string& name) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(plan.error.empty()) << plan.error;
    // The sizes are asserted rather than expected, because the loop below indexes both lists. An
    // empty want therefore means a plan with no statement and no error.
    ASSERT_EQ(plan.statements.size(), want.size());
    ASSERT_EQ(plan.guarded.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("statement " + std::to_string(i));
        EXPECT_EQ(plan.statements[i].sql, want[i].sql);
        EXPECT_EQ(plan.statements[i].params, want[i].params);
    }
}

}  // namespace

TEST(write_plan, statements_for_each_buffer_state) {
    // Each array element holds the new values under n and the values as read under o;
    // jsonb_populate_record turns their texts into the table's column types. e.ord is returned
    // because UPDATE promises no order for its rows, and $2 carries the number of rows planned.
    const std::string group_update =
        "WITH u AS (UPDATE public.stavka AS t SET naziv = v.naziv FROM jsonb_array_elements($1::jsonb) WITH ORDINALITY "
        "AS e(j, ord) CROSS JOIN LATERAL jsonb_populate_record(NULL::public.stavka, e.j -> 'n') AS v CROSS JOIN "
        "LATERAL jsonb_populate_record(NULL::public.stavka, e.j -> 'o') AS o WHERE t.id = o.id" +
        joined("o") +
        " RETURNING e.ord, t.naziv, t.kolicina), c AS (SELECT count(*) AS n FROM u) SELECT public.otkup_redovi_kao_procitani(c.n, $2) AS ok, "
        "u.* FROM c LEFT JOIN u ON true";
    // The key is $1, so the compared values start at $2. With no GROUP BY, count(*) yields a row
    // even if nothing was deleted, and the check still runs.
    const std::string single_delete = "WITH u AS (DELETE FROM public.stavka WHERE id = $1" + compared_at(2) +
                                      " RETURNING 1) SELECT public.otkup_redovi_kao_procitani(count(*), 1) FROM u";
    struct case_t {
        const char* name;
        std::function<void(data_view&)> change;
        std::vector<expected_statement> want;
    };
    const std::vector<case_t> cases = {
        {"nothing changed", [](data_view&) {}, {}},
        {"only a column that is not written changed",
         [](data_view& dv) { dv.set_item(1, "partner", value("Drugi")); },
         {}},
        {"a new row never typed in", [](data_view& dv) { dv.insert_row(); }, {}},
        {"one changed column of one row, compared with the row as read",
         [](data_view& dv) {
             // Parameters bind as text in the order new value, key, then values as read: 2.500 is
             // expected as "2.5", without trailing zeros.
             dv.set_item(1, "naziv", value("Kruška"));
             dv.set_item(1, "partner", value("Drugi"));
         },
         {{single_update("naziv = $1", "id = $2", 3), {value("Kruška"), value("1"), value("Jabuka"), value("2.5")}}}},
        {"a row read with nulls and a value set to null",
         [](data_view& dv) {
             // Two rows with different changed columns need different SET lists, hence two
             // statements.
             dv.set_item(2, "naziv", value("Dunja"));
             dv.set_item(3, "kol", value());
         },
         {{single_update("naziv = $1", "id = $2", 3), {value("Dunja"), value("2"), value(), value()}},
          {single_update("kolicina = $1", "id = $2", 3), {value(), value("3"), value("Šljiva"), value("0")}}}},
        {"a time is written but never compared",
         [](data_view& dv) {
             // The time part is in microseconds: 3600 * 1000000 is one hour, bound as 01:00:00.
             dv.set_item(1, "vreme", value(datetime(*date::from_ymd(2024, 3, 5), 3600LL * 1000000)));
         },
         {{single_update("vreme = $1", "id = $2", 3),
           {value("2024-03-05 01:00:00"), value("1"), value("Jabuka"), value("2.5")}}}},
        {"rows with the same changed columns share one statement; a changed key goes alone, by the key as read",
         [](data_view& dv) {
             dv.set_item(1, "naziv", value("A"));
             dv.set_item(2, "naziv", value("B"));
             dv.set_item(3, "naziv", value("C"));
             // The statement must find the stored row, so it binds id 3 and not 30. It is also
             // expected ahead of the grouped one, although its row comes last in the view.
             dv.set_item(3, "id", value(30));
         },
         {{single_update("naziv = $1", "id = $2", 3), {value("C"), value("3"), value("Šljiva"), value("0")}},
          {group_update,
           {value("[{\"n\":{\"id\":\"1\",\"naziv\":\"A\"},\"o\":{\"id\":\"1\",\"naziv\":\"Jabuka\",\"kolicina\":\"2.5\"}},"
                  "{\"n\":{\"id\":\"2\",\"naziv\":\"B\"},\"o\":{\"id\":\"2\",\"naziv\":null,\"kolicina\":null}}]"),
            value("2")}}}},
        {"one deleted row",
         [](data_view& dv) { dv.delete_row(1); },
         {{single_delete, {value("1"), value("Jabuka"), value("2.5")}}}},
        {"deleted rows with their values as read, in one statement",
         [](data_view& dv) {
             // This edit must leave no trace in the plan: the delete compares with "Jabuka", the
             // value as read.
             dv.set_item(1, "naziv", value("Izmena pre brisanja"));
             dv.delete_row(1);
             // After the first delete id 2 has moved up to row 1, so the same call removes the
             // next row.
             dv.delete_row(1);
         },
         {{"WITH u AS (DELETE FROM public.stavka AS t USING jsonb_populate_recordset(NULL::public.stavka, $1::jsonb) "
           "AS v WHERE t.id = v.id" +
               joined("v") + " RETURNING 1) SELECT public.otkup_redovi_kao_procitani(count(*), $2) FROM u",
           {value("[{\"id\":\"1\",\"naziv\":\"Jabuka\",\"kolicina\":\"2.5\"},{\"id\":\"2\",\"naziv\":null,\"kolicina\":null}]"),
            value("2")}}}},
        {"a new row: typed columns only, key and compared columns read back",
         [](data_view& dv) {
             long r = dv.insert_row();
             dv.set_item(r, "naziv", value("Nova"));
             dv.set_item(r, "partner", value("Ne piše se"));
         },
         {{"INSERT INTO public.stavka AS t (naziv) VALUES ($1) RETURNING t.id, t.naziv, t.kolicina", {value("Nova")}}}},
        {"a new row with its own key is not asked for one",
         [](data_view& dv) {
             // Because the row already holds a key, t.id is absent from RETURNING and only the
             // compared columns are read back.
             long r = dv.insert_row();
             dv.set_item(r, "id", value(9));
             dv.set_item(r, "kol", num("1.250"));
         },
         {{"INSERT INTO public.stavka AS t (kolicina) VALUES ($1) RETURNING t.naziv, t.kolicina", {value("1.25")}}}},
        {"deletes, then updates, then inserts",
         [](data_view& dv) {
             // Inserting before row 1 moves the read rows down by one. The edits are made in
             // another order than the statements expected below, so the plan has to sort them by
             // kind.
             long r = dv.insert_row(1);
             dv.set_item(r, "naziv", value("Nova"));
             dv.set_item(3, "naziv", value("Kruška"));  // id 2
             dv.delete_row(4);                           // id 3
         },
         {{single_delete, {value("3"), value("Šljiva"), value("0")}},
          {single_update("naziv = $1", "id = $2", 3), {value("Kruška"), value("2"), value(), value()}},
          {"INSERT INTO public.stavka AS t (naziv) VALUES ($1) RETURNING t.id, t.naziv, t.kolicina", {value("Nova")}}}},
    };
    // Each case starts from a freshly filled view, so no edit or deleted row carries over.
    for (const auto& c : cases) {
        data_view dv(line_def());
        three_rows(dv);
        c.change(dv);
        expect_plan(plan_update(dv), c.want, c.name);
    }
}

TEST(write_plan, a_row_read_without_its_key_is_matched_by_a_null_key) {
    data_view dv(line_def());
    read_row(dv, value(), value("Bez ključa"), value());
    read_row(dv, value(), value("Bez ključa 2"), value());
    dv.set_item(1, "naziv", value("A"));
    dv.set_item(2, "naziv", value("B"));
    // not grouped: a JSON null could not match the row
    expect_plan(plan_update(dv),
                {{single_update("naziv = $1", "id IS NULL", 2), {value("A"), value("Bez ključa"), value()}},
                 {single_update("naziv = $1", "id IS NULL", 2), {value("B"), value("Bez ključa 2"), value()}}},
                "null keys");
}

TEST(write_plan, what_each_statement_reads_back) {
    data_view dv(line_def());
    three_rows(dv);
    dv.delete_row(3);
    dv.set_item(1, "naziv", value("A"));
    long r = dv.insert_row();
    dv.set_item(r, "naziv", value("Nova"));
    write_plan plan = plan_update(dv);
    ASSERT_EQ(plan.statements.size(), 3u);
    // One flag per statement, in order delete, update, insert: the first two call the row-count
    // check, while a plain INSERT has no row as read to miss.
    EXPECT_EQ(plan.guarded, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(plan.returning.count(0), 0u);  // a delete returns nothing to keep
    ASSERT_EQ(plan.returning.count(1), 1u);
    const auto& upd = plan.returning.at(1);
    // Slots count from 0 and are not row numbers less one: the new line stands third after the
    // delete, yet its slot below is 3, as if the deleted row still held 2.
    EXPECT_EQ(upd.slot, 0u);
    EXPECT_TRUE(upd.cols.empty());
    EXPECT_EQ(upd.refresh, (std::vector<int>{1, 2}));
    EXPECT_EQ(upd.offset, 1);  // after the row-count check
    ASSERT_EQ(plan.returning.count(2), 1u);
    const auto& ins = plan.returning.at(2);
    EXPECT_EQ(ins.slot, 3u);
    EXPECT_EQ(ins.cols, (std::vector<int>{0}));  // the key the database assigns
    EXPECT_EQ(ins.refresh, (std::vector<int>{1, 2}));
    // An insert has no check column in front, so t.id is the first result column, followed by the
    // two refreshed ones.
    EXPECT_EQ(ins.offset, 0);
}

TEST(write_plan, a_definition_that_cannot_write_says_why_and_plans_nothing) {
    struct case_t {
        const char* name;
        std::function<void(data_view_def&)> spoil;
        std::string error;
    };
    // Table and column names become part of the SQL text, while values are bound as parameters, so
    // a name that is no plain identifier has to stop the plan. The column message quotes
    // db_column, not the name used by the view.
    const std::vector<case_t> cases = {
        {"no update table", [](data_view_def& d) { d.update_table.clear(); }, "Podaci line_sample_view se ne mogu menjati."},
        {"a table name that is no identifier", [](data_view_def& d) { d.update_table = "stavka; DROP TABLE x"; },
         "Neispravan naziv tabele u line_sample_view."},
        {"a column name that is no identifier", [](data_view_def& d) { d.columns[2].db_column = "kol\"ina"; },
         "Neispravan naziv kolone kol\"ina u line_sample_view."},
        {"no key", [](data_view_def& d) { d.columns[0].key = false; }, "Podaci line_sample_view nemaju ključ za upis."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = line_def();
        c.spoil(*d);
        data_view dv(d);
        three_rows(dv);
        // A pending change gives the plan something to refuse; the last test shows that a save
        // with nothing to write succeeds even without an update table.
        dv.set_item(1, "naziv", value("A"));
        write_plan plan = plan_update(dv);
        EXPECT_EQ(plan.error, c.error);
        EXPECT_TRUE(plan.statements.empty());
    }
}

TEST(data_view_update, a_refused_save_is_shown_even_after_an_earlier_error_was) {
    transaction t;  // never connected
    std::vector<std::string> shown;
    t.set_reporter([&](const std::string& m) { shown.push_back(m); });
    // Fails for lack of a connection, which leaves an error that of_check then reports once. The
    // refused save below must be reported as well, and not be taken for the one already shown.
    t.exec("SELECT 1");
    EXPECT_EQ(t.of_check(), sql_error);
    ASSERT_EQ(shown.size(), 1u);

    auto d = line_def();
    d->update_table.clear();
    data_view dv(d);
    dv.set_transaction(t);
    three_rows(dv);
    dv.set_item(1, "naziv", value("A"));
    EXPECT_EQ(dv.update(), -1);
    // The text is the definition's, not a connection error, so the refusal is found before any
    // statement is sent.
    EXPECT_EQ(t.sqlerrtext, "Podaci line_sample_view se ne mogu menjati.");
    EXPECT_EQ(t.of_check(), sql_error);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[1].find("Podaci line_sample_view se ne mogu menjati."), std::string::npos) << shown[1];
    EXPECT_EQ(dv.status(1), row_status::data_modified);  // kept for another try

    // nothing to write is no error
    dv.set_item(1, "naziv", value("Jabuka"));
    // The status is reset by hand so that nothing is left to write. The save then returns 1
    // although t is not connected, and it clears the code and text left by the refused one.
    dv.set_status(1, row_status::not_modified);
    EXPECT_EQ(dv.update(), 1);
    EXPECT_EQ(t.sqlcode, sql_ok);
    EXPECT_EQ(t.sqlerrtext, "");
}
