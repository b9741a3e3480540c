// Every text of every window and printed form fits its box with the fonts the program uses:
// captions, labels and headings on screen (measured as Qt draws them, with the room the style
// leaves), texts of the printed bands (measured by the report engine), and dates in the
// workstation's format wherever a date column is shown.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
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

#include <fstream>
#include <map>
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

// Gives the text as Qt draws it, without its mnemonic marks. The order of the steps matters: a
// doubled ampersand stands for a drawn one, so it is set aside as \x01 before the single ones go
// and put back afterwards. "&Ulaz && izlaz" becomes "Ulaz & izlaz"; removing the marks first would
// lose both.
QString plain(QString t) {
    t.replace("&&", "\x01");
    t.remove('&');
    t.replace("\x01", "&");
    return t;
}

// Measures each line by itself, since a text with line breaks is as wide as its longest line and
// not as the sum of them. An empty text gives 0.
int widest_line(const QFontMetrics& fm, const QString& text) {
    int w = 0;
    for (const QString& line : text.split('\n')) w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// One text that does not fit. In the window tests need and room are pixels; the edge checks put
// the x where the text ends and the x of the edge there instead of widths. The test of printed
// forms fills them in the units of the report's layout.
struct finding {
    std::string where;
    std::string text;
    int need = 0;
    int room = 0;
};

// Collects instead of asserting, so one run lists every misfit of every window. A blank text fits
// any box, and a text exactly as wide as its room fits too.
void check(std::vector<finding>& out, const std::string& where, const QString& text, int need, int room) {
    if (text.trimmed().isEmpty() || need <= room) return;
    out.push_back({where, text.toStdString(), need, room});
}

// The widgets of one window that show a text in a box of their own.
void check_widgets(std::vector<finding>& out, const std::string& cls, QWidget* root) {
    // findChildren goes down the whole tree, so controls inside group boxes, tab pages and forms
    // are reached without recursion here.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // isHidden tells the widget's own state and not whether it is on screen, so the test works
        // without the window being shown. A widget under a hidden parent is still measured.
        if (w->isHidden() && !w->parentWidget()->isHidden()) continue;  // hidden controls show nothing
        // Only the window's own controls are held against its edge; nested ones have their
        // parent's box. right() is the last pixel inside, x + width - 1, so a control must stick
        // out by three pixels or more to count: in a window 400 wide, one at x 300 passes with a
        // width of 102 and is looked at with 103.
        if (w->parentWidget() == root && dynamic_cast<control*>(w) && w->isVisibleTo(root) && root->width() > 0 &&
            w->geometry().right() >= root->width() + 2) {
            auto* c = dynamic_cast<control*>(w);
            const QString t = c ? QString::fromStdString(c->get_text()) : QString();
            // a left-aligned text needs only its own width; anything else its whole box
            auto* l = qobject_cast<QLabel*>(w);
            // Here need is the x where the text or the box ends, to be compared with the window's
            // width. The 1 turns right(), the last pixel inside, into the first one outside.
            const int end = l && (l->alignment() & Qt::AlignLeft)
                                ? w->x() + QFontMetrics(w->font()).horizontalAdvance(plain(t))
                                : w->geometry().right() + 1;
            check(out, cls + "." + w->objectName().toStdString() + " (window's edge)", t, end, root->width());
        }
        const std::string where = cls + "." + w->objectName().toStdString();
        const QFontMetrics fm(w->font());
        // a form shows its items only within its own box and its control's
        if (auto* l = qobject_cast<QLabel*>(w); l && qobject_cast<dw_freeform*>(w->parentWidget()) && !l->text().isEmpty()) {
            QWidget* form = w->parentWidget();
            // The nearer of two edges counts: the form's own, and the width its parent has left
            // from the form's x onwards. A form 300 wide at x 10 in a control 200 wide shows its
            // items only up to 190, so a label at x 150 with 50 pixels of text is reported as
            // needing 200. The label is not done after this: it goes on to the check against its
            // own box below.
            int edge = form->width();
            if (form->parentWidget()) edge = std::min(edge, form->parentWidget()->width() - form->x());
            const int end = l->alignment() & Qt::AlignLeft ? w->x() + widest_line(fm, l->text()) : w->geometry().right() + 1;
            check(out, where + " (form's edge)", l->text(), end, edge);
        }
        if (auto* b = qobject_cast<QComboBox*>(w)) {
            // the text beside the arrow: the current value and every item
            QString widest = b->currentText();
            // The current text is the starting value because it need not be one of the items.
            // Width decides, not the number of characters, since the font is proportional.
            for (int i = 0; i < b->count(); ++i)
                if (fm.horizontalAdvance(b->itemText(i)) > fm.horizontalAdvance(widest)) widest = b->itemText(i);
            // The helper answers how many pixels are missing, not how many there are, so the room
            // is worked back from it: a widest text of 120 with 15 missing is reported as needing
            // 120 and having 105. With nothing missing the room is at least the need and check()
            // drops it.
            const int more = units::combo_shortfall(*b);
            check(out, where + " drop-down", widest, fm.horizontalAdvance(widest), fm.horizontalAdvance(widest) - more);
            continue;
        }
        if (auto* l = qobject_cast<QListWidget*>(w)) {
            QString widest;
            for (int i = 0; i < l->count(); ++i)
                if (fm.horizontalAdvance(l->item(i)->text()) > fm.horizontalAdvance(widest)) widest = l->item(i)->text();
            // The same reckoning as for the drop-down: the shortfall is taken off the widest
            // item's width to give the room.
            const int more = units::list_shortfall(*l);
            check(out, where + " list item", widest, fm.horizontalAdvance(widest), fm.horizontalAdvance(widest) - more);
            continue;
        }
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            // A button with a picture or without a caption has no text to judge by this rule.
            if (!b->icon().isNull() || b->text().isEmpty()) continue;
            QStyleOptionButton o;
            o.initFrom(b);
            o.text = b->text();
            o.rect = b->rect();
            // The style is asked what it leaves for the caption inside the button's frame, with an
            // option filled as for painting. The button's full width would let a caption through
            // that the frame cuts.
            int room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &o, b).width();
            check(out, where, plain(b->text()), widest_line(fm, plain(b->text())), room);
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            QStyleOptionButton o;
            o.initFrom(c);
            o.text = c->text();
            o.rect = c->rect();
            // The contents rectangle leaves out the box with the tick and the gap after it, so
            // only the room beside them counts.
            int room = c->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, c).width();
            check(out, where, plain(c->text()), widest_line(fm, plain(c->text())), room);
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            // A wrapping label continues on the next line, so its width says nothing about a lost
            // text, and a label with a picture draws the picture.
            if (l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull()) continue;
            // The margin lies on both sides of the text, so it is taken off twice; a negative one
            // must not add room.
            int room = l->contentsRect().width() - 2 * std::max(0, l->margin());
            check(out, where, plain(l->text()), widest_line(fm, plain(l->text())), room);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            // The title is measured without its mnemonic mark and may take the box's width less 16
            // pixels: a box 200 wide has room for 184.
            check(out, where, g->title(), fm.horizontalAdvance(plain(g->title())), g->width() - 16);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            QString t = e->text();
            if (t.isEmpty() && e->objectName().isEmpty()) continue;
            QMargins m = e->textMargins();
            int frame = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
            // An edit 100 wide with a frame of 2 and no text margins has 100 - 4 - 4 = 92 pixels
            // for its text. An edit drawn without a frame keeps those 4 pixels, which is why the
            // frame is 0 above when hasFrame() is false.
            int room = e->width() - 2 * frame - m.left() - m.right() - 4;  // the edit's own margin
            check(out, where, t, fm.horizontalAdvance(t), room);
        } else if (auto* v = qobject_cast<QTableView*>(w)) {
            QHeaderView* h = v->horizontalHeader();
            const QFontMetrics hm(h->font());
            // The header keeps this margin on both sides of the heading, so it is added to what
            // the text needs.
            const int pad = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
            // Qt's item delegate insets the text of a cell by the focus margin plus one pixel on
            // each side: a margin of 2 makes 2 * (2 + 1) = 6 pixels the date needs beyond its own
            // width.
            const int cell_pad = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
            auto* m = qobject_cast<dv_model*>(v->model());
            // i is the logical section, which headerData, sectionSize and the model's column list
            // share, so a grid whose columns were moved is still read correctly.
            for (int i = 0; i < h->count(); ++i) {
                QString head = v->model()->headerData(i, Qt::Horizontal).toString();
                check(out, where + " heading", head, widest_line(hm, head) + pad, h->sectionSize(i));
                // Null when the table does not run on a dv_model or the section lies past its
                // columns; such a section gets the heading check alone.
                const grid_column* g = m && size_t(i) < m->columns().size() ? &m->columns()[size_t(i)] : nullptr;
                // A negative column means no column of the data view stands behind this one, and
                // it must not be used as an index. Dates are measured with the widest date
                // whatever the grid holds, so an empty grid is judged as well. A column's own font
                // goes before the table's.
                if (g && g->column >= 0 && m->dv().def().columns[size_t(g->column)].type == col_type::date)
                    check(out, where + " date column " + head.toStdString(), wide_date,
                          QFontMetrics(g->font.value_or(v->font())).horizontalAdvance(wide_date) + cell_pad, h->sectionSize(i));
            }
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            // Tabs switched off are passed over. The caption is compared with the tab's whole
            // rectangle.
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i))
                    check(out, where + " tab", plain(t->tabText(i)), fm.horizontalAdvance(plain(t->tabText(i))),
                          t->tabRect(i).width());
        }
    }
}

// Builds the message of a failed expectation, one line for each finding.
std::string report(const std::vector<finding>& f) {
    std::ostringstream s;
    for (const finding& x : f) s << "  " << x.where << ": \"" << x.text << "\" needs " << x.need << ", has " << x.room << "\n";
    return s.str();
}

TEST(clipping, every_window_shows_its_texts_whole) {
    qt_app();
    // A fixed DPI makes layout units come out as the same pixels on every machine. It has to be
    // set before the first window is created, because the controls get their sizes then.
    units::set_dpi_override(96);
    // The format must agree with wide_date, or the date columns would be measured for a text they
    // never show.
    set_program_setting(setting_short_date, "dd.MM.yyyy");
    scripted_user user;
    std::vector<finding> found;
    int windows = 0;
    for (const std::string& cls : registered_windows()) {
        // QPointer turns null when the window is deleted, so the handle cannot dangle. A
        // registered name that yields no window is skipped and not counted.
        QPointer<window> w = create_window(cls);
        if (!w) continue;
        ++windows;
        QWidget* c = w->widget();
        // The window takes the size it asks for, but at least 200 by 100, so that a very small or
        // missing size hint does not make everything overflow.
        c->resize(c->sizeHint().expandedTo(QSize(200, 100)));
        // Qt polishes a widget only when it is first shown. Until then a font or padding from the
        // style may be missing, and the measurements would be taken with the wrong font.
        c->ensurePolished();
        for (QWidget* x : c->findChildren<QWidget*>()) x->ensurePolished();
        check_widgets(found, cls, c);
        // Each window is thrown away before the next is made, and settle() lets the pending events
        // run, so no window influences the one after it.
        discard_window(w);
        settle();
    }
    // Keeps the test from passing on nothing: with no windows registered the list of findings
    // would be empty too.
    EXPECT_GT(windows, 40);
    EXPECT_TRUE(found.empty()) << found.size() << " texts do not fit:\n" << report(found);
    // The setting and the DPI are global to the test program and are put back here. The checks
    // above are EXPECT and not ASSERT, so these lines run after a failure as well.
    set_program_setting(setting_short_date, std::nullopt);
    units::set_dpi_override(0);
}

// The widest text of each column in the demo company (db/demo.sql), read from its INSERT
// statements, by table.
std::map<std::string, std::map<std::string, std::string>> demo_widest() {
    std::map<std::string, std::map<std::string, std::string>> out;
    // A file that cannot be opened leaves the text empty and the map with it; the test that uses
    // the values asserts on their number to notice this.
    std::ifstream f(std::string(OTKUP_SOURCE_DIR) + "/db/demo.sql");
    std::stringstream all;
    all << f.rdbuf();
    const std::string sql = all.str();
    size_t at = 0;
    while ((at = sql.find("INSERT INTO", at)) != std::string::npos) {
        // "INSERT INTO" and one space are 12 characters, so the table's name starts there and runs
        // up to the opening parenthesis of the column list. From "INSERT INTO rj (rj, naziv_rj)"
        // the name is cut as "rj " and then trimmed.
        const size_t name_at = at + 12, open = sql.find('(', at), close = sql.find(')', open);
        const size_t end = sql.find(';', close);
        // A search from npos gives npos again, so one missing piece shows in the later ones, and
        // reading stops at an incomplete statement.
        if (open == std::string::npos || close == std::string::npos || end == std::string::npos) break;
        std::string table = sql.substr(name_at, open - name_at);
        table.erase(table.find_last_not_of(' ') + 1);
        std::vector<std::string> names;
        std::stringstream cols(sql.substr(open + 1, close - open - 1));
        for (std::string c; std::getline(cols, c, ',');) {
            // The column list may run over several lines, so blanks, line breaks and tabs are
            // trimmed on both sides; an untrimmed name would match no column of a data view.
            c.erase(0, c.find_first_not_of(" \n\t"));
            c.erase(c.find_last_not_of(" \n\t") + 1);
            names.push_back(c);
        }
        // the rows: values in order, a row restarting at each opening parenthesis
        size_t i = sql.find("VALUES", close), col = 0;
        int depth = 0;
        // A statement without VALUES leaves i at npos, which is past end, and the loop does not
        // start.
        for (; i < end; ++i) {
            const char ch = sql[i];
            // depth is 1 inside a row and more inside a call within it. Only commas at depth 1
            // move to the next column, so for (1, now(), 'Zec') the text is taken with col 2, the
            // third column. The increment sits in the condition and so runs for every opening
            // parenthesis. Numbers and NULL leave no value behind.
            if (ch == '(' && depth++ == 0) col = 0;
            else if (ch == ')') --depth;
            else if (ch == ',' && depth == 1) ++col;
            else if (ch == '\'' && depth == 1) {
                std::string v;
                // The inner loop moves i on to the closing quote, so commas and parentheses within
                // a text are not taken for structure. Two quotes in a row are one quote of the
                // text and do not end it.
                for (++i; i < end; ++i) {
                    if (sql[i] == '\'' && i + 1 < end && sql[i + 1] == '\'') v += sql[++i];
                    else if (sql[i] == '\'') break;
                    else v += sql[i];
                }
                // A value beyond the listed names goes under the empty name instead of reading
                // past the vector.
                std::string& w = out[table][col < names.size() ? names[col] : ""];
                // Lengths are compared as QString, in characters and not in UTF-8 bytes: "Čaj" is
                // 3 long, though it takes 4 bytes. Of equally long values the first one stays.
                if (QString::fromStdString(v).size() > QString::fromStdString(w).size()) w = v;
            }
        }
        // The search goes on behind this statement, which also guarantees that the loop moves
        // forward.
        at = end;
    }
    return out;
}

// The season generator's widest values (bench/season_gen.cpp), as its data reaches the screens.
const std::map<std::string, std::string>& season_widest() {
    // Keyed by column name alone; widest_values() sets these against the demo's values column by
    // column.
    static const std::map<std::string, std::string> v = {
        {"sif_pal", "MG01-000005"},            // 11 characters: unit, dash, six digits
        {"naziv", "Proizvođač 2000"},
        {"roba", "100006"},
        {"komitent", "P02000"},
        {"rj", "S020"},
        {"naziv_rj", "Otkupno mesto 20"},
        {"adresa", "Zaseok 96"},
        {"nalog", "1234567/600"},
    };
    return v;
}

// A value of the widest the column may show: the longer of the demo's and the generator's, cut
// to the column's width.
std::map<std::string, std::string> widest_values() {
    // A name several tables share is the one of the table the screens show it from first.
    std::map<std::string, std::string> out;
    const auto demo = demo_widest();
    // emplace leaves an existing key alone, so the order of these tables decides whose value a
    // shared name such as "naziv" gets.
    for (const char* t : {"kom_sif", "rob_sif", "ambalaza", "paleta_sif", "rj"})
        if (auto it = demo.find(t); it != demo.end())
            for (const auto& [c, v] : it->second) out.emplace(c, v);
    // The remaining tables fill only the names still missing. The tables above come by again here
    // without effect.
    for (const auto& [t, cols] : demo)
        for (const auto& [c, v] : cols) out.emplace(c, v);
    // The generator's value wins only when it is longer; a tie keeps the demo's. A name the demo
    // lacks is created empty by out[c] and then filled.
    for (const auto& [c, v] : season_widest())
        if (QString::fromStdString(v).size() > QString::fromStdString(out[c]).size()) out[c] = v;
    // joined names: the partner's, the goods', the crate kind's and the unit's names
    for (auto [alias, source] : {std::pair{"kom_naziv", "naziv"}, std::pair{"kom_sif_naziv", "naziv"},
                                 std::pair{"komitent_naziv", "naziv"}, std::pair{"ambalaza_naz_amb", "naz_amb"},
                                 std::pair{"rj_naziv_rj", "naziv_rj"}, std::pair{"rob_sif_roba_naziv", "roba_naziv"}})
        if (!out.count(alias)) out[alias] = out[source];
    return out;
}

// Every grid and free form holds one row of the widest values its text columns may take.
TEST(clipping, every_grid_and_form_shows_the_widest_values_whole) {
    qt_app();
    units::set_dpi_override(96);
    set_program_setting(setting_short_date, "dd.MM.yyyy");
    const std::map<std::string, std::string> widest = widest_values();
    // The generator's eight names, the six joined ones and the two sources that out[source]
    // creates make 16, so more than 20 can be reached only with values from the demo file. ASSERT
    // stops here, as every later check would run on nearly empty rows.
    ASSERT_GT(widest.size(), 20u) << "db/demo.sql was read";
    scripted_user user;
    std::vector<finding> found;
    for (const std::string& cls : registered_windows()) {
        QPointer<window> w = create_window(cls);
        if (!w) continue;
        QWidget* c = w->widget();
        c->resize(c->sizeHint().expandedTo(QSize(200, 100)));
        for (dw_control* dw : c->findChildren<dw_control*>()) {
            data_view& v = dw->dv();
            if (v.def().columns.empty()) continue;
            const long r = v.insert_row();
            for (const column_def& cd : v.def().columns) {
                // Columns that show the text of a code or of a drop-down are left empty, because a
                // raw value put there would not be the text on screen.
                if (cd.type != col_type::text || !cd.codes.empty() || !cd.dddw.data_view.empty()) continue;
                auto it = widest.find(cd.name);
                if (it == widest.end()) continue;
                QString t = QString::fromStdString(it->second);
                // The cut counts characters: with a width of 10 "Proizvođač 2000" becomes
                // "Proizvođač". A width of 0 sets no limit.
                if (cd.width > 0) t = t.left(cd.width);
                v.set_item(r, cd.name, value(t.toStdString()));
            }
            // The filled row becomes the current one, so that the controls bound to the current
            // row have its values to measure.
            dw->set_row(r);
        }
        // Style and pending layout work are finished after the values are in, since both can still
        // change fonts and sizes.
        c->ensurePolished();
        for (QWidget* x : c->findChildren<QWidget*>()) x->ensurePolished();
        QApplication::processEvents();
        std::vector<finding> here;
        check_widgets(here, cls, c);
        // Headings do not depend on the row and are judged by the first test; here they would only
        // be reported twice.
        for (const finding& f : here)
            if (f.where.find(" heading") == std::string::npos) found.push_back(f);
        // check_widgets() measures headings and dates of a table but not its cells, so the values
        // are measured here.
        for (auto* t : c->findChildren<QTableView*>()) {
            auto* m = qobject_cast<dv_model*>(t->model());
            if (!m || m->rowCount() < 1) continue;
            const int cell_pad = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
            for (size_t i = 0; i < m->columns().size(); ++i) {
                const grid_column& g = m->columns()[i];
                // A column without one of the data view behind it has no value to name, and a
                // hidden column or table shows none.
                if (g.column < 0 || t->isColumnHidden(int(i)) || !t->isVisibleTo(c)) continue;
                // The display role gives the text as the grid draws it, formatted, and not the
                // stored value. Model rows count from 0, unlike those of the data view.
                const QString text = m->data(m->index(0, int(i)), Qt::DisplayRole).toString();
                const QFontMetrics fm(g.font.value_or(t->font()));
                check(found, cls + "." + t->parentWidget()->parentWidget()->objectName().toStdString() + " value of " +
                                 m->dv().def().columns[size_t(g.column)].name,
                      text, fm.horizontalAdvance(text) + cell_pad, t->horizontalHeader()->sectionSize(int(i)));
            }
        }
        discard_window(w);
        settle();
    }
    EXPECT_TRUE(found.empty()) << found.size() << " values do not fit:\n" << report(found);
    set_program_setting(setting_short_date, std::nullopt);
    units::set_dpi_override(0);
}

// Texts and dates of printed bands, measured as the report engine does. Paper does not clip: a
// text wider than its item runs on, and is lost only where it runs into another item.
TEST(clipping, every_printed_form_prints_its_texts_whole) {
    qt_app();
    std::vector<finding> found;
    int forms = 0;
    // Only items that print a text can be made unreadable by a neighbour's; running across any
    // other kind of item is not reported.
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
                    // An item without a column name is bound to the column called like the item
                    // itself.
                    const column_def* c = d->column(it.column.empty() ? it.name : it.column);
                    // Of the columns only dates have a known widest text. Other columns and
                    // computed items leave text empty and are passed over below.
                    if (c && c->type == col_type::date) text = wide_date;
                }
                if (text.empty() || it.wrap || it.width <= 0) continue;
                double need = 0;
                std::istringstream lines(text);
                for (std::string line; std::getline(lines, line);)
                    need = std::max(need, report::text_width(it.font, plain(QString::fromStdString(line)).toStdString()));
                // Half a unit of tolerance absorbs rounding in the measured width.
                if (need <= it.width + 0.5) continue;
                const double over = need - it.width;
                // The surplus goes where the alignment sends it. An item at x 100, 50 wide, with a
                // text of 60 covers 100 to 160 when left-aligned, 90 to 150 when right-aligned and
                // 95 to 155 when centred.
                double left = it.x, right = it.x + it.width;
                if (it.alignment == report::align::right) left -= over;
                else if (it.alignment == report::align::center) left -= over / 2, right += over / 2;
                else right += over;
                // Only items of the same band are compared, since positions count within the band.
                for (const report::item& o : b.items) {
                    if (&o == &it || !shows_text(o) || o.width <= 0) continue;
                    // An overlap is strict, so touching does not count: with a text running to
                    // 160, a neighbour starting at 155 is hit and one starting at 160 is not. An
                    // item that encloses this one on both sides is a box around it, not a
                    // neighbour.
                    const bool across = o.x < right && o.x + o.width > left && !(o.x <= it.x && o.x + o.width >= it.x + it.width);
                    const bool down = o.y < it.y + it.height && o.y + o.height > it.y;
                    // The other item must lie wholly beside this one. Items whose boxes overlap by
                    // layout are not reported, as the surplus text did not cause that.
                    if (across && down && (o.x >= it.x + it.width || o.x + o.width <= it.x)) {
                        found.push_back({name + "." + (it.name.empty() ? it.column : it.name) + " runs into " +
                                             (o.name.empty() ? o.column : o.name),
                                         text, int(std::ceil(need)), it.width});
                        // One collision is enough for an item; more would repeat the same text.
                        break;
                    }
                }
            }
    }
    // Keeps the test from passing without any layouts to look at.
    EXPECT_GT(forms, 20);
    EXPECT_TRUE(found.empty()) << found.size() << " texts do not fit:\n" << report(found);
}

}  // namespace
}  // namespace otkup::testing
