#pragma once
// Layout units to pixels, and the fonts the definitions name. One unit is about 0.22 px across
// and 0.25 px down at 96 dpi; both scale with the screen's logical dpi.
#include <QFont>
#include <QRect>
#include <QString>

#include <string_view>

#include "host/dataview/layout.h"

class QComboBox;
class QListWidget;

namespace otkup::host::units {

// The logical dpi in use (the primary screen's; 96 without a screen).
double dpi_x();
double dpi_y();
// Tests pin the dpi; 0 goes back to the screen's.
void set_dpi_override(double dpi);

int x_px(int units);
int y_px(int units);
QRect rect_px(int x, int y, int width, int height);
// Pixels back to units (rounded), for sizes that come from the screen.
int x_units(int px);
int y_units(int px);

// The installed family that stands in for a face ("Arial" -> "Liberation Sans").
QString family(std::string_view face);
QFont font(const report::font_def& f);

// A label's box widened so that its text shows whole: to the right when it is aligned left,
// to the left when aligned right, both ways when centred. A plain label is transparent, so the
// few pixels our fonts need beyond the layout's box run over empty space, as on paper.
QRect fit_text(QRect box, const QFont& f, const QString& text, Qt::Alignment a);

// The pixels a drop-down lacks for its widest value (its items and its current text) beside
// its arrow: the layouts leave the arrow less room than our style draws.
int combo_shortfall(const QComboBox& c);

// The pixels a list lacks for its widest item beside its frame and scroll bar.
int list_shortfall(const QListWidget& l);

}  // namespace otkup::host::units
