/*
 * Builds a set of child widgets from a data view definition's layout and shows a single row of the
 * data view in them. The constructor builds the widgets, starts observing the data view and then
 * fills them; later changes arrive through the observer calls, which repaint fields and texts.
 * Typing goes the other way: the event filter watches focus, keys and clicks, and commit_field
 * hands the text to the host, whose outcome decides whether the field keeps, restores or repaints
 * it. The host's commit runs outside code that may destroy the form, so callers check for that
 * before touching members again. The fields share current_ (the column being edited), and each
 * field's editing and pending flags tell whether its text is still to be offered to the row.
 */
#include "host/ui/dw_control/dw_freeform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "host/dataview/format.h"
#include "host/ui/dw_control/dv_model.h"
#include "host/ui/controls/layout_units.h"
#include "host/ui/frame/window.h"

namespace otkup::host {

namespace {

// A drop-down over another data view: its rows are read when the list first opens.
class dddw_combo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> before_popup;
    void showPopup() override {
        // Runs before the base class opens the list, so rows added here are already in it when it
        // shows.
        if (before_popup) before_popup();
        QComboBox::showPopup();
    }
};

// Vertical centring is common to all cases; alignments without a case of their own fall back to
// left.
Qt::Alignment qalign(report::align a) {
    switch (a) {
    case report::align::right: return Qt::AlignRight | Qt::AlignVCenter;
    case report::align::center: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

// "&Nalog:" shows as "Nalog:"; "&&" is a plain "&".
QString without_accelerator(const std::string& text) {
    QString out;
    QString in = qs(text);
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '&') {
            // The extra step skips the second "&", so "A&&B" gives "A&B"; a lone "&" is dropped,
            // also at the end of the text.
            if (i + 1 < in.size() && in[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += in[i];
    }
    return out;
}

// Colours of an item: what its expressions give for the row, else its own, else the form's.
void paint(QWidget* w, std::optional<report::rgb> fg, std::optional<report::rgb> bg) {
    // Starting from the parent's palette rather than the widget's own drops the colours of the
    // previous row when an expression gives none for this one.
    QPalette p = w->parentWidget() ? w->parentWidget()->palette() : QPalette();
    if (fg) {
        QColor c(fg->r, fg->g, fg->b);
        p.setColor(QPalette::WindowText, c);
        p.setColor(QPalette::Text, c);
        p.setColor(QPalette::ButtonText, c);
    }
    if (bg) {
        QColor c(bg->r, bg->g, bg->b);
        p.setColor(QPalette::Window, c);
        p.setColor(QPalette::Base, c);
    }
    // Without a background of its own the widget is not filled, so the form shows through.
    w->setAutoFillBackground(bg.has_value());
    w->setPalette(p);
}

// A colour equal to a default-built rgb counts as not set, and the item then takes the form's
// colour.
std::optional<report::rgb> own_color(const report::item& it) {
    return it.color != report::rgb{} ? std::optional(it.color) : std::nullopt;
}

// With a null ctx (while the form is being built, before a row is known) the expressions are
// skipped and just the item's fixed colours apply.
void paint_item(QWidget* w, const report::item& it, const row_ctx* ctx) {
    std::optional<report::rgb> fg, bg;
    if (ctx && it.color_expr) fg = it.color_expr(*ctx);
    if (ctx && it.background_expr) bg = it.background_expr(*ctx);
    paint(w, fg ? fg : own_color(it), bg ? bg : it.background);
}

// A form for a definition without a layout: labels on the left, fields on the right.
std::shared_ptr<report::layout> generated_layout(const data_view_def& d) {
    auto l = std::make_shared<report::layout>();
    report::band b;
    b.kind = report::band_kind::detail;
    // Rows are 96 units apart: the first visible column sits at y 24, the second at 120, and after
    // two of them the band height is 216 + 24 = 240. Hidden columns take no space and no tab
    // number.
    int y = 24, tab = 10;
    for (const column_def& c : d.columns) {
        if (!c.visible) continue;
        report::item label;
        label.kind = report::item_kind::text;
        label.text = c.header.empty() ? c.name : c.header;
        label.x = 24, label.y = y, label.width = 520, label.height = 64;
        label.alignment = report::align::right;
        report::item field;
        field.kind = report::item_kind::column;
        field.name = field.column = c.name;
        // Width is 34 units per character of column width, kept within 200 to 1400: a width of 10
        // gives 340, 3 gives 102 and so 200, 50 gives 1700 and so 1400. An unset width gives 400.
        field.x = 570, field.y = y, field.width = std::clamp(c.width > 0 ? c.width * 34 : 400, 200, 1400);
        field.height = 76;
        field.border = true;
        field.tab_order = tab;
        tab += 10;
        b.items.push_back(std::move(label));
        b.items.push_back(std::move(field));
        y += 96;
    }
    b.height = y + 24;
    l->bands.push_back(std::move(b));
    return l;
}

}  // namespace

// Ties one column to the widgets that edit it. `w` is the widget placed on the form and watched by
// the event filter; `edit` may be that same widget, the line inside a combo, or the hidden twin of
// `multi`. Check boxes and code lists have no `edit`, which is how the other methods tell them
// apart.
struct dw_freeform::field {
    enum class kind { line, check, codes, shown_codes, dddw };
    int column = -1;
    // Points into the layout held by def_ or generated_, so neither may be replaced while the
    // fields exist.
    const report::item* item = nullptr;
    kind k = kind::line;
    QWidget* w = nullptr;
    QLineEdit* edit = nullptr;       // line edits and the drop-down's own line
    // A text that wraps is edited on several lines (Ctrl+Enter breaks a line): this editor
    // shows it, `edit` (never shown) holds its text for the rest of the form.
    QPlainTextEdit* multi = nullptr;
    QComboBox* combo = nullptr;
    QCheckBox* check = nullptr;
    bool editing = false;            // shows the edit text: it has the focus
    bool pending = false;            // text set by code, not yet taken by the row
    std::string pending_text;        // for check boxes and code lists
    // Set once the rows have been obtained; an attempt that got none is repeated when the list
    // next opens.
    bool dddw_loaded = false;
};

namespace {
// A plain text item grows so that its text shows whole; framed or painted ones keep their box.
void fit_label(QLabel* lab, const report::item& it) {
    // The box is the geometry from the definition, kept as a property by add_text. Measuring from
    // it, not from the current geometry, lets a label shrink again when a shorter text follows a
    // long one.
    const QRect box = lab->property("otkup_box").toRect();
    if (!box.isValid()) return;
    if (it.border || it.background || it.background_expr || it.wrap) return;
    QRect r = units::fit_text(box, lab->font(), lab->text(), lab->alignment());
    // a text grown past the form's edge moves back inside it, as far as its own box allows
    auto* form = qobject_cast<dw_freeform*>(lab->parentWidget());
    // An edge of 0 means there is no known width to keep within, and the grown text stays where it
    // is.
    const int edge = form ? form->layout_size().width() : 0;
    // Applies just to text that grew to the right. With an edge of 600, a box at left 500 and a
    // text grown to 130 wide, right() is 629, so it moves left by 30 to 470. The shift is at most
    // the box's own left, so it does not pass the form's left side.
    if (edge > 0 && r.width() > box.width() && r.left() == box.left() && r.right() >= edge)
        r.translate(-std::min(r.right() + 1 - edge, box.left()), 0);
    lab->setGeometry(r);
}

// A drop-down widens to the right until its widest value shows beside the arrow.
// A mark it grows over (a "*" beside it) stays in front.
void fit_combo(QComboBox* c) {
    // The combo is only ever widened; a shorter text later does not narrow it again.
    const int more = units::combo_shortfall(*c);
    if (more <= 0) return;
    c->resize(c->width() + more, c->height());
    if (!c->parentWidget()) return;
    for (QLabel* l : c->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->geometry().intersects(c->geometry())) l->raise();
}
}  // namespace

dw_freeform::dw_freeform(data_view& dv, dw_editing& host, QWidget* parent)
    : QWidget(parent), dv_(dv), host_(host) {
    // The form itself takes no focus; it belongs to the fields, which get their policy in
    // refresh_field.
    setFocusPolicy(Qt::NoFocus);
    build();
    // Observing starts after build, so a notification finds the fields complete.
    dv_.add_observer(this);
    refresh();
}

dw_freeform::~dw_freeform() {
    // Set first, so that repaints, commits and filtered events arriving during teardown return at
    // once.
    dying_ = true;
    dv_.remove_observer(this);
    // Qt deletes the child widgets in the base destructor, after fields_ is gone, so the fields
    // must stop sending their events here before that.
    for (field& f : fields_) f.w->removeEventFilter(this);
}

// The row the form shows: the current one if it exists, else the first, and 0 only when there are
// no rows. With 3 rows and a current row of 5 it answers 1.
long dw_freeform::row() const {
    long r = dv_.current_row();
    if (r >= 1 && r <= dv_.row_count()) return r;
    return dv_.row_count() > 0 ? 1 : 0;
}

namespace {
// The items of every band, each with its band's top (bands stack down the form in the order the
// definition gives them), frames first so that they lie under the fields and texts; `height`:
// the bands' total.
std::vector<std::pair<const report::item*, int>> items_in_paint_order(const report::layout& l, int& height) {
    std::vector<std::pair<const report::item*, int>> items;
    int top = 0;
    for (const report::band& b : l.bands) {
        // An item starting at or below its band's bottom is left out, unless the band's height is
        // 0, in which case all its items are taken.
        for (const report::item& it : b.items)
            if (it.y < b.height || b.height == 0) items.push_back({&it, top});
        // Bands of height 100 and 400 give their items the tops 0 and 100, and a total height of
        // 500.
        top += b.height;
    }
    // Qt puts a later sibling above an earlier one, so the order of creation is the stacking
    // order. The stable sort keeps the definition's order among items of equal rank.
    auto order = [](const report::item* it) {
        switch (it->kind) {
        case report::item_kind::rectangle:
        case report::item_kind::round_rectangle: return 0;
        case report::item_kind::line: return 1;
        case report::item_kind::column: return 3;
        default: return 2;
        }
    };
    std::stable_sort(items.begin(), items.end(), [&](auto& a, auto& b) { return order(a.first) < order(b.first); });
    height = top;
    return items;
}
}  // namespace

void dw_freeform::build() {
    const report::layout& l = choose_layout();
    int height = 0, right = 0;
    for (auto [it, band_top] : items_in_paint_order(l, height)) {
        QRect r = units::rect_px(it->x, band_top + it->y, it->width, it->height);
        // QRect::right() is left + width - 1, hence the + 1 to get the width needed.
        right = std::max(right, r.right() + 1);
        switch (it->kind) {
        case report::item_kind::rectangle:
        case report::item_kind::round_rectangle: add_frame(*it, r); break;
        case report::item_kind::line: add_line(*it, band_top); break;
        case report::item_kind::text:
        case report::item_kind::computed: add_text(*it, r); break;
        case report::item_kind::column: add_field(*it, r); break;
        default:
            break;  // pictures and nested reports have no place on a screen form
        }
    }
    // Has to wait until all fields are added: it takes pointers to elements of fields_, which
    // would move if the vector grew.
    chain_tab_order();
    // The width comes from the items' right edges, the height from the bands, so empty space at
    // the bottom of a band is kept.
    canvas_size_ = QSize(right, units::y_px(height));
    resize(canvas_size_);
}

// Also stores the definition in def_ and a generated layout in generated_, which keeps alive the
// columns and items the widgets refer to. A layout without a detail band is replaced as a whole,
// its other bands included.
const report::layout& dw_freeform::choose_layout() {
    def_ = dv_.def_ptr();
    const report::layout* l = def_->layout.get();
    if (!l || !l->find(report::band_kind::detail)) {
        generated_ = generated_layout(*def_);
        l = generated_.get();
    }
    return *l;
}

void dw_freeform::add_frame(const report::item& it, const QRect& r) {
    QWidget* w;
    if (!it.text.empty()) {
        auto* g = new QGroupBox(without_accelerator(it.text), this);
        w = g;
    } else {
        auto* f = new QFrame(this);
        f->setFrameShape(QFrame::Box);
        w = f;
    }
    w->setFont(units::font(it.font));
    w->setGeometry(r);
    // Clicks inside the frame pass through it to whatever lies beneath.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Puts the frame below all siblings made so far, earlier frames included.
    w->lower();
}

void dw_freeform::add_line(const report::item& it, int band_top) {
    auto* f = new QFrame(this);
    // The ends may be given in either order: x 500 with x2 100 becomes left 100, width 400.
    QRect lr = units::rect_px(std::min(it.x, it.x2), band_top + std::min(it.y, it.y2), std::abs(it.x2 - it.x),
                              std::abs(it.y2 - it.y));
    // The longer side decides the direction, and a tie counts as horizontal; the line is then
    // drawn 2 pixels thick whatever its other extent.
    bool across = lr.width() >= lr.height();
    f->setFrameShape(across ? QFrame::HLine : QFrame::VLine);
    f->setFrameShadow(QFrame::Plain);
    f->setGeometry(across ? QRect(lr.left(), lr.top(), lr.width(), 2) : QRect(lr.left(), lr.top(), 2, lr.height()));
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void dw_freeform::add_text(const report::item& it, const QRect& r) {
    auto* lab = new QLabel(this);
    lab->setGeometry(r);
    lab->setFont(units::font(it.font));
    lab->setAlignment(qalign(it.alignment));
    lab->setWordWrap(it.wrap);
    if (it.border) lab->setFrameShape(QFrame::Panel), lab->setFrameShadow(QFrame::Sunken);
    if (own_color(it) || it.background) paint_item(lab, it, nullptr);
    // A computed item stays empty here; refresh_texts fills it for the row.
    if (it.kind == report::item_kind::text) lab->setText(without_accelerator(it.text));
    // Must be set before fit_label, which does nothing without it.
    lab->setProperty("otkup_box", r);
    if (!it.tooltip.empty()) lab->setToolTip(qs(it.tooltip));
    fit_label(lab, it);
    // Lets a click on a text reach the host too, reported with column -1.
    lab->installEventFilter(this);
    // Keeps the labels that can change with the row; the others are finished here and not looked
    // at again by refresh_texts.
    if (it.kind == report::item_kind::computed || it.visible || it.color_expr || it.background_expr)
        texts_.push_back({lab, &it});
}

void dw_freeform::add_field(const report::item& it, const QRect& r) {
    // An item without a column name is matched by its own name. When the definition has no such
    // column, no widget is made.
    int ci = def_->column_index(it.column.empty() ? it.name : it.column);
    if (ci < 0) return;
    const column_def& c = def_->columns[size_t(ci)];
    field f;
    f.column = ci;
    f.item = &it;
    make_editor(f, c, it);
    if (f.edit && !f.multi) f.edit->setAlignment(qalign(it.alignment));
    f.w->setObjectName(qs(c.name));
    f.w->setGeometry(r);
    f.w->setFont(units::font(it.font));
    if (QComboBox* combo = f.combo) {
        fit_combo(combo);
        // The width is measured again whenever the shown text changes. The combo is the context
        // object, so the connection ends with it.
        connect(combo, &QComboBox::currentTextChanged, combo, [combo] { fit_combo(combo); });
        if (f.edit) connect(f.edit, &QLineEdit::textChanged, combo, [combo] { fit_combo(combo); });
    }
    if (own_color(it) || it.background) paint_item(f.w, it, nullptr);
    f.w->installEventFilter(this);
    fields_.push_back(std::move(f));
}

// The editor a column's field takes: a check box, a list of codes, a drop-down over another
// data view, a text on several lines, or a line.
void dw_freeform::make_editor(field& f, const column_def& c, const report::item& it) {
    // Decided once from the definition. A lock set later does not change the kind of editor;
    // refresh_field then makes it read-only or disabled.
    const bool can_enter = it.tab_order > 0 && !it.protect;
    // Two codes are needed because the first stands for checked and the second for unchecked.
    // Columns with codes that cannot be entered show the code's display text in a line instead of
    // a list.
    if (c.check_box && c.codes.size() >= 2) make_check_box(f, c, it);
    else if (!c.codes.empty() && can_enter) make_code_list(f, c);
    else if (!c.dddw.data_view.empty() && can_enter) make_drop_down(f);
    else if (it.wrap && c.type == col_type::text && c.codes.empty()) make_text_box(f, it, can_enter);
    else {
        f.k = c.codes.empty() ? field::kind::line : field::kind::shown_codes;
        f.edit = new QLineEdit(this);
        f.edit->setFrame(it.border || can_enter);
        f.w = f.edit;
    }
}

void dw_freeform::make_check_box(field& f, const column_def& c, const report::item& it) {
    const int ci = f.column;
    f.k = field::kind::check;
    f.check = new QCheckBox(without_accelerator(it.text.empty() ? c.header : it.text), this);
    f.w = f.check;
    // clicked comes from the user and not from setChecked, so a repaint does not commit. The field
    // is looked up by column because `f` is still a local of add_field here and is moved into
    // fields_ afterwards.
    connect(f.check, &QCheckBox::clicked, this, [this, ci](bool on) {
        for (field& g : fields_)
            if (g.column == ci) {
                const column_def& cc = def_->columns[size_t(ci)];
                g.pending = true;
                g.pending_text = code_text(cc.codes[on ? 0 : 1].data);
                commit_field(g);
                // The commit may have destroyed the form, so the loop must not go on to the next
                // field.
                break;
            }
    });
}

void dw_freeform::make_code_list(field& f, const column_def& c) {
    const int ci = f.column;
    f.k = field::kind::codes;
    f.combo = new QComboBox(this);
    for (const code_item& k : c.codes) f.combo->addItem(qs(k.display));
    f.w = f.combo;
    connect(f.combo, &QComboBox::activated, this, [this, ci](int i) {
        for (field& g : fields_)
            if (g.column == ci && i >= 0 && i < int(def_->columns[size_t(ci)].codes.size())) {
                g.pending = true;
                // The list offers its display text to the commit, whereas the check box offers the
                // code's data.
                g.pending_text = def_->columns[size_t(ci)].codes[size_t(i)].display;
                commit_field(g);
                break;
            }
    });
}

void dw_freeform::make_drop_down(field& f) {
    const int ci = f.column;
    f.k = field::kind::dddw;
    auto* combo = new dddw_combo(this);
    combo->setEditable(true);
    // Typed text that is not in the list stays in the line and is not added as an entry; without a
    // completer it is not altered while typing either.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->before_popup = [this, ci] {
        for (field& g : fields_)
            if (g.column == ci) load_dddw(g);
    };
    f.combo = combo;
    f.edit = combo->lineEdit();
    f.w = combo;
    connect(combo, &QComboBox::activated, this, [this, ci](int i) {
        data_view* rows = host_.dddw_rows(ci);
        const column_def& cc = def_->columns[size_t(ci)];
        // The list can be used only as far as the rows behind it still reach.
        if (!rows || i < 0 || i >= rows->row_count()) return;
        for (field& g : fields_)
            if (g.column == ci) {
                // Replaces the display text that Qt put in the line with the code from the data
                // column, which is what gets committed. List indexes start at 0 and rows at 1, so
                // entry 0 reads row 1.
                g.edit->setText(qs(code_text(rows->get_item(i + 1, cc.dddw.data_column))));
                // Without this, commit_field would take a field that is not being edited as having
                // nothing to offer.
                g.editing = true;
                commit_field(g);
                break;
            }
    });
}

void dw_freeform::make_text_box(field& f, const report::item& it, bool can_enter) {
    f.k = field::kind::line;
    f.edit = new QLineEdit(this);
    f.edit->hide();
    f.multi = new QPlainTextEdit(this);
    f.multi->setTabChangesFocus(true);
    if (!(it.border || can_enter)) f.multi->setFrameShape(QFrame::NoFrame);
    QLineEdit* line = f.edit;
    QPlainTextEdit* multi = f.multi;
    connect(multi, &QPlainTextEdit::textChanged, line, [line, multi] {
        // The comparisons on both sides end the exchange: once the texts are equal, neither editor
        // sets the other again.
        if (line->text() == multi->toPlainText()) return;
        line->setText(multi->toPlainText());
        // setText clears the modified flag; it is set again because refresh_field relies on it to
        // recognise typing.
        line->setModified(true);
    });
    connect(line, &QLineEdit::textChanged, multi, [multi](const QString& t) {
        if (multi->toPlainText() != t) multi->setPlainText(t);
    });
    f.w = f.multi;
}

// Tab order as the definition numbers it.
void dw_freeform::chain_tab_order() {
    std::vector<field*> tabbed;
    for (field& f : fields_)
        if (f.item->tab_order > 0) tabbed.push_back(&f);
    // Fields with equal numbers keep the order in which they were added.
    std::stable_sort(tabbed.begin(), tabbed.end(), [](field* a, field* b) { return a->item->tab_order < b->item->tab_order; });
    for (size_t i = 1; i < tabbed.size(); ++i) setTabOrder(tabbed[i - 1]->w, tabbed[i]->w);
    for (field* f : tabbed) tab_chain_.push_back(f->column);
    // Gives the text methods a column to work on before any field has had the focus.
    if (!tab_chain_.empty()) current_ = tab_chain_.front();
}

// Null for labels, which are watched as well; the event filter then has no field to work with.
dw_freeform::field* dw_freeform::field_of(QObject* o) {
    for (field& f : fields_)
        if (f.w == o) return &f;
    return nullptr;
}

QWidget* dw_freeform::editor_of(std::string_view column) const {
    int ci = def_->column_index(column);
    for (const field& f : fields_)
        if (f.column == ci) return f.w;
    return nullptr;
}

void dw_freeform::refresh() {
    if (dying_) return;
    for (field& f : fields_) refresh_field(f);
    refresh_texts();
    // Set after the fields are done: refresh_field compares it with the new row to tell a repaint
    // of the same row from a move to another.
    shown_row_ = row();
}

void dw_freeform::refresh_field(field& f) {
    const long r = row();
    const column_def& c = def_->columns[size_t(f.column)];
    // Asked anew at each repaint, so a change in what the host lets the user enter shows up here.
    const bool enter = r > 0 && host_.enterable(f.column, f.item);
    f.w->setFocusPolicy(enter ? Qt::StrongFocus : Qt::NoFocus);
    if (r == 0) f.editing = f.pending = false;
    // Typing not yet taken survives a repaint of the same row (a lock, a row added elsewhere).
    const bool typing = f.edit && f.editing && f.edit->isModified() && r == shown_row_;
    const value v = r > 0 ? dv_.get_item(r, f.column) : value();
    switch (f.k) {
    case field::kind::line:
    case field::kind::dddw:
        f.edit->setReadOnly(!enter);
        if (f.multi) f.multi->setReadOnly(!enter);
        if (f.combo) f.combo->setEnabled(enter || r == 0);
        if (!f.pending && !typing) {
            // A field in edit shows the text to be edited, any other the formatted text. Text that
            // is pending or being typed is left alone.
            f.edit->setText(r == 0 ? QString() : qs(f.editing ? dv_.edit_text(r, c.name) : dv_.display_text(r, c.name)));
            f.edit->setCursorPosition(0);
        }
        break;
    case field::kind::shown_codes:
        f.edit->setReadOnly(true);
        // A value matching none of the codes is shown as the column's ordinary display text.
        f.edit->setText(r == 0 ? QString() : qs(code_display(c, v).value_or(dv_.display_text(r, c.name))));
        f.edit->setCursorPosition(0);
        break;
    case field::kind::check:
        f.check->setEnabled(enter);
        // Checked only when the value matches the first code; anything else shows as unchecked.
        f.check->setChecked(r > 0 && same_code(v, c.codes[0].data));
        f.pending = false;
        break;
    case field::kind::codes: {
        f.combo->setEnabled(enter);
        // Stays -1, an empty box, when no code matches. With codes A, B, C and value B it becomes
        // 1; if a code occurs twice, the last one is selected.
        int at = -1;
        for (size_t i = 0; i < c.codes.size(); ++i)
            if (same_code(v, c.codes[i].data)) at = int(i);
        f.combo->setCurrentIndex(r == 0 ? -1 : at);
        f.pending = false;
        break;
    }
    }
    if (f.item->visible || f.item->color_expr || f.item->background_expr) {
        // The expressions need a row to work on, so an empty form keeps its last visibility and
        // colours.
        if (r > 0) {
            row_ctx ctx(dv_, r);
            if (f.item->visible) f.w->setVisible(f.item->visible(ctx));
            if (f.item->color_expr || f.item->background_expr) paint_item(f.w, *f.item, &ctx);
        }
    }
}

void dw_freeform::refresh_texts() {
    const long r = row();
    for (label_item& t : texts_) {
        const report::item& it = *t.item;
        row_ctx ctx(dv_, r);
        if (it.visible) t.label->setVisible(r > 0 && it.visible(ctx));
        if (it.kind == report::item_kind::computed) {
            std::string text;
            // An item with an expression is computed even without a row, while one that names a
            // column stays blank then.
            if (r > 0 || it.expr) {
                std::string fmt = it.format_expr ? it.format_expr(ctx) : it.format;
                if (it.expr) {
                    value v = it.expr(ctx);
                    // The value's own type picks the formatting: a date is tested first, then a
                    // number, and the rest is text.
                    col_type t = v.as_date() ? col_type::date : v.number() ? col_type::number : col_type::text;
                    text = format_value(v, t, fmt);
                } else if (r > 0) {
                    text = dv_.display_text(r, it.column.empty() ? it.name : it.column);
                }
            }
            t.label->setText(qs(text));
            fit_label(t.label, it);
        }
        if (r > 0 && (it.color_expr || it.background_expr)) paint_item(t.label, it, &ctx);
    }
}

void dw_freeform::show_edit_text(field& f) {
    const long r = row();
    // Text set by code and not yet committed must not be overwritten by the row's value.
    if (r == 0 || f.pending || !f.edit) return;
    f.edit->setText(qs(dv_.edit_text(r, def_->columns[size_t(f.column)].name)));
}

// False when there is no row, the column has no field here, or the field cannot be entered at the
// moment.
bool dw_freeform::focus_column(int column) {
    for (field& f : fields_) {
        if (f.column != column) continue;
        if (row() == 0 || !host_.enterable(f.column, f.item) || !f.w->isEnabled()) return false;
        current_ = column;
        host_.item_focus(row(), column);
        f.w->setFocus(Qt::OtherFocusReason);
        // The focus event normally starts the edit in eventFilter. If none arrives during
        // setFocus, as in a window that is not active, the edit is started here.
        if (!f.editing) {
            f.editing = true;
            show_edit_text(f);
        }
        // the form's own move (after a check, a refusal): what is typed next replaces the text
        select_whole(f);
        return true;
    }
    return false;
}

// Empty when the current field is neither being edited nor holding text set by code, so there is
// nothing to take from the editor.
std::optional<std::string> dw_freeform::editor_text() const {
    for (const field& f : fields_) {
        if (f.column != current_) continue;
        if (f.edit && (f.editing || f.pending)) return f.edit->text().toStdString();
        if (f.pending) return f.pending_text;
    }
    return std::nullopt;
}

// Does not commit. The pending flag protects the text from repaints and makes the next
// commit_field offer it even without the focus.
void dw_freeform::set_editor_text(const std::string& text) {
    for (field& f : fields_) {
        if (f.column != current_) continue;
        f.pending = true;
        if (f.edit) f.edit->setText(qs(text));
        else f.pending_text = text;
    }
}

// `start` counts from 0 here, unlike in the control's select_text, where the first character is 1.
int dw_freeform::select_editor_text(int start, int length) {
    for (field& f : fields_) {
        if (f.column != current_ || !f.edit) continue;
        const int n = int(f.edit->text().size());
        if (start < 0 || start > n || length < 0) return 0;
        // Cuts the length to what is left: in "12345", start 3 and length 10 select 2 characters,
        // and start 5 selects none.
        length = std::min(length, n - start);
        f.edit->setSelection(start, length);
        if (f.multi) {
            // The line is hidden when there is a multi-line editor, so the visible one needs the
            // same selection.
            QTextCursor c = f.multi->textCursor();
            c.setPosition(start);
            c.setPosition(start + length, QTextCursor::KeepAnchor);
            f.multi->setTextCursor(c);
        }
        return length;
    }
    return 0;
}

bool dw_freeform::commit_current() {
    for (field& f : fields_)
        if (f.column == current_) {
            auto o = commit_field(f);
            // taken_stay counts as success: the row has the value, only the move to another field
            // is held back. A column without a field also succeeds, having nothing to commit.
            return o != dw_editing::outcome::refused && o != dw_editing::outcome::restored;
        }
    return true;
}

// Offers the field's text to the host and brings the field in line with the outcome. Answers
// unchanged when there is nothing to offer or a commit is already running.
dw_editing::outcome dw_freeform::commit_field(field& f) {
    using outcome = dw_editing::outcome;
    const long r = row();
    // The host's commit can move the focus, and the resulting FocusOut would come back here;
    // committing_ stops that second commit.
    if (committing_ || dying_ || host_.closing() || r == 0) return outcome::unchanged;
    std::string text;
    if (f.edit) {
        if (!f.editing && !f.pending) return outcome::unchanged;
        text = f.edit->text().toStdString();
    } else {
        if (!f.pending) return outcome::unchanged;
        text = f.pending_text;
    }
    committing_ = true;
    QPointer<dw_freeform> alive(this);
    outcome o = host_.commit(r, f.column, text);
    // If the form is gone, `f` and the members are gone with it, so just the local outcome may be
    // used.
    if (!alive) return o;
    committing_ = false;
    switch (o) {
    case outcome::unchanged:
    case outcome::taken:
    case outcome::taken_stay:
        f.pending = false;
        // the field shows what the row took (a check may have put another code there), so
        // leaving it does not offer the typed text a second time
        if (f.edit && f.editing) show_edit_text(f);
        else if (f.edit) refresh_field(f);
        break;
    case outcome::refused:
        // The typed text stays for the user to put right; the row keeps its value.
        if (f.edit) f.edit->selectAll();
        else f.pending = false, refresh_field(f);
        break;
    case outcome::restored:
        f.pending = false;
        if (f.edit) show_edit_text(f);
        else refresh_field(f);
        break;
    }
    return o;
}

bool dw_freeform::eventFilter(QObject* o, QEvent* e) {
    if (dying_ || host_.closing()) return false;
    using outcome = dw_editing::outcome;
    field* f = field_of(o);
    const long r = row();
    switch (e->type()) {
    case QEvent::FocusIn:
        if (!f) break;
        // Moved before the host is told, so that a handler asking for the current field gets the
        // new one.
        current_ = f->column;
        host_.item_focus(r, f->column);
        // A field returning from a popup or message box is still in edit; its text and selection
        // are left as they were.
        if (!f->editing) {
            f->editing = true;
            show_edit_text(*f);
            // entered by the keyboard or by the form: typing replaces the text; a click
            // places the caret where it falls
            if (static_cast<QFocusEvent*>(e)->reason() != Qt::MouseFocusReason) select_whole(*f);
        }
        break;
    case QEvent::FocusOut: {
        if (!f) break;
        auto reason = static_cast<QFocusEvent*>(e)->reason();
        // A message box or a popup takes the focus for a moment: the field stays in edit.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
        if (!f->w->isVisible()) break;  // the window is closing
        QPointer<dw_freeform> alive(this);
        outcome res = commit_field(*f);
        if (!alive) return true;  // the item change closed the window
        if (res == outcome::refused || res == outcome::restored) {
            QPointer<QWidget> w = f->w;
            // Qt is still in the middle of moving the focus, so it is taken back once control
            // returns to the event loop. The timer dies with the form, and the pointer guards
            // against a field that is gone.
            QTimer::singleShot(0, this, [w] {
                if (w) w->setFocus(Qt::OtherFocusReason);
            });
        } else {
            f->editing = false;
            refresh_field(*f);
        }
        break;
    }
    case QEvent::KeyPress: {
        if (!f) break;
        auto* k = static_cast<QKeyEvent*>(e);
        switch (k->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            QPointer<dw_freeform> alive(this);
            outcome res = commit_field(*f);
            if (!alive) return true;
            // Eating the key keeps the focus in the field. taken_stay matters here for Tab;
            // leaving by a click is not held back by it.
            if (res == outcome::refused || res == outcome::restored || res == outcome::taken_stay) return true;
            const bool back = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
            // The window's tab order: the form's fields, then the window's other controls.
            if (host::window* win = window_of(this)) {
                // unless the item change itself moved the focus within the window
                QWidget* now = QApplication::focusWidget();
                QWidget* top = win->widget();
                // Tab moves on when the focus is nowhere, outside this window or still in the
                // field; anywhere else in the window it stays where the handler put it.
                if (!now || !top || !top->isAncestorOf(now) || now == f->w || f->w->isAncestorOf(now))
                    win->tab_move(f->w, !back);
                return true;
            }
            // a form on its own goes round its fields, as the definition numbers them
            if (int next = next_in_tab_order(f->column, back); next >= 0 && next != f->column) focus_column(next);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (f->multi && (k->modifiers() & Qt::ControlModifier)) {
                if (!f->multi->isReadOnly()) f->multi->insertPlainText(QStringLiteral("\n"));
                return true;
            }
            commit_field(*f);  // the field may be gone after it: touch nothing
            return true;
        case Qt::Key_Escape:
            // Discards the typing, shows the row's value again and eats the key, so while a text
            // field is in edit Escape gets no further.
            if (f->edit && (f->editing || f->pending)) {
                f->pending = false;
                show_edit_text(*f);
                return true;
            }
            break;
        case Qt::Key_Down: {
            // The handler may destroy the widget; then the event must not be passed on to it.
            // Otherwise Down still does its normal work there.
            QPointer<QObject> target(o);
            host_.downkey();
            if (!target) return true;
            break;
        }
        default:
            break;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        QPointer<QObject> target(o);
        host_.clicked(r, f ? f->column : -1, e->type() == QEvent::MouseButtonDblClick);
        if (!target) return true;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(o, e);
}

// Lists the fields that can be entered now, in tab order; an empty form has none.
std::vector<QWidget*> dw_freeform::tab_stops() const {
    std::vector<QWidget*> out;
    if (row() == 0) return out;
    for (int column : tab_chain_)
        for (const field& f : fields_)
            if (f.column == column && !f.w->isHidden() && f.w->isEnabled() && host_.enterable(f.column, f.item))
                out.push_back(f.w);
    return out;
}

void dw_freeform::select_whole(field& f) {
    if (f.multi) f.multi->selectAll();
    else if (f.edit) f.edit->selectAll();
}

// Finds the next field that can be entered, wrapping round at the ends, or -1 if there is none. It
// may answer the starting column itself, as the last step returns to it.
int dw_freeform::next_in_tab_order(int column, bool back) const {
    const int n = int(tab_chain_.size());
    auto at = std::find(tab_chain_.begin(), tab_chain_.end(), column);
    // For a column outside the chain the start is chosen so that the first step lands on the first
    // field going forward, or the last going back.
    int start = at == tab_chain_.end() ? (back ? 0 : n - 1) : int(at - tab_chain_.begin());
    for (int step = 1; step <= n; ++step) {
        // Adding n keeps the index positive: with 4 fields, going back from 0 gives -1 + 4 = 3,
        // and going forward from 3 gives 4, which wraps to 0.
        int i = ((start + (back ? -step : step)) % n + n) % n;
        for (const field& f : fields_)
            if (f.column == tab_chain_[size_t(i)] && !f.w->isHidden() && f.w->isEnabled() &&
                host_.enterable(f.column, f.item))
                return f.column;
    }
    return -1;
}

void dw_freeform::load_dddw(field& f) {
    if (f.dddw_loaded) return;
    data_view* rows = host_.dddw_rows(f.column);
    if (!rows) return;
    f.dddw_loaded = true;
    const column_def& c = def_->columns[size_t(f.column)];
    // Filling the list and resetting its index change the line's text, so it is saved here and put
    // back at the end.
    const QString keep = f.edit->text();
    // Keeps the combo's own signals quiet while it is filled; the width is therefore fitted
    // explicitly afterwards.
    QSignalBlocker block(f.combo);
    f.combo->clear();
    const long n = rows->row_count();
    for (long i = 1; i <= n; ++i) f.combo->addItem(qs(rows->display_text(i, c.dddw.display_column)));
    f.combo->setCurrentIndex(-1);
    f.edit->setText(keep);
    fit_combo(f.combo);
}

void dw_freeform::dv_reset() {
    if (dv_.def_ptr() != def_) return;  // the control builds a new form for a new definition
    // Text set for the old rows must not be committed to the new ones.
    for (field& f : fields_) f.pending = false;
    refresh();
}

void dw_freeform::dv_item_changed(long row_changed, int column) {
    // Changes to rows that are not on the form need no repaint.
    if (dying_ || row_changed != row()) return;
    for (field& f : fields_) {
        // A field being typed in keeps the typed text unless its own column changed.
        if (f.editing && f.column != column) continue;
        if (f.column == column) f.pending = false;
        refresh_field(f);
    }
    // Computed texts are given the whole row, so a change in one column may alter them even if no
    // field shows it.
    refresh_texts();
}

}  // namespace otkup::host
