// Every text of every window and printed form fits its box with the fonts the program uses:
// captions, labels and headings on screen (measured as Qt draws them, with the room the style
// leaves), texts of the printed bands (measured by the report engine), and dates in the
// workstation's format wherever a date column is shown.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTableView>

#include <sstream>
#include <string>
#include <vector>

#include "host/dataview/data_view_def.h"
#include "host/report/fonts.h"
#include "host/ui/controls/controls.h"
#include "host/ui/dw_control/dv_model.h"
#include "host/ui/dw_control/dw_freeform.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/controls/layout_units.h"
#include "host/ui/frame/settings.h"
#include "host/ui/frame/window.h"
#include "support/qt_app.h"
#include "support/scripted_user.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;

// The widest date of the workstation's format, as a date column shows it.
const char* const wide_date = "28.08.2088";

// Gives a caption as it is drawn, without the marks of its Alt letters: "&Dodaj" becomes "Dodaj"
// and "A && B" becomes "A & B". The doubled sign is parked as \x01 first, otherwise removing the
// single ones would take it away too.
QString plain(QString t) {
    t.replace("&&", "\x01");
    t.remove('&');
    t.replace("\x01", "&");
    return t;
}

// A caption with line breaks needs only the room of its longest line, so each line is measured by
// itself. An empty text gives 0.
int widest_line(const QFontMetrics& fm, const QString& text) {
    int w = 0;
    for (const QString& line : text.split('\n')) w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// One text that does not fit. For most widgets need and room are widths; for the edge checks they
// are positions counted from the left of the window or form.
struct finding {
    std::string where;
    std::string text;
    int need = 0;
    int room = 0;
};

// Collects instead of failing, so that one run names all the texts that are too wide. A need equal
// to the room still fits: 80 in 80 passes, 81 in 80 is recorded. Blank texts are ignored.
void check(std::vector<finding>& out, const std::string& where, const QString& text, int need, int room) {
    if (text.trimmed().isEmpty() || need <= room) return;
    out.push_back({where, text.toStdString(), need, room});
}

// The widgets of one window that show a text in a box of their own.
void check_widgets(std::vector<finding>& out, const std::string& cls, QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Only the control and its direct parent are looked at. Labels on a hidden page are
        // usually not hidden themselves, so they are still measured.
        if (w->isHidden() && !w->parentWidget()->isHidden()) continue;  // hidden controls show nothing
        // Only direct children are compared with the window's edge, as their positions count from
        // the window. right() is x + width - 1, so in a window 400 wide a control at 300 is looked
        // at from a width of 103, where right() is 402.
        if (w->parentWidget() == root && dynamic_cast<control*>(w) && w->isVisibleTo(root) && root->width() > 0 &&
            w->geometry().right() >= root->width() + 2) {
            auto* c = dynamic_cast<control*>(w);
            const QString t = c ? QString::fromStdString(c->get_text()) : QString();
            // a left-aligned text needs only its own width; anything else its whole box
            auto* l = qobject_cast<QLabel*>(w);
            const int end = l && (l->alignment() & Qt::AlignLeft)
                                ? w->x() + QFontMetrics(w->font()).horizontalAdvance(plain(t))
                                : w->geometry().right() + 1;
            // Two positions are compared here, the end of the text and the window's width. The
            // control then goes on to the checks of its own box, so it can be recorded twice.
            check(out, cls + "." + w->objectName().toStdString() + " (window's edge)", t, end, root->width());
        }
        const std::string where = cls + "." + w->objectName().toStdString();
        const QFontMetrics fm(w->font());
        // a form shows its items only within its own box and its control's
        if (auto* l = qobject_cast<QLabel*>(w); l && qobject_cast<dw_freeform*>(w->parentWidget()) && !l->text().isEmpty()) {
            QWidget* form = w->parentWidget();
            int edge = form->width();
            // The form may be wider than the control that holds it. A form 500 wide placed at 20
            // in a control 400 wide shows only min(500, 380) = 380.
            if (form->parentWidget()) edge = std::min(edge, form->parentWidget()->width() - form->x());
            const int end = l->alignment() & Qt::AlignLeft ? w->x() + widest_line(fm, l->text()) : w->geometry().right() + 1;
            check(out, where + " (form's edge)", l->text(), end, edge);
        }
        if (auto* b = qobject_cast<QComboBox*>(w)) {
            // the text beside the arrow: the current value and every item
            QString widest = b->currentText();
            for (int i = 0; i < b->count(); ++i)
                if (fm.horizontalAdvance(b->itemText(i)) > fm.horizontalAdvance(widest)) widest = b->itemText(i);
            // The helper tells how many pixels are missing, so the room is worked back from it: a
            // widest text of 120 with 15 missing is recorded as needing 120 and having 105. With
            // nothing missing, need and room are equal and check passes.
            const int more = units::combo_shortfall(*b);
            check(out, where + " drop-down", widest, fm.horizontalAdvance(widest), fm.horizontalAdvance(widest) - more);
            continue;
        }
        if (auto* l = qobject_cast<QListWidget*>(w)) {
            QString widest;
            for (int i = 0; i < l->count(); ++i)
                if (fm.horizontalAdvance(l->item(i)->text()) > fm.horizontalAdvance(widest)) widest = l->item(i)->text();
            // Worked back from the shortfall in the same way as for the drop-down.
            const int more = units::list_shortfall(*l);
            check(out, where + " list item", widest, fm.horizontalAdvance(widest), fm.horizontalAdvance(widest) - more);
            continue;
        }
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            // A button with an icon isn't measured.
            if (!b->icon().isNull() || b->text().isEmpty()) continue;
            // The style works out the contents from this option, so it must carry the button's own
            // state, text and size. What comes back is the width left inside the button's border.
            QStyleOptionButton o;
            o.initFrom(b);
            o.text = b->text();
            o.rect = b->rect();
            int room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &o, b).width();
            check(out, where, plain(b->text()), widest_line(fm, plain(b->text())), room);
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            QStyleOptionButton o;
            o.initFrom(c);
            o.text = c->text();
            o.rect = c->rect();
            // The contents rectangle leaves out the tick box and the gap beside it, so only the
            // caption's share of the width counts.
            int room = c->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, c).width();
            check(out, where, plain(c->text()), widest_line(fm, plain(c->text())), room);
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            // A wrapped label breaks its own lines, so the width of the text says nothing about
            // whether it fits.
            if (l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull()) continue;
            // contentsRect already leaves out the frame but not the label's margin, which applies
            // on both sides: 100 wide with a margin of 3 leaves 94.
            int room = l->contentsRect().width() - 2 * std::max(0, l->margin());
            check(out, where, plain(l->text()), widest_line(fm, plain(l->text())), room);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            // A fixed 16 pixels are kept back from the box: a group 200 wide has 184 for its
            // title.
            check(out, where, g->title(), fm.horizontalAdvance(plain(g->title())), g->width() - 16);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            QString t = e->text();
            if (t.isEmpty() && e->objectName().isEmpty()) continue;
            QMargins m = e->textMargins();
            // The frame takes room only where the edit draws one. An edit 120 wide with a frame of
            // 1 and no text margins has 120 - 2 - 4 = 114.
            int frame = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
            int room = e->width() - 2 * frame - m.left() - m.right() - 4;  // the edit's own margin
            check(out, where, t, fm.horizontalAdvance(t), room);
        } else if (auto* v = qobject_cast<QTableView*>(w)) {
            QHeaderView* h = v->horizontalHeader();
            const QFontMetrics hm(h->font());
            const int pad = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
            // Qt's item delegate keeps the focus margin plus one pixel free on either side of a
            // cell's text, so a margin of 2 costs 6 pixels.
            const int cell_pad = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
            // Null for a table with another model; its headings are still checked, its date
            // columns are not.
            auto* m = qobject_cast<dv_model*>(v->model());
            for (int i = 0; i < h->count(); ++i) {
                QString head = v->model()->headerData(i, Qt::Horizontal).toString();
                check(out, where + " heading", head, widest_line(hm, head) + pad, h->sectionSize(i));
                const grid_column* g = m && size_t(i) < m->columns().size() ? &m->columns()[size_t(i)] : nullptr;
                // A negative index points to no column of the data view and must not be used as a
                // subscript. Date columns are measured with the widest date, so the result does
                // not depend on the rows the window happens to hold.
                if (g && g->column >= 0 && m->dv().def().columns[size_t(g->column)].type == col_type::date)
                    check(out, where + " date column " + head.toStdString(), wide_date,
                          QFontMetrics(g->font.value_or(v->font())).horizontalAdvance(wide_date) + cell_pad, h->sectionSize(i));
            }
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i))
                    check(out, where + " tab", plain(t->tabText(i)), fm.horizontalAdvance(plain(t->tabText(i))),
                          t->tabRect(i).width());
        }
    }
}

std::string report(const std::vector<finding>& f) {
    std::ostringstream s;
    for (const finding& x : f) s << "  " << x.where << ": \"" << x.text << "\" needs " << x.need << ", has " << x.room << "\n";
    return s.str();
}

TEST(clipping, every_window_shows_its_texts_whole) {
    qt_app();
    // Set before any window is created, so that sizes do not depend on the screen of the machine
    // running the test.
    units::set_dpi_override(96);
    set_program_setting(setting_short_date, "dd.MM.yyyy");
    scripted_user user;
    std::vector<finding> found;
    int windows = 0;
    for (const std::string& cls : registered_windows()) {
        QPointer<window> w = create_window(cls);
        if (!w) continue;
        ++windows;
        QWidget* c = w->widget();
        // The windows are never shown here, so they get their size by hand: a hint of 150 x 300
        // becomes 200 x 300.
        c->resize(c->sizeHint().expandedTo(QSize(200, 100)));
        // Qt applies the style and its fonts to a widget when it is polished, normally at its
        // first showing. Without this the texts could be measured in the wrong font.
        c->ensurePolished();
        for (QWidget* x : c->findChildren<QWidget*>()) x->ensurePolished();
        check_widgets(found, cls, c);
        discard_window(w);
        settle();
    }
    // Keeps the test from passing on an empty list or on windows that could not be created. Being
    // an EXPECT, it lets the settings below be restored even when it fails.
    EXPECT_GT(windows, 40);
    EXPECT_TRUE(found.empty()) << found.size() << " texts do not fit:\n" << report(found);
    set_program_setting(setting_short_date, std::nullopt);
    units::set_dpi_override(0);
}

// Texts and dates of printed bands, measured as the report engine does. Paper does not clip: a
// text wider than its item runs on, and is lost only where it runs into another item.
TEST(clipping, every_printed_form_prints_its_texts_whole) {
    qt_app();
    std::vector<finding> found;
    int forms = 0;
    // Lines, pictures and other items without text do not count as something to run into.
    auto shows_text = [](const report::item& it) {
        return it.kind == report::item_kind::text || it.kind == report::item_kind::column ||
               it.kind == report::item_kind::computed;
    };
    for (const std::string& name : registered_data_views()) {
        auto d = find_data_view(name);
        // grids and free forms print their layouts too
        if (!d || !d->layout) continue;
        ++forms;
        for (const report::band& b : d->layout->bands)
            for (const report::item& it : b.items) {
                std::string text;
                if (it.kind == report::item_kind::text) text = it.text;
                else if (it.kind == report::item_kind::column) {
                    // An item without a column of its own goes by its name.
                    const column_def* c = d->column(it.column.empty() ? it.name : it.column);
                    if (c && c->type == col_type::date) text = wide_date;
                }
                // Fixed texts and dates are the only contents known in advance; other columns and
                // computed items leave the text empty and are skipped here, but still count as
                // neighbours below.
                if (text.empty() || it.wrap || it.width <= 0) continue;
                double need = 0;
                std::istringstream lines(text);
                for (std::string line; std::getline(lines, line);)
                    need = std::max(need, report::text_width(it.font, plain(QString::fromStdString(line)).toStdString()));
                // Half a unit is forgiven as rounding.
                if (need <= it.width + 0.5) continue;
                const double over = need - it.width;
                // The overflow goes to the side away from the alignment. An item at 100, 50 wide,
                // whose text needs 70 covers 80 to 150 when right-aligned, 90 to 160 when centred
                // and 100 to 170 when left-aligned.
                double left = it.x, right = it.x + it.width;
                if (it.alignment == report::align::right) left -= over;
                else if (it.alignment == report::align::center) left -= over / 2, right += over / 2;
                else right += over;
                for (const report::item& o : b.items) {
                    if (&o == &it || !shows_text(o) || o.width <= 0) continue;
                    const bool across = o.x < right && o.x + o.width > left && !(o.x <= it.x && o.x + o.width >= it.x + it.width);
                    const bool down = o.y < it.y + it.height && o.y + o.height > it.y;
                    // Only items that lie wholly beside the box count; those that already share
                    // its width were laid out over it. With a text reaching 170, a neighbour
                    // starting at 160 is hit and one starting at 170 is not.
                    if (across && down && (o.x >= it.x + it.width || o.x + o.width <= it.x)) {
                        found.push_back({name + "." + (it.name.empty() ? it.column : it.name) + " runs into " +
                                             (o.name.empty() ? o.column : o.name),
                                         text, int(std::ceil(need)), it.width});
                        // One neighbour is enough to record the item once.
                        break;
                    }
                }
            }
    }
    // An empty registry would otherwise pass.
    EXPECT_GT(forms, 20);
    EXPECT_TRUE(found.empty()) << found.size() << " texts do not fit:\n" << report(found);
}

}  // namespace
}  // namespace otkup::testing
