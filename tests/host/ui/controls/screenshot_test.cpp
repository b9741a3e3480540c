// A sample form drawn offscreen at its layout-unit size: the scale and the fonts as a clerk
// sees them. The picture is written to $OTKUP_SCREENSHOT_DIR (or /tmp) for a look.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPixmap>

#include <cstdlib>

#include "host/ui/controls/layout_units.h"
#include "host/ui/frame/settings.h"
#include "support/qt_app.h"
#include "support/scripted_user.h"
#include "support/ui_samples.h"

using namespace otkup::host;
using namespace otkup::testing;
using namespace otkup::testing::ui;

namespace {

TEST(screenshot, a_sample_form_at_its_layout_unit_size) {
    qt_app();
    register_sample_windows();
    units::set_dpi_override(96);
    set_program_setting(setting_short_date, "dd.MM.yyyy");
    stru_azur s;
    s.izbor = 1;
    s.naslov = "Šifarnik";
    QPointer<window> w = open_sheet("sample_form", s);
    ASSERT_TRUE(w);
    settle();
    auto* form = dynamic_cast<sample_form*>(w.data());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), " Nova stavka - Šifarnik");
    data_view& dv = form->dw_1->dv();
    dv.set_item(1, "sif", value("A1"));
    dv.set_item(1, "naziv", value("Gajbica plastična"));
    dv.set_item(1, "komitent", value("K1"));
    dv.set_item(1, "kolicina", value(decimal::of("1234.5")));
    settle();

    // 2400 x 1300 units at 96 dpi: 0.22 px across and 0.25 px down per unit
    EXPECT_EQ(w->widget()->size(), QSize(528, 325));
    EXPECT_EQ(form->cb_ok->geometry(), units::rect_px(37, 1120, 402, 112));
    QFontInfo fi(form->cb_ok->font());
    EXPECT_EQ(fi.pointSize(), 10);
    EXPECT_EQ(fi.family(), units::family("Arial")) << "Arial is drawn with its metric-compatible stand-in";

    QPixmap shot = w->widget()->grab();
    EXPECT_EQ(shot.size(), QSize(528, 325));
    const char* dir = std::getenv("OTKUP_SCREENSHOT_DIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/otkup_ui_sample_form.png";
    EXPECT_TRUE(shot.save(QString::fromStdString(path)));
    // something is drawn: not one flat colour
    QImage img = shot.toImage();
    QRgb first = img.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < img.height() && !varied; y += 3)
        for (int x = 0; x < img.width() && !varied; x += 3) varied = img.pixel(x, y) != first;
    EXPECT_TRUE(varied);
    w->close_window();
    settle();
    units::set_dpi_override(0);
}

}  // namespace
