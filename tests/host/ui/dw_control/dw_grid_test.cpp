// The grid presentation: cell editing, totals, current row, highlight.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTableView>

#include "host/report/print.h"
#include "host/report/report_view.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/controls/layout_units.h"
#include "sample_views.h"
#include "support/qt_app.h"

using namespace otkup::host;
using namespace otkup::testing;

namespace {

// Runs dw_control over the sample lists in a shown window, acting both as code (set_row, set_text,
// select_row) and as a clerk (key and mouse events, the view's current index), then compares the
// table view with the rows in dv(). Control rows count from 1 while Qt model rows count from 0, so
// the tests shift by one between them. Messages to the user go through the static
// dw_control::message_sink, which the fixture replaces with a collector and must put back, because
// the collector points into the fixture.
class dw_grid : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qt_app(); }
    void SetUp() override {
        units::set_dpi_override(96);
        saved_sink_ = dw_control::message_sink;
        dw_control::message_sink = [this](const std::string& m) { messages.push_back(m); };
        workstation_locale() = locale_settings{};
    }
    void TearDown() override {
        dw_control::message_sink = saved_sink_;
        units::set_dpi_override(0);
    }

    // The definition goes in before the rows, since the rows are built from its columns. The
    // window is shown and pending events are run so that row heights, section positions and visual
    // rectangles are settled when a test reads them.
    std::unique_ptr<dw_control> open_grid(std::shared_ptr<const data_view_def> def, int rows) {
        auto dw = std::make_unique<dw_control>(nullptr, "dw_grid1");
        dw->set_data_object(std::move(def));
        for (int i = 0; i < rows; ++i) dw->dv().insert_row();
        dw->resize(900, 400);
        dw->show();
        dw->activateWindow();
        QApplication::processEvents();
        return dw;
    }
    static QTableView* view(dw_control& dw) { return dw.findChild<QTableView*>(); }
    // Looks the column up by its header text, not its column name ("Iznos", not "iznos"), so tests
    // do not depend on the grid's column order. An unknown header gives an invalid index.
    static QModelIndex cell(dw_control& dw, long row, const char* column) {
        QTableView* v = view(dw);
        for (int c = 0; c < v->model()->columnCount(); ++c)
            if (v->model()->headerData(c, Qt::Horizontal).toString() == column) return v->model()->index(int(row - 1), c);
        return {};
    }
    // The editor the grid opened on the cell, typed into and left with Tab.
    static QLineEdit* type_in_cell(dw_control& dw, const QModelIndex& at, const std::string& text) {
        // Returns null if no visible line edit opened on the cell. Tab goes straight to the
        // editor, so window focus plays no part. If the text is accepted the editor may be closed
        // and deleted, so the result is then good for a null check only; after refused text it can
        // still be looked at.
        QTableView* v = view(dw);
        v->setCurrentIndex(at);  // the grid opens its editor on entering a cell
        QApplication::processEvents();
        auto* e = v->viewport()->findChild<QLineEdit*>();
        if (!e || !e->isVisible()) return nullptr;
        e->setText(QString::fromStdString(text));
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(e, &tab);
        QApplication::processEvents();
        return e;
    }

    std::vector<std::string> messages;

private:
    std::function<void(const std::string&)> saved_sink_;
};

TEST_F(dw_grid, zooming_a_print_preview_changes_only_the_preview) {
    auto dw = open_grid(document_list(), 3);
    for (long r = 1; r <= 3; ++r) dw->dv().set_item(r, "dokument", "DOK-" + std::to_string(r));
    QApplication::processEvents();
    QTableView* v = view(*dw);
    const QFont app_font = QApplication::font();
    const QFont grid_font = v->font();
    const int row_height = v->rowHeight(0);
    // The reference picture is taken after the new cell texts are painted and before the dialog
    // exists; the later grabs are compared with it pixel by pixel.
    const QImage before = dw->grab().toImage();
    {
        // The dialog lives in its own block so that the grid is compared twice: while the zoomed
        // preview stands, and after it is destroyed.
        report::w_print_dialog d(dw->dv(), 1, dw.get());
        d.show();
        QApplication::processEvents();
        const double start = d.zoom();
        for (int i = 0; i < 5; ++i) {
            QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::ControlModifier, "+");
            QApplication::sendEvent(&d, &plus);
        }
        QApplication::processEvents();
        // Five steps have to more than double the zoom, about 15 percent a step. Without this
        // check the comparisons below would also pass if the keys did nothing.
        ASSERT_GT(d.zoom(), start * 2) << "the preview zoomed";
        // the grid behind it paints again while the preview stands zoomed
        dw->update();
        v->viewport()->update();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::font(), app_font);
        EXPECT_EQ(v->font(), grid_font);
        EXPECT_EQ(v->rowHeight(0), row_height);
        EXPECT_TRUE(dw->grab().toImage() == before) << "the grid is drawn as before";
    }
    QApplication::processEvents();
    EXPECT_TRUE(dw->grab().toImage() == before);
}

TEST_F(dw_grid, cells_in_the_tab_order_take_input_through_the_editing_path) {
    auto dw = open_grid(document_list(), 3);
    dw->dv().set_item(2, "iznos", decimal(10));
    std::vector<std::string> changed;
    dw->on_item_changed = [&](const std::string& d, const std::string& c, long r) {
        changed.push_back(c + "=" + d + "@" + std::to_string(r));
        return 0;
    };
    QTableView* v = view(*dw);
    // In document_list() "dokument" has tab order 0 and "iznos" has 10; a cell with tab order 0 is
    // display only.
    EXPECT_FALSE(v->model()->flags(cell(*dw, 1, "Dokument")) & Qt::ItemIsEditable);
    ASSERT_TRUE(v->model()->flags(cell(*dw, 2, "Iznos")) & Qt::ItemIsEditable);

    ASSERT_NE(type_in_cell(*dw, cell(*dw, 2, "Iznos"), "1.234,5"), nullptr);
    EXPECT_EQ(dw->dv().get_item_number(2, "iznos"), decimal::of("1234.5"));
    // The handler is given the text as typed, not the converted number: "1.234,5" here, while the
    // buffer holds 1234.5.
    EXPECT_EQ(changed, std::vector<std::string>{"iznos=1.234,5@2"});
    EXPECT_TRUE(messages.empty());

    // A wrong number: its message once, the old value kept and the editor still open on it.
    QPointer<QLineEdit> e = type_in_cell(*dw, cell(*dw, 2, "Iznos"), "12x");
    ASSERT_NE(e, nullptr);
    // Tab and the events run after it could both try to commit the text; the clerk must still see
    // one message only.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(dw->dv().get_item_number(2, "iznos"), decimal::of("1234.5"));
    EXPECT_TRUE(e && e->isVisible());
    EXPECT_EQ(dw->get_text(), "12x");
    // Still one entry from the first edit: refused text never reaches on_item_changed.
    EXPECT_EQ(changed.size(), 1u);

    // The check box cell goes through the same path.
    QModelIndex box = cell(*dw, 1, "Štampa");
    ASSERT_TRUE(v->model()->flags(box) & Qt::ItemIsUserCheckable);
    // Qt::Checked is turned into the column's code for the checked state, the integer 1, not
    // stored as Qt's own number.
    EXPECT_TRUE(v->model()->setData(box, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(dw->dv().get_item(1, "stampa"), value(1));

    // Locked: no editor at all.
    dw->lock_column("iznos", true);
    EXPECT_FALSE(v->model()->flags(cell(*dw, 1, "Iznos")) & Qt::ItemIsEditable);
}

TEST_F(dw_grid, summary_band_shows_totals_that_follow_the_rows) {
    auto dw = open_grid(crate_list(), 3);
    const char* r[] = {"1000", "234,4", "0,2"};
    for (int i = 0; i < 3; ++i) dw->dv().accept_text(i + 1, "razduzenje", r[i]);
    dw->dv().set_item(1, "zaduzenje", decimal::of("2.5"));
    QApplication::processEvents();
    auto label = [&](const char* name) {
        auto* l = dw->findChild<QLabel*>(name);
        return l ? l->text().toStdString() : std::string("(none)");
    };
    EXPECT_EQ(label("t_ukupno"), "Ukupno:");
    // The sum is taken over the stored values and rounded once: 1000 + 234.4 + 0.2 = 1234.6 shows
    // as 1.235, where adding the rounded cells would give 1.234. Without row 1 it is 234.6, shown
    // as 235.
    EXPECT_EQ(label("sum_razduzenje"), "1.235");
    EXPECT_EQ(label("sum_zaduzenje"), "2,50");
    dw->dv().delete_row(1);
    QApplication::processEvents();
    EXPECT_EQ(label("sum_razduzenje"), "235");
    // The total stands under its column.
    QTableView* v = view(*dw);
    auto* total = dw->findChild<QLabel*>("sum_razduzenje");
    // Visual position 2 is "razduzenje", because the grid orders columns by x although the layout
    // lists this one first.
    int section = v->horizontalHeader()->logicalIndex(2);
    // Section positions count from the viewport's left edge and the label's from its parent's, so
    // the viewport offset is added. A few pixels are allowed for borders.
    EXPECT_NEAR(total->geometry().left(), v->viewport()->x() + v->horizontalHeader()->sectionViewportPosition(section), 4);
    dw->dv().set_item(1, "sif_amb", value("GAJBA-1"));
    dw->dv().set_item(1, "naz_amb", value("Gajba plastična"));
    dw->set_row_focus_indicator(true);
    dw->set_row(2);
    EXPECT_TRUE(dw->grab().save(QDir::temp().absoluteFilePath("otkup_dw_grid_sample.png")));
}

TEST_F(dw_grid, current_row_follows_code_and_clerk_and_raises_row_focus_once) {
    auto dw = open_grid(crate_list(), 5);
    std::vector<long> rows;
    dw->on_row_focus_changed = [&](long row) {
        rows.push_back(row);
        // As the pallet panel does: keep the new row current and in view.
        dw->set_row(row);
        dw->scroll_to_row(row);
    };
    EXPECT_TRUE(dw->set_row(3));
    // Row 9 of 5 is refused and leaves the current row at 3, without raising the event.
    EXPECT_FALSE(dw->set_row(9));
    EXPECT_EQ(dw->get_row(), 3);
    EXPECT_EQ(view(*dw)->currentIndex().row(), 2);
    view(*dw)->setCurrentIndex(view(*dw)->model()->index(4, 1));  // the clerk moves
    EXPECT_EQ(dw->get_row(), 5);
    EXPECT_EQ(dw->get_column_name(), "naz_amb");
    EXPECT_EQ(rows, (std::vector<long>{3, 5}));
    dw->dv().delete_row(5);
    // The current row was the last one, so its deletion moves the current row up to 4 and raises
    // the event.
    EXPECT_EQ(dw->get_row(), 4);
    EXPECT_EQ(rows.back(), 4);
    // A sort resets the model; the grid stays on the buffers' current row.
    dw->dv().sort({{"auto_id", false}});
    EXPECT_EQ(view(*dw)->currentIndex().row() + 1, dw->get_row());
}

TEST_F(dw_grid, a_double_click_names_the_row_and_column_picked) {
    auto dw = open_grid(crate_list(), 4);
    std::vector<std::string> picked;
    dw->on_double_clicked = [&](long row, const std::string& c) { picked.push_back(std::to_string(row) + c); };
    QTableView* v = view(*dw);
    QPoint at = v->visualRect(v->model()->index(2, 1)).center();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, v->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(v->viewport(), &dbl);
    QPoint below(5, v->viewport()->height() - 2);  // under the last row
    QMouseEvent none(QEvent::MouseButtonDblClick, below, v->viewport()->mapToGlobal(below), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v->viewport(), &none);
    // A click under the rows is reported too, as row 0 with an empty column name, so a handler has
    // to check the row before using it.
    EXPECT_EQ(picked, (std::vector<std::string>{"3naz_amb", "0"}));
    // A pick list closes on the double click that chose.
    dw_control* raw = dw.release();
    raw->on_double_clicked = [&](long, const std::string&) { delete raw; };
    QApplication::sendEvent(v->viewport(), &dbl);
    EXPECT_EQ(dw, nullptr);
}

TEST_F(dw_grid, a_report_presentation_shows_the_report_view_of_the_same_rows) {
    auto def = crate_list();
    def->presentation = presentation_kind::report;
    auto dw = open_grid(def, 3);
    auto* rv = dw->findChild<report::report_view*>();
    ASSERT_NE(rv, nullptr);
    EXPECT_EQ(rv->current_data_view(), &dw->dv());
    EXPECT_EQ(view(*dw), nullptr);
    EXPECT_TRUE(dw->set_row(2));
    EXPECT_EQ(dw->get_row(), 2);
    dw->set_data_object(crate_list());  // back to a grid: the report view is gone with its observer
    EXPECT_EQ(dw->findChild<report::report_view*>(), nullptr);
    dw->dv().insert_row();
    QApplication::processEvents();
    // One row, not four: a new data object starts empty, and the new grid shows the row inserted
    // after the change.
    EXPECT_EQ(view(*dw)->model()->rowCount(), 1);
}

TEST_F(dw_grid, rows_are_highlighted_by_code) {
    auto dw = open_grid(crate_list(), 4);
    auto* s = view(*dw)->selectionModel();
    dw->select_row(2, true);
    dw->select_row(4, true);
    EXPECT_TRUE(s->isRowSelected(1, {}));
    EXPECT_TRUE(s->isRowSelected(3, {}));
    EXPECT_FALSE(s->isRowSelected(0, {}));
    // Row 0 stands for all rows, both for clearing and for setting the highlight.
    dw->select_row(0, false);
    EXPECT_FALSE(s->hasSelection());
    dw->select_row(0, true);
    EXPECT_TRUE(s->isRowSelected(0, {}) && s->isRowSelected(3, {}));
    dw->set_redraw(false);
    dw->dv().insert_row();
    dw->set_redraw(true);
    // A row inserted while drawing is off must be in the model once drawing is on again.
    EXPECT_EQ(view(*dw)->model()->rowCount(), 5);
}

TEST_F(dw_grid, text_set_by_code_on_a_cell_is_taken_by_accept_text) {
    auto dw = open_grid(document_list(), 2);
    dw->set_row(2);
    ASSERT_TRUE(dw->set_column("iznos"));
    QApplication::processEvents();
    dw->set_text("77,5");
    // Text set by code stays pending in the cell's editor and is readable through get_text();
    // accept_text() then converts it and stores it in the row.
    EXPECT_EQ(dw->get_text(), "77,5");
    EXPECT_TRUE(dw->accept_text());
    EXPECT_EQ(dw->dv().get_item_number(2, "iznos"), decimal::of("77.5"));
    EXPECT_FALSE(dw->set_column("nema"));
}

}  // namespace
