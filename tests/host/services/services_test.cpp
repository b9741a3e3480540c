// Host services against the database: f_seek and the pairs registered with it, f_snimi and
// f_brisi when the database says no, the host code checks with their pick lists, narrowing with
// literals.
#include <gtest/gtest.h>

#include "host/db/transaction.h"
#include "host/services/checks.h"
#include "host/services/records.h"
#include "host/services/sql_text.h"
#include "host/ancestors/startup.h"
#include "host/ui/frame/settings.h"
#include "host/ancestors/user_objects.h"
#include "support/qt_db_test.h"
#include "support/scripted_user.h"
#include "support/ui_samples.h"

using namespace otkup::host;
using namespace otkup::testing;
using namespace otkup::testing::ui;

namespace {

// Asks the database through admin_exec and not through sqlca(), so the tests judge a save or a
// delete by what the tables hold, not by the buffers of the control that wrote them. The query has
// to answer one number, because std::stol throws on text that does not start with one.
long count(const std::string& sql) { return std::stol(admin_exec(db_test::db_name(), sql)); }

class services_test : public sample_screen_test {
protected:
    // A list of t_ui_sif as a window holds it.
    std::unique_ptr<dw_control> list() {
        // The tests count on the order of the three sample rows: row 1 is A1, row 2 is B2 and row
        // 3 is C3. The row numbers in set_item and set_row below stand for those codes.
        auto dw = std::make_unique<dw_control>(nullptr, "dw_browse");
        dw->set_data_object("sample_list_view");
        dw->set_transaction(sqlca());
        // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and so
        // cannot be used in a function that returns one.
        EXPECT_EQ(dw->retrieve(), 3);
        return dw;
    }
};

TEST_F(services_test, f_seek_binds_the_value_and_knows_only_the_pairs_the_module_passes) {
    // The table is emptied first, so A1 and O'B are its only codes and every other value has to
    // miss. The doubled quote is SQL's way to write one quote inside a literal.
    admin_exec(db_name(), "DELETE FROM ambalaza; INSERT INTO ambalaza (sif_amb) VALUES ('A1'), ('O''B');");
    struct row {
        value v;
        const char* column;
        const char* table;
        bool found;
    } rows[] = {
        {value("A1"), "sif_amb", "ambalaza", true},
        {value("O'B"), "sif_amb", "ambalaza", true},
        {value("A2"), "sif_amb", "ambalaza", false},
        {value(" A1"), "sif_amb", "ambalaza", false},
        {value("x' or '1'='1"), "sif_amb", "ambalaza", false},
        {value(), "sif_amb", "ambalaza", false},
        {value("A1"), "sif_pal", "paleta_sif", false},
        {value("A1"), "roba", "rob_sif_prepodne", false},
    };
    // A value has to match exactly: " A1" misses because f_seek does not trim, and a null finds
    // nothing. The text x' or '1'='1 would match every row if it were pasted into the statement;
    // as a bound value it is just a code that no row has.
    for (const row& r : rows) EXPECT_EQ(f_seek(r.v, r.column, r.table), r.found) << r.v.display() << " " << r.table;

    // f_seek answers false both for a missing row and for a pair it refuses. The statement counter
    // tells the two apart: it must not move for a refused pair.
    auto before = sqlca().counters.statements;
    EXPECT_FALSE(f_seek(value("A1"), "sif_amb", "kom_sif"));
    EXPECT_FALSE(f_seek(value("A1"), "naziv", "ambalaza"));
    EXPECT_FALSE(f_seek(value("A1"), "sif_amb; drop table ambalaza", "ambalaza"));
    EXPECT_EQ(sqlca().counters.statements, before) << "a pair it does not know sends nothing";
}

TEST_F(services_test, f_seek_knows_a_pair_once_registered_and_refuses_names_that_are_not_plain) {
    auto before = sqlca().counters.statements;
    // This holds only while nobody has registered sif of t_ui_sif, so it has to come before the
    // register_seek calls further down.
    EXPECT_FALSE(f_seek(value("A1"), "sif", "t_ui_sif"));
    EXPECT_EQ(sqlca().counters.statements, before) << "not registered yet: nothing is sent";

    // Only the first entry is spelled std::pair; the list takes its element type from it, and the
    // bare braces after it are converted to that type. A schema prefix, a blank, a semicolon or an
    // empty name each make a name refused.
    for (auto [column, table] : {std::pair{"sif; drop table t_ui_sif", "t_ui_sif"}, {"sif", "t_ui_sif x"},
                                 {"sif", "public.t_ui_sif"}, {"", "t_ui_sif"}, {"sif", ""}}) {
        EXPECT_FALSE(register_seek(column, table)) << column << " of " << table;
        EXPECT_FALSE(f_seek(value("A1"), column, table)) << column << " of " << table;
    }
    EXPECT_EQ(sqlca().counters.statements, before);

    ASSERT_TRUE(register_seek("sif", "t_ui_sif"));
    ASSERT_TRUE(register_seek("sif", "t_ui_sif"));  // again: still the one statement
    // The same call shape that sent nothing at the top of the test now reaches the table, so
    // registering is what made the difference.
    EXPECT_TRUE(f_seek(value("B2"), "sif", "t_ui_sif"));
    EXPECT_FALSE(f_seek(value("x' or '1'='1"), "sif", "t_ui_sif"));
    EXPECT_FALSE(f_seek(value("A1"), "naziv", "t_ui_sif")) << "only the registered column";
}

// A relation renamed for one test, as the owner: no clerk may; back at the test's end.
struct renamed {
    std::string from, to;
    // The parameters are moved from before the body runs, so the statement is built from the
    // members from and to, not from f and t.
    renamed(std::string f, std::string t) : from(std::move(f)), to(std::move(t)) {
        admin_exec(db_test::db_name(), "ALTER TABLE " + from + " RENAME TO " + to);
    }
    // The rollback comes first because renaming a table in PostgreSQL needs an exclusive lock on
    // it. A transaction still open on sqlca() after a failed statement could hold a lock on the
    // table and keep the rename back waiting.
    ~renamed() {
        sqlca().rollback();
        admin_exec(db_test::db_name(), "ALTER TABLE " + to + " RENAME TO " + from);
    }
};

TEST_F(services_test, a_database_error_in_f_seek_is_reported_and_is_not_a_found) {
    scripted_user user;
    user.expect_message_containing("otvorene_palete");
    // The pair must be one that f_seek already knows, or no statement would go out and no error
    // could come back. With the table gone under its name the statement fails, and the error text
    // names the table the message is expected to contain.
    renamed gone("otvorene_palete", "otvorene_palete_x");
    EXPECT_FALSE(f_seek(value("P1"), "sif_pal", "otvorene_palete"));
}

TEST_F(services_test, f_snimi_saves_and_commits) {
    auto dw = list();
    dw->dv().set_item(1, "naziv", value("Prvi, izmenjen"));
    // insert_row answers the number of the new row, and the test writes through r instead of
    // assuming where the row landed.
    long r = dw->dv().insert_row(0);
    dw->dv().set_item(r, "sif", value("D4"));
    dw->dv().set_item(r, "naziv", value("Četvrti"));
    EXPECT_EQ(f_snimi(*dw), 0);
    // f_snimi ends the transaction itself; a caller does not commit after it. The counts that
    // follow cover one changed row and one new row, so both an update and an insert went through.
    EXPECT_FALSE(sqlca().in_transaction());
    EXPECT_EQ(count("select count(*) from t_ui_sif where naziv in ('Prvi, izmenjen', 'Četvrti')"), 2);
    EXPECT_EQ(dw->dv().modified_count(), 0);
    EXPECT_EQ(f_snimi(*dw), 0) << "nothing to write is saved too";
}

TEST_F(services_test, f_snimi_reports_a_failed_commit_and_keeps_the_buffers_for_another_try) {
    scripted_user user;
    auto dw = list();
    long r = dw->dv().insert_row(0);
    dw->dv().set_item(r, "sif", value("D4"));
    // D4 gets a name that another row already has. Because the key is deferred, the insert itself
    // passes and the duplicate is found only when the transaction commits, which is a different
    // path from a write refused at once.
    dw->dv().set_item(r, "naziv", value("Prvi"));  // the deferred unique key fails at the commit
    // A second change with nothing wrong in it. It must be undone together with the bad row, which
    // the count for kolicina = 7 checks.
    dw->dv().set_item(2, "kolicina", value(decimal::of("7")));
    user.expect_message_containing("t_ui_sif_naziv");
    EXPECT_EQ(f_snimi(*dw), -1) << "a failure is never 0 and never 1";
    user.verify();
    EXPECT_EQ(count("select count(*) from t_ui_sif"), 3) << "nothing committed";
    EXPECT_EQ(count("select count(*) from t_ui_sif where kolicina = 7"), 0);
    // The statuses decide what the next save writes: the new row has to go out as an insert and
    // row 2 as an update. If the failed save had cleared them, the retry below would find nothing
    // to write and the changes would be lost without a word.
    EXPECT_EQ(dw->dv().status(r), row_status::new_modified) << "the buffers stay as they were";
    EXPECT_EQ(dw->dv().status(2), row_status::data_modified);
    EXPECT_EQ(dw->dv().modified_count(), 2);

    // Only the name is mended; kolicina in row 2 is not set again. The retry then leaves 3 + 1 = 4
    // rows and one row with 7, so the untouched change was carried over from the failed try.
    dw->dv().set_item(r, "naziv", value("Četvrti"));
    EXPECT_EQ(f_snimi(*dw), 0) << "the user mends the row and saves again";
    EXPECT_EQ(count("select count(*) from t_ui_sif"), 4);
    EXPECT_EQ(count("select count(*) from t_ui_sif where kolicina = 7"), 1);
}

TEST_F(services_test, f_snimi_reports_a_refused_write_and_keeps_earlier_pending_work) {
    scripted_user user;
    // This opens a transaction that is left uncommitted, standing for work a window did before it
    // called f_snimi.
    sqlca().exec("insert into t_ui_slog (naziv) values ('pending')");
    auto dw = list();
    // Row 1 changes its key from A1 to B2, which row 2 holds, so the primary key refuses the
    // update at once and not at the commit.
    dw->dv().set_item(1, "sif", value("B2"));  // a key that exists
    user.expect_message_containing("t_ui_sif_pkey");
    EXPECT_EQ(f_snimi(*dw), -1);
    user.verify();
    EXPECT_EQ(dw->dv().status(1), row_status::data_modified);
    // In PostgreSQL a failed statement spoils its whole transaction until a rollback, or a
    // rollback to a savepoint. For the earlier insert to survive, only the refused write may be
    // undone. A failed commit is different: there nothing is left pending.
    EXPECT_TRUE(sqlca().in_transaction()) << "the earlier statement is still pending";
    EXPECT_EQ(sqlca().f_commit(), 0);
    EXPECT_EQ(count("select count(*) from t_ui_slog where naziv = 'pending'"), 1);
    EXPECT_EQ(count("select count(*) from t_ui_sif where sif = 'A1'"), 1);
}

TEST_F(services_test, f_brisi_deletes_durably_and_shows_a_row_the_database_keeps) {
    scripted_user user;
    auto dw = list();
    // f_brisi works on the current row, so the row has to be chosen before the call.
    dw->set_row(2);
    EXPECT_EQ(f_brisi(*dw), 1);
    EXPECT_EQ(count("select count(*) from t_ui_sif where sif = 'B2'"), 0);
    EXPECT_FALSE(sqlca().in_transaction());
    EXPECT_EQ(dw->dv().row_count(), 2);

    // With B2 gone the rows have moved up, and C3, once row 3, is now row 2.
    dw->set_row(2);  // C3, which t_ui_ref refers to
    ASSERT_EQ(dw->dv().get_item_string(2, "sif"), "C3");
    user.expect_message_containing("t_ui_ref");
    EXPECT_EQ(f_brisi(*dw), -1);
    user.verify();
    EXPECT_EQ(count("select count(*) from t_ui_sif where sif = 'C3'"), 1);
    EXPECT_EQ(dw->dv().row_count(), 2) << "the row the database kept is shown again";
    // A row left among the deleted ones would be sent to the database again by the next save, so a
    // refused delete has to take it out of there as well as show it.
    EXPECT_EQ(dw->dv().deleted_count(), 0);

    auto empty = std::make_unique<dw_control>(nullptr, "dw_empty");
    empty->set_data_object("sample_list_view");
    EXPECT_EQ(f_brisi(*empty), -1) << "no current row: nothing deleted";
}

TEST_F(services_test, a_code_check_passes_a_code_and_otherwise_answers_the_pick_lists_choice) {
    scripted_user user;
    EXPECT_EQ(check_kom("K1"), "K1");
    EXPECT_EQ(check_kom(" K1 "), "K1") << "typed with blanks: the code itself";
    EXPECT_EQ(check_kom(""), "") << "an empty field stays empty";

    // The answer is queued before the check runs, since check_kom asks for the choice and returns
    // it within the one call. K9 is no known code, so the result is K2, the row picked.
    user.expect_pick("partner_pick_list", "K2");
    EXPECT_EQ(check_kom("K9"), "K2");
    user.verify();

    user.expect_pick_cancel("partner_pick_list");
    {
        // The scope tells the check what to answer when the pick list is left without a choice.
        // The braces end it here, so K1 is not offered as the fallback to the checks further down.
        pick_fallback_scope held("K1");
        EXPECT_EQ(check_kom("x' or '1'='1"), "K1") << "left without a choice: what the field held";
    }
    user.verify();

    // The two accounts carry opposite flags: 4350 is a partner account only and 1320 a goods
    // account only. Rows that are already there are kept as they are.
    admin_exec(db_name(), "INSERT INTO rj (rj, naziv_rj) VALUES ('R1', 'Prva') ON CONFLICT DO NOTHING;"
                          "INSERT INTO tip_rj VALUES ('T1', 'Otkupno mesto') ON CONFLICT DO NOTHING;"
                          "INSERT INTO kon_plan (konto, naziv, kom_konto, rob_konto) VALUES ('4350', 'Dobavljači', true, false),"
                          " ('1320', 'Roba', false, true) ON CONFLICT DO NOTHING;");
    EXPECT_EQ(check_rj("R1"), "R1");
    EXPECT_EQ(check_tip_rj("T1"), "T1");
    EXPECT_EQ(check_konto_kom("4350"), "4350");
    EXPECT_EQ(check_konto_dob("4350"), "4350");
    EXPECT_EQ(check_kon_rob_vp("1320"), "1320");
    // 4350 is in kon_plan and passed the partner checks above, yet it leads to the pick list here.
    // The check therefore looks at the kind of account and not only at whether the code exists.
    user.expect_pick("goods_account_pick_list", "1320");
    EXPECT_EQ(check_kon_rob_vp("4350"), "1320") << "a partner account is no goods account";
    EXPECT_EQ(partner_label("K2"), "Komitent dva");
    EXPECT_EQ(rj_label("R1"), "Prva");
    EXPECT_EQ(rj_label("nema"), "");
}

TEST_F(services_test, a_partner_picker_checks_the_code_it_is_left_with_and_shows_the_name) {
    scripted_user user;
    u_komitent uo(nullptr, "uo_komitent");
    int modified = 0;
    // Counts the three rounds below; the last one, where the pick list is cancelled, counts too.
    uo.on_modified = [&] { ++modified; };
    uo.em_komitent->set_text("K1");
    uo.run_check();
    EXPECT_EQ(uo.em_komitent->get_text(), "K1");
    EXPECT_EQ(uo.st_naziv->get_text(), "Komitent jedan");
    user.expect_pick("partner_pick_list", "K2");
    uo.em_komitent->set_text("K9");
    uo.run_check();
    EXPECT_EQ(uo.em_komitent->get_text(), "K2");
    EXPECT_EQ(uo.st_naziv->get_text(), "Komitent dva");
    user.expect_pick_cancel("partner_pick_list");
    uo.em_komitent->set_text("nema");
    uo.run_check();
    // The fallback is the code accepted last. K2 came from the second round's pick list, so
    // neither the unknown text nor the earlier K1 comes back.
    EXPECT_EQ(uo.em_komitent->get_text(), "K2") << "left without a choice: the code it held";
    EXPECT_EQ(modified, 3);
}

TEST_F(services_test, a_check_whose_lookup_fails_reports_it_and_does_not_pass) {
    scripted_user user;
    renamed gone("kom_sif", "kom_sif_x");
    // Two messages are expected because two reads fail: the lookup of the code, then the rows of
    // the pick list that opens since the code was not accepted.
    user.expect_message_containing("kom_sif");
    user.expect_message_containing("kom_sif");  // the pick list cannot read its rows either
    user.expect_pick_cancel("partner_pick_list");
    // Here K1 is the field's held value, and it is what comes back once the pick list is
    // cancelled.
    pick_fallback_scope held("K1");
    EXPECT_EQ(check_kom("K1"), "K1") << "not accepted: the user is asked, and leaving keeps the field";
    EXPECT_NE(user.seen().size(), 0u);
}

TEST_F(services_test, narrowing_with_f_where_matches_values_with_quotes_exactly) {
    auto lines = std::make_unique<dw_control>(nullptr, "dw_grid1");
    lines->set_data_object("sample_document_lines_view");
    lines->set_transaction(sqlca());
    // Each round narrows this saved text afresh. Narrowing the current select instead would pile
    // up the conditions of the earlier rounds.
    std::string base = lines->dv().select_text();
    struct row {
        // Only dokument varies; vrsta and godina stay fixed. The last value is two characters, a
        // backslash and a quote, for quoting that would take the backslash as an escape.
        value dokument;
        long expected;
    } rows[] = {{value("1"), 2}, {value("1'2"), 1}, {value("1' or '1'='1"), 0}, {value("\\'"), 0}};
    for (const row& r : rows) {
        std::string filter = filter_equal({{"dokument", r.dokument}, {"vrsta", value("600")}, {"godina", value(2026)}});
        lines->dv().set_select(f_dw_where(base, filter));
        EXPECT_EQ(lines->retrieve(), r.expected) << filter;
    }
    // A column name that is not plain yields a condition no row meets. Leaving the condition out
    // would widen the result to every row instead.
    EXPECT_EQ(filter_equal({{"dokument; drop", value("1")}}), "false");
    // a condition that closes the WHERE it is put into reads nothing
    lines->dv().set_select(f_dw_where(base, "1=1) UNION SELECT * FROM t_doc1 WHERE (true"));
    EXPECT_EQ(lines->retrieve(), 0);
}

TEST_F(services_test, check_connection_leaves_no_transaction_open) {
    EXPECT_FALSE(sqlca().in_transaction());
    EXPECT_EQ(check_connection(), 1);
    EXPECT_FALSE(sqlca().in_transaction());
    // The statement opens a transaction, so the second call starts from the other state. It may
    // neither commit nor roll back what it finds open.
    sqlca().exec("insert into t_ui_slog (naziv) values ('x')");
    EXPECT_EQ(check_connection(), 1);
    EXPECT_TRUE(sqlca().in_transaction()) << "pending work stays pending";
}

TEST_F(services_test, check_zvuci_follows_the_setting) {
    set_program_setting(setting_sounds, "1");
    EXPECT_EQ(check_zvuci(), 1);
    set_program_setting(setting_sounds, "0");
    EXPECT_EQ(check_zvuci(), 0);
    // Only the text "1" turned the sounds on; another word, even one that means yes, counts as
    // off.
    set_program_setting(setting_sounds, "da");
    EXPECT_EQ(check_zvuci(), 0);
    // Passing no value takes back what the test set, so "da" is not left for the tests that
    // follow.
    set_program_setting(setting_sounds, std::nullopt);
}

}  // namespace
