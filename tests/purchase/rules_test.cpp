// The purchase document's rules without windows: the journal number, the purchaser rule and
// what it reads, the narrowing conditions with awkward values, and the deletes that take a
// document's or a line's crates and allocations with them (all or nothing).
#include <gtest/gtest.h>

#include "host/dataview/data_view.h"
#include "host/db/transaction.h"
#include "host/services/sql_text.h"
#include "purchase/purchase_actions.h"
#include "support/test_db.h"

using namespace otkup;
using namespace otkup::host;
using namespace otkup::testing;

namespace {

// Asks through admin_exec and not through sqlca, so it sees what has been committed and none of
// sqlca's pending work. std::stol throws when the answer does not begin with a number, so sql has
// to select one.
long count(const std::string& sql) { return std::stol(admin_exec(db_test::db_name(), sql)); }

// An empty number still gets its slash, giving "/600". A quote passes through unchanged, because
// this is the plain journal number; quoting it for SQL is left to the filters tested further down.
TEST(nalog_od, number_and_kind_without_blanks_joined_by_a_slash) {
    struct c {
        const char *dokument, *vrsta, *nalog;
    } cases[] = {
        {"12", "600", "12/600"}, {"  12 ", " 600 ", "12/600"}, {"", "600", "/600"}, {"7'A", "600", "7'A/600"},
    };
    for (auto& x : cases) EXPECT_EQ(nalog_od(x.dokument, x.vrsta), x.nalog) << x.dokument;
}

// The first switch is on when the partner is the unit's owner, compared without surrounding blanks
// and with neither side null or empty. The second is off when traceability is 0, and also for a
// partner who is not the owner at a purchase point, that is, where the unit's type equals the
// purchase-point type. In the other cases it is on.
TEST(otkupljivac_rule, the_switches_follow_unit_partner_and_traceability) {
    using os = std::optional<std::string>;
    using on = std::optional<int64_t>;
    // The codes are optional because null and blank are separate cases: two blank types do not
    // make a purchase point, just as a null type does not.
    struct c {
        const char* what;
        os tip_rj, purchase_point_type, komitent, rj_komitent;
        on sledljivost;
        int otkupljivac, raspored;
    } cases[] = {
        {"purchase point, producer", "20", "20", "K1", "K9", 1, 0, 0},
        {"purchase point, its own purchaser", "20", "20", "K9", "K9", 1, 1, 1},
        {"other unit, producer", "30", "20", "K1", "K9", 1, 0, 1},
        {"other unit, its purchaser", "30", "20", "K9", "K9", 1, 1, 1},
        {"unit type null", std::nullopt, "20", "K1", std::nullopt, 1, 0, 1},
        {"purchase-point type null", "20", std::nullopt, "K1", std::nullopt, 1, 0, 1},
        {"traceability off, producer at a point", "20", "20", "K1", "K9", 0, 0, 0},
        {"traceability off, producer elsewhere", "30", "20", "K1", "K9", 0, 0, 0},
        {"traceability off, purchaser", "30", "20", "K9", "K9", 0, 1, 0},
        {"traceability null, purchaser", "20", "20", "K9", "K9", std::nullopt, 1, 1},
        {"traceability null, producer elsewhere", "30", "20", "K1", "K9", std::nullopt, 0, 1},
        {"traceability 2 counts as on", "20", "20", "K1", "K9", 2, 0, 0},
        {"blanks around codes", " 20 ", "20", "K9 ", " K9", 1, 1, 1},
        {"partner null", "30", "20", std::nullopt, "K9", 1, 0, 1},
        {"unit without an owner", "20", "20", "K1", std::nullopt, 1, 0, 0},
        {"blank partner is not a blank owner", "30", "20", "", "", 1, 0, 1},
        {"blank types do not make a purchase point", "", "", "K1", "K9", 1, 0, 1},
    };
    // For example, unit type 30 against 20 with partner K1 and owner K9 is neither a purchase
    // point nor the owner's delivery, so with traceability on the switches are 0 and 1.
    for (auto& x : cases) {
        // The input's fields stand in another order than those of the case, with the partner
        // first. Four of them have the same type, so the compiler would not notice two that were
        // swapped.
        otkupljivac_input u{x.komitent, x.tip_rj, x.rj_komitent, x.purchase_point_type, x.sledljivost};
        // The parentheses keep the comma inside the braces from splitting the macro's arguments.
        EXPECT_EQ(otkupljivac_rule(u), (otkupljivac_switches{x.otkupljivac, x.raspored})) << x.what;
    }
}

// Adds nothing to db_test; it gives these tests a suite name of their own.
class purchase_rules_db : public db_test {};

TEST_F(purchase_rules_db, the_purchaser_rule_reads_unit_and_settings) {
    auto& t = sqlca();
    // demo: OM02 is a purchase point (type 20) owned by K00010; PR01 is the intake unit
    struct c {
        std::optional<std::string> rj, komitent;
        int otkupljivac, raspored;
    } cases[] = {
        {"OM02", "K00010", 1, 1},
        {"OM02", "K00002", 0, 0},
        {"PR01", "K00004", 0, 1},
        {"XX", "K00004", 0, 1},  // a unit without a row is no purchase point
        {std::nullopt, "K00004", 0, 1},
    };
    // The result is dereferenced at once, so the read has to deliver an input even for a null unit
    // or one without a row. Such a unit has no type or owner, which leads to 0 and 1.
    for (auto& x : cases)
        EXPECT_EQ(otkupljivac_rule(*read_otkupljivac_input(t, x.rj, x.komitent)),
                  (otkupljivac_switches{x.otkupljivac, x.raspored}))
            << x.rj.value_or("null") << " " << x.komitent.value_or("null");

    // Null counts as on: the result for PR01 is the same as in the table above. The update is not
    // committed, and the rule sees it because it reads through the same transaction.
    t.exec("UPDATE sistem SET otkup_sledljivost = NULL");
    EXPECT_EQ(otkupljivac_rule(*read_otkupljivac_input(t, "PR01", "K00004")), (otkupljivac_switches{0, 1}));
    // With traceability at 0 the second switch goes off even for the owner, while the first one
    // stays, since it depends on unit and partner alone.
    t.exec("UPDATE sistem SET otkup_sledljivost = 0");
    EXPECT_EQ(otkupljivac_rule(*read_otkupljivac_input(t, "OM02", "K00010")), (otkupljivac_switches{1, 0}));
    // without a settings row (the table keeps one: only the owner, its trigger off, takes it away,
    // and puts it back after the check) traceability is off
    t.rollback();
    // sqlca must have been rolled back before this. Its pending updates hold a lock on sistem, and
    // ALTER TABLE from the other session would wait for it. The copy in t_sistem is what the row
    // is restored from.
    admin_exec(db_name(), "CREATE TABLE t_sistem AS SELECT * FROM sistem; ALTER TABLE sistem DISABLE TRIGGER USER;"
                          " DELETE FROM sistem; ALTER TABLE sistem ENABLE TRIGGER USER");
    auto u = read_otkupljivac_input(t, "PR01", "K00004");
    t.rollback();
    // The row goes back before anything is asserted, so that a failed check cannot leave the
    // database without its settings.
    admin_exec(db_name(), "INSERT INTO sistem SELECT * FROM t_sistem; DROP TABLE t_sistem");
    ASSERT_TRUE(u);
    // A missing row gives 0, unlike a null in an existing row, which stays null and counts as on.
    EXPECT_EQ(u->sledljivost, 0);
    EXPECT_EQ(otkupljivac_rule(*u), (otkupljivac_switches{0, 0}));
}

// Documents 8'B and 8 have the same partner, date, unit and kind, so nothing but the number tells
// them apart. Quantities 10, 11 and 12 and crates 3 and 4 differ, so a mix-up shows in the
// results.
TEST_F(purchase_rules_db, conditions_with_quotes_match_exactly_that_document) {
    admin_exec(db_name(), R"(
        INSERT INTO otkupm (dokument, vrsta, godina, datum, nalog, rj, konto, konto_rob, komitent, status)
        VALUES ('8''B', '600', 2024, '2024-07-20', '8''B/600', 'PR01', '4354', '1320', 'K00004', 1),
               ('8', '600', 2024, '2024-07-20', '8/600', 'PR01', '4354', '1320', 'K00004', 1);
        INSERT INTO otkupm1 (dokument, vrsta, godina, roba, kolicina) VALUES
            ('8''B', '600', 2024, '100001', 10), ('8''B', '600', 2024, '100002', 11), ('8', '600', 2024, '100001', 12);
        INSERT INTO amb_promet (datum, komitent, sif_amb, razduzenje, nalog, vrsta) VALUES
            ('2024-07-20', 'K00004', 'GPL', 3, '8''B/600', '600'), ('2024-07-20', 'K00004', 'GPL', 4, '8/600', '600');
    )");
    // The key holds the plain values with a single quote. The doubled quotes above are SQL
    // notation; here the filters have to add them.
    document_key k{"8'B", "600", 2024, date::from_ymd(2024, 7, 20), "8'B/600"};

    data_view lines("d_otkupm1");
    // The condition is added to this text, so an empty select would make the checks below
    // meaningless.
    ASSERT_FALSE(lines.def().select.empty());
    // The condition is built onto the definition's own select and not onto the current one. The
    // second set_select below therefore replaces this condition instead of narrowing it further.
    lines.set_select(f_dw_where(lines.def().select, lines_filter(k)));
    ASSERT_EQ(lines.retrieve(), 2) << sqlca().sqlerrtext;
    EXPECT_EQ(lines.get_item_string(1, "roba"), "100001");
    EXPECT_EQ(lines.get_item_string(1, "roba_naziv"), "Malina Vilamet I klasa");

    result r = sqlca().exec("SELECT sum(razduzenje) FROM amb_promet WHERE " + crates_filter(k));
    ASSERT_EQ(sqlca().sqlcode, sql_ok) << sqlca().sqlerrtext;
    // 3 belongs to 8'B alone; 4 would be the other document's crates and 7 both together.
    EXPECT_EQ(r.get(0, 0).num(), decimal(3));

    // a value that tries to widen the condition stays a value
    document_key evil{"x' OR '1'='1", "600", 2024, date::from_ymd(2024, 7, 20), "x' OR 'a'='a"};
    lines.set_select(f_dw_where(lines.def().select, lines_filter(evil)));
    EXPECT_EQ(lines.retrieve(), 0);
    r = sqlca().exec("SELECT count(*) FROM amb_promet WHERE " + crates_filter(evil));
    EXPECT_EQ(r.get(0, 0).whole(), 0);
}

TEST_F(purchase_rules_db, the_lines_list_leaves_out_lines_whose_goods_are_unknown) {
    admin_exec(db_name(), R"(
        INSERT INTO otkupm (dokument, vrsta, godina, status) VALUES ('9', '600', 2024, 1);
        INSERT INTO otkupm1 (dokument, vrsta, godina, roba, kolicina, s_pdv, s_fakt) VALUES
            ('9', '600', 2024, '100001', 10, 1.5, 100), ('9', '600', 2024, 'NEMA', 11, 0, 5),
            ('9', '600', 2024, '100002', 12, NULL, 20);
    )");
    data_view lines("d_otkupm1");
    // Date and journal number are left empty: the lines are found by number, kind and year.
    lines.set_select(f_dw_where(lines.def().select, lines_filter({"9", "600", 2024, {}, ""})));
    ASSERT_EQ(lines.retrieve(), 2);
    // 100 + 1.5. The expected value is built from text so that no binary rounding gets into it.
    EXPECT_EQ(lines.get_item(1, "vrednost").num(), decimal::of("101.5"));
    // Row 2 is the third line entered, because the one with unknown goods is not in the list. In
    // SQL 20 + null would be null, so the missing VAT has to count as zero.
    EXPECT_EQ(lines.get_item(2, "vrednost").num(), decimal(20));  // a line without VAT keeps its value
    // 10 + 12; with the line that is left out it would be 33.
    EXPECT_EQ(lines.sum("kolicina"), decimal(22));
}

class purchase_deletes : public db_test {};

TEST_F(purchase_deletes, a_document_goes_with_its_lines_crates_and_allocations) {
    admin_exec(db_name(), R"(
        INSERT INTO otkupm (dokument, vrsta, godina, datum, nalog, rj, konto, komitent, status) VALUES
            ('D1', '600', 2024, '2024-07-21', 'D1/600', 'PR01', '4354', 'K00004', 1),
            ('D2', '600', 2024, '2024-07-21', 'D2/600', 'PR01', '4354', 'K00004', 1),
            ('D3', '600', 2024, '2024-07-21', NULL, 'PR01', '4354', 'K00004', NULL);
        INSERT INTO otkupm1 (auto_id, dokument, vrsta, godina, roba) VALUES
            (501, 'D1', '600', 2024, '100001'), (502, 'D1', '600', 2024, '100002'), (503, 'D2', '600', 2024, '100001');
        INSERT INTO amb_promet (datum, komitent, sif_amb, razduzenje, nalog, vrsta, otkupm1_auto_id) VALUES
            ('2024-07-21', 'K00004', 'GPL', 3, 'D1/600', '600', 501), ('2024-07-21', 'K00004', 'GDR', 2, 'D1/600', '600', 502),
            ('2024-07-22', 'K00004', 'GPL', 9, 'D1/600', '600', 501),
            ('2024-07-21', 'K00004', 'GPL', 5, 'D2/600', '600', 503);
        INSERT INTO otkupm1_palete (otkupm1_auto_id, nalog, vrsta, datum, sif_pal, sif_amb, kol_amb) VALUES
            (501, 'D1/600', '600', '2024-07-21', 'PR01-000001', 'GPL', 3),
            (502, 'D1/600', '600', '2024-07-21', 'PR01-000001', 'GDR', 2),
            (503, 'D2/600', '600', '2024-07-21', 'PR01-000001', 'GPL', 5);
        UPDATE otkupm SET status = 0 WHERE dokument = 'D2';
    )");
    auto& t = sqlca();
    // The posted document is tried first, and the counts below show that its header, line and
    // crates are all still there.
    EXPECT_EQ(delete_document(t, "D2", "600", 2024), action_outcome::posted);
    EXPECT_EQ(delete_document(t, "D1", "600", 2024), action_outcome::done);
    // committed: another session sees it
    EXPECT_EQ(count("SELECT count(*) FROM otkupm WHERE dokument IN ('D1', 'D2')"), 1);
    // a movement of its line goes with the line, whatever its date
    EXPECT_EQ(count("SELECT count(*) FROM amb_promet WHERE nalog = 'D1/600'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM otkupm1_palete WHERE nalog = 'D1/600'"), 0);
    // D2 has the same partner, date and pallet as D1, so its movement would go too if the delete
    // matched on those.
    EXPECT_EQ(count("SELECT count(*) FROM amb_promet WHERE nalog = 'D2/600'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM otkupm1 WHERE dokument = 'D1'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM otkupm1 WHERE dokument = 'D2'"), 1);
    // A repeated delete reports that there was nothing to delete, which a caller can tell apart
    // from success.
    EXPECT_EQ(delete_document(t, "D1", "600", 2024), action_outcome::missing);
    // a null journal number matches no crates, and the header still goes
    EXPECT_EQ(delete_document(t, "D3", "600", 2024), action_outcome::done);
    EXPECT_EQ(count("SELECT count(*) FROM otkupm WHERE dokument = 'D3'"), 0);
}

// The trigger refuses any delete from otkupm1_palete, so the delete of E1 breaks on its allocation
// row. That row has no line number and is tied to the document by journal number, kind and date.
TEST_F(purchase_deletes, a_failing_delete_keeps_everything_and_leaves_earlier_work_pending) {
    admin_exec(db_name(), R"(
        INSERT INTO otkupm (dokument, vrsta, godina, datum, nalog, rj, konto, komitent, status) VALUES
            ('E1', '600', 2024, '2024-07-23', 'E1/600', 'PR01', '4354', 'K00004', 1);
        INSERT INTO amb_promet (datum, komitent, sif_amb, razduzenje, nalog, vrsta) VALUES
            ('2024-07-23', 'K00004', 'GPL', 3, 'E1/600', '600');
        CREATE FUNCTION t_odbij() RETURNS trigger LANGUAGE plpgsql AS $$
            BEGIN RAISE EXCEPTION 'palete zaključane'; END $$;
        CREATE TRIGGER t_odbij BEFORE DELETE ON otkupm1_palete FOR EACH ROW EXECUTE FUNCTION t_odbij();
        INSERT INTO otkupm1_palete (nalog, vrsta, datum, sif_pal, sif_amb, kol_amb)
            VALUES ('E1/600', '600', '2024-07-23', 'PR01-000001', 'GPL', 3);
    )");
    auto& t = sqlca();
    // Unrelated work left uncommitted on the same connection, to show how far back the failed
    // delete is undone.
    t.exec("UPDATE ambalaza SET naz_amb = 'pending' WHERE sif_amb = 'BIN'");
    EXPECT_EQ(delete_document(t, "E1", "600", 2024), action_outcome::failed);
    // The trigger's message must still be there after the undo, so that it can be shown to the
    // user.
    EXPECT_NE(t.sqlerrtext.find("palete zaključane"), std::string::npos) << t.sqlerrtext;
    // Seen from another session, so neither the header's nor the crates' removal has been
    // committed.
    EXPECT_EQ(count("SELECT count(*) FROM otkupm WHERE dokument = 'E1'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM amb_promet WHERE nalog = 'E1/600'"), 1);
    // the work pending before is still there to commit
    EXPECT_EQ(t.select_value("SELECT naz_amb FROM ambalaza WHERE sif_amb = 'BIN'").str(), "pending");
    // Trigger and function were committed by the other session, so no rollback on sqlca removes
    // them. Left in place, they would block later deletes of allocations in this database.
    admin_exec(db_name(), "DROP TRIGGER t_odbij ON otkupm1_palete; DROP FUNCTION t_odbij()");
}

TEST_F(purchase_deletes, a_line_goes_with_its_crates_and_allocations_unless_its_document_is_posted) {
    admin_exec(db_name(), R"(
        INSERT INTO otkupm (dokument, vrsta, godina, datum, nalog, rj, konto, komitent, status) VALUES
            ('L1', '600', 2024, '2024-07-24', 'L1/600', 'PR01', '4354', 'K00004', 1),
            ('L2', '600', 2024, '2024-07-24', 'L2/600', 'PR01', '4354', 'K00004', 1);
        INSERT INTO otkupm1 (auto_id, dokument, vrsta, godina, roba) VALUES
            (601, 'L1', '600', 2024, '100001'), (602, 'L1', '600', 2024, '100002'), (603, 'L2', '600', 2024, '100001');
        INSERT INTO amb_promet (sif_amb, razduzenje, nalog, vrsta, otkupm1_auto_id) VALUES
            ('GPL', 1, 'L1/600', '600', 601), ('GDR', 2, 'L1/600', '600', 601), ('GPL', 3, 'L1/600', '600', 602),
            ('GPL', 4, 'L2/600', '600', 603);
        INSERT INTO otkupm1_palete (otkupm1_auto_id, sif_pal, sif_amb, kol_amb) VALUES
            (601, 'PR01-000001', 'GPL', 1), (602, 'PR01-000001', 'GPL', 3), (603, 'PR01-000001', 'GPL', 4);
        UPDATE otkupm SET status = 0 WHERE dokument = 'L2';
    )");
    auto& t = sqlca();
    // The status is that of the line's document: L2 was posted after its line went in, so the
    // delete is refused and the crates of 603 stay.
    EXPECT_EQ(delete_line(t, 603), action_outcome::posted);
    EXPECT_EQ(count("SELECT count(*) FROM amb_promet WHERE otkupm1_auto_id = 603"), 1);
    EXPECT_EQ(delete_line(t, 601), action_outcome::done);
    // Of the two lines of L1, 602 remains.
    EXPECT_EQ(count("SELECT count(*) FROM otkupm1 WHERE auto_id IN (601, 602)"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM amb_promet WHERE otkupm1_auto_id = 601"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM otkupm1_palete WHERE otkupm1_auto_id = 601"), 0);
    // The movement of 602 has the same journal number as those of 601, so this fails if the crates
    // are deleted by document and not by line.
    EXPECT_EQ(count("SELECT count(*) FROM amb_promet WHERE otkupm1_auto_id = 602"), 1);
    // As with documents, a second delete finds nothing and says so.
    EXPECT_EQ(delete_line(t, 601), action_outcome::missing);
}

}  // namespace
