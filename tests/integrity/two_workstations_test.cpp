// Two workstations on one database, each with its own connection and its own windows, which the
// one scripted user drives in turn: a document posted on one while the other still edits it, a
// row changed on both, a key moved, leftovers of deleted documents, reversal numbers. Every case
// ends by reading what the database holds.
#include <gtest/gtest.h>

#include "processing/fixture.h"
#include "processing/w_otkup_obr_rob.h"
#include "processing/w_otkup_obr_rob_palete_d.h"
#include "processing/w_otkup_obr_robd.h"
#include "lines/w_otkupm1_d.h"
#include "packaging/w_otkup_amb_d.h"
#include "purchase/w_otkupm.h"
#include "purchase/w_otkupm_d.h"
#include "support/builders.h"
#include "support/workstation.h"

namespace otkup::testing::processing {
namespace {

// Drives two sets of windows against one database and checks that a window holding outdated data
// refuses to write. The fixture's own windows act as the first workstation, and work for the
// second is passed as a lambda to b->run. purchase() commits a document through a third,
// short-lived connection, open_purchase() and open_processing() go from a list to its edit window,
// and purchase_rows() condenses the stored result into one string. The order matters: the stale
// window is opened before the other side changes the data, and an expected message or question is
// registered with the scripted user before the press that raises it. user.verify() then closes the
// step.
const char* const k_posted = "Dokument je u međuvremenu proknjižen. Izmene nisu snimljene.";
// Matched with expect_message_containing, so it is only part of the text shown, whereas k_posted
// is compared through expect_message as the full text.
const char* const k_changed = "Podatak koji se menja je u međuvremenu obrisan ili promenjen";

// Adds the second workstation and the helpers shared by the cases to the processing fixture.
// Helpers that open windows act for whichever workstation is current, so the same call inside
// b->run opens the window on b.
class two_workstations : public processing_test {
protected:
    // The base fixture is set up first and torn down last, so b exists only while the base
    // environment does.
    void SetUp() override {
        processing_test::SetUp();
        b = std::make_unique<workstation>(db_conninfo());
    }
    void TearDown() override {
        // Windows have to go before the connection they work on: close them, let pending events
        // settle, drop the list, and only then reset b. An entry may already be empty because its
        // window closed during the test, hence the check.
        for (auto& w : opened)
            if (w) w->close_window();
        settle();
        opened.clear();
        b.reset();
        processing_test::TearDown();
    }

    // A purchase document in preparation with one line, its crates and its allocation, committed
    // from a connection of its own.
    static void purchase(const std::string& dokument, const std::string& datum = "2024-07-15") {
        // Crates and allocations are looked up by this value rather than by the document number:
        // document P1 gets nalog P1/600, which the cases later use in their queries.
        const std::string n = dokument + "/600";
        workstation other(db_conninfo());
        transaction& t = other.tx();
        insert_header(t, {.dokument = dokument, .datum = datum, .nalog = n, .rj = "PR01", .konto = "4354",
                          .konto_rob = "1320", .komitent = "K00004", .u_pdv = "1", .status = 1});
        ASSERT_NE(t.sqlcode, sql_error) << t.sqlerrtext;
        // The id returned here ties the crate and the allocation to the line, so the line must be
        // inserted before both.
        const long long line =
            insert_line(t, {.dokument = dokument, .roba = "100001", .kolicina = "40", .s_pdv = "10", .s_fakt = "100"});
        ASSERT_NE(t.sqlcode, sql_error) << t.sqlerrtext;
        ASSERT_TRUE(insert_crate(t, {.line = line, .sif_amb = "GPL", .razduzenje = "4"}, dokument)) << t.sqlerrtext;
        // The pallet code is shared by the documents made here. A case that calls purchase()
        // twice, as for R1 and R2, would otherwise insert INT-1 a second time; the NOT EXISTS
        // turns that into an insert of no rows.
        t.exec("INSERT INTO paleta_sif (sif_pal, naz_pal, zatvorena, mix, tezina)"
               " SELECT 'INT-1', '', 0, 0, 25 WHERE NOT EXISTS (SELECT 1 FROM paleta_sif WHERE sif_pal = 'INT-1')");
        ASSERT_NE(t.sqlcode, sql_error) << t.sqlerrtext;
        ASSERT_TRUE(insert_allocation(t, {.line = line, .sif_pal = "INT-1", .sif_amb = "GPL", .kol_amb = "4"}, dokument))
            << t.sqlerrtext;
        // Without the commit neither workstation would see the document, since it was written on a
        // separate connection that ends with this function.
        ASSERT_EQ(t.f_commit(), 0) << t.sqlerrtext;
    }
    // What the database holds of a purchase document: header, lines, crates, allocations.
    static std::string purchase_rows(const std::string& dokument) {
        return admin("SELECT concat_ws('|', h.dokument, h.datum, h.status,"
                     " (SELECT count(*) FROM otkupm1 l WHERE l.dokument = h.dokument AND l.vrsta = h.vrsta"
                     "   AND l.godina = h.godina),"
                     " (SELECT count(*) FROM amb_promet a WHERE a.nalog = h.nalog AND a.vrsta = h.vrsta"
                     "   AND a.datum = h.datum),"
                     " (SELECT count(*) FROM otkupm1_palete p WHERE p.nalog = h.nalog AND p.vrsta = h.vrsta"
                     "   AND p.datum = h.datum))"
                     " FROM otkupm h WHERE h.dokument = $$" + dokument + "$$");
    }

    template <class W>
    W* press_for(button* b) {
        // Cleared first so that a press which opens nothing cannot hand back the window left from
        // an earlier press.
        win::w_azur1 = nullptr;
        b->press();
        return keep<W>(win::w_azur1.data());
    }
    template <class L>
    static void select_row(L& list, const std::string& dokument) {
        data_view& v = list.dw_browse->dv();
        // Rows are counted from 1, so a result of 0 or less means not found. That records a
        // failure naming the document and leaves the current row where it was.
        long r = v.find([&](const row_ctx& c) { return c.text("dokument") == dokument; });
        EXPECT_GT(r, 0) << dokument;
        if (r > 0) list.dw_browse->set_row(r);
    }
    // Returns null when the list does not open, so callers assert the pointer before using it. The
    // edit window reads the document now, and whatever is committed elsewhere afterwards is
    // unknown to it; the cases build on that.
    w_otkupm_d* open_purchase(const std::string& dokument) {
        auto* list = keep<w_otkupm>(open_sheet("w_otkupm"));
        if (!list) return nullptr;
        select_row(*list, dokument);
        return press_for<w_otkupm_d>(list->cb_izmena);
    }
    w_otkup_obr_robd* open_processing(const std::string& dokument) {
        auto* list = keep<w_otkup_obr_rob>(open_sheet("w_otkup_obr_rob"));
        if (!list) return nullptr;
        select_row(*list, dokument);
        return press_for<w_otkup_obr_robd>(list->cb_izmena);
    }
    // Covers the data entry and the four buttons that change something. cb_izmena is left out on
    // purpose, as it stays in use on a posted document, where the first case expects it to read
    // Pregled.
    static bool read_only(w_azur_doc1& w) {
        return !w.dw_1->isEnabled() && !w.cb_snimi->isEnabled() && !w.cb_dodaj->isEnabled() &&
               !w.cb_brisi->isEnabled() && !w.cb_knjizi->isEnabled();
    }

    std::unique_ptr<workstation> b;
};

TEST_F(two_workstations, a_purchase_document_posted_on_one_is_not_changed_from_the_other) {
    purchase("P1");
    scripted_user user;
    w_otkupm_d* a = open_purchase("P1");
    // Both windows are opened before the posting, so wb still holds the document as one in
    // preparation.
    w_otkupm_d* wb = b->run([&] { return open_purchase("P1"); });
    ASSERT_TRUE(a && wb);
    a->cb_knjizi->press();
    user.verify();
    // The third field has gone from 1 to 0, which is the posting; date and counts are as
    // purchase() left them.
    ASSERT_EQ(purchase_rows("P1"), "P1|2024-07-15|0|1|1|1");

    b->run([&] {
        ASSERT_TRUE(type(*wb->dw_1, "datum", "16.07.2024"));
        user.expect_message(k_posted);
        wb->cb_snimi->press();
        user.verify();
        EXPECT_TRUE(read_only(*wb));
        EXPECT_EQ(wb->cb_izmena->text(), "Pregled");
    });
    EXPECT_EQ(purchase_rows("P1"), "P1|2024-07-15|0|1|1|1");
    // whatever a client sends, the posted document stays as it was posted
    for (const char* sql : {"UPDATE otkupm SET datum = '2024-07-16' WHERE dokument = 'P1'",
                            "DELETE FROM otkupm WHERE dokument = 'P1'",
                            "INSERT INTO otkupm1 (dokument, vrsta, godina, roba) VALUES ('P1', '600', 2024, '100001')",
                            "UPDATE otkupm1 SET kolicina = 1 WHERE dokument = 'P1'",
                            "DELETE FROM amb_promet WHERE nalog = 'P1/600'",
                            "INSERT INTO otkupm1_palete (otkupm1_auto_id, nalog, vrsta, datum, sif_amb, kol_amb, sif_pal)"
                            " SELECT auto_id, 'P1/600', '600', '2024-07-15', 'GPL', 1, 'INT-1' FROM otkupm1 WHERE dokument = 'P1'",
                            "UPDATE otkupm1_palete SET kol_amb = 1 WHERE nalog = 'P1/600'"}) {
        SCOPED_TRACE(sql);
        b->tx().exec(sql);
        EXPECT_TRUE(b->tx().posted_meanwhile()) << b->tx().sqlerrtext;
        // PostgreSQL rejects further statements in a transaction after one has failed, so without
        // the rollback the next statement would fail for that reason instead of being refused on
        // its own account.
        b->tx().rollback();
    }
    // the crate register corrects a movement in place, keeping its line
    b->tx().exec("UPDATE amb_promet SET razduzenje = 5 WHERE nalog = 'P1/600'");
    EXPECT_EQ(b->tx().sqlcode, sql_ok) << b->tx().sqlerrtext;
    EXPECT_EQ(b->tx().f_commit(), 0);
    EXPECT_EQ(admin("SELECT razduzenje FROM amb_promet WHERE nalog = 'P1/600'"), "5.00");
}

TEST_F(two_workstations, a_line_form_opened_before_the_posting_turns_read_only_at_its_first_refusal) {
    purchase("P3");
    // The whole row is kept as text, so a change in any column, including recomputed ones, shows
    // in the comparison at the end.
    const std::string line = admin("SELECT row(l.*)::text FROM otkupm1 l WHERE dokument = 'P3'");
    scripted_user user;
    w_otkupm_d* a = open_purchase("P3");
    // The return type is spelled out because the lambda returns nullptr on one path and a window
    // pointer on the other, which cannot be deduced to one type.
    w_otkupm1_d* form = b->run([&]() -> w_otkupm1_d* {
        w_otkupm_d* wb = open_purchase("P3");
        if (!wb || wb->dw_grid1->dv().row_count() < 1) return nullptr;
        wb->dw_grid1->set_row(1);
        return press_for<w_otkupm1_d>(wb->cb_izmena);
    });
    ASSERT_TRUE(a && form);
    a->cb_knjizi->press();
    user.verify();
    b->run([&] {
        user.expect_message(k_posted);
        type(*form->dw_1, "bruto", "55");
        // The refusal may already come while typing, when the new value is recomputed and written,
        // and the form is then disabled. OK is pressed only if it still can be, and one message is
        // expected on either path.
        if (form->cb_ok->isEnabled()) form->cb_ok->press();
        settle();
        user.verify();
        EXPECT_TRUE(form->read_only);
        EXPECT_FALSE(form->dw_1->isEnabled() || form->cb_ok->isEnabled());
        // the next recomputation writes nothing and meets no refusal
        form->azur_nerasporedjeno();
        // No new message has been registered, so the verify that follows covers a recomputation
        // that must stay silent.
        user.verify();
    });
    EXPECT_EQ(admin("SELECT row(l.*)::text FROM otkupm1 l WHERE dokument = 'P3'"), line);
    EXPECT_EQ(purchase_rows("P3"), "P3|2024-07-15|0|1|1|1");
}

TEST_F(two_workstations, a_crate_form_opened_before_the_posting_stores_nothing) {
    purchase("P4");
    scripted_user user;
    w_otkupm_d* a = open_purchase("P4");
    // The crate form sits two windows below the document, reached through the line form. None of
    // the three has heard of the posting when OK is pressed, so the form itself must meet the
    // refusal.
    w_otkup_amb_d* crates = b->run([&]() -> w_otkup_amb_d* {
        w_otkupm_d* wb = open_purchase("P4");
        if (!wb || wb->dw_grid1->dv().row_count() < 1) return nullptr;
        wb->dw_grid1->set_row(1);
        auto* line = press_for<w_otkupm1_d>(wb->cb_izmena);
        return line ? press_for<w_otkup_amb_d>(line->cb_amb_plus) : nullptr;
    });
    ASSERT_TRUE(a && crates);
    a->cb_knjizi->press();
    user.verify();
    b->run([&] {
        type(*crates->dw_1, "sif_amb", "GDR");
        type(*crates->dw_1, "razduzenje", "2");
        user.expect_message(k_posted);
        crates->cb_ok->press();
        user.verify();
        EXPECT_FALSE(crates->dw_1->isEnabled() || crates->cb_ok->isEnabled());
    });
    // The single row left is the GPL crate from purchase(); the GDR entry was not stored.
    EXPECT_EQ(admin("SELECT count(*) FROM amb_promet WHERE nalog = 'P4/600'"), "1");
}

TEST_F(two_workstations, a_crate_form_opened_before_a_renumbering_stores_under_the_new_number) {
    purchase("R9");
    scripted_user user;
    w_otkupm_d* a = open_purchase("R9");
    // the other workstation opens the line's crate form, and a new line's
    w_otkup_amb_d* stored_line = nullptr;
    // Belongs to a line that has no row in the table yet, so the renumbering on the other
    // workstation has nothing of it to carry along.
    w_otkup_amb_d* new_line = nullptr;
    b->run([&] {
        w_otkupm_d* wb = open_purchase("R9");
        ASSERT_TRUE(wb && wb->dw_grid1->dv().row_count() == 1);
        wb->dw_grid1->set_row(1);
        auto* line = press_for<w_otkupm1_d>(wb->cb_izmena);
        ASSERT_TRUE(line);
        stored_line = press_for<w_otkup_amb_d>(line->cb_amb_plus);
        auto* fresh = press_for<w_otkupm1_d>(wb->cb_dodaj);
        ASSERT_TRUE(fresh);
        new_line = press_for<w_otkup_amb_d>(fresh->cb_amb_plus);
    });
    ASSERT_TRUE(a && stored_line && new_line);
    // renumbered and re-dated here
    ASSERT_TRUE(type(*a->dw_1, "dokument", "R9X"));
    ASSERT_TRUE(type(*a->dw_1, "datum", "16.07.2024"));
    a->cb_snimi->press();
    user.verify();
    // The counts of 1 under the new number and date show that line, crate and allocation moved
    // with the header.
    ASSERT_EQ(purchase_rows("R9X"), "R9X|2024-07-16|1|1|1|1");

    b->run([&] {
        type(*stored_line->dw_1, "sif_amb", "GDR");
        type(*stored_line->dw_1, "razduzenje", "2");
        // No message is registered before this press: crates of a stored line must go in silently
        // although the form was opened under the old number.
        stored_line->cb_ok->press();
        user.verify();
        type(*new_line->dw_1, "sif_amb", "GDR");
        type(*new_line->dw_1, "razduzenje", "3");
        user.expect_message("Dokument je u međuvremenu promenjen. Izmene nisu snimljene; otvorite ga ponovo.");
        new_line->cb_ok->press();
        user.verify();
    });
    // the line's new crates stand under the document as it is now, the new line's nowhere
    EXPECT_EQ(purchase_rows("R9X"), "R9X|2024-07-16|1|1|2|1");
    // Ordering by auto_id puts the crate from purchase() first with 4.00 and the one added from
    // the stale form second with 2.00. The 3 typed for the new line must not appear.
    EXPECT_EQ(admin("SELECT string_agg(concat_ws('|', a.nalog, a.datum, a.razduzenje), ',' ORDER BY a.auto_id)"
                    " FROM amb_promet a JOIN otkupm1 l ON l.auto_id = a.otkupm1_auto_id WHERE l.dokument = 'R9X'"),
              "R9X/600|2024-07-16|4.00,R9X/600|2024-07-16|2.00");
    EXPECT_EQ(admin("SELECT count(*) FROM amb_promet WHERE nalog = 'R9/600'"), "0");
    // the old number is free for a new document of the old date
    insert_header(sqlca(), {.dokument = "R9", .datum = "2024-07-15", .nalog = "R9/600", .rj = "PR01", .konto = "4354",
                            .komitent = "K00004", .status = 1});
    EXPECT_NE(sqlca().sqlcode, sql_error) << sqlca().sqlerrtext;
    EXPECT_EQ(sqlca().f_commit(), 0);
}

TEST_F(two_workstations, renumbering_onto_another_documents_number_is_told_in_serbian) {
    purchase("R7");
    purchase("R8");
    scripted_user user;
    w_otkupm_d* a = open_purchase("R8");
    ASSERT_TRUE(a);
    ASSERT_TRUE(type(*a->dw_1, "dokument", "R7"));
    user.expect_message("Dokument broj R7 već postoji. Izaberite drugi broj.");
    a->cb_snimi->press();
    user.verify();
    EXPECT_EQ(purchase_rows("R8"), "R8|2024-07-15|1|1|1|1");
    EXPECT_EQ(purchase_rows("R7"), "R7|2024-07-15|1|1|1|1");
    // The refused save leaves the typed number in the window although the database still has the
    // document as R8.
    EXPECT_EQ(a->dw_1->dv().get_item_string(1, "dokument"), "R7");  // kept for another number
}

TEST_F(two_workstations, the_second_save_of_one_row_fails_and_writes_nothing) {
    purchase("P2");
    scripted_user user;
    w_otkupm_d* a = open_purchase("P2");
    // Read while the date is still the 15th. The first window then moves it to the 16th and the
    // 17th, so this one is two saves behind when it tries to store the 20th.
    w_otkupm_d* wb = b->run([&] { return open_purchase("P2"); });
    ASSERT_TRUE(a && wb);
    ASSERT_TRUE(type(*a->dw_1, "datum", "16.07.2024"));
    a->cb_snimi->press();
    user.verify();
    // the window's own second save is no conflict
    ASSERT_TRUE(type(*a->dw_1, "datum", "17.07.2024"));
    // Works only if the window takes over what its first save stored; comparing against the 15th
    // it first read would make it conflict with itself.
    a->cb_snimi->press();
    user.verify();
    EXPECT_EQ(purchase_rows("P2"), "P2|2024-07-17|1|1|1|1");

    b->run([&] {
        ASSERT_TRUE(type(*wb->dw_1, "datum", "20.07.2024"));
        user.expect_message_containing(k_changed);
        wb->cb_snimi->press();
        user.verify();
        // read again: the header as the other workstation stored it, to change from there
        EXPECT_EQ(wb->dw_1->dv().modified_count(), 0);
        EXPECT_EQ(wb->dw_1->dv().get_item_date(1, "datum"), date::from_ymd(2024, 7, 17));
    });
    EXPECT_EQ(purchase_rows("P2"), "P2|2024-07-17|1|1|1|1");
}

// Runs the same steps for two ways a header can go stale. S1 gets another date and can be worked
// on after being read again; S2 is deleted and leaves an empty window that allows no changes.
TEST_F(two_workstations, a_save_over_a_header_changed_or_deleted_elsewhere_writes_nothing_and_reads_it_again) {
    struct c {
        const char* name;
        bool deleted;  // else the other workstation moves the date
    };
    for (const c& x : {c{"changed", false}, c{"deleted", true}}) {
        SCOPED_TRACE(x.name);
        const std::string doc = x.deleted ? "S2" : "S1";
        purchase(doc);
        scripted_user user;
        w_otkupm_d* a = open_purchase(doc);
        ASSERT_TRUE(a);
        // nothing to write and nothing changed: silent
        a->cb_snimi->press();
        user.verify();
        b->run([&] {
            if (x.deleted) {
                auto* list = keep<w_otkupm>(open_sheet("w_otkupm"));
                ASSERT_TRUE(list);
                select_row(*list, doc);
                // The answer 1 lets the deletion go ahead; the question must be registered before
                // the press.
                user.expect_question("Brisati podatak?", 1);
                list->cb_brisi->press();
            } else {
                w_otkupm_d* wb = open_purchase(doc);
                ASSERT_TRUE(wb);
                ASSERT_TRUE(type(*wb->dw_1, "datum", "16.07.2024"));
                wb->cb_snimi->press();
            }
            user.verify();
        });
        // Taken after the other workstation has finished, so it is the state the refused save must
        // leave alone. For the deleted document it is an empty string.
        const std::string stored = purchase_rows(doc);
        // this window has nothing of its own to write, and still answers for a stale header
        user.expect_message_containing(k_changed);
        a->cb_snimi->press();
        user.verify();
        EXPECT_EQ(purchase_rows(doc), stored);
        // the print would find no document under the window's key
        user.expect_message("Dokument je u međuvremenu promenjen ili obrisan.");
        a->cb_stampa->press();
        user.verify();
        if (x.deleted) {
            EXPECT_EQ(a->dw_1->dv().row_count(), 0);
            EXPECT_TRUE(read_only(*a)) << "nothing left to write to";
            continue;
        }
        ASSERT_EQ(a->dw_1->dv().row_count(), 1);
        EXPECT_EQ(a->dw_1->dv().get_item_date(1, "datum"), date::from_ymd(2024, 7, 16)) << "read again";
        // saved as read again, the window prints the document as stored
        a->cb_snimi->press();
        user.verify();
        user.expect_print("d_otkupm_print", 2);
        a->cb_stampa->press();
        user.verify();
        EXPECT_EQ(a->dw_print->dv().row_count(), 1);
        // Only the changed case gets this far, since the deleted one continues the loop above, so
        // S1 can be written out here.
        EXPECT_EQ(purchase_rows(doc), "S1|2024-07-16|1|1|1|1");
    }
}

TEST_F(two_workstations, posting_shows_the_lines_it_posted_and_a_refusal_shows_the_posted_document) {
    purchase("S3");
    purchase("S4");
    scripted_user user;
    w_otkupm_d* a = open_purchase("S3");
    w_otkupm_d* wb = b->run([&] { return open_purchase("S4"); });
    ASSERT_TRUE(a && wb);
    ASSERT_EQ(a->dw_grid1->dv().row_count(), 1);
    // a second line of each document, stored by another workstation after the windows read theirs
    {
        workstation other(db_conninfo());
        // The added line has no crates or allocation. This is why the posted documents below end
        // in 2|1|1: two lines, but still one crate row and one allocation.
        for (const char* doc : {"S3", "S4"})
            insert_line(other.tx(), {.dokument = doc, .roba = "100001", .kolicina = "54.6"});
        ASSERT_EQ(other.tx().f_commit(), 0);
    }
    a->cb_knjizi->press();
    user.verify();
    EXPECT_EQ(purchase_rows("S3"), "S3|2024-07-15|0|2|1|1");
    EXPECT_EQ(a->dw_grid1->dv().row_count(), 2) << "the lines posted are the lines shown";

    // posted from here while the other workstation edits it: its refusal shows the document posted
    w_otkupm_d* a4 = open_purchase("S4");
    ASSERT_TRUE(a4);
    a4->cb_knjizi->press();
    user.verify();
    b->run([&] {
        ASSERT_EQ(wb->dw_grid1->dv().row_count(), 1);
        ASSERT_TRUE(type(*wb->dw_1, "datum", "16.07.2024"));
        user.expect_message(k_posted);
        wb->cb_snimi->press();
        user.verify();
        EXPECT_TRUE(read_only(*wb));
        EXPECT_EQ(wb->dw_1->dv().display_text(1, "status"), "Završen");
        EXPECT_EQ(wb->dw_1->dv().get_item_date(1, "datum"), date::from_ymd(2024, 7, 15)) << "not the unsaved date";
        EXPECT_EQ(wb->dw_1->dv().modified_count(), 0);
        // The refusal reads the lines again along with the header: the grid goes from 1 row to 2
        // without the document being reopened.
        EXPECT_EQ(wb->dw_grid1->dv().row_count(), 2);
    });
    EXPECT_EQ(purchase_rows("S4"), "S4|2024-07-15|0|2|1|1");
}

TEST_F(two_workstations, a_renumbered_purchase_document_takes_its_rows_along_and_a_delete_takes_them_all) {
    purchase("R1");
    purchase("R2");
    scripted_user user;
    w_otkupm_d* a = open_purchase("R1");
    ASSERT_TRUE(a);
    ASSERT_TRUE(type(*a->dw_1, "dokument", "R1X"));
    ASSERT_TRUE(type(*a->dw_1, "datum", "16.07.2024"));
    a->cb_snimi->press();
    user.verify();
    EXPECT_EQ(purchase_rows("R1X"), "R1X|2024-07-16|1|1|1|1");
    EXPECT_EQ(admin("SELECT count(*) FROM otkupm1 WHERE dokument = 'R1'"), "0");
    // Calls the tab handler directly, with the window still open after the renumbering. The line
    // must be found under R1X, as none is left under R1.
    a->tab_1_selectionchanged(1, 1);
    EXPECT_EQ(a->dw_grid1->dv().row_count(), 1);

    // the other workstation deletes it from its list: its line, crates and allocations go too
    b->run([&] {
        auto* list = keep<w_otkupm>(open_sheet("w_otkupm"));
        ASSERT_TRUE(list);
        select_row(*list, "R1X");
        user.expect_question("Brisati podatak?", 1);
        list->cb_brisi->press();
        user.verify();
    });
    EXPECT_EQ(purchase_rows("R1X"), "");
    // The pattern covers both R1 and R1X, so rows forgotten under either number would be counted,
    // while those of R2 are not matched.
    EXPECT_EQ(admin("SELECT count(*) FROM otkupm1 WHERE dokument LIKE 'R1%'"), "0");
    EXPECT_EQ(admin("SELECT count(*) FROM amb_promet WHERE nalog LIKE 'R1%'"), "0");
    EXPECT_EQ(admin("SELECT count(*) FROM otkupm1_palete WHERE nalog LIKE 'R1%'"), "0");
    EXPECT_EQ(purchase_rows("R2"), "R2|2024-07-15|1|1|1|1");  // another document keeps its own
}

TEST_F(two_workstations, a_processing_document_posted_on_one_takes_nothing_from_the_others_windows) {
    document("O1", 1);
    line("O1", "M-1", "200001", "10", "1", "10");
    scripted_user user;
    w_otkup_obr_robd* a = open_processing("O1");
    w_otkup_obr_robd* wb = b->run([&] { return open_processing("O1"); });
    ASSERT_TRUE(a && wb);
    // a consumed-pallet form opened on the other workstation before the posting
    auto* form = b->run([&] {
        return press_for<w_otkup_obr_rob_palete_d>(wb->cb_dodaj);
    });
    ASSERT_TRUE(form);
    a->cb_knjizi->press();
    user.verify();
    ASSERT_EQ(admin("SELECT status FROM otkup_obr_rob WHERE dokument = 'O1'"), "0");
    // Counted after the posting and before the other workstation acts, so the comparison at the
    // end isolates what the stale windows might add or remove.
    const std::string ledger = admin("SELECT count(*) FROM roba WHERE rn = 'O1'");

    b->run([&] {
        ASSERT_TRUE(type(*form->dw_1, "sif_pal", "S-A"));
        user.expect_message(k_posted);
        form->cb_ok->press();
        user.verify();
        EXPECT_FALSE(form->dw_1->isEnabled() || form->cb_ok->isEnabled());

        // The refusal in the pallet form does not reach the document window beneath it, which
        // still accepts input and has to meet the refusal by its own save. Changing the number
        // would also move the key, so the queries below look under both O1 and O1X.
        ASSERT_TRUE(type(*wb->dw_1, "dokument", "O1X"));
        user.expect_message(k_posted);
        wb->cb_snimi->press();
        user.verify();
        EXPECT_TRUE(read_only(*wb));
    });
    EXPECT_EQ(admin("SELECT count(*) FROM otkup_obr_rob_palete WHERE dokument = 'O1'"), "0");
    EXPECT_EQ(admin("SELECT count(*) FROM otkup_obr_rob WHERE dokument = 'O1X'"), "0");
    EXPECT_EQ(admin("SELECT count(*) FROM otkup_obr_rob2 WHERE dokument = 'O1'"), "1");
    EXPECT_EQ(admin("SELECT count(*) FROM roba WHERE rn = 'O1'"), ledger);
}

TEST_F(two_workstations, processing_numbers_stay_with_their_rows) {
    scripted_user user;
    // renumbering while the stock module holds rows under the number is refused
    document("O2", 1);
    line("O2", "M-1", "200001", "10", "1", "10");
    // Gives the number its rows in the stock module: one header in obr_rob and four rows in
    // obr_robk, the counts checked further down.
    stock_rows("O2");
    w_otkup_obr_robd* a = open_processing("O2");
    ASSERT_TRUE(a);
    ASSERT_TRUE(type(*a->dw_1, "dokument", "O2X"));
    user.expect_message("Dokument se ne može prenumerisati dok za njega postoje podaci obrade u magacinu.");
    a->cb_snimi->press();
    user.verify();
    EXPECT_EQ(admin("SELECT count(*) FROM otkup_obr_rob2 WHERE dokument = 'O2'"), "1");
    EXPECT_EQ(admin("SELECT count(*) FROM obr_robk WHERE dokument = 'O2'"), "4");
    EXPECT_EQ(admin("SELECT count(*) FROM otkup_obr_rob WHERE dokument = 'O2X'"), "0");

    // deleted on the other workstation, its number is not taken over by a new document
    b->run([&] {
        auto* list = keep<w_otkup_obr_rob>(open_sheet("w_otkup_obr_rob"));
        ASSERT_TRUE(list);
        select_row(*list, "O2");
        user.expect_question("Brisati podatak?", 1);
        list->cb_brisi->press();
        user.verify();
    });
    EXPECT_EQ(admin("SELECT count(*) FROM otkup_obr_rob2 WHERE dokument = 'O2'"), "0");
    // This remaining header is what makes the number unavailable. The new document typed below as
    // O2 would otherwise be joined to stock data of the deleted one.
    EXPECT_EQ(admin("SELECT count(*) FROM obr_rob WHERE dokument = 'O2'"), "1");  // the stock module's header stays
    auto* list = keep<w_otkup_obr_rob>(open_sheet("w_otkup_obr_rob"));
    ASSERT_TRUE(list);
    auto* n = press_for<w_otkup_obr_robd>(list->cb_dodaj);
    ASSERT_TRUE(n);
    ASSERT_TRUE(type(*n->dw_1, "dokument", "O2"));
    ASSERT_TRUE(type(*n->dw_1, "datum", "15.07.2024"));
    ASSERT_TRUE(type(*n->dw_1, "rj", "PR01"));
    ASSERT_TRUE(type(*n->dw_1, "rj_izl", "MG01"));
    // Number, date and both units are filled in first, so that the save gets as far as the check
    // of the number and is refused for that alone.
    user.expect_message("Pod ovim brojem dokumenta još postoje podaci drugog dokumenta. Izaberite drugi broj.");
    n->cb_snimi->press();
    user.verify();
    EXPECT_EQ(admin("SELECT count(*) FROM otkup_obr_rob WHERE dokument = 'O2'"), "0");
}

TEST_F(two_workstations, a_reversal_and_a_processing_document_never_share_a_number) {
    document("70", 1);
    stock_rows("70");
    // Marks the document as posted directly in the database, without going through the window, so
    // that the list can reverse it.
    admin("UPDATE otkup_obr_rob SET status = 0 WHERE dokument = '70'");
    scripted_user user;
    auto* list = keep<w_otkup_obr_rob>(open_sheet("w_otkup_obr_rob"));
    ASSERT_TRUE(list);
    // the next processing number is proposed on the other workstation first and saved later
    w_otkup_obr_robd* wb = b->run([&] {
        auto* l = keep<w_otkup_obr_rob>(open_sheet("w_otkup_obr_rob"));
        return l ? press_for<w_otkup_obr_robd>(l->cb_dodaj) : nullptr;
    });
    ASSERT_TRUE(wb);
    // At this point the number exists only in an unsaved window. The reversal made next has to
    // avoid it all the same, although no document row holds it yet.
    const std::string proposed = wb->dw_1->dv().get_item_string(1, "dokument");
    select_row(*list, "70");
    user.expect_date(*date::from_ymd(2024, 8, 1));
    list->cb_storno->press();  // the reversal is not in the list: nothing else opens
    user.verify();
    // The reversal's number is not known beforehand, so it is found by the date given to the
    // prompt, which no other document in this case uses.
    const std::string reversal = admin("SELECT dokument FROM obr_rob WHERE datum = '2024-08-01'");
    ASSERT_FALSE(reversal.empty());
    EXPECT_NE(reversal, proposed);
    // A reversal lives in the stock module's table only. The check also rules out that it was
    // stored as a processing document.
    EXPECT_EQ(admin("SELECT count(*) FROM otkup_obr_rob WHERE dokument = '" + reversal + "'"), "0");
    b->run([&] {
        ASSERT_TRUE(type(*wb->dw_1, "rj", "PR01"));
        ASSERT_TRUE(type(*wb->dw_1, "rj_izl", "MG01"));
        wb->cb_snimi->press();
        user.verify();
    });
    // The later save keeps the number proposed earlier, which shows that the reversal did not take
    // it in the meantime.
    EXPECT_EQ(admin("SELECT count(*) FROM otkup_obr_rob WHERE dokument = '" + proposed + "'"), "1");
    // the new document deleted: the reversal keeps its rows
    b->run([&] {
        auto* l = keep<w_otkup_obr_rob>(open_sheet("w_otkup_obr_rob"));
        ASSERT_TRUE(l);
        select_row(*l, proposed);
        user.expect_question("Brisati podatak?", 1);
        l->cb_brisi->press();
        user.verify();
    });
    // Four rows, as many as stock_rows() gave the reversed document; deleting the document with
    // the proposed number must not reach them.
    EXPECT_EQ(admin("SELECT count(*) FROM obr_robk WHERE dokument = '" + reversal + "'"), "4");
}

}  // namespace
}  // namespace otkup::testing::processing
