// The grid model over the buffers: what cells show, and the signals changes arrive as.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBrush>

#include "host/ui/dw_control/dv_model.h"
#include "sample_views.h"
#include "support/qt_app.h"

using namespace otkup::host;
using namespace otkup::testing;

namespace {

// Each test builds a data_view and a dv_model over it, changes the buffers and looks at what a Qt
// view would receive. Buffer rows count from 1 and model rows from 0, so row 2 in set_item is row
// 1 in a signal or an index. The locale is reset before each test because the expected dates and
// numbers depend on it.
class dv_model_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qt_app(); }
    void SetUp() override { workstation_locale() = locale_settings{}; }
};

// Every signal the model sends, with the row count the views see at that moment.
struct signal_log {
    std::vector<std::string> events;
    // The lambdas keep this and the model by reference, so the log must stay where it was built
    // and the model must not signal once the log is gone. They leave out the trailing private
    // argument of Qt's row signals, which connect allows.
    explicit signal_log(dv_model& m) {
        // Qt's views need this signal while the old rows are still in place. Recording the count
        // makes that visible: the first insert must read "of 0" here and "of 1" once the rows are
        // in.
        QObject::connect(&m, &QAbstractItemModel::rowsAboutToBeInserted, [this, &m](auto&, int a, int b) {
            events.push_back("before insert " + std::to_string(a) + "-" + std::to_string(b) + " of " + std::to_string(m.rowCount()));
        });
        QObject::connect(&m, &QAbstractItemModel::rowsInserted, [this, &m](auto&, int a, int b) {
            events.push_back("inserted " + std::to_string(a) + "-" + std::to_string(b) + " of " + std::to_string(m.rowCount()));
        });
        QObject::connect(&m, &QAbstractItemModel::rowsAboutToBeRemoved, [this, &m](auto&, int a, int b) {
            events.push_back("before remove " + std::to_string(a) + "-" + std::to_string(b) + " of " + std::to_string(m.rowCount()));
        });
        QObject::connect(&m, &QAbstractItemModel::rowsRemoved, [this, &m](auto&, int a, int b) {
            events.push_back("removed " + std::to_string(a) + "-" + std::to_string(b) + " of " + std::to_string(m.rowCount()));
        });
        QObject::connect(&m, &QAbstractItemModel::dataChanged, [this](const QModelIndex& a, const QModelIndex& b) {
            // The range goes from the top left to the bottom right cell. The suffix marks a signal
            // that covers several rows, which the quiet mode test relies on.
            events.push_back("changed row " + std::to_string(a.row()) + " cols " + std::to_string(a.column()) + "-" +
                             std::to_string(b.column()) + (a.row() == b.row() ? "" : " and more rows"));
        });
        QObject::connect(&m, &QAbstractItemModel::modelReset, [this, &m] {
            events.push_back("reset to " + std::to_string(m.rowCount()));
        });
    }
};

// The first two inserts append, giving model rows 0 and 1; insert_row(1) then puts a row in front
// and moves both down. The change to buffer row 2 is reported as model row 1 across columns 0-4,
// the whole row, although one value changed.
TEST_F(dv_model_test, buffer_changes_arrive_as_precise_signals_and_a_reset_only_on_reset) {
    data_view dv(crate_list());
    dv_model m(dv);
    signal_log log(m);
    dv.insert_row();
    dv.insert_row();
    dv.insert_row(1);  // before the first
    dv.set_item(2, "razduzenje", decimal(5));
    dv.set_item(2, "razduzenje", decimal(5));  // no change, no signal
    // Takes away model row 0 only, so it arrives as a removal. A reset in its place would make a
    // view drop its selection and scroll position.
    dv.delete_row(1);
    dv.reset();
    EXPECT_EQ(log.events, (std::vector<std::string>{
                              "before insert 0-0 of 0", "inserted 0-0 of 1",
                              "before insert 1-1 of 1", "inserted 1-1 of 2",
                              "before insert 0-0 of 2", "inserted 0-0 of 3",
                              "changed row 1 cols 0-4",
                              "before remove 0-0 of 3", "removed 0-0 of 2",
                              "reset to 0",
                          }));
}

TEST_F(dv_model_test, without_redraw_changed_values_send_one_signal_at_the_end) {
    data_view dv(crate_list());
    dv_model m(dv);
    dv.insert_row();
    dv.insert_row();
    // The log starts after the first two inserts, so they are not among the expected events.
    signal_log log(m);
    // Quiet mode holds back value changes only. The changes to model rows 0 and 1 are merged into
    // one range that is sent when quiet ends, which is why it comes after the insert made later
    // than them.
    m.set_quiet(true);
    dv.set_item(1, "razduzenje", decimal(1));
    dv.set_item(2, "razduzenje", decimal(2));
    dv.insert_row();  // rows still arrive one by one
    m.set_quiet(false);
    // Going quiet and back once more shows that the held range is forgotten when it is sent;
    // otherwise the same signal would come a second time.
    m.set_quiet(true);
    m.set_quiet(false);  // nothing changed in between: no signal
    EXPECT_EQ(log.events, (std::vector<std::string>{"before insert 2-2 of 2", "inserted 2-2 of 3",
                                                    "changed row 0 cols 0-4 and more rows"}));
}

TEST_F(dv_model_test, cells_show_display_texts_codes_colours_and_check_boxes) {
    data_view dv(document_list());
    dv_model m(dv);
    // Three rows, of which the third is left without values to show how a null status is drawn.
    for (int i = 0; i < 3; ++i) dv.insert_row();
    dv.set_item(1, "dokument", value("17"));
    dv.set_item(1, "datum", value(*date::from_ymd(2024, 3, 5)));
    dv.set_item(1, "iznos", value(decimal::of("1234.5")));
    dv.set_item(1, "status", value(0));
    dv.set_item(2, "status", value(1));
    dv.set_item(1, "stampa", value(1));
    dv.set_item(2, "stampa", value(0));
    // Columns in the layout's order; the hidden key is not there.
    ASSERT_EQ(m.columnCount(), 5);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString().toStdString(), "Dokument");
    EXPECT_EQ(m.headerData(3, Qt::Horizontal).toString().toStdString(), "Status");
    // A column the layout does not show has no model column, and -1 is the answer for it.
    EXPECT_EQ(m.column_of("auto_id"), -1);
    // Takes model positions, so text(0, 2) reads iznos from buffer row 1, where 1234.5 shows as
    // 1.234,50 with grouping and two decimals.
    auto text = [&](int r, int c) { return m.data(m.index(r, c)).toString().toStdString(); };
    EXPECT_EQ(text(0, 0), "17");
    EXPECT_EQ(text(0, 1), "05.03.2024");
    EXPECT_EQ(text(0, 2), "1.234,50");
    EXPECT_EQ(text(0, 3), "Završen");
    EXPECT_EQ(text(1, 3), "U pripremi");
    EXPECT_EQ(text(2, 3), "");  // null status: no code
    // The edit role gives the text a field would start editing with, which comes from the data
    // view and need not equal the formatted text of the display role.
    EXPECT_EQ(m.data(m.index(0, 2), Qt::EditRole).toString().toStdString(), dv.edit_text(1, "iznos"));
    // Status cell coloured by the row's status; other cells take no colour.
    EXPECT_EQ(m.data(m.index(0, 3), Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 230, 230));
    EXPECT_EQ(m.data(m.index(1, 3), Qt::BackgroundRole).value<QBrush>().color(), QColor(230, 254, 230));
    EXPECT_FALSE(m.data(m.index(0, 0), Qt::BackgroundRole).isValid());
    EXPECT_EQ(m.data(m.index(0, 4), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(m.data(m.index(1, 4), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // A check box column answers through the check state alone. A display text as well would have
    // a view draw the code next to the box.
    EXPECT_FALSE(m.data(m.index(0, 4), Qt::DisplayRole).isValid());
    // Without the control's editing path nothing takes input.
    EXPECT_FALSE(m.flags(m.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.setData(m.index(0, 2), "5"));
}

TEST_F(dv_model_test, lists_stripe_their_rows) {
    data_view dv(crate_list());
    dv_model m(dv);
    for (int i = 0; i < 4; ++i) dv.insert_row();
    // Placed by position: sif_amb, naz_amb, razduzenje, ...
    EXPECT_EQ(m.columns()[0].name, "sif_amb");
    EXPECT_EQ(m.columns()[2].name, "razduzenje");
    for (int r = 0; r < 4; ++r) {
        // The stripe follows the buffer's row number, r + 1: model row 0 is row 1, odd, and takes
        // the tinted colour, while model row 1 is row 2, even, and is white.
        QColor want = (r + 1) % 2 == 0 ? QColor(255, 255, 255) : QColor(245, 245, 255);
        EXPECT_EQ(m.data(m.index(r, 1), Qt::BackgroundRole).value<QBrush>().color(), want) << r;
    }
}

}  // namespace
