// Free forms: editors where the layout puts them, in layout units scaled to the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "host/ui/dw_control/dw_control.h"
#include "host/ui/controls/layout_units.h"
#include "sample_views.h"
#include "support/qt_app.h"

using namespace otkup::host;
using namespace otkup::testing;

namespace {

// Opens line_form() in a dw_control and compares the child editors with the layout items and with
// the texts the data view gives for the same row. The tests fix the dpi before they open a
// control, so the expected pixels do not depend on the screen at hand. The dpi override and
// workstation_locale() are shared beyond one test, so SetUp puts the locale back to its defaults
// and TearDown sets the override back to 0.
class dw_freeform_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qt_app(); }
    void SetUp() override { workstation_locale() = locale_settings{}; }
    void TearDown() override { units::set_dpi_override(0); }
};

TEST_F(dw_freeform_test, units_scale_with_the_screen) {
    struct row { double dpi; int units_x, px_x, units_y, px_y; };
    // At 96 dpi this means 0.22 px per x unit and 0.25 px per y unit, growing in step with the
    // dpi. 3141 * 0.22 = 691.02 gives 691; at 144 dpi 100 * 0.25 * 1.5 = 37.5 goes up to 38.
    const row rows[] = {{96, 100, 22, 100, 25}, {96, 3141, 691, 640, 160}, {144, 100, 33, 100, 38}, {192, 1000, 440, 1000, 500}};
    for (const row& r : rows) {
        units::set_dpi_override(r.dpi);
        EXPECT_EQ(units::x_px(r.units_x), r.px_x) << r.dpi;
        EXPECT_EQ(units::y_px(r.units_y), r.px_y) << r.dpi;
    }
    units::set_dpi_override(96);
    // Items that touch in units touch on screen.
    QRect a = units::rect_px(10, 10, 333, 77), b = units::rect_px(343, 10, 100, 77);
    // QRect::right() is left + width - 1, hence the + 1. The shared edge at 343 units falls at
    // 75.46 px, so with a starting at 2 its width has to come out as 73 to meet b at 75.
    EXPECT_EQ(a.right() + 1, b.left());
    EXPECT_EQ(units::family("Arial"), "Liberation Sans");
    EXPECT_EQ(units::family("courier new"), "Liberation Mono");
    EXPECT_EQ(units::family("Tahoma"), "Tahoma");
    EXPECT_EQ(QFontInfo(units::font({"Arial", 10, true})).family(), "Liberation Sans");
}

TEST_F(dw_freeform_test, editors_stand_at_their_layout_positions_at_any_dpi) {
    for (double dpi : {96.0, 144.0}) {
        SCOPED_TRACE(dpi);
        units::set_dpi_override(dpi);
        auto def = line_form();
        dw_control dw(nullptr, "dw_1");
        dw.set_data_object(def);
        dw.dv().insert_row();
        for (const report::item& it : def->layout->bands[0].items) {
            // Captions and boxes have no column to find an editor by, so only column items are
            // looked up.
            if (it.kind != report::item_kind::column) continue;
            QWidget* w = dw.findChild<QWidget*>(QString::fromStdString(it.column));
            ASSERT_NE(w, nullptr) << it.column;
            EXPECT_EQ(w->geometry(), units::rect_px(it.x, it.y, it.width, it.height)) << it.column;
            EXPECT_EQ(w->font().family(), "Liberation Sans");
        }
        QGroupBox* box = nullptr;
        // box_item() gives a box no name, so the group box is found by its caption.
        for (auto* g : dw.findChildren<QGroupBox*>())
            if (g->title() == "Unesi podatke") box = g;
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->geometry(), units::rect_px(50, 12, 1815, 568));
        EXPECT_NE(dw.findChild<QCheckBox*>("pdv_moze"), nullptr);
    }
}

TEST_F(dw_freeform_test, fields_show_display_formats_and_edit_text_while_entered) {
    units::set_dpi_override(96);
    dw_control dw(nullptr, "dw_1");
    dw.set_data_object(line_form());
    dw.dv().insert_row();
    dw.dv().set_item(1, "bruto", decimal::of("1234.5"));
    auto* bruto = dw.findChild<QLineEdit*>("bruto");
    EXPECT_EQ(bruto->text().toStdString(), dw.dv().display_text(1, "bruto"));
    ASSERT_TRUE(dw.set_column("bruto"));
    EXPECT_EQ(bruto->text().toStdString(), dw.dv().edit_text(1, "bruto"));
    EXPECT_EQ(dw.get_text(), dw.dv().edit_text(1, "bruto"));
    // No rows: empty fields that take nothing.
    dw.dv().reset();
    // The editor outlives the rows: the pointer taken before reset() is still good, only its text
    // goes.
    EXPECT_EQ(bruto->text().toStdString(), "");
    EXPECT_FALSE(dw.set_column("bruto"));
    EXPECT_EQ(dw.get_text(), "");
    EXPECT_TRUE(dw.accept_text());
}

TEST_F(dw_freeform_test, sample_form_screenshot) {
    units::set_dpi_override(96);
    auto def = line_form();
    dw_control dw(nullptr, "dw_1");
    dw.set_data_object(def);
    dw.dv().insert_row();
    dw.dv().set_item(1, "roba", value("101"));
    dw.dv().set_item(1, "naziv", value("Jabuka Ajdared I klasa"));
    dw.dv().set_item(1, "bruto", decimal::of("1250.5"));
    dw.dv().set_item(1, "ostalo_tara", decimal::of("12"));
    dw.dv().set_item(1, "kolicina", decimal::of("1188.5"));
    dw.dv().set_item(1, "jm", value("kg"));
    dw.dv().set_item(1, "fakt_cena_sa_pdv", decimal::of("42.9"));
    dw.dv().set_item(1, "pdv_moze", value("1"));
    dw.dv().set_item(1, "s_fakt", decimal::of("50986.65"));
    // 418 x 425 px at 96 dpi. The lower box ends at 1870 by 1604 units, so the whole form is in
    // the picture.
    dw.resize(units::x_px(1900), units::y_px(1700));
    dw.show();
    QApplication::processEvents();
    QPixmap shot = dw.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(units::x_px(1900), units::y_px(1700)));
    QString path = QDir::temp().absoluteFilePath("otkup_dw_freeform_sample.png");
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
    // The column holds 1250.5; the format "###,###.00" fills up to two decimals, and the default
    // locale groups with a point and sets decimals off with a comma.
    EXPECT_EQ(dw.findChild<QLineEdit*>("bruto")->text().toStdString(), "1.250,50");
}

}  // namespace
