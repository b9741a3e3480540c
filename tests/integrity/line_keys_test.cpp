// A purchase line's crate movements and allocations carry its document's journal number, kind,
// date and partner, whatever a client sends: they never move off the document, follow it when
// it is renumbered, re-dated or given another partner, and a form opened before such a change
// writes under the document as it is now. Also what the allocations and renumbering refuse.
#include <gtest/gtest.h>

#include "support/builders.h"
#include "support/test_db.h"
#include "support/workstation.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;

// Both texts are compared whole with sqlerrtext, so a reworded message in the database has to be
// reworded here too. Crate movements and allocations share k_moved.
const char* const k_moved = "Ambalaža i palete stavke otkupa ne mogu se prebaciti na drugi dokument ili komitenta.";
const char* const k_changed = "Dokument je u međuvremenu promenjen. Izmene nisu snimljene; otvorite ga ponovo.";

// Every test starts from two committed documents in preparation, R9 and R8, with the same date,
// partner, crates and allocation, so only their numbers tell them apart. The tests change R9; R8
// is there as a move target and as a number already taken.
class line_keys : public db_test {
protected:
    void SetUp() override {
        db_test::SetUp();
        // Only the line of R9 is kept. The line of R8 is looked up by its document number where a
        // test needs it.
        line_id = document("R9");
        document("R8");
        // a movement by hand under the same journal number, of no line
        exec("INSERT INTO amb_promet (datum, komitent, sif_amb, razduzenje, nalog) VALUES"
             " ('2024-07-15', 'K00001', 'GPL', 1, 'R9/600')");
        // The cases below end in a rollback, which would take uncommitted fixture rows with it,
        // and a second workstation sees only committed rows.
        commit();
    }
    // A document in preparation with one line, its crates and its allocation; answers the line.
    long long document(const std::string& dokument) {
        transaction& t = sqlca();
        // EXPECT is used because gtest's ASSERT macros return without a value and this method has
        // to answer a line number. A failed step is therefore recorded and the next ones still
        // run.
        EXPECT_NE(insert_header(t, {.dokument = dokument, .datum = "2024-07-15", .nalog = dokument + "/600",
                                    .rj = "PR01", .konto = "4354", .komitent = "K00004", .status = 1}),
                  0)
            << t.sqlerrtext;
        const long long line = insert_line(t, {.dokument = dokument, .roba = "100001", .kolicina = "40"});
        EXPECT_TRUE(insert_crate(t, {.line = line, .sif_amb = "GPL", .razduzenje = "4"}, dokument)) << t.sqlerrtext;
        EXPECT_TRUE(insert_allocation(t, {.line = line, .sif_pal = "INT-1", .sif_amb = "GPL", .kol_amb = "4"}, dokument))
            << t.sqlerrtext;
        return line;
    }
    // Leaves the transaction open; the test calls commit() when the change has to last. A failed
    // ASSERT leaves only this helper, so the test that called it goes on.
    void exec(const std::string& sql) {
        sqlca().exec(sql);
        ASSERT_NE(sqlca().sqlcode, sql_error) << sql << ": " << sqlca().sqlerrtext;
    }
    void commit() { ASSERT_EQ(sqlca().f_commit(), 0) << sqlca().sqlerrtext; }
    static std::string seen(const std::string& sql) { return admin_exec(db_name(), sql); }
    // The line's rows as stored: nalog, vrsta, datum, komitent of each.
    std::string line_rows() const {
        // Movements come first, then " ; ", then allocations, each list in auto_id order and
        // joined by commas. One entry reads "R9/600|600|2024-07-15|K00001|4.00", the crate count
        // last. concat_ws skips nulls, so a null key shortens its entry and a line without rows on
        // one side loses the " ; ".
        const std::string id = std::to_string(line_id);
        return seen("SELECT concat_ws(' ; ',"
                    " (SELECT string_agg(concat_ws('|', nalog, vrsta, datum, komitent, razduzenje), ',' ORDER BY auto_id)"
                    "   FROM amb_promet WHERE otkupm1_auto_id = " + id + "),"
                    " (SELECT string_agg(concat_ws('|', nalog, vrsta, datum, komitent, kol_amb), ',' ORDER BY auto_id)"
                    "   FROM otkupm1_palete WHERE otkupm1_auto_id = " + id + "))");
    }

    long long line_id = 0;
};

TEST_F(line_keys, a_lines_rows_never_leave_its_document_posted_or_not) {
    const std::string line = std::to_string(line_id);
    const struct {
        const char* what;
        std::string sql;
        const char* refused;  // the message, or null: taken
    } cases[] = {
        {"a movement to another journal number", "UPDATE amb_promet SET nalog = 'R8/600' WHERE otkupm1_auto_id = " + line, k_moved},
        {"a movement to another date", "UPDATE amb_promet SET datum = datum + 1 WHERE otkupm1_auto_id = " + line, k_moved},
        {"a movement to another partner", "UPDATE amb_promet SET komitent = 'K00001' WHERE otkupm1_auto_id = " + line, k_moved},
        {"a movement to another kind", "UPDATE amb_promet SET vrsta = '601' WHERE otkupm1_auto_id = " + line, k_moved},
        {"a movement off its line", "UPDATE amb_promet SET otkupm1_auto_id = NULL WHERE otkupm1_auto_id = " + line, k_moved},
        {"a movement to a line of another document",
         "UPDATE amb_promet SET otkupm1_auto_id = (SELECT auto_id FROM otkupm1 WHERE dokument = 'R8')"
         " WHERE otkupm1_auto_id = " + line, k_moved},
        {"an allocation to another journal number and date",
         "UPDATE otkupm1_palete SET nalog = 'R8/600', datum = '2024-07-16' WHERE otkupm1_auto_id = " + line, k_moved},
        {"an allocation to another partner", "UPDATE otkupm1_palete SET komitent = 'K00001' WHERE otkupm1_auto_id = " + line,
         k_moved},
        {"the register's correction of the counts and the kind",
         "UPDATE amb_promet SET razduzenje = 5, zaduzenje = 1, sif_amb = 'GDR' WHERE otkupm1_auto_id = " + line, nullptr},
        {"the same values written again", "UPDATE amb_promet SET nalog = nalog, datum = datum WHERE otkupm1_auto_id = " + line,
         nullptr},
        {"a movement by hand moved", "UPDATE amb_promet SET nalog = 'H1', datum = '2024-07-01', komitent = 'K00004'"
                                     " WHERE otkupm1_auto_id IS NULL AND nalog = 'R9/600'", nullptr},
    };
    // Preparation has to come first: the posting is committed and stays for the whole second pass.
    // The same outcomes are expected in both passes, so posting neither loosens a refusal nor
    // blocks the accepted updates.
    for (const int status : {1, 0}) {
        if (status == 0) {
            exec("SELECT f_otkupm_knjiz('R9', '600', 2024)");
            commit();
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (status == 0 ? ", posted" : ""));
            // Read anew for each case, so a row that an earlier case left changed does not get
            // blamed on a later one.
            const std::string before = line_rows();
            transaction& t = sqlca();
            t.exec(c.sql);
            if (c.refused) {
                EXPECT_EQ(t.sqlcode, sql_error);
                EXPECT_EQ(t.sqlerrtext, c.refused);
            } else {
                EXPECT_NE(t.sqlcode, sql_error) << t.sqlerrtext;
            }
            // Undoes the accepted updates as well, so each case meets the same rows. The
            // comparison after it shows that nothing outlived the rollback, not what an accepted
            // update wrote.
            t.rollback();
            EXPECT_EQ(line_rows(), before);
        }
    }
}

TEST_F(line_keys, a_new_partner_number_and_date_carry_the_lines_rows_along) {
    // The partner changes alone first, so number and date must stay as they were. The second
    // update then changes all four header values at once, and the line's rows must take every one
    // of them while the count stays 4.00.
    exec("UPDATE otkupm SET komitent = 'K00001' WHERE dokument = 'R9'");
    commit();
    EXPECT_EQ(line_rows(), "R9/600|600|2024-07-15|K00001|4.00 ; R9/600|600|2024-07-15|K00001|4.00");
    exec("UPDATE otkupm SET dokument = 'R9X', nalog = 'R9X/600', datum = '2024-07-16', komitent = 'K00004'"
         " WHERE dokument = 'R9'");
    commit();
    EXPECT_EQ(line_rows(), "R9X/600|600|2024-07-16|K00004|4.00 ; R9X/600|600|2024-07-16|K00004|4.00");
    // the movement by hand that shared the journal number is the register's
    EXPECT_EQ(seen("SELECT concat_ws('|', nalog, datum, komitent) FROM amb_promet WHERE otkupm1_auto_id IS NULL"
                   " AND razduzenje = 1"),
              "R9/600|2024-07-15|K00001");
}

TEST_F(line_keys, a_form_opened_before_a_renumbering_writes_under_the_document_as_it_is_now) {
    // another workstation renumbers and re-dates the document and gives it another partner
    {
        workstation b(db_conninfo());
        b.tx().exec("UPDATE otkupm SET dokument = 'R9X', nalog = 'R9X/600', datum = '2024-07-16', komitent = 'K00001'"
                    " WHERE dokument = 'R9'");
        // Committed before the forms write, so the inserts below meet a finished renumbering and
        // do not wait for a lock. ASSERT, because the rest means nothing if the document still has
        // its old keys.
        ASSERT_EQ(b.tx().f_commit(), 0) << b.tx().sqlerrtext;
    }
    // the crate and allocation forms send what they read when they opened
    const std::string line = std::to_string(line_id);
    // Number, date and partner are all out of date here, but the line id is still right. The line
    // is what leads to the current document.
    exec("INSERT INTO amb_promet (datum, komitent, sif_amb, zaduzenje, razduzenje, nalog, vrsta, otkupm1_auto_id)"
         " VALUES ('2024-07-15', 'K00004', 'GDR', 0, 2, 'R9/600', '600', " + line + ")");
    exec("INSERT INTO otkupm1_palete (otkupm1_auto_id, nalog, vrsta, datum, komitent, roba, sif_pal, sif_amb, kol_amb)"
         " VALUES (" + line + ", 'R9/600', '600', '2024-07-15', 'K00004', '100001', 'INT-1', 'GDR', 2)");
    commit();
    // The second entry of each list is the late insert: sent as R9/600, 2024-07-15, K00004 and
    // stored as R9X/600, 2024-07-16, K00001. Its own count, 2.00, is kept.
    EXPECT_EQ(line_rows(), "R9X/600|600|2024-07-16|K00001|4.00,R9X/600|600|2024-07-16|K00001|2.00 ;"
                           " R9X/600|600|2024-07-16|K00001|4.00,R9X/600|600|2024-07-16|K00001|2.00");
    // a line not stored yet, whose form still names the old number and date: refused
    for (const char* sql : {"INSERT INTO amb_promet (datum, komitent, sif_amb, razduzenje, nalog, vrsta, otkupm1_auto_id)"
                            " VALUES ('2024-07-15', 'K00004', 'GPL', 3, 'R9/600', '600', 987654)",
                            "INSERT INTO otkupm1_palete (otkupm1_auto_id, nalog, vrsta, datum, komitent, sif_pal, sif_amb,"
                            " kol_amb) VALUES (987654, 'R9X/600', '600', '2024-07-15', 'K00004', 'INT-1', 'GPL', 3)"}) {
        // No stored line has the id 987654, so the keys sent are all there is to go by. The first
        // statement has the old number and old date, the second the new number with the old date:
        // one outdated key is enough for the refusal.
        SCOPED_TRACE(sql);
        sqlca().exec(sql);
        EXPECT_EQ(sqlca().sqlerrtext, k_changed);
        sqlca().rollback();
    }
    // The movement by hand rightly keeps R9/600, so rows without a line are left out. The
    // allocations below need no such filter, as the fixture makes none by hand.
    EXPECT_EQ(seen("SELECT count(*) FROM amb_promet WHERE otkupm1_auto_id IS NOT NULL"
                   " AND (nalog = 'R9/600' OR otkupm1_auto_id = 987654)"), "0");
    EXPECT_EQ(seen("SELECT count(*) FROM otkupm1_palete WHERE nalog = 'R9/600' OR otkupm1_auto_id = 987654"), "0");
    // the old number stays free
    EXPECT_NE(insert_header(sqlca(), {.dokument = "R9", .datum = "2024-07-15", .nalog = "R9/600", .rj = "PR01",
                                      .konto = "4354", .komitent = "K00004", .status = 1}),
              0)
        << sqlca().sqlerrtext;
    // Asserts that the commit succeeds, so a refusal that comes only at commit would fail the test
    // too.
    commit();
}

TEST_F(line_keys, an_allocation_needs_a_count_that_is_a_number_not_below_0) {
    const std::string line = std::to_string(line_id);
    // kol_amb is pasted into the statement as SQL text, which is why NaN carries its own quotes
    // and NULL has none. PostgreSQL sorts a numeric NaN above every number, so a plain "below 0"
    // comparison does not catch it; it must still get the same message as -1. Zero is the lowest
    // count taken.
    const struct {
        const char* kol_amb;
        const char* refused;
    } cases[] = {
        {"NULL", "Količina ambalaže nije upisana!"},
        {"'NaN'", "Količina ambalaže ne može biti manja od 0!"},
        {"-1", "Količina ambalaže ne može biti manja od 0!"},
        {"0", nullptr},
        {"3", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kol_amb);
        // Each value goes through an insert and an update, since a count can turn bad by either
        // way.
        for (const std::string& sql :
             {"INSERT INTO otkupm1_palete (otkupm1_auto_id, nalog, vrsta, datum, komitent, sif_pal, sif_amb, kol_amb)"
              " VALUES (" + line + ", 'R9/600', '600', '2024-07-15', 'K00004', 'INT-1', 'GPL', " + c.kol_amb + ")",
              "UPDATE otkupm1_palete SET kol_amb = " + std::string(c.kol_amb) + " WHERE otkupm1_auto_id = " + line}) {
            transaction& t = sqlca();
            t.exec(sql);
            if (c.refused) {
                EXPECT_EQ(t.sqlerrtext, c.refused) << sql;
            } else {
                EXPECT_NE(t.sqlcode, sql_error) << sql << ": " << t.sqlerrtext;
            }
            // the open-pallet sums stay a number
            EXPECT_EQ(t.select_value("SELECT count(*) FROM otvorene_palete WHERE kol_amb = 'NaN'").whole(-1), 0);
            t.rollback();
        }
    }
}

TEST_F(line_keys, renumbering_onto_a_used_number_says_so_in_the_clerks_words) {
    transaction& t = sqlca();
    // Only dokument changes and the journal number stays R9/600, so the clash is over the document
    // number alone.
    t.exec("UPDATE otkupm SET dokument = 'R8' WHERE dokument = 'R9'");
    EXPECT_EQ(t.sqlerrtext, "Dokument broj R8 već postoji. Izaberite drugi broj.");
    t.rollback();
    EXPECT_EQ(seen("SELECT count(*) FROM otkupm WHERE dokument = 'R9'"), "1");
    // the same number of another kind or year is another document's number
    t.exec("UPDATE otkupm SET dokument = 'R8', godina = 2025 WHERE dokument = 'R9'");
    // The stored R8 belongs to 2024, so R8 of 2025 is free although the kind is the same.
    EXPECT_NE(t.sqlcode, sql_error) << t.sqlerrtext;
    t.rollback();
}

}  // namespace
}  // namespace otkup::testing
