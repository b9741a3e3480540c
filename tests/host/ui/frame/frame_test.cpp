// The frame and the controls every window shares, worked as a clerk works them: clicks, Alt
// letters, closing sheets, the window menu, the current row of a grid.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTableView>
#include <QFileDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "host/dataview/collation.h"
#include "host/dataview/data_view.h"
#include "host/report/print.h"
#include "host/ancestors/startup.h"
#include "host/ui/controls/controls.h"
#include "host/ui/dw_control/d_grid.h"
#include "host/ui/controls/layout_units.h"
#include "host/ui/frame/settings.h"
#include "host/ui/frame/w_proba_frame.h"
#include "host/ui/frame/window.h"
#include "host/ui/dw_control/dv_model.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/dw_control/sample_views.h"
#include "support/qt_app.h"
#include "support/scripted_user.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;

// A sheet with an "&Dodaj" and an "&Izlaz" that counts its presses and activations.
class t_sheet : public window {
public:
    using window::window;
    button* cb_dodaj = nullptr;
    int dodaj = 0;
    int activations = 0;
    void create() override {
        // The pointers can be fetched only after build_controls has made the controls. The
        // caption's ampersand makes the Alt letter, D here, which the frame has to bring to the
        // active sheet.
        build_controls(*this, {
            {.kind = control_kind::button, .name = "cb_dodaj", .text = "&Dodaj", .x = 20, .y = 20, .width = 300, .height = 100},
            {.kind = control_kind::button, .name = "cb_izlaz", .text = "&Izlaz", .x = 340, .y = 20, .width = 300, .height = 100, .cancel = true},
        });
        cb_dodaj = get<button>("cb_dodaj");
        cb_dodaj->on_clicked = [this] { ++dodaj; };
        get<button>("cb_izlaz")->on_clicked = [this] { close_window(); };
        resize_to(1600, 600);
        // The title is the class name, so a sheet can be recognised in the window menu by the name
        // it was opened with.
        set_title(class_name());
    }
    void activate() override { ++activations; }
};

class frame_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qt_app();
        // Runs once for the suite. All names make the same class, so only class_name() tells the
        // sheets apart.
        for (const char* n : {"t_glavni", "t_dokument", "t_stavka", "t_ambalaza", "t_lista"})
            register_window(n, [] { return new t_sheet; });
    }
    void SetUp() override {
        // Set before the frame opens, so that everything built in it uses the same scale; lifted
        // only after the frame is gone.
        units::set_dpi_override(96);
        frame = open_frame();
        QApplication::setActiveWindow(frame);
        frame->activateWindow();
        settle();
    }
    void TearDown() override {
        close_sheets(*frame);
        close_frame();
        units::set_dpi_override(0);
    }
    t_sheet* sheet(const char* cls) {
        auto* w = dynamic_cast<t_sheet*>(open_sheet(cls));
        settle();
        return w;
    }
    // Answers "(none)" when no sheet is active, so a test can compare names without checking for
    // null.
    std::string active_class() const {
        QMdiSubWindow* s = frame->mdi()->activeSubWindow();
        window* w = s ? window_of(s->widget()) : nullptr;
        return w ? w->class_name() : "(none)";
    }
    w_proba_frame_t* frame = nullptr;
};

TEST_F(frame_test, a_closed_sheet_gives_way_to_the_sheet_the_clerk_came_from) {
    sheet("t_glavni");
    t_sheet* doc = sheet("t_dokument");
    t_sheet* line = sheet("t_stavka");
    ASSERT_TRUE(doc && line);
    // back to the document for a moment, then the line again, then its crate form
    frame->mdi()->setActiveSubWindow(static_cast<QMdiSubWindow*>(doc->container()));
    frame->mdi()->setActiveSubWindow(static_cast<QMdiSubWindow*>(line->container()));
    t_sheet* crates = sheet("t_ambalaza");
    ASSERT_TRUE(crates);
    EXPECT_EQ(active_class(), "t_ambalaza");
    // the frame minimised and back keeps the history
    frame->hide();
    settle();
    frame->show();
    QApplication::setActiveWindow(frame);
    settle();
    // The crate form is made active once more, so that what follows tests closing the active
    // sheet.
    frame->mdi()->setActiveSubWindow(static_cast<QMdiSubWindow*>(crates->container()));
    crates->close_window();
    settle();
    EXPECT_EQ(active_class(), "t_stavka") << "the line form, not the main window";
    line->close_window();
    settle();
    EXPECT_EQ(active_class(), "t_dokument");
}

TEST_F(frame_test, alt_letter_presses_the_button_of_the_active_sheet_only) {
    // the frame's own menus leave the windows' letters alone
    for (QAction* a : frame->menuBar()->actions()) {
        // Each menu must have a mnemonic, and its letter, the one after the ampersand, must not be
        // one of those listed below; otherwise Alt with that letter would be claimed by both the
        // menu and a button.
        QString t = a->text();
        qsizetype amp = t.indexOf('&');
        ASSERT_GE(amp, 0) << t.toStdString();
        QChar k = t.at(amp + 1).toUpper();
        for (QChar used : QString("DPZBKISTNUOLA")) EXPECT_NE(k, used) << t.toStdString();
    }
    // Both sheets have an "&Dodaj". The list is opened first and stays in the background, so its
    // counter must remain 0.
    t_sheet* list = sheet("t_lista");
    t_sheet* doc = sheet("t_dokument");
    ASSERT_TRUE(list && doc);
    ASSERT_EQ(active_class(), "t_dokument");
    struct press_case {
        const char* where;
        QWidget* focus;
    };
    const press_case cases[] = {
        {"focus on a button of the sheet", doc->get<button>("cb_izlaz")},
        {"focus nowhere in the sheet", nullptr},
    };
    for (const press_case& c : cases) {
        // The same sheet serves all cases and its counter keeps growing, so each case is compared
        // with the count before it.
        int before = doc->dodaj;
        // Without a focus in the sheet the key arrives at the frame, which then has to pass it on
        // to the active sheet.
        if (c.focus) c.focus->setFocus();
        else frame->setFocus();
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
        QTest::keyClick(target, Qt::Key_D, Qt::AltModifier);
        settle();
        EXPECT_EQ(doc->dodaj, before + 1) << c.where;
        EXPECT_EQ(list->dodaj, 0) << c.where;
    }
}

TEST_F(frame_test, the_window_menu_numbers_sheets_past_nine_without_clashing_letters) {
    // The same class is opened again and again, and each call must give a sheet of its own.
    for (int i = 0; i < 11; ++i) ASSERT_TRUE(sheet("t_lista"));
    QMenu* m = frame->window_menu();
    // The entries are looked for after the signal Qt sends before a menu opens; sending it by hand
    // brings the list up to date without showing the menu.
    emit m->aboutToShow();
    std::vector<std::string> numbered;
    for (QAction* a : m->actions())
        if (!a->isSeparator() && a->text().contains("t_lista")) numbered.push_back(a->text().toStdString());
    ASSERT_EQ(numbered.size(), 11u);
    EXPECT_EQ(numbered[0], "&1 t_lista");
    EXPECT_EQ(numbered[8], "&9 t_lista");
    // The first nine carry a digit as mnemonic. From the tenth on there is none, because "&10"
    // would claim the 1 that already belongs to the first sheet.
    EXPECT_EQ(numbered[9], "10 t_lista");
    EXPECT_EQ(numbered[10], "11 t_lista");
}

TEST_F(frame_test, the_frame_reopens_the_main_window_after_it_closed) {
    frame->set_main_window("t_glavni");
    frame->open_main_window();
    settle();
    ASSERT_EQ(active_class(), "t_glavni");
    window* first = window_of(frame->mdi()->activeSubWindow()->widget());
    first->close_window();
    settle();
    EXPECT_EQ(active_class(), "(none)");
    // The entry is found by its text through all menus, so the test does not depend on the menu it
    // sits in.
    QAction* reopen = nullptr;
    for (QAction* menu : frame->menuBar()->actions())
        for (QAction* a : menu->menu()->actions())
            if (a->text() == "&Glavni prozor") reopen = a;
    ASSERT_NE(reopen, nullptr);
    EXPECT_TRUE(reopen->isVisible());
    reopen->trigger();
    settle();
    EXPECT_EQ(active_class(), "t_glavni");
    // once open, the menu brings it forward instead of opening a second one
    sheet("t_lista");
    reopen->trigger();
    settle();
    EXPECT_EQ(active_class(), "t_glavni");
    // A second main window would also be active and pass the check above, so the open ones are
    // counted. Closed windows still in the list are left out.
    int mains = 0;
    for (QMdiSubWindow* s : frame->mdi()->subWindowList())
        if (window* w = window_of(s->widget()); w && !w->is_closed() && w->class_name() == "t_glavni") ++mains;
    EXPECT_EQ(mains, 1);
}

// ---- controls ----

TEST(controls, one_click_on_an_always_open_list_chooses_once) {
    qt_app();
    QWidget host;
    window owner;
    auto* l = new drop_down_list_box(&host, "ddlb_izvestaji");
    l->set_options({.always_show_list = true});
    l->set_items({"Promet robe", "Kartica ambalaže", "Palete - zatvorene - korišćene"});
    // The size is needed because the clicks below aim at real item positions.
    l->setGeometry(0, 0, 300, 200);
    host.resize(320, 220);
    host.show();
    settle();
    std::vector<int> chosen;
    // Each call is recorded, not just the last one, so a choice announced twice for one click
    // would show.
    l->on_selectionchanged = [&](int i) { chosen.push_back(i); };
    auto* list = l->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    // The click goes to the viewport, which is the widget that receives the mouse in a Qt item
    // view. Rows here count from 0 while the control reports from 1, so row 1 arrives as 2.
    auto click = [&](int row) {
        QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        settle();
    };
    click(1);
    EXPECT_EQ(chosen, std::vector<int>({2})) << "a click on another item chooses it once";
    // This click changes no selection, so a control that listened only to changes of the current
    // item would stay silent.
    click(1);
    EXPECT_EQ(chosen, std::vector<int>({2, 2})) << "a click on the current item chooses it again";
    click(2);
    EXPECT_EQ(chosen, std::vector<int>({2, 2, 3}));
}

// A small view with one text and one number column, shared by several tests. The number has three
// decimals and an edit mask for two, and no display format, so the mask alone decides how it
// looks.
std::shared_ptr<data_view_def> lines_view() {
    auto d = std::make_shared<data_view_def>();
    d->name = "sample_lines_view";
    column_def roba;
    roba.name = "roba_naziv";
    roba.type = col_type::text;
    roba.width = 35;
    column_def pdv;
    pdv.name = "s_pdv";
    pdv.type = col_type::number;
    pdv.scale = 3;
    pdv.edit_mask = "###,##0.00";
    d->columns = {roba, pdv};
    return d;
}

TEST(controls, a_number_with_only_an_edit_mask_shows_through_it) {
    qt_app();
    // The separators come from this global, so it is reset to its defaults in case an earlier test
    // changed it.
    workstation_locale() = locale_settings{};
    data_view dv(lines_view());
    long r = dv.insert_row();
    dv.set_item(r, "s_pdv", value(decimal::of("1688.885")));
    // The mask is written with a comma for thousands and a point for decimals, but shown with the
    // locale's signs. The third decimal is rounded: 1688.885 gives 1.688,89.
    EXPECT_EQ(dv.display_text(r, "s_pdv"), "1.688,89");
    EXPECT_EQ(dv.edit_text(r, "s_pdv"), "1.688,89");
}

TEST(controls, texts_sort_in_the_serbian_alphabet) {
    qt_app();
    data_view dv(lines_view());
    for (const char* n : {"Žito", "Zec", "Šljiva", "Sava", "Ćup", "Čaj", "Cvet", "Đak", "Dan", "jabuka"}) {
        long r = dv.insert_row();
        dv.set_item(r, "roba_naziv", value(n));
    }
    // "Zec" moves from row 2 to row 9 in the sort, so a current row kept by number would point to
    // "Čaj" afterwards.
    dv.set_current_row(2);  // "Zec"
    dv.sort({{"roba_naziv", true}});
    std::vector<std::string> got;
    for (long r = 1; r <= dv.row_count(); ++r) got.push_back(dv.get_item(r, "roba_naziv").str());
    // "jabuka" stands between "Đak" and "Sava", so a small initial does not send a word behind the
    // capitals.
    EXPECT_EQ(got, std::vector<std::string>({"Cvet", "Čaj", "Ćup", "Dan", "Đak", "jabuka", "Sava", "Šljiva", "Zec", "Žito"}));
    EXPECT_EQ(dv.get_item(dv.current_row(), "roba_naziv").str(), "Zec") << "the current row stays the same row";
    EXPECT_LT(collate("Č", "D"), 0);
    EXPECT_LT(collate("Z", "Ž"), 0);
    // A trailing space makes a different text; were the two equal, they would be taken for one
    // value.
    EXPECT_NE(collate("a", "a "), 0);

    QWidget host;
    auto* l = new drop_down_list_box(&host, "ddlb_1");
    // The option is set before the items, and the texts are then read back in sorted order,
    // counted from 1.
    l->set_options({.sorted = true});
    l->set_items({"Šljiva", "Sava", "Zec", "Čaj"});
    EXPECT_EQ(l->item_text(1), "Čaj");
    EXPECT_EQ(l->item_text(2), "Sava");
    EXPECT_EQ(l->item_text(3), "Šljiva");
}

TEST(controls, a_grid_marks_its_current_row_over_its_own_colours) {
    qt_app();
    units::set_dpi_override(96);
    QWidget host;
    auto* g = new d_grid(&host, "dw_2");
    g->set_data_object(lines_view());
    for (int i = 0; i < 4; ++i) g->dv().insert_row();
    g->set_background_color(rgb(244, 243, 215));
    g->setGeometry(0, 0, 400, 200);
    host.resize(420, 220);
    host.show();
    // Row 3 of the data view is row 2 of the model, the one compared with its neighbours below.
    g->set_row(3);
    settle();
    auto* v = g->findChild<QTableView*>();
    ASSERT_NE(v, nullptr);
    // The real painting is examined, because the mark and the background colour meet only when the
    // cell is drawn.
    QImage shot = v->viewport()->grab().toImage();
    auto colour_of_row = [&](int row) {
        // The pixel comes from the middle of the number column, which is empty in the inserted
        // rows, so it shows the background and not a stroke of text.
        QRect r = v->visualRect(v->model()->index(row, 1));
        return QColor(shot.pixel(r.center().x(), r.center().y()));
    };
    const QColor own(244, 243, 215);
    EXPECT_EQ(colour_of_row(0), own);
    EXPECT_EQ(colour_of_row(3), own);
    QColor cur = colour_of_row(2);
    EXPECT_NE(cur, own) << "the current row is marked";
    const QColor hl = v->palette().color(QPalette::Highlight);
    // a tint: nearer the grid's own colour than the highlight, so the colour still reads
    auto dist = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    EXPECT_LT(dist(cur, own), dist(cur, hl));
    units::set_dpi_override(0);
}

TEST(controls, the_print_preview_reads_across_the_page_zooms_and_turns_pages) {
    qt_app();
    data_view dv(lines_view());
    // Enough rows for more than one page, which the page keys below need.
    for (int i = 0; i < 150; ++i) {
        long r = dv.insert_row();
        dv.set_item(r, "roba_naziv", value("Malina " + std::to_string(i)));
        dv.set_item(r, "s_pdv", value(decimal(i)));
    }
    report::w_print_dialog d(dv, 2);
    d.show();
    settle();
    ASSERT_GT(d.pages().size(), 1u);
    const int page_px = d.page_widget()->width();
    // across the whole preview, not squeezed to fit its height
    EXPECT_GE(page_px, d.findChild<QScrollArea*>()->viewport()->width() * 9 / 10);
    EXPECT_GE(page_px, 500) << "an A4 page wide enough to read";
    // The zoom the preview chose for itself is kept, since the zoom keys are judged against it and
    // not against a fixed number.
    const double fitted = d.zoom();
    QTest::keyClick(&d, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_NEAR(d.zoom(), fitted * 1.25, 1e-9);
    // The factor alone could change without effect, so the page itself must have grown.
    EXPECT_GT(d.page_widget()->width(), page_px);
    QTest::keyClick(&d, Qt::Key_0, Qt::ControlModifier);
    EXPECT_NEAR(d.zoom(), fitted, 1e-9);
    QTest::keyClick(&d, Qt::Key_PageDown);
    // Pages count from 1, so the first step forward leads to 2 and the last page equals their
    // number.
    EXPECT_EQ(d.shown_page(), 2);
    QTest::keyClick(&d, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(d.shown_page(), int(d.pages().size()));
    QTest::keyClick(&d, Qt::Key_PageUp);
    EXPECT_EQ(d.shown_page(), int(d.pages().size()) - 1);

    // the save-as-PDF dialog speaks Serbian
    std::vector<std::string> texts;
    d.on_pdf_dialog = [&](QFileDialog& f) {
        // The look at the dialog is put off to a zero timer, so it happens in the event loop, when
        // the buttons can already be visible. The dialog is the timer's context, so the call is
        // dropped if the dialog goes first. reject() ends it without a file being written.
        QTimer::singleShot(0, &f, [&f, &texts] {
            for (auto* b : f.findChildren<QPushButton*>())
                if (b->isVisible()) texts.push_back(b->text().toStdString());
            texts.push_back(f.labelText(QFileDialog::FileName).toStdString());
            f.reject();
        });
    };
    d.ask_pdf();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Sačuvaj"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Otkaži"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Naziv datoteke:"), texts.end());
    // The first three checks want the Serbian texts present; this one wants no English left in any
    // of the collected texts.
    for (const std::string& t : texts)
        for (const char* english : {"Save", "Cancel", "File name", "Open"}) EXPECT_EQ(t.find(english), std::string::npos) << t;
}

// The marks of required fields explain themselves, and the crate grid's headings keep their colours.
TEST(controls, required_marks_carry_their_hint_and_grid_headings_their_colours) {
    qt_app();
    scripted_user user;
    for (const char* cls : {"w_otkupm_d", "w_otkupm1_d"}) {
        QPointer<window> w = create_window(cls);
        ASSERT_TRUE(w) << cls;
        // Counted so that the tooltip check cannot pass merely because no label was found.
        int marks = 0;
        for (auto* l : w->widget()->findChildren<QLabel*>())
            if (l->text() == "*") {
                ++marks;
                EXPECT_EQ(l->toolTip().toStdString(), "Polja koja imaju zvezdicu su obavezna za unos") << cls;
            }
        EXPECT_GE(marks, 5) << cls;
        if (std::string(cls) == "w_otkupm1_d") {
            auto* dw_amb = w->get<dw_control>("dw_amb");
            ASSERT_NE(dw_amb, nullptr);
            auto* m = qobject_cast<dv_model*>(dw_amb->findChild<QTableView*>()->model());
            ASSERT_NE(m, nullptr);
            // Asks the model for the colour by the column's name, so the test holds when the
            // grid's columns are put in another order.
            auto heading = [&](const char* column) {
                QVariant v = m->headerData(m->column_of(column), Qt::Horizontal, Qt::ForegroundRole);
                return v.value<QBrush>().color();
            };
            EXPECT_EQ(heading("razduzenje"), QColor(0, 128, 128));
            EXPECT_EQ(heading("zaduzenje"), QColor(128, 0, 0));
            // An invalid value means the model sets no colour, and the header draws the heading in
            // its usual one.
            EXPECT_FALSE(m->headerData(m->column_of("naz_amb"), Qt::Horizontal, Qt::ForegroundRole).isValid());
        }
        discard_window(w);
        settle();
    }
}

TEST(controls, select_text_selects_in_the_current_field) {
    qt_app();
    // Without a parent the control is a window of its own and can be shown directly.
    dw_control dw(nullptr, "dw_1");
    dw.set_data_object(header_form());
    dw.dv().insert_row();
    dw.show();
    settle();
    ASSERT_TRUE(dw.set_column("kom_naziv") || dw.set_column("komitent"));
    // The selection works on the current field, so the column is set before its text.
    dw.set_column("komitent");
    dw.set_text("K00004");
    // The start counts from 1 and the answer is the number of characters selected, so 1 and 6 take
    // the whole of "K00004".
    EXPECT_EQ(dw.select_text(1, 6), 6);
    // The editor of a column is found by the column's name, which it carries as its object name.
    auto* e = qobject_cast<QLineEdit*>(dw.findChild<QWidget*>("komitent"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->selectedText().toStdString(), "K00004");
    // From the third character on only "0004" is left, so a length of 100 is cut to 4.
    EXPECT_EQ(dw.select_text(3, 100), 4) << "up to the end of the text";
    EXPECT_EQ(e->selectedText().toStdString(), "0004");
    // A start of 0, or of 9 in a text of six characters, lies outside the text; nothing is
    // selected and the answer is 0.
    EXPECT_EQ(dw.select_text(0, 2), 0);
    EXPECT_EQ(dw.select_text(9, 1), 0);
}

TEST(controls, the_processing_document_window_has_a_title) {
    qt_app();
    scripted_user user;
    QPointer<window> w = create_window("w_otkup_obr_robd");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->title(), "Obrada robe");
    discard_window(w);
    settle();
    // The pointer is null only once the window is really deleted, so this also shows that
    // discard_window() and the events after it leave nothing behind.
    EXPECT_FALSE(w);
}

}  // namespace
}  // namespace otkup::testing
