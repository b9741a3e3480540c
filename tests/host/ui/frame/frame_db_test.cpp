// The frame and the list ancestors with the demo company: a saved document shows in its open
// list, Alt letters act in the active document, names sort in the Serbian alphabet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>

#include "host/db/transaction.h"
#include "host/ancestors/startup.h"
#include "host/ui/controls/layout_units.h"
#include "host/ui/frame/settings.h"
#include "host/ui/frame/w_proba_frame.h"
#include "lines/w_otkupm1_d.h"
#include "purchase/w_otkupm.h"
#include "purchase/w_otkupm_d.h"
#include "support/qt_db_test.h"
#include "support/scripted_user.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;

// The frame is opened on the database the base fixture prepares and closed before that fixture
// takes it down. The sheets go before the frame, after settle() has let their pending events
// finish.
class frame_db : public window_db_test {
protected:
    void SetUp() override {
        window_db_test::SetUp();
        frame = open_frame();
        // The active window is set by hand, since key presses and focus depend on it and a test
        // run has no user to click the frame.
        QApplication::setActiveWindow(frame);
        settle();
    }
    void TearDown() override {
        settle();
        close_sheets(*frame);
        close_frame();
        window_db_test::TearDown();
    }
    // Goes to the database directly and past the windows, so it shows what was really stored. It
    // also plays the part of another workstation that changes a row.
    std::string seen(const std::string& sql) { return admin_exec(db_name(), sql); }
    w_otkupm* open_list() {
        auto* l = dynamic_cast<w_otkupm*>(open_sheet("w_otkupm"));
        settle();
        return l;
    }
    // Presses the list's own button and picks up the window it opened through the shared
    // win::w_azur1. The result is null if another kind of window is there.
    w_otkupm_d* new_document(w_otkupm& list) {
        list.cb_dodaj->press();
        settle();
        return dynamic_cast<w_otkupm_d*>(win::w_azur1.data());
    }
    w_proba_frame_t* frame = nullptr;
};

// Finds a document by its key, because row numbers move when the list gains a row. Rows count from
// 1; the tests take a result above 0 as found.
long row_of(data_view& dv, const value& key) {
    return dv.find([&](const row_ctx& c) { return compare(c.get("auto_id"), key) == 0; }, 1, dv.row_count());
}

TEST_F(frame_db, a_saved_document_shows_in_its_open_list_keeping_the_current_row) {
    scripted_user user;
    w_otkupm* list = open_list();
    ASSERT_NE(list, nullptr);
    data_view& rows = list->dw_browse->dv();
    const long before = rows.row_count();
    // Row 2 is made the current one below, so the list must hold at least two documents.
    ASSERT_GT(before, 1);
    list->dw_browse->set_row(2);
    // The key is remembered and not the number, as the new row may push this one to another place.
    const value current_key = rows.get_item(2, "auto_id");

    w_otkupm_d* doc = new_document(*list);
    ASSERT_NE(doc, nullptr);
    type(*doc->dw_1, "komitent", "K00004");
    type(*doc->dw_1, "rj", "PR01");
    doc->cb_snimi->press();
    settle();
    user.verify();
    // A key that is no longer null shows that the save reached the database.
    const value key = doc->dw_1->dv().get_item(1, "auto_id");
    ASSERT_FALSE(key.is_null());
    EXPECT_EQ(rows.row_count(), before + 1) << "the saved document is in the list";
    const long r = row_of(rows, key);
    ASSERT_GT(r, 0);
    EXPECT_EQ(rows.get_item(r, "status").display(), "1");
    EXPECT_EQ(rows.status(r), row_status::not_modified) << "a row as read, nothing to save";
    EXPECT_EQ(rows.get_item(list->dw_browse->get_row(), "auto_id").display(), current_key.display());

    // another workstation changes a document the list shows: only the saved row is read again
    // (an unposted one: a posted document refuses every change)
    long o = 1;
    // Looks for the first row that is neither posted (status "0") nor the new document. The bound
    // comes first, so the row is not read past the end, and the assertion after the loop catches a
    // list without such a row.
    while (o <= rows.row_count() && (rows.get_item(o, "status").display() == "0" ||
                                     rows.get_item(o, "auto_id").display() == key.display()))
        ++o;
    ASSERT_LE(o, rows.row_count());
    const value other = rows.get_item(o, "auto_id");
    seen("UPDATE otkupm SET nalog = 'DRUGI' WHERE auto_id = " + other.display());
    // posted, the document leaves its window: the list shows it posted
    doc->cb_knjizi->press();
    settle();
    user.verify();
    // The database is checked before the list: if posting itself failed, the list would be blamed
    // for a status it shows correctly.
    ASSERT_EQ(seen("SELECT status FROM otkupm WHERE auto_id = " + key.display()), "0");
    doc->close_window();
    settle();
    // The row is looked up again by key, since reading it anew may have moved it.
    EXPECT_EQ(rows.get_item(row_of(rows, key), "status").display(), "0");
    // The other workstation's change must stay unseen here; if it appeared, the whole list would
    // have been read again.
    EXPECT_NE(rows.get_item(row_of(rows, other), "nalog").display(), "DRUGI");
    EXPECT_EQ(rows.row_count(), before + 1);
}

TEST_F(frame_db, alt_d_in_a_document_opens_the_line_form) {
    scripted_user user;
    w_otkupm* list = open_list();
    ASSERT_NE(list, nullptr);
    w_otkupm_d* doc = new_document(*list);
    ASSERT_NE(doc, nullptr);
    type(*doc->dw_1, "komitent", "K00004");
    type(*doc->dw_1, "rj", "PR01");
    doc->cb_snimi->press();
    settle();
    user.verify();
    ASSERT_TRUE(doc->cb_dodaj->isEnabled());
    // The list and the document both have a button for Alt+D, so the document has to be the active
    // one before the key is sent.
    frame->mdi()->setActiveSubWindow(static_cast<QMdiSubWindow*>(doc->container()));
    doc->dw_1->setFocus();
    settle();
    // new_document() left the document in this variable. Cleared, it can only hold what the key
    // press opened.
    win::w_azur1 = nullptr;
    // Keys go to the widget with the focus, or to the frame when nothing has it, as they would
    // from a keyboard.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
    QTest::keyClick(target, Qt::Key_D, Qt::AltModifier);
    settle();
    // The type tells which button answered: the list's would have opened another w_otkupm_d, and
    // the cast would give null.
    auto* line = dynamic_cast<w_otkupm1_d*>(win::w_azur1.data());
    ASSERT_NE(line, nullptr) << "the document's \"&Dodaj\", not the list's";
    EXPECT_TRUE(line->is_sheet());
    line->close_window();
    settle();
}

TEST_F(frame_db, names_sort_in_the_serbian_alphabet_in_the_database) {
    // The order comes from the database's collation. By code point Č, Ć, Đ, Š and Ž would all
    // follow "Zec"; with accents ignored "Čaj" would come before "Cvet". The expected row treats
    // each as a letter of its own, right after its plain one.
    EXPECT_EQ(seen("SELECT string_agg(x, ' ' ORDER BY x) FROM unnest(ARRAY['Žito', 'Zec', 'Šljiva', 'Sava',"
                   " 'Ćup', 'Čaj', 'Cvet', 'Đak', 'Dan']) x"),
              "Cvet Čaj Ćup Dan Đak Sava Šljiva Zec Žito");
}

}  // namespace
}  // namespace otkup::testing
