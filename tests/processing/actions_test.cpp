// What goods processing writes through its own statements: the posting with its ledger and VAT
// input book rows, the deletion and the reversal through the stock module's tables (each all or
// nothing, also when the commit fails), the proposed price and the harvest dates; and what it
// reads: a new document's number and a document's stored status.
#include <functional>

#include "fixture.h"
#include "processing/processing_actions.h"

namespace otkup::testing::processing {
namespace {

// Number, kind and year together identify a document; the tests below that look for the same
// number in another year find nothing.
const processing_key k10{"10", "605", 2024};

// Changes of the schema for one test; they fail instead of waiting for sqlca's open work.
void ddl(const std::string& sql) { processing_test::admin("SET lock_timeout = '5s'; " + sql); }

// Makes the commit of the next transaction that writes `table` fail (a deferred check).
void fail_commit_on(const std::string& table, const char* event = "INSERT") {
    // The trigger is deferred, so the statement itself succeeds and the exception comes at commit.
    // It fires for each row, so a transaction that touches no row of the table still commits. The
    // names are fixed and the trigger is created without a replace, so allow_commit_on must run
    // before the same table is prepared again.
    ddl("CREATE OR REPLACE FUNCTION public.t_fail() RETURNS trigger LANGUAGE plpgsql"
          " AS $$BEGIN RAISE EXCEPTION 'odbijeno pri potvrdi'; END$$;"
          " CREATE CONSTRAINT TRIGGER t_fail AFTER " + std::string(event) + " ON public." + table +
          " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION public.t_fail();");
}
// The trigger goes first because PostgreSQL refuses to drop a function that a trigger still uses.
// With IF EXISTS the call also works when nothing was set up.
void allow_commit_on(const std::string& table) {
    ddl("DROP TRIGGER IF EXISTS t_fail ON public." + table + "; DROP FUNCTION IF EXISTS public.t_fail();");
}

class actions : public processing_test {};

// Posting moves the status from 1 to 0, writes the receipts into roba and the VAT rows into
// k_pdvu, and reports done. The later calls show the two other answers: posted for a repeated call
// and missing for an unknown number.
TEST_F(actions, posting_writes_one_receipt_per_line_and_the_vat_rows_and_commits_once) {
    document("10", 1);
    // The three lines are identical on purpose: a posting that merged equal lines or dropped
    // duplicates would not give three receipts.
    for (int i = 0; i < 3; ++i) line("10", "M-1", "200001", "10.5", "10.833", "113.75");
    stock_rows("10");
    // a VAT row of an earlier run is replaced, one of another document stays
    admin("INSERT INTO k_pdvu (dokument, vrsta, datum, nalog, ukupno) VALUES ('10', '605', '2024-07-15', 'S10', 1),"
          " ('11', '605', '2024-07-15', 'S11', 1)");
    transaction& t = sqlca();

    EXPECT_EQ(post_processing(t, k10), action_outcome::done);
    EXPECT_EQ(admin("SELECT status FROM otkup_obr_rob WHERE dokument = '10'"), "0");
    // The rows cannot be told apart, so the query puts every expected column in its condition and
    // counts the matches. One wrong column in one receipt lowers the count below 3.
    EXPECT_EQ(count("SELECT count(*) FROM roba WHERE rn = '10' AND dug AND rj = 'MG01' AND vrsta = '605'"
                    " AND dpo = '2024-07-15' AND datum = '2024-07-15' AND nalog = '10/605' AND konto = '1320'"
                    " AND roba = '200001' AND kolicina = 10.5 AND cena = 10.833 AND vrednost = 113.75"),
              3);
    EXPECT_EQ(count("SELECT count(*) FROM k_pdvu WHERE dokument = '11'"), 1);
    // The stock document's four VAT lines become two rows, one for account 4354 and one for 4350.
    // The row inserted above with a total of 1 must be gone, or there would be three.
    EXPECT_EQ(count("SELECT count(*) FROM k_pdvu WHERE dokument = '10'"), 2);
    // worked out by hand from the fixture's VAT lines
    EXPECT_EQ(admin("SELECT concat_ws('|', vrsta, datum, konto, komitent, rn, nalog, datum2, dpo, naziv, pib, ukupno,"
                    " oslobodjeno, uvoz_bez_pdv, naknada_bez_pdv, pdv, pdv_odbiti, pdv_ne_odbiti, uvoz_vred, uvoz_pdv,"
                    " otkup_vred, otkup_pdv) FROM k_pdvu WHERE dokument = '10' AND konto = '4354'"),
              "605|2024-07-15|4354|K00001|R1|S10|2024-07-14|Milan Jovanović|1203975780015|130.00|0.00|0.00|0.00|"
              "10.00|8.00|2.00|0.00|0.00|120.00|10.00");
    // Account 4350 has 50 at rate 0, which goes to oslobodjeno, and 25 with VAT 5, so ukupno is 50
    // + 25 + 5 = 80. The name is expected cut to 20 characters.
    EXPECT_EQ(admin("SELECT concat_ws('|', komitent, naziv, ukupno, oslobodjeno, naknada_bez_pdv, pdv, pdv_odbiti,"
                    " pdv_ne_odbiti, uvoz_vred, otkup_vred) FROM k_pdvu WHERE dokument = '10' AND konto = '4350'"),
              "K00004|Zemljoradnička zadru|80.00|50.00|25.00|5.00|5.00|0.00|0.00|0.00");

    // a second posting finds the document posted and writes nothing
    EXPECT_EQ(post_processing(t, k10), action_outcome::posted);
    EXPECT_EQ(count("SELECT count(*) FROM roba WHERE rn = '10'"), 3);
    EXPECT_EQ(post_processing(t, {"99", "605", 2024}), action_outcome::missing);
}

// Success does not depend on how many rows were written: with nothing to copy, the status still
// changes and both books stay empty.
TEST_F(actions, a_document_without_lines_or_stock_rows_is_still_posted) {
    document("10", 1);
    EXPECT_EQ(post_processing(sqlca(), k10), action_outcome::done);
    EXPECT_EQ(admin("SELECT status FROM otkup_obr_rob WHERE dokument = '10'"), "0");
    EXPECT_EQ(count("SELECT count(*) FROM roba WHERE rn = '10'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM k_pdvu"), 0);
}

// The same posting is broken in two places, in a statement and at the commit. Both must end as
// failed, with the status still 1 and no row in either book.
TEST_F(actions, a_posting_that_fails_keeps_nothing_and_leaves_the_document_in_preparation) {
    transaction& t = sqlca();
    struct case_t {
        const char* what;
        bool at_commit;
    } cases[] = {{"a failing statement", false}, {"a failing commit", true}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        // The second pass starts from what the first left. The replica role keeps ordinary
        // triggers and foreign key checks from firing, so the header can be deleted before its
        // lines; the role is set back before the last delete.
        admin("SET session_replication_role = replica; DELETE FROM otkup_obr_rob; DELETE FROM otkup_obr_rob2;"
              " SET session_replication_role = DEFAULT; DELETE FROM obr_rob");
        document("10", 1);
        line("10", "M-1", "200001", "10", "1", "10");
        stock_rows("10");
        // Ends any open work of sqlca, whose locks would otherwise make the schema change below
        // run into its lock timeout.
        t.rollback();
        // The deferred trigger lets all statements pass and fails the commit, while the check
        // constraint rejects the receipt at once because its rn is '10'.
        if (c.at_commit) fail_commit_on("roba");
        else ddl("ALTER TABLE roba ADD CONSTRAINT t_mala CHECK (rn IS DISTINCT FROM $$10$$)");
        EXPECT_EQ(post_processing(t, k10), action_outcome::failed);
        EXPECT_EQ(t.sqlcode, sql_error);
        // The schema is put back before the remaining checks. The EXPECT lines above do not stop
        // the test, so this runs even when one of them fails.
        if (c.at_commit) allow_commit_on("roba");
        else ddl("ALTER TABLE roba DROP CONSTRAINT t_mala");
        t.rollback();
        EXPECT_EQ(admin("SELECT status FROM otkup_obr_rob WHERE dokument = '10'"), "1");
        EXPECT_EQ(count("SELECT count(*) FROM roba WHERE rn = '10'"), 0);
        EXPECT_EQ(count("SELECT count(*) FROM k_pdvu"), 0);
    }
}

TEST_F(actions, the_vat_book_rebuild_writes_either_book_and_replaces_an_earlier_run) {
    document("10", 1);
    stock_rows("10");
    transaction& t = sqlca();
    // Each book is rebuilt twice in one transaction, so a rebuild that only added rows would leave
    // four instead of two.
    for (vat_book b : {vat_book::k_pdvu, vat_book::k_pdvu_temp}) {
        ASSERT_TRUE(rebuild_processing_vat_rows(t, b, k10));
        ASSERT_TRUE(rebuild_processing_vat_rows(t, b, k10));
    }
    // The commit is made here by the test, after both books are written; within a posting the
    // rebuild is part of the larger transaction.
    ASSERT_EQ(t.f_commit(), 0);
    EXPECT_EQ(count("SELECT count(*) FROM k_pdvu WHERE dokument = '10'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM k_pdvu_temp WHERE dokument = '10' AND nalog = 'S10'"), 2);
    // no stock document: nothing to delete, nothing written
    ASSERT_TRUE(rebuild_processing_vat_rows(t, vat_book::k_pdvu, {"12", "605", 2024}));
    // A key without a stock document counts as success, so the call above returns true although it
    // writes no row.
    EXPECT_EQ(count("SELECT count(*) FROM k_pdvu WHERE dokument = '12'"), 0);
}

// The deletion empties the four stock line tables and removes the processing header with its lines
// and consumed pallets. The document's row in obr_rob is expected to remain.
TEST_F(actions, deleting_takes_the_stock_rows_and_the_lines_with_the_header) {
    document("10", 1);
    line("10", "M-1", "200001", "1", "1", "1");
    consumed("10", "S-A");
    stock_rows("10");
    stock_rows("11");  // another document's rows stay
    transaction& t = sqlca();
    EXPECT_EQ(delete_processing(t, k10), action_outcome::done);
    EXPECT_EQ(count("SELECT count(*) FROM otkup_obr_rob WHERE dokument = '10'"), 0);
    // Document 11 has the same kinds of rows, so a delete that lost its condition on the number
    // would be noticed in each table.
    for (const char* table : {"obr_rob1", "obr_rob2", "obr_robi", "obr_robk"}) {
        EXPECT_EQ(count(std::string("SELECT count(*) FROM ") + table + " WHERE dokument = '10'"), 0) << table;
        EXPECT_GT(count(std::string("SELECT count(*) FROM ") + table + " WHERE dokument = '11'"), 0) << table;
    }
    EXPECT_EQ(count("SELECT count(*) FROM obr_rob WHERE dokument = '10'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM otkup_obr_rob2 WHERE dokument = '10'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM otkup_obr_rob_palete WHERE dokument = '10'"), 0);
    // The answer comes from the processing header: the row still in obr_rob does not make the
    // document exist.
    EXPECT_EQ(delete_processing(t, k10), action_outcome::missing);
}

// Two ways for a deletion to change nothing: the document is posted and the call refuses, or the
// commit fails after the deletes have run.
TEST_F(actions, a_posted_document_or_a_failing_commit_deletes_nothing) {
    transaction& t = sqlca();
    document("20", 0);
    stock_rows("20");
    EXPECT_EQ(delete_processing(t, {"20", "605", 2024}), action_outcome::posted);
    EXPECT_EQ(count("SELECT count(*) FROM otkup_obr_rob WHERE dokument = '20'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM obr_robk WHERE dokument = '20'"), 4);

    t.rollback();  // the refusal's read leaves the table in use: DDL would wait for it
    document("10", 1);
    stock_rows("10");
    // Here the trigger watches DELETE, so it needs the rows written by stock_rows; without them
    // nothing would fire and the commit would succeed.
    fail_commit_on("obr_robk", "DELETE");
    EXPECT_EQ(delete_processing(t, k10), action_outcome::failed);
    allow_commit_on("obr_robk");
    t.rollback();
    // Header, goods line and all four VAT lines must be back together, since a partly undone
    // deletion would leave a document without its stock rows.
    EXPECT_EQ(count("SELECT count(*) FROM otkup_obr_rob WHERE dokument = '10'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM obr_rob1 WHERE dokument = '10'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM obr_robk WHERE dokument = '10'"), 4);
}

// The reversal is written to the stock tables under a number of its own, while the reversed
// document keeps its rows and its posted status.
TEST_F(actions, a_reversal_is_the_negated_copy_under_a_new_number_date_and_year) {
    document("10", 0);
    stock_rows("10");
    transaction& t = sqlca();
    const date day = *date::from_ymd(2025, 1, 10);
    storno_result s = write_storno(t, k10, day);
    ASSERT_EQ(s.outcome, action_outcome::done);
    ASSERT_FALSE(s.dokument.empty());
    // The year is that of the reversal date, 2025, not the 2024 of the reversed key. The text
    // continues a condition that ends in "dokument = ", so it begins with the quoted number.
    const std::string reversal_key = "'" + s.dokument + "' AND vrsta = '605' AND godina = 2025";
    // The new document starts with status 1, although the one it reverses is posted, and its nalog
    // is built from the new number and the kind.
    EXPECT_EQ(admin("SELECT concat_ws('|', datum, nalog, status, rj, rj_izl) FROM obr_rob WHERE dokument = " + reversal_key),
              "2025-01-10|" + s.dokument + "/605|1|PR01|MG01");
    // Quantity and value change sign and the price does not: -10.5 x 10 = -105. The columns zalihe
    // and pros_cena are carried over unchanged.
    EXPECT_EQ(admin("SELECT concat_ws('|', roba, konto, kolicina, cena, vrednost, zalihe, pros_cena) FROM obr_rob1"
                    " WHERE dokument = " + reversal_key),
              "100001|1320|-10.500|10.000|-105.00|40.000|9.500");
    EXPECT_EQ(admin("SELECT concat_ws('|', roba, kolicina, vrednost) FROM obr_rob2 WHERE dokument = " + reversal_key),
              "200001|-9.000|-99.00");
    EXPECT_EQ(admin("SELECT concat_ws('|', kolicina, cena, vrednost, opis) FROM obr_robi WHERE dokument = " + reversal_key),
              "-1.500|4.000|-6.00|kalo");
    // pdv and vrednost are negated, while the rate and the two flags stay as they were. Both dpo
    // and valuta take the reversal date. Sorting by vrednost puts the most negative line first, so
    // the original 100 leads and the original 20 comes last.
    EXPECT_EQ(admin("SELECT string_agg(concat_ws('|', konto, t, komitent, rn, dpo, valuta, pdv, vrednost, stopa,"
                    " pdv_moze, u_pdv), ';' ORDER BY vrednost) FROM obr_robk WHERE dokument = " + reversal_key),
              "4354|5|K00001|R1|2025-01-10|2025-01-10|-8.00|-100.00|8.00|t|f;"
              "4350|0|K00004|R2|2025-01-10|2025-01-10|0.00|-50.00|0.00|t|t;"
              "4350|1|K00004|R2|2025-01-10|2025-01-10|-5.00|-25.00|20.00|t|t;"
              "4354|5|K00001|R1|2025-01-10|2025-01-10|-2.00|-20.00|10.00|f|f");
    // the reversed document stays as it was; a second reversal is a second document
    EXPECT_EQ(count("SELECT count(*) FROM obr_rob1 WHERE dokument = '10' AND kolicina = 10.5"), 1);
    EXPECT_EQ(admin("SELECT status FROM otkup_obr_rob WHERE dokument = '10'"), "0");
    storno_result s2 = write_storno(t, k10, day);
    ASSERT_EQ(s2.outcome, action_outcome::done);
    EXPECT_NE(s2.dokument, s.dokument);
    EXPECT_EQ(count("SELECT count(*) FROM obr_rob WHERE godina = 2025"), 2);
}

// Without stock rows the outcome is still done and a number is returned, but no document is
// written under it.
TEST_F(actions, a_reversal_without_stock_rows_draws_a_number_and_one_that_fails_keeps_nothing) {
    document("10", 0);
    transaction& t = sqlca();
    storno_result s = write_storno(t, k10, *date::from_ymd(2024, 8, 1));
    EXPECT_EQ(s.outcome, action_outcome::done);
    EXPECT_FALSE(s.dokument.empty());
    EXPECT_EQ(count("SELECT count(*) FROM obr_rob"), 0);

    stock_rows("10");
    t.rollback();
    // The existing lines are positive and satisfy the constraint, so it can be added; the negated
    // copies break it and make the reversal fail in a statement.
    ddl("ALTER TABLE obr_robk ADD CONSTRAINT t_bez_minusa CHECK (vrednost >= 0)");
    storno_result f = write_storno(t, k10, *date::from_ymd(2024, 8, 1));
    EXPECT_EQ(f.outcome, action_outcome::failed);
    EXPECT_EQ(t.sqlcode, sql_error);
    t.rollback();  // the number's check read the tables: DDL would wait for it
    ddl("ALTER TABLE obr_robk DROP CONSTRAINT t_bez_minusa");
    EXPECT_EQ(count("SELECT count(*) FROM obr_rob"), 1);  // only the reversed document's own
    // The single row is the original's, so the goods lines of the failed reversal were not kept
    // either.
    EXPECT_EQ(count("SELECT count(*) FROM obr_rob1"), 1);
}

// The price is value over quantity for the goods on the document's pallets, receipts less issues,
// on one account up to a date. S-A alone gives 1000 / 100 = 10 and S-B before its issue 600 / 50 =
// 12. With no rows to sum the answer is null, which is not the same as a price of 0.
TEST_F(actions, the_proposed_price_pools_the_goods_of_the_consumed_pallets_up_to_the_date) {
    transaction& t = sqlca();
    struct case_t {
        const char* what;
        std::vector<const char*> pallets;
        const char* datum;
        const char* konto;
        std::optional<std::string> cena;  // nullopt: empty
    } cases[] = {
        {"both goods: (1000 + 600 - 300) / (100 + 50 - 30)", {"S-A", "S-B"}, "2024-07-15", "1320",
         "10.833333333"},
        {"raspberries alone, rows after the date left out", {"S-A"}, "2024-07-15", "1320", "10"},
        {"another account", {"S-A"}, "2024-07-15", "1330", "99"},
        {"up to a date before the issue", {"S-B"}, "2024-07-11", "1320", "12"},
        {"no consumed pallets", {}, "2024-07-15", "1320", std::nullopt},
        {"a date before every row", {"S-A", "S-B"}, "2024-07-01", "1320", std::nullopt},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        // Consumed pallets would add up from case to case, so each case starts with none.
        admin("DELETE FROM otkup_obr_rob_palete");
        for (const char* p : c.pallets) consumed("10", p);
        consumed("11", "S-O");  // another document's pallet never counts
        // Two levels of empty: the outer result tells whether the price could be read, the inner
        // value may be null when there is nothing to price.
        auto cena = proposed_price(t, value(c.konto), "10", 2024, value(*date::parse_iso(c.datum)));
        ASSERT_TRUE(cena);
        if (!c.cena) {
            EXPECT_TRUE(cena->is_null()) << cena->display();
        } else {
            // 1300 / 120 repeats without end, so the result is rounded to nine decimals before
            // comparing.
            EXPECT_EQ(cena->num().round(9), decimal::of(*c.cena)) << cena->display();
        }
    }
    // receipts and issues that cancel out: price 0, not an error
    admin("DELETE FROM otkup_obr_rob_palete; INSERT INTO roba (kolicina, datum, dug, vrednost, roba, konto)"
          " VALUES (20, '2024-07-12', false, 300, '100003', '1320')");
    // For the goods of S-B the extra issue leaves a quantity of 50 - 30 - 20 = 0 and a value of
    // 600 - 300 - 300 = 0, a plain division by zero unless it is handled.
    consumed("10", "S-B");
    auto zero = proposed_price(t, value("1320"), "10", 2024, value(*date::from_ymd(2024, 7, 15)));
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->num(), decimal(0));
    EXPECT_EQ(t.sqlcode, sql_ok);
}

// The result is one text with the earliest and the latest date. S-B gives 10 July for both ends;
// adding S-A widens the span to 9 and 11 July, so the dates are taken over all pallets together.
// Without allocations, or in another year, it is null.
TEST_F(actions, harvest_dates_span_the_allocations_on_the_consumed_pallets) {
    transaction& t = sqlca();
    EXPECT_TRUE(harvest_dates(t, "10", 2024).is_null());
    consumed("10", "S-B");
    EXPECT_EQ(harvest_dates(t, "10", 2024).str(), "2024-07-10 -2024-07-10");
    consumed("10", "S-A");
    EXPECT_EQ(harvest_dates(t, "10", 2024).str(), "2024-07-09 -2024-07-11");
    EXPECT_TRUE(harvest_dates(t, "10", 2023).is_null());
}

// Only the header is updated here, so the new number has to reach the lines and the consumed
// pallets through the database itself.
TEST_F(actions, a_renumbered_document_keeps_its_lines) {
    document("10", 1);
    line("10", "M-1", "200001", "1", "1", "1");
    consumed("10", "S-A");
    admin("UPDATE otkup_obr_rob SET dokument = '10A' WHERE dokument = '10'");
    EXPECT_EQ(count("SELECT count(*) FROM otkup_obr_rob2 WHERE dokument = '10A' AND godina = 2024"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM otkup_obr_rob_palete WHERE dokument = '10A'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM otkup_obr_rob2 WHERE dokument = '10'"), 0);
}

// With 5 as the first number, 6 is held by stock rows, 7 by a leftover pallet line and 8 by
// another kind only, so the next number is 8.
TEST_F(actions, a_new_number_skips_the_numbers_rows_of_the_kind_hold) {
    transaction& t = sqlca();
    const std::string first = next_processing_number(t, "605");
    ASSERT_FALSE(first.empty()) << t.sqlerrtext;
    t.rollback();  // the check keeps its number held until then
    const long n = std::stol(first);
    stock_rows(std::to_string(n + 1));     // a reversal's rows
    consumed(std::to_string(n + 2), "S-A");  // a leftover line of a document gone
    admin("INSERT INTO obr_rob (dokument, vrsta, godina, datum, nalog) VALUES ('" + std::to_string(n + 3) +
          "', '999', 2024, '2024-07-15', 'X')");  // another kind's number is free for this one
    EXPECT_EQ(next_processing_number(t, "605"), std::to_string(n + 3));
    EXPECT_EQ(t.sqlcode, sql_ok);
}

TEST_F(actions, the_stored_status_is_read_by_key_or_row_id_and_a_failed_read_says_so) {
    document("10", 0);
    document("11", 1);
    transaction& t = sqlca();
    const value id11(std::stoll(admin("SELECT auto_id FROM otkup_obr_rob WHERE dokument = '11'")));
    // The read is stored as a function so that the overloads for a key and for a row id go through
    // the same checks.
    struct case_t {
        const char* what;
        std::function<processing_status()> read;
        bool found;
        long long status;  // when found
    } cases[] = {
        {"posted, by key", [&] { return read_processing_status(t, k10); }, true, 0},
        {"in preparation, by row id", [&] { return read_processing_status(t, id11); }, true, 1},
        {"no such key", [&] { return read_processing_status(t, processing_key{"10", "605", 2023}); }, false, 0},
        {"no such row id", [&] { return read_processing_status(t, value(-1)); }, false, 0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        // was_read and found answer different questions: a missing document is a successful read
        // with found false and a null status, not a failure.
        const processing_status s = c.read();
        EXPECT_TRUE(s.was_read);
        EXPECT_EQ(s.found, c.found);
        if (c.found) {
            EXPECT_EQ(s.status.whole(-1), c.status);
        } else {
            EXPECT_TRUE(s.status.is_null());
        }
    }

    t.rollback();
    // With the column renamed, the read's own statement fails, which stands for any database error
    // during the read.
    ddl("ALTER TABLE otkup_obr_rob RENAME COLUMN status TO status_x");
    const processing_status by_key = read_processing_status(t, k10);
    // After an error PostgreSQL rejects further statements until a rollback. Without this one the
    // second read would fail for that reason and prove nothing about itself.
    t.rollback();
    const processing_status by_id = read_processing_status(t, id11);
    t.rollback();
    ddl("ALTER TABLE otkup_obr_rob RENAME COLUMN status_x TO status");
    EXPECT_FALSE(by_key.was_read);
    EXPECT_FALSE(by_id.was_read);
}

// A plain TEST without the fixture, because nalog_od works on its two texts alone. Blanks are cut
// from both ends of each part, and an empty kind still leaves the slash.
TEST(processing_rules, the_journal_number_is_the_trimmed_number_and_kind) {
    EXPECT_EQ(nalog_od(" 12 ", " 605 "), "12/605");
    EXPECT_EQ(nalog_od("12", ""), "12/");
}

}  // namespace
}  // namespace otkup::testing::processing
