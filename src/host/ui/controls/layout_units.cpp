/*
 * Converts between layout units and screen pixels, builds fonts from their definitions, and
 * measures how much room text needs. The conversions read the logical dpi on every call, so a
 * pinned dpi or another screen takes effect at once, while pixels computed earlier keep the old
 * scale. The measuring functions resize no widget: they return a box or a shortfall in pixels for
 * the caller to apply.
 */
#include "host/ui/controls/layout_units.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "host/report/fonts.h"

namespace otkup::host::units {

namespace {
constexpr double px_per_unit_x = 0.22;  // at 96 dpi
constexpr double px_per_unit_y = 0.25;
// Zero or less means not pinned; a pinned value serves both axes.
double dpi_pin = 0;

double screen_dpi(bool across) {
    if (dpi_pin > 0) return dpi_pin;
    // qGuiApp is null until the application object exists, so a conversion made before that falls
    // back to 96.
    const QScreen* s = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    if (!s) return 96;
    double d = across ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
    return d > 0 ? d : 96;
}
}  // namespace

double dpi_x() { return screen_dpi(true); }
double dpi_y() { return screen_dpi(false); }
void set_dpi_override(double dpi) { dpi_pin = dpi; }

int x_px(int u) { return int(std::lround(u * px_per_unit_x * dpi_x() / 96.0)); }
int y_px(int u) { return int(std::lround(u * px_per_unit_y * dpi_y() / 96.0)); }
QRect rect_px(int x, int y, int w, int h) {
    // Edges are rounded, not sizes, so that items that touch in units touch on screen.
    int l = x_px(x), t = y_px(y);
    // At 96 dpi, two 7-unit items at 0 and 7 have their edges at 0, 2 and 3, so they come out 2
    // and 1 px wide with no gap.
    return QRect(l, t, x_px(x + w) - l, y_px(y + h) - t);
}
// Not an exact inverse: at 96 dpi 7 units give 2 px, and 2 px give back 9 units.
int x_units(int px) { return int(std::lround(px / (px_per_unit_x * dpi_x() / 96.0))); }
int y_units(int px) { return int(std::lround(px / (px_per_unit_y * dpi_y() / 96.0))); }

QString family(std::string_view face) { return report::resolved_family(face); }

QFont font(const report::font_def& f) {
    QFont q(family(f.face));
    // Points follow the screen's logical dpi by themselves.
    q.setPointSize(f.points > 0 ? f.points : 10);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    return q;
}

QRect fit_text(QRect box, const QFont& f, const QString& text, Qt::Alignment a) {
    if (text.isEmpty()) return box;
    const QFontMetrics fm(f);
    int need = 0;
    // The advance is measured line by line, because the widest line sets the width needed.
    for (const QString& line : text.split('\n')) need = std::max(need, fm.horizontalAdvance(line));
    const int over = need - box.width();
    if (over <= 0) return box;
    // The edge the text is aligned to stays put. A centred box 5 px short grows by 3 on both
    // sides, rounded up so that its centre does not move.
    if (a & Qt::AlignRight) box.setLeft(box.left() - over);
    else if (a & Qt::AlignHCenter) box.adjust(-(over + 1) / 2, 0, (over + 1) / 2, 0);
    else box.setRight(box.right() + over);
    return box;
}

int combo_shortfall(const QComboBox& c) {
    const QFontMetrics fm(c.font());
    int need = fm.horizontalAdvance(c.currentText());
    for (int i = 0; i < c.count(); ++i) need = std::max(need, fm.horizontalAdvance(c.itemText(i)));
    if (need == 0) return 0;
    QStyleOptionComboBox o;
    o.initFrom(&c);
    o.editable = c.isEditable();
    o.frame = c.hasFrame();
    o.rect = QRect(0, 0, c.width(), c.height());
    QRect field = c.style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, &c);
    // an editable one draws its text in a line edit with margins of its own
    const int room = field.width() - (c.isEditable() ? 4 : 2);
    return std::max(0, need - room);
}

int list_shortfall(const QListWidget& l) {
    const QFontMetrics fm(l.font());
    int need = 0;
    for (int i = 0; i < l.count(); ++i) need = std::max(need, fm.horizontalAdvance(l.item(i)->text()));
    if (need == 0) return 0;
    // Item text is inset on both sides by the style's focus margin plus one pixel.
    int room = l.width() - 2 * l.frameWidth() - 2 * (l.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &l) + 1);
    // Row 0 stands for the height of every row: 10 rows of 18 px need 180, so a list 150 high with
    // a 1 px frame, which leaves 148, scrolls.
    const bool scrolls = l.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ||
                         (l.verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
                          l.count() * std::max(1, l.sizeHintForRow(0)) > l.height() - 2 * l.frameWidth());
    if (scrolls) room -= l.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &l);
    return std::max(0, need - room);
}

}  // namespace otkup::host::units
