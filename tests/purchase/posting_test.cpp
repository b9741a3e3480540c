// The purchase document's own print, posting and partner card as a clerk uses them: the
// purchase form in two copies, posting that commits and shows the document read-only, posting
// refused or failing, and the partner's purchase report opened and reused.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "book_reports/w_otkup_promet_robe_po_komitentu_detail.h"
#include "host/db/transaction.h"
#include "host/ancestors/startup.h"
#include "host/ui/controls/layout_units.h"
#include "host/ui/frame/settings.h"
#include "host/ui/frame/w_proba_frame.h"
#include "purchase/w_otkupm.h"
#include "purchase/w_otkupm_d.h"
#include "support/builders.h"
#include "support/qt_db_test.h"
#include "support/scripted_user.h"
#include "support/workstation.h"

using namespace otkup;
using namespace otkup::host;
using namespace otkup::testing;

namespace {

// Opens purchase documents from their list and drives printing, posting, the VAT book writers and
// the partner report as a user would. Test data is written and results are read over connections
// other than the windows' own, so a value read back through admin_value is a committed one. A
// document has to be added before open_document is called for it, since that call looks it up in
// the list. Status 1 stands for a document in preparation and 0 for a posted one throughout.
std::string admin_value(const std::string& sql) { return admin_exec(db_test::db_name(), sql); }

// A committed document in preparation with two lines and a crate movement, written from another
// connection.
void add_document(const std::string& dokument, const std::string& komitent = "K00001",
                  const std::string& datum = "2024-07-15") {
    const std::string n = dokument + "/600";
    // A second workstation has its own transaction, so the windows under test see the document
    // only after the commit at the end.
    workstation other(db_test::db_conninfo());
    transaction& t = other.tx();
    insert_header(t, {.dokument = dokument, .datum = datum, .nalog = n, .rj = "OM01", .konto = "4354",
                      .konto_rob = "1320", .komitent = komitent, .u_pdv = "0", .status = 1, .otkupljivac = 0});
    // A failed ASSERT leaves only this helper and the calling test runs on; open_document would
    // then report the missing row.
    ASSERT_NE(t.sqlcode, sql_error) << t.sqlerrtext;
    // The VAT amounts follow from the rate: 8% of 1000 is 80, and 8% of 200 on the next line is
    // 16, together 96 on 1200.
    insert_line(t, {.dokument = dokument, .roba = "100001", .jm = "kg", .stopa = "8", .kolicina = "40", .s_pdv = "80",
                    .s_fakt = "1000"});
    ASSERT_NE(t.sqlcode, sql_error) << t.sqlerrtext;
    insert_line(t, {.dokument = dokument, .roba = "100002", .jm = "kg", .stopa = "8", .kolicina = "10", .s_pdv = "16",
                    .s_fakt = "200"});
    ASSERT_NE(t.sqlcode, sql_error) << t.sqlerrtext;
    ASSERT_TRUE(insert_crate(t, {.sif_amb = "GPL", .razduzenje = "12"}, dokument)) << t.sqlerrtext;
    ASSERT_EQ(t.f_commit(), 0) << t.sqlerrtext;
}

class purchase_actions : public window_db_test {
protected:
    void TearDown() override {
        // Windows close first, then the frame that holds the sheets, and the base fixture goes
        // last. An entry whose window is already destroyed has become null and is skipped.
        for (auto& w : opened)
            if (w) w->close_window();
        settle();
        close_frame();
        window_db_test::TearDown();
    }

    w_otkupm_d* open_document(const std::string& dokument) {
        // The list opens on the first call and serves the rest of the test.
        if (!list) {
            list = dynamic_cast<w_otkupm*>(open_sheet("w_otkupm"));
            opened.push_back(list);
            settle();
        }
        // Read on every call, because a test may add a document while the list is already open, as
        // the partner report test does with R2.
        list->dw_browse->retrieve();
        data_view& v = list->dw_browse->dv();
        long r = v.find([&](const row_ctx& c) { return c.text("dokument") == dokument; });
        EXPECT_GT(r, 0) << dokument;
        list->dw_browse->set_row(r);
        // Cleared so that the cast below cannot pick up the form of a previous document when the
        // press opens nothing.
        win::w_azur1 = nullptr;
        list->cb_izmena->press();
        auto* w = dynamic_cast<w_otkupm_d*>(win::w_azur1.data());
        // A wrong or missing form is only recorded here and null is returned, so each test has to
        // check the pointer before using it.
        EXPECT_TRUE(w);
        opened.push_back(w);
        settle();
        return w;
    }
    static std::string status_of(const std::string& dokument) {
        return admin_value("SELECT status FROM otkupm WHERE dokument = '" + dokument + "'");
    }
    static bool read_only(w_otkupm_d& w) {
        // Five controls must be disabled, but cb_izmena is judged by its caption, which turns to
        // "Pregled" on a read-only document.
        return !w.dw_1->isEnabled() && !w.cb_knjizi->isEnabled() && !w.cb_snimi->isEnabled() &&
               !w.cb_dodaj->isEnabled() && !w.cb_brisi->isEnabled() && w.cb_izmena->get_text() == "Pregled";
    }

    w_otkupm* list = nullptr;
    // QPointer becomes null when its window is destroyed, so the entries can be walked at the end
    // whatever the test has closed.
    std::vector<QPointer<window>> opened;
};

TEST_F(purchase_actions, print_hands_the_form_of_the_saved_document_to_the_dialog_in_two_copies) {
    add_document("S1");
    admin_value("UPDATE sistem SET saldo_ambalaze_u_otkupnom_listu = 0");
    scripted_user user;
    w_otkupm_d* w = open_document("S1");
    ASSERT_TRUE(w);
    // an unsaved edit of the header does not change what prints
    ASSERT_TRUE(type(*w->dw_1, "datum", "01.08.2024"));
    user.expect_print("d_otkupm_print", 2);
    w->cb_stampa->press();
    user.verify();
    // One print row for each goods line; the crate movement adds none.
    EXPECT_EQ(w->dw_print->dv().row_count(), 2);
    EXPECT_EQ(w->dw_print->dv().get_item_string(1, "nalog"), "S1/600");
    EXPECT_EQ(w->dw_print->print_copies, 2);
    // The dialog receives the print datawindow and the number of copies through s_param, and both
    // have to agree with what dw_print itself holds.
    EXPECT_EQ(w->s_param.dw, w->dw_print);
    EXPECT_EQ(w->s_param.broj_kopija, 2);
    EXPECT_EQ(w->saldo_ambalaze_u_otkupnom_listu, 0);

    // the setting is read again at every print
    admin_value("UPDATE sistem SET saldo_ambalaze_u_otkupnom_listu = 1");
    user.expect_print("d_otkupm_print", 2);
    w->cb_stampa->press();
    user.verify();
    EXPECT_EQ(w->saldo_ambalaze_u_otkupnom_listu, 1);
    // The fresh setting also has to reach the query of the form, where it travels as the fourth
    // retrieval argument.
    EXPECT_EQ(w->dw_print->dv().last_arguments().at(3), value(1));
}

TEST_F(purchase_actions, posting_commits_and_shows_the_document_read_only_at_once) {
    add_document("K1");
    scripted_user user;
    w_otkupm_d* w = open_document("K1");
    ASSERT_TRUE(w);
    ASSERT_EQ(w->status, 1);
    w->cb_knjizi->press();
    user.verify();
    EXPECT_TRUE(w->datum_ispravan);
    EXPECT_EQ(status_of("K1"), "0");  // committed: another connection sees it
    EXPECT_EQ(w->status, 0);
    EXPECT_EQ(w->dw_1->dv().get_item(1, "status").whole(), 0);
    // The new status is shown without marking the row as edited; otherwise the document would seem
    // to have unsaved changes right after posting.
    EXPECT_EQ(w->dw_1->dv().modified_count(), 0);
    EXPECT_TRUE(read_only(*w));

    // a second posting of the same document is refused by the window
    user.expect_message("Dokument je već ranije proknjižen!!!");
    // The handler is called directly because the button is disabled by now, and the window's own
    // check is what is tested.
    w->cb_knjizi_clicked();
    user.verify();
    EXPECT_EQ(status_of("K1"), "0");
}

TEST_F(purchase_actions, posting_is_refused_for_unsaved_edits_and_dates_that_are_not_postable) {
    add_document("K2");
    // K3 gets no edits later, so its date of 1899 is the only thing that can stop its posting.
    add_document("K3", "K00001", "1899-12-31");
    scripted_user user;
    w_otkupm_d* w = open_document("K2");
    ASSERT_TRUE(w);
    // Typed and not saved, so the form differs from the stored document, while the new date is
    // itself a valid one.
    ASSERT_TRUE(type(*w->dw_1, "datum", "16.07.2024"));
    user.expect_message("Dokument nije snimljen! Snimite ga pre knjiženja.");
    w->cb_knjizi->press();
    user.verify();
    EXPECT_TRUE(w->datum_ispravan);  // the date is checked whatever the ancestor answered
    EXPECT_EQ(status_of("K2"), "1");
    EXPECT_EQ(w->status, 1);
    // A refusal leaves the button enabled, so the user can save and post again.
    EXPECT_TRUE(w->cb_knjizi->isEnabled());

    w_otkupm_d* old = open_document("K3");
    ASSERT_TRUE(old);
    old->cb_knjizi->press();  // silently: the date check says no
    user.verify();
    EXPECT_FALSE(old->datum_ispravan);
    EXPECT_EQ(status_of("K3"), "1");
    EXPECT_TRUE(old->cb_knjizi->isEnabled());
}

TEST_F(purchase_actions, a_posting_that_fails_is_reported_and_leaves_nothing_posted) {
    add_document("K4");
    add_document("K5");
    // a check of the database that fails only when the work is committed
    admin_exec(db_name(),
               "CREATE FUNCTION test_odbij() RETURNS trigger LANGUAGE plpgsql AS "
               "$$BEGIN RAISE EXCEPTION 'knjiženje odbijeno'; END$$;"
               "CREATE CONSTRAINT TRIGGER test_odbij AFTER UPDATE ON otkupm DEFERRABLE INITIALLY DEFERRED "
               "FOR EACH ROW WHEN (NEW.dokument = 'K4') EXECUTE FUNCTION test_odbij();");
    scripted_user user;
    w_otkupm_d* w = open_document("K4");
    ASSERT_TRUE(w);
    user.expect_message_containing("knjiženje odbijeno");
    w->cb_knjizi->press();
    user.verify();
    EXPECT_EQ(status_of("K4"), "1");
    // The window keeps the old status and stays editable, in step with what the database holds
    // after the failure.
    EXPECT_EQ(w->status, 1);
    EXPECT_TRUE(w->cb_knjizi->isEnabled());
    EXPECT_TRUE(w->dw_1->isEnabled());

    // posted meanwhile from another workstation: the database refuses, the user is told
    w_otkupm_d* w5 = open_document("K5");
    ASSERT_TRUE(w5);
    // The open window still holds status 1, so its own check lets the posting through and the
    // refusal comes from the database, with a text other than the window's message for a posted
    // document.
    admin_value("UPDATE otkupm SET status = 0 WHERE dokument = 'K5'");
    user.expect_message_containing("već proknjižen");
    w5->cb_knjizi->press();
    user.verify();
    EXPECT_EQ(w5->status, 1);
}

TEST_F(purchase_actions, the_vat_book_writers_work_on_the_documents_key_and_leave_the_commit_to_the_caller) {
    add_document("V2");
    // The calculation header and its line share the document's key of number, kind and year, and
    // their amounts equal the totals of the two goods lines: 1200 and 96.
    admin_value("UPDATE sistem SET otkup_da_pdv = 1;"
                "INSERT INTO vp_kal (dokument, vrsta, godina, datum, nalog, vrsta_ulaza, konto, komitent) "
                "VALUES ('V2', '600', 2024, '2024-07-15', 'V2/600', 1, '4354', 'K00001');"
                "INSERT INTO vp_kal1 (dokument, vrsta, godina, s_nab, s_pdv, pdv_moze, stopa, t) "
                "VALUES ('V2', '600', 2024, 1200, 96, true, 8, '5')");
    scripted_user user;
    w_otkupm_d* w = open_document("V2");
    ASSERT_TRUE(w);
    // One writer fills k_pdvu and the other k_pdvu_temp, and 0 means success. Neither commits, so
    // the caller has to.
    EXPECT_EQ(w->f_kpdvu(), 0);
    EXPECT_EQ(w->f_kpdvu_temp(), 0);
    EXPECT_EQ(w->m_otkup_da_pdv, 1);
    auto& t = sqlca();
    // Read through the windows' own transaction, the only one that can see these rows yet; the
    // count over the other connection below is still 0.
    EXPECT_EQ(t.select_value("SELECT otkup_pdv FROM k_pdvu WHERE dokument = 'V2'").num(), decimal::of("96"));
    EXPECT_EQ(t.select_value("SELECT otkup_vred FROM k_pdvu_temp WHERE dokument = 'V2'").num(), decimal::of("1200"));
    EXPECT_EQ(admin_value("SELECT count(*) FROM k_pdvu WHERE dokument = 'V2'"), "0");  // not committed
    user.verify();
}

TEST_F(purchase_actions, the_partner_card_opens_the_report_once_and_runs_it_for_the_headers_partner) {
    add_document("R1", "K00002", "2024-07-15");
    // Posted directly in the table, because the report counts posted documents only.
    admin_value("UPDATE otkupm SET status = 0 WHERE dokument = 'R1'");
    // The frame must be there before the report opens, since the report is checked as a sheet
    // inside it.
    open_frame();
    // The period is shared with the report and takes in the document's date; the checks below make
    // sure that opening the report leaves it as it was.
    dat1 = date::from_ymd(2024, 7, 1);
    dat2 = date::from_ymd(2024, 7, 31);
    scripted_user user;
    // Emptied so that a report found here after the press was opened by that press.
    window_variable("w_otkup_promet_robe_po_komitentu_detail") = nullptr;

    w_otkupm_d* w = open_document("R1");
    ASSERT_TRUE(w);
    w->cb_kom_kr->press();
    settle();
    auto* rep = dynamic_cast<w_otkup_promet_robe_po_komitentu_detail*>(
        window_variable("w_otkup_promet_robe_po_komitentu_detail").data());
    ASSERT_TRUE(rep);
    // Registered by hand, because only windows opened through open_document are entered for
    // closing at the end.
    opened.push_back(rep);
    EXPECT_TRUE(rep->is_sheet());
    EXPECT_EQ(rep->uo_komitent->em_komitent->get_text(), "K00002");
    EXPECT_EQ(rep->uo_komitent->st_naziv->get_text(), "Dragana Petrović");
    EXPECT_EQ(rep->uo_konto->em_konto->get_text(), "4354");
    EXPECT_EQ(dat1, date::from_ymd(2024, 7, 1));
    EXPECT_EQ(dat2, date::from_ymd(2024, 7, 31));
    EXPECT_EQ(rep->dw_1->dv().row_count(), 2);
    EXPECT_FALSE(w->is_closed());  // the document stays open beside the report

    // another document whose partner was typed and not saved: the same report, brought forward
    add_document("R2");
    w_otkupm_d* w2 = open_document("R2");
    ASSERT_TRUE(w2);
    // R2 is stored with partner K00001, so finding K00002's rows shows that the report takes the
    // partner from the form.
    ASSERT_TRUE(type(*w2->dw_1, "komitent", "K00002"));
    w2->cb_kom_kr->press();
    settle();
    EXPECT_EQ(window_variable("w_otkup_promet_robe_po_komitentu_detail").data(), rep);
    int reports = 0;
    // The same pointer alone would not reveal a second copy, so the frame's sheets are counted by
    // class; a sheet with no window of its own is passed over.
    for (QMdiSubWindow* s : w_proba_frame()->mdi()->subWindowList())
        if (window_of(s->widget()) && window_of(s->widget())->class_name() == "w_otkup_promet_robe_po_komitentu_detail")
            ++reports;
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(w_proba_frame()->mdi()->activeSubWindow(), rep->container());
    EXPECT_EQ(rep->dw_1->dv().row_count(), 2);  // R2 is in preparation: only R1 counts

    // This partner has no posted document in the period, so the two rows of the previous run must
    // disappear, not linger beside the new name.
    ASSERT_TRUE(type(*w2->dw_1, "komitent", "K00003"));
    w2->cb_kom_kr->press();
    settle();
    EXPECT_EQ(rep->uo_komitent->em_komitent->get_text(), "K00003");
    EXPECT_EQ(rep->uo_komitent->st_naziv->get_text(), "Živorad Đorđević");
    EXPECT_EQ(rep->dw_1->dv().row_count(), 0);
    user.verify();
}

}  // namespace
