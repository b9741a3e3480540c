/*
 * Shows a data view's rows as an editable grid, a free form or a report page, and lets window code
 * read, edit and steer them. An edit, wherever it starts, goes through one commit path: the
 * buffers parse and check the text, then the window's change handler may accept it, put the old
 * value back or keep the user in the cell. The buffers own the current row; the grid's current
 * cell follows it and feeds user moves back, with a flag that stops the echo. Handlers may close
 * the window, so the code checks that its object still lives after calling them. Changing the data
 * object tears the presentation down first, because the widgets point into the old definition.
 */
#include "host/ui/dw_control/dw_control.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <set>

#include "host/dataview/format.h"
#include "host/report/report_view.h"
#include "host/ui/dw_control/dv_model.h"
#include "host/ui/dw_control/dw_freeform.h"
#include "host/ui/controls/layout_units.h"

namespace otkup::host {

// The sink is shared by every control and can be replaced, for example to collect messages instead
// of opening a box. An empty function turns messages off: show_message tests for it before
// calling.
std::function<void(const std::string&)> dw_control::message_sink = [](const std::string& m) {
    QMessageBox::warning(QApplication::activeWindow(), QApplication::applicationDisplayName(), QString::fromStdString(m));
};

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

class grid_view;
class grid_delegate;
class grid_footer;

}  // namespace

// State shared by the control and whichever presentation is up. The grid, delegate and footer hold
// a plain reference to it, so it has to outlive them. It also listens to the buffers, from the
// control's constructor until its destructor.
struct dw_control::impl : dw_editing, data_view_observer {
    explicit impl(dw_control& s) : self(s) {}
    ~impl() override;

    dw_control& self;
    // Kept by column name and not by index, so a lock survives a change of data object and applies
    // again where the new definition has a column of that name.
    std::set<std::string, std::less<>> locked;
    // Set while widgets are being destroyed. Editors lose the focus as they go, and without this
    // flag that would commit half typed text and call handlers of a window on its way out.
    bool closing_ = false;
    // True while a message box is open, so the focus moving into the box and back does not count
    // as the control losing and regaining it.
    bool in_message = false;
    bool has_focus = false;
    bool redraw = true;
    // True while sync_grid_row moves the grid's cell to match the buffers; the currentChanged
    // handler then does not write the row back to them.
    bool syncing = false;
    bool row_marker = false;
    // The row last reported to on_row_focus_changed. -1 means none, which no real row or the "no
    // row" value 0 equals, so the first report after a reset goes out even when the row number is
    // the same as before.
    long last_row = -1;
    long focus_row = -1;
    // Starts at -2 because -1 is a real state here, the focus on a computed field; the first focus
    // therefore differs from the stored one.
    int focus_col = -2;
    QMetaObject::Connection focus_conn;

    // The presentation: a grid, a free form or the report engine's screen view.
    QWidget* pres = nullptr;
    // None of these pointers own anything. Model and delegate are children of the grid, and grid
    // and footer are children of the box in pres, so deleting pres frees them together.
    dw_freeform* form = nullptr;
    grid_view* grid = nullptr;
    dv_model* model = nullptr;
    grid_delegate* delegate = nullptr;
    grid_footer* footer = nullptr;

    // The rows behind a column's pick list. "tried" records that a retrieve was really started,
    // "scheduled" that painting has already queued a read; they differ when the queued read finds
    // no connection.
    struct dddw_rows_t {
        std::unique_ptr<data_view> rows;
        bool tried = false;
        bool scheduled = false;
    };
    // Keyed by column index, so the entries mean something for the current definition alone and
    // are cleared whenever it is replaced.
    std::map<int, dddw_rows_t> dddw;

    // The item change running now, and a text its handler set for the changed column.
    struct change_t {
        // While this is set, get_text answers from here and not from the editor or the row, so the
        // handler sees the text that is being judged.
        bool active = false;
        long row = 0;
        int column = -1;
        std::string typed;
        std::optional<std::string> set_text;
    } change;
    // Text set by code on a grid cell that has no editor open: taken by accept_text().
    struct pending_t {
        long row = 0;
        int column = -1;
        std::string text;
    };
    std::optional<pending_t> pending;

    data_view& dv() { return *self.dv_; }
    const data_view_def& def() { return self.dv_->def(); }

    void build_presentation();
    void build_grid();
    void build_report_view();
    void teardown_presentation();
    void show_message(const std::string& m);
    int current_column() const;
    void schedule_footer();
    void sync_grid_row(long row);  // the grid's current cell onto the buffers' current row

    // dw_editing
    outcome commit(long row, int column, const std::string& text) override;
    bool enterable(int column, const report::item* it) const override;
    void item_focus(long row, int column) override;
    void clicked(long row, int column, bool twice) override;
    void downkey() override {
        if (!closing_ && self.on_downkey) self.on_downkey();
    }
    bool closing() const override { return closing_; }
    data_view* dddw_rows(int column) override;

    // data_view_observer
    void dv_reset() override { last_row = -1; }
    void dv_current_row_changed(long row) override;
};

namespace {

class grid_view : public QTableView {
public:
    grid_view(dw_control::impl& p, QWidget* parent) : QTableView(parent), p_(p) {}
    bool editor_refused = false;  // the open editor holds text the row refused

protected:
    void mousePressEvent(QMouseEvent* e) override;
    // The window's handler runs before the view's own handling and may destroy the grid, hence the
    // guarded pointer before the base call. A click beside the cells is reported as row 0.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        QModelIndex i = indexAt(e->position().toPoint());
        QPointer<grid_view> alive(this);
        p_.clicked(i.isValid() ? long(i.row()) + 1 : 0, column_of(i), true);
        if (alive) QTableView::mouseDoubleClickEvent(e);  // a pick list may close on it
    }
    // Reached when the grid itself has the focus; an open line edit reports its Down key through
    // the delegate's event filter. The handler runs before the base class moves the cell, so it
    // still sees the old current row.
    void keyPressEvent(QKeyEvent* e) override {
        QPointer<grid_view> alive(this);
        if (e->key() == Qt::Key_Down) p_.downkey();
        if (alive) QTableView::keyPressEvent(e);
    }
    void paintEvent(QPaintEvent* e) override {
        QTableView::paintEvent(e);
        QModelIndex cur = currentIndex();
        if (!cur.isValid() || !model() || model()->columnCount() == 0) return;
        // Joining the rectangles of the first and last cell gives the whole row in viewport
        // coordinates, including parts scrolled out sideways, which the painter clips.
        QRect r = visualRect(model()->index(cur.row(), 0)).united(visualRect(model()->index(cur.row(), model()->columnCount() - 1)));
        QPainter g(viewport());
        // The current row is tinted, not filled, so the row's own colours still show through it.
        QColor tint = palette().color(QPalette::Highlight);
        // 56 of 255 is about 22 percent opacity. The tint is painted after the cells, so a higher
        // value would start to hide their text.
        tint.setAlpha(56);
        g.fillRect(r, tint);
        g.setPen(QPen(palette().color(QPalette::Highlight), 1));
        g.drawLine(r.topLeft(), r.topRight());
        g.drawLine(r.bottomLeft(), r.bottomRight());
        if (!p_.row_marker) return;
        g.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        g.drawRect(r.adjusted(0, 0, -1, -1));
    }

private:
    // Turns a grid section into a buffer column. -1 comes back both for no cell and for a computed
    // field, and clicked() reports either with an empty column name.
    int column_of(const QModelIndex& i) const {
        if (!i.isValid() || !p_.model) return -1;
        return p_.model->columns()[size_t(i.column())].column;
    }
    dw_control::impl& p_;
};

// Editors of grid cells. Every way out of an editor runs the editing path first; when the row
// refuses the text the editor stays open with it, as in the free form.
class grid_delegate : public QStyledItemDelegate {
public:
    grid_delegate(dw_control::impl& p, QObject* parent) : QStyledItemDelegate(parent), p_(p) {}

    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(o, index);
        o->state &= ~QStyle::State_HasFocus;  // the current row has its own marker, or none
    }

    QPointer<QWidget> editor;
    QPersistentModelIndex editor_index;

    // Picks the editor by column: a fixed list for codes, an editable list for a pick list, a line
    // edit otherwise. The index must belong to a buffer column, since g.column is used as an index
    // into the definition without a test.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const grid_column& g = p_.model->columns()[size_t(index.column())];
        const column_def& c = p_.def().columns[size_t(g.column)];
        QWidget* w;
        if (!c.codes.empty()) {
            auto* combo = new QComboBox(parent);
            // Entries are added in the order of c.codes, one for one. text_of and put_text depend
            // on that: the combo's index is used directly as an index into the codes.
            for (const code_item& k : c.codes) combo->addItem(qs(k.display));
            w = combo;
        } else if (!c.dddw.data_view.empty()) {
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            // Typed text must not become a list entry, and with no completer it is not extended to
            // an entry the user did not choose. Each entry carries the data column's text beside
            // the display text, for text_of to look up.
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setCompleter(nullptr);
            if (data_view* rows = p_.dddw_rows(g.column))
                for (long i = 1; i <= rows->row_count(); ++i)
                    combo->addItem(qs(rows->display_text(i, c.dddw.display_column)),
                                   qs(code_text(rows->get_item(i, c.dddw.data_column))));
            w = combo;
        } else {
            auto* e = new QLineEdit(parent);
            e->setFrame(false);
            e->setAlignment(g.numeric ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
            w = e;
        }
        if (g.font) w->setFont(*g.font);
        // Qt declares createEditor const, yet the open editor has to be remembered: the event
        // filter, get_text, set_text and accept_text all find it through these two members.
        auto* self = const_cast<grid_delegate*>(this);
        self->editor = w;
        self->editor_index = index;
        return w;
    }

    void destroyEditor(QWidget* w, const QModelIndex& index) const override {
        auto* self = const_cast<grid_delegate*>(this);
        // Compared first, because the editor of the next cell may already be registered when the
        // previous one is destroyed; clearing blindly would lose the new one.
        if (self->editor == w) self->editor = nullptr;
        QStyledItemDelegate::destroyEditor(w, index);
    }

    void setEditorData(QWidget* w, const QModelIndex& index) const override {
        const grid_column& g = p_.model->columns()[size_t(index.column())];
        const long row = long(index.row()) + 1;
        if (w->property("otkup_typed").isValid()) return;  // refused text being put right
        std::string text = p_.dv().edit_text(row, g.name);
        // Text that code set on this cell before an editor was open wins over the row's value, so
        // opening the editor does not make it vanish.
        if (p_.pending && p_.pending->row == row && p_.pending->column == g.column) text = p_.pending->text;
        put_text(w, index, text);
    }

    void setModelData(QWidget* w, QAbstractItemModel*, const QModelIndex& index) const override {
        // Reached when the view closes the editor on its own (another cell, a scroll).
        if (p_.closing_) return;
        std::string text = text_of(w, index);
        // Tab, Return or a loss of focus has usually run the commit path already, and run() noted
        // the text it ended with. The view then asks for the data again as it closes the editor;
        // equal text is dropped here so the change handler is not called twice for one edit.
        if (w->property("otkup_committed").toString().toStdString() == text) return;
        auto o = run(w, index);
        // The view is already closing this editor and cannot be stopped from here, so the refused
        // text is carried over into a new one.
        if (o == dw_editing::outcome::refused) reopen(index, text);
    }

    // The text an editor holds, as the row takes it.
    std::string text_of(QWidget* w, const QModelIndex& index) const {
        if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
        auto* combo = qobject_cast<QComboBox*>(w);
        if (!combo) return {};
        const grid_column& g = p_.model->columns()[size_t(index.column())];
        const column_def& c = p_.def().columns[size_t(g.column)];
        if (!c.codes.empty()) {
            int i = combo->currentIndex();
            return i >= 0 && i < int(c.codes.size()) ? c.codes[size_t(i)].display : std::string();
        }
        // Converts the shown text of a pick list back to its data value: if the entry "North"
        // carries "12", the row is given "12". Text that matches no entry goes through as typed
        // and is left to accept_text to judge.
        int i = combo->findText(combo->currentText());
        if (i >= 0 && combo->itemData(i).isValid()) return combo->itemData(i).toString().toStdString();
        return combo->currentText().toStdString();
    }

    void put_text(QWidget* w, const QModelIndex& index, const std::string& text) const {
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(qs(text));
            return;
        }
        auto* combo = qobject_cast<QComboBox*>(w);
        if (!combo) return;
        const grid_column& g = p_.model->columns()[size_t(index.column())];
        const column_def& c = p_.def().columns[size_t(g.column)];
        if (!c.codes.empty()) {
            const long row = long(index.row()) + 1;
            value v = p_.dv().get_item(row, g.column);
            // Stays -1 when the row's value matches no code, and the combo then shows no choice.
            // The loop does not stop at a match, so of several matching codes the last is shown.
            int at = -1;
            for (size_t i = 0; i < c.codes.size(); ++i)
                if (same_code(v, c.codes[i].data)) at = int(i);
            combo->setCurrentIndex(at);
        } else {
            combo->setEditText(qs(text));
        }
    }

    // Commits the editor's text and marks the editor with the result. Two properties carry the
    // state: "otkup_typed" keeps refused text from being overwritten by setEditorData, and
    // "otkup_committed" tells setModelData what has been dealt with.
    dw_editing::outcome run(QWidget* w, const QModelIndex& index) const {
        const grid_column& g = p_.model->columns()[size_t(index.column())];
        const long row = long(index.row()) + 1;
        std::string text = text_of(w, index);
        QPointer<QWidget> alive(w);
        auto o = p_.commit(row, g.column, text);
        // The change handler may have closed the window, and the editor with it. Nothing of this
        // object may be touched after that, so the outcome is returned at once.
        if (!alive) return o;
        // The editor's text has superseded whatever code had left waiting for the same cell; kept,
        // it would come back at the next accept_text.
        if (p_.pending && p_.pending->row == row && p_.pending->column == g.column) p_.pending.reset();
        using outcome = dw_editing::outcome;
        if (o == outcome::refused) {
            w->setProperty("otkup_typed", true);
            if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
        } else {
            w->setProperty("otkup_typed", QVariant());
            // The row has its old value again, so the editor is filled from it. Noting the
            // committed text comes afterwards, so that it describes what the editor now shows.
            if (o == outcome::restored) put_text(w, index, p_.dv().edit_text(row, g.name));
            w->setProperty("otkup_committed", qs(text_of(w, index)));
        }
        return o;
    }

    // Opens the cell again with the refused text. This waits for the event loop because the view
    // is still in the middle of closing the old editor. The persistent index follows the cell if
    // rows are inserted or removed meanwhile, and the timer is dropped if the view goes.
    void reopen(const QModelIndex& index, const std::string& text) const {
        QPersistentModelIndex at(index);
        QPointer<QTableView> view(p_.grid);
        QTimer::singleShot(0, view, [this, view, at, text] {
            if (!view || !at.isValid()) return;
            view->setCurrentIndex(at);
            view->edit(at);
            if (editor) {
                put_text(editor, at, text);
                // Marked after the text is put in, so a later refresh from the model does not
                // replace it with the row's value.
                editor->setProperty("otkup_typed", true);
            }
        });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w != editor || p_.closing_) return QStyledItemDelegate::eventFilter(o, e);
        using outcome = dw_editing::outcome;
        // The outcomes that keep the user in the editor. Taken and unchanged let the key or the
        // focus change go on its way.
        auto stops = [](outcome r) { return r == outcome::refused || r == outcome::restored || r == outcome::taken_stay; };
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            switch (k->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Return:
            case Qt::Key_Enter: {
                QPointer<QWidget> alive(w);
                // Runs before the base filter, which would close the editor and move on. Returning
                // true swallows the key, so a refused text stays where it is; otherwise the break
                // leads to the base filter and the normal move.
                auto res = run(w, editor_index);
                if (!alive || stops(res)) return true;  // gone with the window, or staying
                break;
            }
            case Qt::Key_Down:
                // A combo box needs the Down key to walk its own list, so the window hears of it
                // from line edits alone.
                if (qobject_cast<QLineEdit*>(w)) {
                    QPointer<QWidget> alive(w);
                    p_.downkey();
                    if (!alive) return true;
                }
                break;
            default:
                break;
            }
        } else if (e->type() == QEvent::FocusOut) {
            auto reason = static_cast<QFocusEvent*>(e)->reason();
            // Switching to another window or opening a popup, such as the combo's own list, is not
            // leaving the cell. Swallowing the event also keeps the base filter from closing the
            // editor.
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return true;
            if (!w->isVisible()) return true;  // the window is closing: nothing to take
            QPointer<QWidget> alive(w);
            auto res = run(w, editor_index);
            if (!alive) return true;
            if (stops(res)) {
                // The focus has already left and cannot be taken back inside its own event, so
                // that is queued. Until the timer runs, this flag makes the grid ignore mouse
                // presses; otherwise the click that took the focus would go on to move to another
                // cell.
                if (p_.grid) p_.grid->editor_refused = true;
                QPointer<QWidget> keep(w);
                QTimer::singleShot(0, w, [this, keep] {
                    if (p_.grid) p_.grid->editor_refused = false;
                    if (keep) keep->setFocus(Qt::OtherFocusReason);
                });
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(o, e);
    }

private:
    dw_control::impl& p_;
};

// The click handler is called before the base class moves the current cell, so it still sees the
// previous row as current. It may also destroy the grid, which is why the base call is guarded.
void grid_view::mousePressEvent(QMouseEvent* e) {
    QModelIndex i = indexAt(e->position().toPoint());
    // A refused text keeps the user in its cell.
    if (editor_refused) {
        e->accept();
        return;
    }
    QPointer<grid_view> alive(this);
    p_.clicked(i.isValid() ? long(i.row()) + 1 : 0, column_of(i), false);
    if (alive) QTableView::mousePressEvent(e);
}

// The summary band of a grid: totals and texts under the columns they stand under.
class grid_footer : public QWidget {
public:
    // The band is held by reference and lives in the view definition. That holds because a change
    // of data object destroys the footer before it replaces the definition.
    grid_footer(dw_control::impl& p, QTableView* view, const report::band& band, QWidget* parent)
        : QWidget(parent), p_(p), view_(view), band_(band) {
        setObjectName("summary");
        QFontMetrics fm(font());
        setFixedHeight(std::max(fm.height() + 6, units::y_px(band.height)));
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { place(); });
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
    }

    // Folds a burst of changes into one recalculation: 500 cells changed in one handler queue a
    // single timer, and the totals are computed once, when the event loop is reached.
    void schedule() {
        if (scheduled_) return;
        scheduled_ = true;
        QTimer::singleShot(0, this, [this] { recompute(); });
    }

    // Builds the labels afresh from the band's items and then places them. Clearing the flag first
    // lets a change that arrives later queue a new run.
    void recompute() {
        scheduled_ = false;
        for (cell& c : cells_) delete c.label;
        cells_.clear();
        const auto& cols = p_.model->columns();
        data_view& dv = p_.dv();
        // Computed fields of the band are evaluated on row 1, or on row 0 when there are no rows.
        row_ctx ctx(dv, dv.row_count() > 0 ? 1 : 0);
        for (const report::item& it : band_.items) {
            if (it.kind != report::item_kind::text && it.kind != report::item_kind::computed &&
                it.kind != report::item_kind::column)
                continue;
            // The grid column the item stands under: the one it overlaps most.
            int best = -1, best_overlap = 0;
            for (size_t i = 0; i < cols.size(); ++i) {
                if (!cols[i].item) continue;
                const report::item& ci = *cols[i].item;
                // Negative when the two lie apart and 0 when they just touch, so neither counts.
                // An item at x 100, width 200, overlaps a column at 0, width 150, by 150 - 100 =
                // 50 and one at 150, width 200, by 300 - 150 = 150, and goes under the second. On
                // a tie the earlier column keeps it.
                int overlap = std::min(it.x + it.width, ci.x + ci.width) - std::max(it.x, ci.x);
                if (overlap > best_overlap) best_overlap = overlap, best = int(i);
            }
            // An item that overlaps no placed column has no section to follow when the user
            // scrolls or resizes, so it is not shown.
            if (best < 0) continue;
            QString text;
            if (it.kind == report::item_kind::text) {
                text = qs(it.text);
            } else if (it.expr) {
                value v = it.expr(ctx);
                // The expression has no declared type, so the result decides: date is tried first,
                // then number, and what is neither is formatted as text.
                col_type t = v.as_date() ? col_type::date : v.number() ? col_type::number : col_type::text;
                text = qs(format_value(v, t, it.format));
            } else if (const column_def* cd = dv.def().column(it.column)) {
                // A column in the summary band stands for its total.
                text = qs(format_value(value(dv.sum(cd->name)), col_type::number, it.format.empty() ? cd->format : it.format));
            }
            auto* l = new QLabel(text, this);
            l->setObjectName(qs(it.name.empty() ? it.column : it.name));
            l->setFont(units::font(it.font));
            l->setAlignment((it.alignment == report::align::right    ? Qt::AlignRight
                             : it.alignment == report::align::center ? Qt::AlignHCenter
                                                                     : Qt::AlignLeft) |
                            Qt::AlignVCenter);
            // Needed because a child added to a parent that is already visible stays hidden until
            // it is shown.
            l->show();
            cells_.push_back({best, l});
        }
        place();
    }

private:
    // Footer and view start at the same left edge, so the viewport's offset plus the section's
    // position gives the label's x. With offset 1, a section at 120 and 80 wide puts the label at
    // 1 + 120 + 3 = 124, with width 80 - 6 = 74. Runs again on each resize and sideways scroll.
    void place() {
        QHeaderView* h = view_->horizontalHeader();
        const int off = view_->viewport()->x();
        for (cell& c : cells_)
            c.label->setGeometry(off + h->sectionViewportPosition(c.section) + 3, 0, h->sectionSize(c.section) - 6, height());
    }
    struct cell {
        int section = 0;
        QLabel* label = nullptr;
    };
    dw_control::impl& p_;
    QTableView* view_;
    const report::band& band_;
    std::vector<cell> cells_;
    bool scheduled_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

dw_control::impl::~impl() = default;

// Shows a refusal and puts the focus back where it was. The sink may run an event loop in which
// the window is closed, so on return the control is checked before any member is written.
void dw_control::impl::show_message(const std::string& m) {
    if (m.empty() || !message_sink) return;
    in_message = true;
    QPointer<dw_control> alive(&self);
    QPointer<QWidget> had = QApplication::focusWidget();
    message_sink(m);
    if (!alive) return;
    in_message = false;
    // A message box took the window's activation; give it back with the focus where it was.
    if (QWidget* top = self.window(); top && self.isVisible() && !top->isActiveWindow()) top->activateWindow();
    // Skipped when the widget has gone or belongs to another window, so the focus is not pulled
    // away from somewhere else.
    if (had && had->window() == self.window() && !had->hasFocus()) had->setFocus(Qt::OtherFocusReason);
}

// Decides whether a column takes input now. A column the layout does not place has no item and is
// read only, as is one that is locked, protected or has a tab order of 0.
bool dw_control::impl::enterable(int column, const report::item* it) const {
    const data_view_def& d = self.dv_->def();
    if (column < 0 || column >= int(d.columns.size())) return false;
    if (locked.count(d.columns[size_t(column)].name)) return false;
    // Only what the layout puts in the tab order takes input; lists without one are read only.
    return it && it->tab_order > 0 && !it->protect;
}

// The one path by which typed or code-set text reaches a row. Order matters: the old value is
// saved, the buffers judge the text, and then the handler is asked, with the new value already in
// the row.
dw_editing::outcome dw_control::impl::commit(long row, int column, const std::string& text) {
    data_view& d = dv();
    if (closing_ || row < 1 || row > d.row_count() || column < 0 || column >= int(def().columns.size()))
        return outcome::unchanged;
    // A copy, not a reference: the handler gets this name and may replace the data object, which
    // would take the definition's string away.
    const std::string name = def().columns[size_t(column)].name;
    if (locked.count(name)) return outcome::unchanged;
    // Leaving a cell without a change ends here, so passing through cells with Tab neither
    // rewrites the row nor calls the handler.
    if (text == d.edit_text(row, name)) return outcome::unchanged;
    const value old = d.get_item(row, column);
    edit_result r = d.accept_text(row, name, text);
    if (!r.accepted) {
        show_message(r.message);
        return outcome::refused;
    }
    if (!self.on_item_changed) return outcome::taken;
    // The row holds the new value while the handler runs; what it writes stays.
    change = {true, row, column, text, std::nullopt};
    QPointer<dw_control> alive(&self);
    // The handler's answer: 1 puts the old value back, 2 keeps the new value but also the user in
    // the cell, and anything else accepts and lets the user move on.
    const int answer = self.on_item_changed(text, name, row);
    if (!alive) return outcome::taken;  // the handler closed the window
    // Taken out before the record is cleared on the next line. Clearing it ends the stretch in
    // which get_text and set_text refer to the running change.
    std::optional<std::string> set_text = std::move(change.set_text);
    change = {};
    if (answer == 1) {
        // Uses set_item and not accept_text, so the handler is not called again by this function.
        // A text the handler set is dropped in this case.
        d.set_item(row, name, old);
        return outcome::restored;
    }
    // A text the handler set for this column is what the row takes (a code a check replaced).
    if (set_text && row <= d.row_count() && *set_text != d.edit_text(row, name)) {
        // If "7" was typed and the handler set "007", the row is given "007" here, without asking
        // the handler a second time. The row count was tested first because the handler may have
        // deleted rows. When this text is refused, its message is shown and the value accepted
        // before remains.
        edit_result again = d.accept_text(row, name, *set_text);
        if (!again.accepted) show_message(again.message);
    }
    return answer == 2 ? outcome::taken_stay : outcome::taken;
}

// Reports a cell once, however often the presentation announces it. A computed field is remembered
// but not reported, so coming back from it to the same column does count as a new focus. The
// handler is called last, after the state is stored.
void dw_control::impl::item_focus(long row, int column) {
    if (closing_ || (row == focus_row && column == focus_col)) return;
    focus_row = row;
    focus_col = column;
    if (self.on_item_focus_changed && column >= 0 && column < int(def().columns.size()))
        self.on_item_focus_changed(row, def().columns[size_t(column)].name);
}

void dw_control::impl::clicked(long row, int column, bool twice) {
    if (closing_) return;
    std::string name = column >= 0 && column < int(def().columns.size()) ? def().columns[size_t(column)].name : "";
    auto& handler = twice ? self.on_double_clicked : self.on_clicked;
    if (handler) handler(row, name);
}

// Gives the rows of a column's pick list, creating the view on first use with the main view's
// transaction and reading it when needed. Null when the column has no pick list.
data_view* dw_control::impl::dddw_rows(int column) {
    if (column < 0 || column >= int(def().columns.size())) return nullptr;
    const column_def& c = def().columns[size_t(column)];
    if (c.dddw.data_view.empty()) return nullptr;
    dddw_rows_t& e = dddw[column];
    if (!e.rows) {
        e.rows = std::make_unique<data_view>(c.dddw.data_view);
        e.rows->set_transaction(dv().tx());
    }
    // Read once, when first needed, unless the window filled it itself.
    if (!e.tried && e.rows->row_count() == 0 && !e.rows->def().select.empty() && e.rows->tx().connected()) {
        // Set just when a retrieve really starts, so without a connection a later call tries
        // again, while a retrieve that brings no rows is not repeated.
        e.tried = true;
        e.rows->retrieve();
    }
    return e.rows.get();
}

// Rows count from 1 in the buffers and from 0 in the model, so row 5 is index row 4. With no
// current cell, cur.row() is -1 and the sum 0, which matches no row. The column is kept, and
// NoUpdate leaves the selected rows alone.
void dw_control::impl::sync_grid_row(long row) {
    if (!grid || !model || row < 1 || row > model->rowCount()) return;
    QModelIndex cur = grid->currentIndex();
    if (cur.row() + 1 == row) return;
    syncing = true;
    int col = cur.isValid() ? cur.column() : 0;
    grid->selectionModel()->setCurrentIndex(model->index(int(row - 1), col), QItemSelectionModel::NoUpdate);
    syncing = false;
}

// The presentation is moved first and the window told last, so its handler reads the new row on
// screen. A repeated report of the same row still refreshes the form but does not reach the
// handler.
void dw_control::impl::dv_current_row_changed(long row) {
    if (closing_) return;
    sync_grid_row(row);
    if (form) form->refresh();  // the handler reads the form of the new row
    if (row == last_row) return;
    last_row = row;
    if (self.on_row_focus_changed) self.on_row_focus_changed(row);
}

int dw_control::impl::current_column() const {
    if (form) return form->current_column();
    if (grid && model) {
        QModelIndex i = grid->currentIndex();
        if (i.isValid()) return model->columns()[size_t(i.column())].column;
    }
    return -1;
}

// Nothing is queued while redrawing is off; set_redraw recomputes the footer when it is turned on
// again.
void dw_control::impl::schedule_footer() {
    if (footer && redraw) footer->schedule();
}

// The pointers are cleared before the delete, so whatever is called during destruction finds no
// grid, form or footer to use. The pending text and the remembered focus go too, since their
// column numbers belong to the old definition.
void dw_control::impl::teardown_presentation() {
    if (!pres) return;
    delegate = nullptr;
    footer = nullptr;
    grid = nullptr;
    form = nullptr;
    QWidget* w = pres;
    pres = nullptr;
    self.setFocusProxy(nullptr);
    const bool was = closing_;
    closing_ = true;  // editors losing the focus as they go commit nothing
    delete w;         // the model and the form leave the buffers' observers here
    // Restored and not simply set to false: the destructor calls this with the flag already set,
    // and it has to stay set.
    closing_ = was;
    model = nullptr;
    pending.reset();
    focus_row = -1;
    focus_col = -2;
}

void dw_control::impl::build_presentation() {
    switch (def().presentation) {
    case presentation_kind::freeform: {
        form = new dw_freeform(dv(), *this, &self);
        form->move(0, 0);
        pres = form;
        break;
    }
    case presentation_kind::report:
        build_report_view();
        break;
    default:
        build_grid();
        break;
    }
    pres->setEnabled(true);
    if (auto* l = self.layout()) {
        // The free form stays out of the layout at its own position, so it is not stretched to the
        // control; the other presentations fill it.
        if (!form) l->addWidget(pres);
    }
    pres->show();
}

// A report presentation: the report engine's screen view, one long page.
void dw_control::impl::build_report_view() {
    auto* view = new report::report_view(&self);
    view->set_data_view(&dv());
    pres = view;
}

void dw_control::impl::build_grid() {
    auto* box = new QWidget(&self);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    grid = new grid_view(*this, box);
    model = new dv_model(dv(), grid);
    model->enterable = [this](int c, const report::item* it) { return enterable(c, it); };
    // The model wants a plain yes or no. Refused and restored both count as no, since the typed
    // text is not in the row in either case.
    model->commit = [this](long row, int c, const std::string& text) {
        auto o = commit(row, c, text);
        return o == outcome::taken || o == outcome::taken_stay || o == outcome::unchanged;
    };
    // Called while cells are painted, so it must not start a retrieve itself. Until the rows are
    // there it answers nullopt and queues the read; afterwards it searches them in order and
    // returns the display text of the first row with this value.
    model->dddw_display = [this](int c, const value& v) -> std::optional<std::string> {
        const column_def& cd = def().columns[size_t(c)];
        dddw_rows_t& e = dddw[c];
        if (!e.tried && (!e.rows || e.rows->row_count() == 0)) {
            // Not read while painting: read it from the event loop, then paint the column again.
            if (!e.scheduled) {
                // Not cleared after the read. Without a connection "tried" stays false, and the
                // repaint requested below comes back here; the flag stops that from queueing reads
                // without end.
                e.scheduled = true;
                QTimer::singleShot(0, grid, [this, c] {
                    dddw_rows(c);
                    if (model && model->rowCount() > 0)
                        if (int g = model->column_of(def().columns[size_t(c)].name); g >= 0)
                            emit model->dataChanged(model->index(0, g), model->index(model->rowCount() - 1, g));
                });
            }
            return std::nullopt;
        }
        data_view* rows = dddw_rows(c);
        if (!rows) return std::nullopt;
        long n = rows->row_count();
        for (long i = 1; i <= n; ++i)
            if (same_code(rows->get_item(i, cd.dddw.data_column), v)) return rows->display_text(i, cd.dddw.display_column);
        return std::nullopt;
    };
    model->contents_changed = [this] { schedule_footer(); };
    model->was_reset = [this] { sync_grid_row(dv().current_row()); };  // a reset loses the view's current cell
    delegate = new grid_delegate(*this, grid);
    grid->setItemDelegate(delegate);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::NoSelection);  // rows are highlighted by code only
    grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    grid->setWordWrap(false);
    // Tab moves between cells only where cells take input; from a list it goes to the next control.
    bool any_input = false;
    if (const report::band* b = def().layout ? def().layout->find(report::band_kind::detail) : nullptr)
        for (const report::item& it : b->items) any_input = any_input || (it.tab_order > 0 && !it.protect);
    grid->setTabKeyNavigation(any_input);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Uniform rows: the view never measures a row, so opening does not depend on the row count.
    QHeaderView* vh = grid->verticalHeader();
    vh->hide();
    vh->setSectionResizeMode(QHeaderView::Fixed);
    const data_view_def& d = def();
    const report::band* detail = d.layout ? d.layout->find(report::band_kind::detail) : nullptr;
    // A text line plus 6 pixels is the least height; a taller detail band in the layout raises it.
    int row_px = QFontMetrics(grid->font()).height() + 6;
    if (detail && detail->height > 0) row_px = std::max(row_px, units::y_px(detail->height));
    vh->setDefaultSectionSize(row_px);
    vh->setMinimumSectionSize(row_px);
    QHeaderView* hh = grid->horizontalHeader();
    hh->setSectionResizeMode(QHeaderView::Interactive);
    hh->setHighlightSections(false);
    hh->setStretchLastSection(false);
    QFontMetrics hm(hh->font());
    const auto& cols = model->columns();
    // Room around the text in a cell: the style's margin plus one on both sides, and 2 spare
    // pixels. A style margin of 2 gives 2 * (2 + 1) + 2 = 8.
    const int cell_margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 2;
    for (size_t i = 0; i < cols.size(); ++i) {
        // The layout's width is widened where the header would not fit: a column of 40 pixels
        // whose header measures 50 becomes 62.
        int px = std::max(units::x_px(cols[i].width_units), hm.horizontalAdvance(cols[i].header) + 12);
        // a date column is never narrower than a date in its own format
        if (cols[i].column >= 0 && d.columns[size_t(cols[i].column)].type == col_type::date) {
            // A sample with a two-digit day and mostly the digit 8, so the measured text is not
            // one of the short dates. It goes through the column's own format, because that
            // decides how long a date is.
            const std::string widest = format_value(value(*date::from_ymd(2088, 8, 28)), col_type::date, d.columns[size_t(cols[i].column)].format);
            px = std::max(px, QFontMetrics(cols[i].font.value_or(grid->font())).horizontalAdvance(QString::fromStdString(widest)) + cell_margin);
        }
        hh->resizeSection(int(i), px);
    }

    // Connected after setModel, because the view gets the selection model for this model there; a
    // connection made earlier would be to a different object or none.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, grid,
                     [this](const QModelIndex& cur, const QModelIndex& prev) {
                         if (closing_ || !cur.isValid()) return;
                         const long row = long(cur.row()) + 1;
                         // A move by the user is passed to the buffers, which report it back
                         // through dv_current_row_changed. sync_grid_row then finds the cell
                         // already on that row and stops, so the two do not call each other in a
                         // circle.
                         if (!syncing && cur.row() != prev.row() && dv().current_row() != row) dv().set_current_row(row);
                         // The view repaints the cells it changed, but the current row's tint and
                         // lines run across the full width, so the old and new row are both
                         // redrawn this way.
                         if (cur.row() != prev.row()) grid->viewport()->update();
                         item_focus(row, model->columns()[size_t(cur.column())].column);
                     });
    v->addWidget(grid);
    if (const report::band* s = d.layout ? d.layout->find(report::band_kind::summary) : nullptr; s && !s->items.empty()) {
        footer = new grid_footer(*this, grid, *s, box);
        v->addWidget(footer);
        // Filled at once and not through the timer, so the totals are there at the first paint.
        footer->recompute();
    }
    pres = box;
    // the focus given to the list is on its rows: the arrows move the current row
    self.setFocusProxy(grid);
    sync_grid_row(dv().current_row());  // show where the buffers stand
}

// ---------------------------------------------------------------------------------------------

dw_control::dw_control(QWidget* parent, std::string name)
    : QWidget(parent),
      name_(std::move(name)),
      dv_(std::make_unique<data_view>(std::make_shared<data_view_def>())),
      p_(std::make_unique<impl>(*this)) {
    setObjectName(QString::fromStdString(name_));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // The constructor starts with an empty definition, so def() is valid and a presentation exists
    // before any data object is set.
    dv_->add_observer(p_.get());
    p_->build_presentation();
    // Follows the focus of the whole application, since it sits on child editors and not on the
    // control. Moves between two editors inside report nothing. A null target, as when the
    // application is left, is ignored, so switching away and back does not fire the lose and get
    // handlers.
    p_->focus_conn = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!p_ || p_->closing_ || p_->in_message || !now) return;
        const bool inside = now == this || isAncestorOf(now);
        if (inside && !p_->has_focus) {
            p_->has_focus = true;
            if (on_getfocus) on_getfocus();
        } else if (!inside && p_->has_focus) {
            p_->has_focus = false;
            if (on_losefocus) on_losefocus();
        }
    });
}

// The window's handler runs first, with everything still usable. The presentation must be deleted
// here: left to QWidget's destructor, the child widgets would outlive the buffers and the shared
// state they refer to.
dw_control::~dw_control() {
    if (on_destructor) on_destructor();
    p_->closing_ = true;
    disconnect(p_->focus_conn);
    p_->teardown_presentation();
    p_->dddw.clear();
    dv_->remove_observer(p_.get());
    p_.reset();
}

// An unknown name still replaces the data object, by an empty definition that carries the name, so
// data_object() returns what was asked for while the result is false. An empty name counts as
// known and clears the control.
bool dw_control::set_data_object(std::string_view def_name) {
    auto d = find_data_view(def_name);
    bool known = d || def_name.empty();
    if (!known) {
        // a lost registration or a misspelt name: an empty grid that says why to the developer
        qWarning("dw_control %s: no data view named %.*s", qPrintable(objectName()), int(def_name.size()),
                 def_name.data());
        auto empty = std::make_shared<data_view_def>();
        empty->name = std::string(def_name);
        d = empty;
    }
    set_data_object(std::move(d));
    return known;
}

// Widgets go before the definition is replaced, as they point to its items, and pick list rows go
// with them. Locks are kept. A null definition is treated as an empty one.
void dw_control::set_data_object(std::shared_ptr<const data_view_def> def) {
    if (!def) def = std::make_shared<data_view_def>();
    p_->teardown_presentation();
    p_->dddw.clear();
    p_->last_row = -1;
    dv_->set_def(std::move(def));
    p_->build_presentation();
}

std::string dw_control::data_object() const { return dv_->def().name; }

long dw_control::retrieve(const std::vector<value>& args) {
    // Text waiting for a row number would otherwise land in whatever row has that number after the
    // read.
    p_->pending.reset();
    return dv_->retrieve(args);
}

long dw_control::retrieve_in_pieces(const std::vector<value>& args) {
    p_->pending.reset();
    return dv_->retrieve_in_pieces(args);
}

std::vector<QWidget*> dw_control::tab_stops() const {
    if (p_->form) return p_->form->tab_stops();
    if (p_->grid && p_->grid->focusPolicy() != Qt::NoFocus) return {p_->grid};
    return {};
}

// Matters for the free form: a grid is the focus proxy and gets the focus directly. The form's
// current column is tried first, and if it cannot take the focus the first tab stop does.
void dw_control::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    if (!p_ || p_->closing_ || !p_->form) return;
    int c = p_->form->current_column();
    if (c < 0 || !p_->form->focus_column(c)) {
        std::vector<QWidget*> f = p_->form->tab_stops();
        if (!f.empty()) f.front()->setFocus(e->reason());
    }
}

long dw_control::get_row() const { return dv_->current_row(); }

bool dw_control::set_row(long row) {
    // a row that arrived needs no wait for the rest
    if (row < 1 || (row > dv_->rows_arrived() && row > dv_->row_count())) return false;
    // Setting the row that is already current counts as success but does not touch the buffers, so
    // no row change is reported.
    if (row != dv_->current_row()) dv_->set_current_row(row);
    return true;
}

void dw_control::scroll_to_row(long row) {
    if (dv_->row_count() == 0) return;
    // Out of range requests go to the nearest row: with 20 rows, 50 becomes 20 and -3 becomes 1.
    // An empty view returned earlier, since the clamp needs an upper limit of at least 1.
    row = std::clamp(row, 1L, dv_->row_count());
    set_row(row);
    if (p_->grid && p_->model) p_->grid->scrollTo(p_->model->index(int(row - 1), std::max(0, p_->grid->currentIndex().column())));
}

std::string dw_control::get_column_name() const {
    int c = p_->current_column();
    const data_view_def& d = dv_->def();
    return c >= 0 && c < int(d.columns.size()) ? d.columns[size_t(c)].name : std::string();
}

// Moves the input to a column, in the current row or, when there is none, in row 1. False means
// the column is unknown, not shown in the grid, or there is no row to stand on.
bool dw_control::set_column(std::string_view column) {
    const int c = dv_->def().column_index(column);
    if (c < 0) return false;
    if (p_->form) return p_->form->focus_column(c);
    if (p_->grid && p_->model) {
        int g = p_->model->column_of(column);
        if (g < 0) return false;
        long row = dv_->current_row();
        if (row < 1) row = dv_->rows_arrived() > 0 || dv_->row_count() > 0 ? 1 : 0;
        if (row == 0) return false;
        p_->grid->setCurrentIndex(p_->model->index(int(row - 1), g));
        return true;
    }
    return false;
}

// Looks for the most recent text first: the change being handled, then an open editor, then text
// waiting for this cell, and last the row's own value. Without a valid row or column it is empty.
std::string dw_control::get_text() const {
    if (p_->change.active) return p_->change.set_text.value_or(p_->change.typed);
    const int c = p_->current_column();
    long row = dv_->current_row();
    if (p_->form) {
        if (auto t = p_->form->editor_text()) return *t;
        row = p_->form->row();
    } else if (p_->delegate && p_->delegate->editor && p_->grid->currentIndex() == QModelIndex(p_->delegate->editor_index)) {
        return p_->delegate->text_of(p_->delegate->editor, p_->delegate->editor_index);
    } else if (p_->pending && p_->pending->row == row && p_->pending->column == c) {
        return p_->pending->text;
    }
    if (c < 0 || row < 1 || (row > dv_->rows_arrived() && row > dv_->row_count())) return {};
    return dv_->edit_text(row, dv_->def().columns[size_t(c)].name);
}

// Positions count from 1, and the result is the number of characters selected. With "12345", start
// 3 and length 10, the length becomes min(10, 5 - 2) = 3 and "345" is selected. In a grid this
// works for line edits; other editors give 0.
long dw_control::select_text(long start, long length) {
    if (start < 1 || length < 0) return 0;
    if (p_->form) return p_->form->select_editor_text(int(start - 1), int(std::min<long>(length, 1 << 30)));
    if (p_->delegate && p_->delegate->editor)
        if (auto* e = qobject_cast<QLineEdit*>(p_->delegate->editor.data())) {
            const long n = e->text().size();
            if (start - 1 > n) return 0;
            length = std::min(length, n - (start - 1));
            e->setSelection(int(start - 1), int(length));
            return length;
        }
    return 0;
}

void dw_control::set_text(std::string_view text) {
    const int c = p_->current_column();
    // Remembered for commit, which gives it to the row once the handler returns. The code then
    // goes on to the open editor too, so the screen shows the same text.
    if (p_->change.active && c == p_->change.column) p_->change.set_text = std::string(text);
    if (p_->form) {
        p_->form->set_editor_text(std::string(text));
        return;
    }
    if (p_->delegate && p_->delegate->editor) {
        p_->delegate->put_text(p_->delegate->editor, p_->delegate->editor_index, std::string(text));
        return;
    }
    // Inside a handler with no editor open, nothing is left waiting: commit has its own record of
    // the text for the changed column.
    if (p_->change.active) return;
    long row = dv_->current_row();
    // There is one such slot, so a second call for another cell replaces the first text. It
    // reaches the row at accept_text, or when the cell's editor is opened and committed.
    if (c >= 0 && row >= 1) p_->pending = impl::pending_t{row, c, std::string(text)};
}

// True means no text is left that the row did not take, which includes having nothing to accept. A
// value the handler put back counts as false, like a refusal.
bool dw_control::accept_text() {
    using outcome = dw_editing::outcome;
    if (p_->form) return p_->form->commit_current();
    if (p_->delegate && p_->delegate->editor) {
        auto o = p_->delegate->run(p_->delegate->editor, p_->delegate->editor_index);
        return o != outcome::refused && o != outcome::restored;
    }
    if (p_->pending) {
        impl::pending_t t = *p_->pending;
        // Emptied before the commit, because the change handler may itself call accept_text and
        // would commit the same text again. A refused text is therefore not kept for another try.
        p_->pending.reset();
        auto o = p_->commit(t.row, t.column, t.text);
        return o != outcome::refused && o != outcome::restored;
    }
    return true;
}

// Row 0 stands for all rows. This goes to the selection model directly, which works although the
// view's own selection mode is off, so highlighting stays in the hands of code.
void dw_control::select_row(long row, bool on) {
    if (!p_->grid || !p_->model) return;
    QItemSelectionModel* s = p_->grid->selectionModel();
    const int cols = p_->model->columnCount();
    if (cols == 0) return;
    if (row == 0) {
        if (!on) s->clearSelection();
        else if (p_->model->rowCount() > 0)
            s->select(QItemSelection(p_->model->index(0, 0), p_->model->index(p_->model->rowCount() - 1, cols - 1)),
                      QItemSelectionModel::Select);
        return;
    }
    if (row < 1 || row > p_->model->rowCount()) return;
    s->select(QItemSelection(p_->model->index(int(row - 1), 0), p_->model->index(int(row - 1), cols - 1)),
              on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

// Calls do not nest: one "on" ends any number of "off". Turning it on catches up on what was held
// back, the model's change signal, the footer's totals and the form's fields.
void dw_control::set_redraw(bool on) {
    if (p_->redraw == on) return;
    p_->redraw = on;
    if (p_->pres) p_->pres->setUpdatesEnabled(on);
    if (p_->model) p_->model->set_quiet(!on);
    if (on) {
        if (p_->footer) p_->footer->recompute();
        if (p_->form) p_->form->refresh();
        if (p_->pres) p_->pres->update();
    }
}

void dw_control::set_row_focus_indicator(bool on) {
    p_->row_marker = on;
    if (p_->grid) p_->grid->viewport()->update();
}

// The name is not checked against the definition, so a column can be locked before its data object
// is set. An editor already open stays open, but commit ignores its text while the lock holds.
void dw_control::lock_column(std::string_view column, bool is_locked) {
    if (is_locked) p_->locked.emplace(column);
    else if (auto it = p_->locked.find(column); it != p_->locked.end()) p_->locked.erase(it);
    if (p_->form) p_->form->refresh();
    if (p_->grid) p_->grid->viewport()->update();
}

bool dw_control::column_locked(std::string_view column) const { return p_->locked.count(column) > 0; }

// Unlike dddw_rows this creates the list without reading it, so the window can fill it first; rows
// found there later prevent the automatic read. The control owns the result, and it is gone after
// a change of data object.
data_view* dw_control::dddw_child(std::string_view column) {
    const int c = dv_->def().column_index(column);
    if (c < 0 || dv_->def().columns[size_t(c)].dddw.data_view.empty()) return nullptr;
    impl::dddw_rows_t& e = p_->dddw[c];
    if (!e.rows) {
        e.rows = std::make_unique<data_view>(dv_->def().columns[size_t(c)].dddw.data_view);
        e.rows->set_transaction(dv_->tx());
    }
    return e.rows.get();
}

}  // namespace otkup::host
