/*
 * Wraps Qt widgets as named controls placed in layout units, and builds a window's controls from a
 * list of definitions. The control base keeps the name, the box in layout units and a focus
 * watcher, while the concrete widgets turn Qt signals into on_... callbacks. Text set by the
 * program, and a list item set through select_item, stay silent by way of last_text_, dirty_ or
 * quiet_; press, choose_item and select_tab do reach the callbacks. Item and tab indexes count
 * from 1 for callers and from 0 towards Qt, with 0 meaning none. Definitions are built in order,
 * so a parent must come before the controls it holds.
 */
#include "host/ui/controls/controls.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QListWidget>
#include <QPixmap>
#include <QShowEvent>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "host/dataview/collation.h"
#include "host/db/parse.h"
#include "host/ui/dw_control/d_grid.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/controls/layout_units.h"
#include "host/ui/frame/settings.h"
#include "host/ui/frame/window.h"

namespace otkup::host {

// Both directions use UTF-8. The length is passed along, so the view needs no terminating zero.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string us(const QString& s) { return s.toStdString(); }

// ---------------------------------------------------------------------------------------------

class control::focus_watch : public QObject {
public:
    // The watcher is a child of the control's widget, so Qt deletes it together with that widget;
    // c_ only points back and owns nothing.
    explicit focus_watch(control* c) : QObject(c->self()), c_(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusIn) {
            if (c_->on_getfocus) c_->on_getfocus();
        } else if (e->type() == QEvent::FocusOut) {
            auto* fe = static_cast<QFocusEvent*>(e);
            // a popup of our own (a drop-down's list) is not leaving the control
            if (fe->reason() != Qt::PopupFocusReason && c_->on_losefocus) c_->on_losefocus();
        }
        // False lets the event go on to the widget, which still has to draw its own focus and
        // cursor; true would swallow it.
        return false;
    }

private:
    control* c_;
};

// self must already be a constructed widget, because its name, event filter and font are set right
// here.
control::control(QWidget* self, std::string name) : self_(self), name_(std::move(name)) {
    self_->setObjectName(qs(name_));
    watch_ = new focus_watch(this);
    self_->installEventFilter(watch_);
    self_->setFont(units::font({"Arial", 10}));
}

control::~control() = default;

// The box is remembered in layout units, so move_to and resize_to start from the values once given
// and not from pixels that were rounded or widened later. placed() then lets a control adjust the
// geometry just set.
void control::place(int x, int y, int width, int height) {
    x_ = x;
    y_ = y;
    w_ = width;
    h_ = height;
    self_->setGeometry(units::rect_px(x, y, width, height));
    placed();
}
void control::move_to(int x, int y) { place(x, y, w_, h_); }
void control::resize_to(int width, int height) { place(x_, y_, width, height); }

void control::set_visible(bool on) { self_->setHidden(!on); }
// Reads the control's own hidden flag, so a control inside a window that is not shown yet still
// counts as visible.
bool control::visible() const { return !self_->isHidden(); }
void control::set_enabled(bool on) { self_->setEnabled(on); }
// The attribute is set only by disabling this widget itself. A control whose parent is disabled
// therefore still answers true here, where isEnabled() would answer false.
bool control::enabled() const { return !self_->testAttribute(Qt::WA_ForceDisabled); }
void control::set_font(const report::font_def& f) {
    self_->setFont(units::font(f));
    // A new font changes the size the text needs, so the control gets the chance to fit itself
    // again.
    placed();
}
void control::set_focus() { self_->setFocus(Qt::OtherFocusReason); }
// For controls made of several widgets: focus events go to the inner widget, and the filter on the
// outer one would miss them.
void control::watch_focus_of(QWidget* inner) {
    if (inner) inner->installEventFilter(watch_);
}

// ---------------------------------------------------------------------------------------------

button::button(QWidget* parent, std::string name) : QPushButton(parent), control(this, std::move(name)) {
    // In a dialog an auto-default button would become the default on getting focus and answer the
    // Enter key.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (on_clicked) on_clicked();
    });
}
std::string button::get_text() const { return us(text()); }
void button::set_text(std::string_view t) { setText(qs(t)); }
void button::set_cancel(bool on) { setProperty("otkup_cancel", on); }
// Goes through click(), so on_clicked runs as for a mouse click, and nothing happens while the
// button is disabled.
void button::press() { click(); }

picture_button::picture_button(QWidget* parent, std::string name) : button(parent, std::move(name)) {}
// A picture that cannot be loaded leaves the button as it was. The icon is limited to the button's
// present size, each side by itself (32x32 on a button of 20x40 gives 20x32), so the button must
// be placed before this is called.
void picture_button::set_picture(std::string_view file) {
    QPixmap p(qs(file));
    if (!p.isNull()) {
        setIcon(QIcon(p));
        setIconSize(p.size().boundedTo(size()));
    }
}

// ---------------------------------------------------------------------------------------------

static_text::static_text(QWidget* parent, std::string name) : QLabel(parent), control(this, std::move(name)) {
    // Texts hold data, so a "<" in them has to show as typed instead of being taken for rich text.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}
std::string static_text::get_text() const { return us(text()); }
void static_text::set_text(std::string_view t) {
    setText(qs(t));
    placed();
}
// Fits the label to its text, starting from the remembered box each time so that repeated calls do
// not add up. With a border, a filled background or word wrap the box itself matters and stays as
// laid out, which is why build_controls sets the border before it places the label.
void static_text::placed() {
    if (frameShape() != QFrame::NoFrame || autoFillBackground() || wordWrap()) return;
    setGeometry(units::fit_text(units::rect_px(x_lu(), y_lu(), width_lu(), height_lu()), font(), text(), alignment()));
}
// Without a background the label's present one is left alone. Filling has to be switched on as
// well, since a label does not paint its Window colour by itself.
void static_text::set_colors(report::rgb text, std::optional<report::rgb> background) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(text.r, text.g, text.b));
    if (background) {
        p.setColor(QPalette::Window, QColor(background->r, background->g, background->b));
        setAutoFillBackground(true);
    }
    setPalette(p);
}
void static_text::set_border(bool on) { setFrameStyle(on ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame); }
void static_text::set_alignment(report::align a) {
    Qt::Alignment h = a == report::align::center ? Qt::AlignHCenter
                      : a == report::align::right ? Qt::AlignRight
                                                  : Qt::AlignLeft;
    setAlignment(h | Qt::AlignVCenter);
    placed();
}
// Fires on the press, not on the release, and for whichever mouse button was used.
void static_text::mousePressEvent(QMouseEvent* e) {
    QLabel::mousePressEvent(e);
    if (on_clicked) on_clicked();
}

// ---------------------------------------------------------------------------------------------

namespace {

// A mask with day and year letters in either case and no digit place: "dd.mm.yy" is a date,
// "##.##.##" is not.
bool looks_like_date_mask(std::string_view m) {
    std::string l;
    for (char c : m) l += char(std::tolower(static_cast<unsigned char>(c)));
    return l.find("dd") != std::string::npos && l.find("yy") != std::string::npos && l.find('#') == std::string::npos;
}

// "dd.mm.yy" (masks write the month in lower case) -> "dd.MM.yy"
std::string date_pattern_of_mask(std::string_view m) {
    std::string p;
    for (char c : m) {
        char l = char(std::tolower(static_cast<unsigned char>(c)));
        p += l == 'm' ? 'M' : l;
    }
    return p;
}

// Turns a mask into the pattern typing is checked against. A mask made only of # 0 , . - and
// blanks, with at least one comma or point, is a number and is checked loosely: "###,##0.00" has
// 10 characters and allows an optional minus and up to 11 digits, commas or points. Other masks
// are matched place by place, so "##-a" becomes two digits, a dash and one letter or digit.
QRegularExpression regex_of_mask(std::string_view m) {
    bool number = m.find_first_of("#0") != std::string_view::npos &&
                  m.find_first_not_of("#0,. -") == std::string_view::npos &&
                  m.find_first_of(",.") != std::string_view::npos;
    if (number) {
        return QRegularExpression(QString("^-?[0-9.,]{0,%1}$").arg(int(m.size()) + 1));
    }
    QString re = "^";
    for (char c : m) {
        switch (c) {
        case '#': re += "[0-9]"; break;
        case 'a': re += "[\\p{L}\\p{N}]"; break;
        case '!':
        case '^':
        case 'x': re += "."; break;
        // Other characters stand for themselves; escaping keeps a point or a parenthesis from
        // acting as pattern syntax.
        default: re += QRegularExpression::escape(QString(QChar(c)));
        }
    }
    re += "$";
    return QRegularExpression(re);
}

}  // namespace

edit_mask::edit_mask(QWidget* parent, std::string name) : QLineEdit(parent), control(this, std::move(name)) {
    connect(this, &QLineEdit::editingFinished, this, [this] { finish_editing(); });
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        // A mask of nothing but "!" means upper case. textEdited comes only from typing, so the
        // setText below does not start this handler again; it does move the cursor to the end,
        // hence the saved position.
        if (!mask_.empty() && mask_.find_first_not_of('!') == std::string::npos && t != t.toUpper()) {
            int pos = cursorPosition();
            setText(t.toUpper());
            setCursorPosition(pos);
        }
    });
}

// The word "date" takes the workstation's format, a date-like mask brings its own, an empty mask
// lifts the check, and anything else goes through regex_of_mask. 32767 is the usual length limit
// of a QLineEdit.
void edit_mask::set_mask(std::string_view m) {
    mask_ = std::string(m);
    if (m == "date") {
        set_date_mask();
        return;
    }
    date_mask_ = looks_like_date_mask(m);
    if (date_mask_) {
        set_date_mask(date_pattern_of_mask(m));
        mask_ = std::string(m);
        return;
    }
    setValidator(m.empty() ? nullptr : new QRegularExpressionValidator(regex_of_mask(m), this));
    setMaxLength(m.empty() ? 32767 : int(m.size()) + 1);
}

// An empty pattern means the workstation's short date, and one that date_format rejects falls back
// to dd.MM.yyyy, so date_pattern_ is usable afterwards.
void edit_mask::set_date_mask(std::string_view pattern) {
    std::string p = pattern.empty() ? workstation_short_date() : std::string(pattern);
    if (!date_format::valid(p)) p = "dd.MM.yyyy";
    date_pattern_ = p;
    date_mask_ = true;
    if (mask_.empty() || mask_ == "date") mask_ = "date";
    // Accepts digits and separators in whatever arrangement, so that a date can be typed loosely;
    // whether the text is a date is decided later by date_value.
    setValidator(new QRegularExpressionValidator(QRegularExpression("^[0-9./\\- ]{0,12}$"), this));
    setMaxLength(12);
}

std::string edit_mask::get_text() const { return us(text()); }

void edit_mask::set_text(std::string_view t) {
    setText(qs(t));
    // Read back from the field rather than taken from t, because the field may have shortened the
    // text to its maximum length. Remembering it keeps finish_editing from reporting the program's
    // own text as the user's change.
    last_text_ = text();
}

std::optional<date> edit_mask::date_value() const {
    if (!date_mask_) return std::nullopt;
    return date_format(date_pattern_).parse(us(text()));
}

// Also works on a field without a date mask, which gets dd.MM.yyyy. No date empties the field, and
// on_modified does not run.
void edit_mask::set_date(const std::optional<date>& d) {
    set_text(d ? date_format(date_pattern_.empty() ? "dd.MM.yyyy" : date_pattern_).format(*d) : std::string());
}

std::optional<decimal> edit_mask::number_value() const { return parse_number(us(text())); }

void edit_mask::finish_editing() {
    if (date_mask_) {
        // a date typed loosely ("1.2.26") is shown in the field's own format
        if (auto d = date_value()) {
            QString shown = qs(date_format(date_pattern_).format(*d));
            if (shown != text()) setText(shown);
        }
    }
    // Qt can signal the end of editing twice for one entry, on Enter and again when focus leaves;
    // only a text that differs from the last one counts.
    if (text() == last_text_) return;
    // Stored before the callback: if on_modified opens a dialog, the field loses focus and comes
    // back here, and must then find nothing new.
    last_text_ = text();
    if (on_modified) on_modified();
}

// ---------------------------------------------------------------------------------------------

single_line_edit::single_line_edit(QWidget* parent, std::string name) : QLineEdit(parent), control(this, std::move(name)) {
    connect(this, &QLineEdit::editingFinished, this, [this] {
        // The same rule as in edit_mask::finish_editing: one on_modified for each changed text,
        // with the text stored before the call.
        if (text() == last_text_) return;
        last_text_ = text();
        if (on_modified) on_modified();
    });
}
std::string single_line_edit::get_text() const { return us(text()); }
void single_line_edit::set_text(std::string_view t) {
    setText(qs(t));
    last_text_ = text();
}
// Zero or less means no limit of its own, which is Qt's usual 32767.
void single_line_edit::set_limit(int n) { setMaxLength(n > 0 ? n : 32767); }

multi_line_edit::multi_line_edit(QWidget* parent, std::string name) : QPlainTextEdit(parent), control(this, std::move(name)) {
    // QPlainTextEdit has no signal for finished editing, so changes are only noted here and
    // reported in focusOutEvent.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { dirty_ = true; });
}
std::string multi_line_edit::get_text() const { return us(toPlainText()); }
void multi_line_edit::set_text(std::string_view t) {
    setPlainText(qs(t));
    // setPlainText has just set the flag through textChanged; it is cleared so that the program's
    // text does not count as typed.
    dirty_ = false;
}
void multi_line_edit::focusOutEvent(QFocusEvent* e) {
    QPlainTextEdit::focusOutEvent(e);
    if (dirty_) {
        // Cleared before the callback, so that losing focus again during on_modified does not
        // report the same change twice.
        dirty_ = false;
        if (on_modified) on_modified();
    }
}

// ---------------------------------------------------------------------------------------------

drop_down_list_box::drop_down_list_box(QWidget* parent, std::string name) : QWidget(parent), control(this, std::move(name)) {
    setFocusPolicy(Qt::StrongFocus);
    rebuild();
}

// May be called at any time, since rebuild makes the inner widgets anew from items_ and the
// options.
void drop_down_list_box::set_options(options o) {
    opt_ = o;
    if (opt_.sorted) sort_items();
    rebuild();
}

// Replaces the inner widgets with either a field over a list or a combo box. The shown text is
// read first because it lives in the widgets about to be deleted; it comes back in the field or in
// an editable combo box. The selection is not carried over, so selected_index answers 0 afterwards
// and an item is to be selected after filling.
void drop_down_list_box::rebuild() {
    std::string text = get_text();
    delete combo_;
    delete field_;
    delete list_;
    // get_text, fit_width and others tell the two forms apart by which pointer is set, so none may
    // keep a deleted widget.
    combo_ = nullptr;
    field_ = nullptr;
    list_ = nullptr;
    // A widget holds one layout at a time; Qt would refuse the new one while the old one is still
    // there.
    delete layout();
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    quiet_ = true;
    if (opt_.always_show_list) {
        field_ = new QLineEdit(this);
        field_->setReadOnly(!opt_.allow_edit);
        list_ = new QListWidget(this);
        list_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        list_->setHorizontalScrollBarPolicy(opt_.h_scroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        list_->setVerticalScrollBarPolicy(opt_.v_scroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        for (auto& i : items_) list_->addItem(qs(i));
        lay->addWidget(field_);
        lay->addWidget(list_, 1);
        // Focus given to this control lands in the field, so the outer widget sees no focus events
        // of its own and the inner ones are watched instead. The list is watched too, as a click
        // can put focus there.
        setFocusProxy(field_);
        watch_focus_of(field_);
        watch_focus_of(list_);
        list_->viewport()->installEventFilter(this);
        connect(list_, &QListWidget::currentRowChanged, this, [this](int r) {
            if (quiet_ || r < 0) return;
            // Tells the itemClicked that follows on release that this row has been reported.
            // Pressing row 3 while row 1 is current reports 3 here and the click adds nothing;
            // pressing row 3 again changes no row, so the click reports it.
            chosen_by_press_ = true;
            user_chose(r);
        });
        connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
            // a click on the item already current chooses it again; one that made it current
            // has chosen it already
            int r = list_->row(it);
            bool chosen = chosen_by_press_;
            chosen_by_press_ = false;
            if (!quiet_ && !chosen && r >= 0 && r == list_->currentRow()) user_chose(r);
        });
        connect(field_, &QLineEdit::editingFinished, this, [this] {
            if (on_modified) on_modified();
        });
        field_->setText(qs(text));
    } else {
        combo_ = new QComboBox(this);
        combo_->setEditable(opt_.allow_edit);
        // Typed text must not become an item, because the combo box's rows have to match items_
        // one to one.
        combo_->setInsertPolicy(QComboBox::NoInsert);
        for (auto& i : items_) combo_->addItem(qs(i));
        // A combo box selects its first item by itself when it is filled; -1 brings back no
        // selection.
        combo_->setCurrentIndex(-1);
        if (opt_.allow_edit) combo_->setEditText(qs(text));
        lay->addWidget(combo_);
        setFocusProxy(combo_);
        watch_focus_of(combo_);
        // activated comes only from the user, and also when the current item is picked again,
        // which matches the click on the current row in the list form.
        connect(combo_, &QComboBox::activated, this, [this](int i) {
            if (!quiet_) user_chose(i);
        });
    }
    quiet_ = false;
    fit_width();
}

// Wider to the right until the widest item shows whole (the layouts' boxes are measured for
// narrower fonts and arrows than ours).
void drop_down_list_box::fit_width() {
    int more = 0;
    if (combo_) {
        // The layout may not have run yet, so the inner widget is given the present width before
        // its shortfall is measured.
        combo_->resize(width(), combo_->height());
        more = units::combo_shortfall(*combo_);
    }
    if (list_) {
        list_->resize(width(), list_->height());
        more = units::list_shortfall(*list_);
    }
    // Only ever widens: 100 pixels with 12 missing become 112, and a later call adds just what is
    // still missing. The box remembered in layout units is not touched.
    if (more > 0) resize(width() + more, height());
}

void drop_down_list_box::showEvent(QShowEvent* e) {
    // Placing or a new font may have changed what fits since the last call, so it is measured
    // again before the list appears.
    fit_width();
    QWidget::showEvent(e);
}

void drop_down_list_box::sort_items() {
    // items_ is the reference for indexes, so it is sorted before rebuild copies it into the
    // widget. Items that collate equal keep the order they were added in.
    std::stable_sort(items_.begin(), items_.end(), [](const std::string& a, const std::string& b) { return collate(a, b) < 0; });
}

bool drop_down_list_box::eventFilter(QObject* o, QEvent* e) {
    // the event type first: while the list is taken down its viewport must not be asked for
    if (e->type() == QEvent::MouseButtonPress && list_ && o == list_->viewport()) chosen_by_press_ = false;
    return QWidget::eventFilter(o, e);
}

void drop_down_list_box::add_item(std::string_view t) {
    items_.emplace_back(t);
    // The new item can land anywhere in a sorted list, so the widgets are filled again, which also
    // drops the selection.
    if (opt_.sorted) {
        sort_items();
        rebuild();
        return;
    }
    quiet_ = true;
    if (list_) list_->addItem(qs(t));
    if (combo_) {
        int cur = combo_->currentIndex();
        combo_->addItem(qs(t));
        // Adding the first item would make the combo box select it; the former index, -1 in that
        // case, is put back.
        combo_->setCurrentIndex(cur);
    }
    quiet_ = false;
    fit_width();
}

void drop_down_list_box::set_items(const std::vector<std::string>& items) {
    items_ = items;
    if (opt_.sorted) sort_items();
    rebuild();
}

int drop_down_list_box::item_count() const { return int(items_.size()); }

std::string drop_down_list_box::item_text(int index) const {
    if (index < 1 || index > int(items_.size())) return {};
    return items_[size_t(index - 1)];
}

std::string drop_down_list_box::get_text() const {
    if (field_) return us(field_->text());
    if (combo_) return us(combo_->currentText());
    return {};
}

// In a combo box an exactly equal item is selected; text that matches none goes into the edit
// part, or is ignored when there is none. In the list form only the field changes and the list's
// current row stays, so selected_index need not agree with the text.
void drop_down_list_box::set_text(std::string_view t) {
    quiet_ = true;
    if (field_) field_->setText(qs(t));
    if (combo_) {
        int i = combo_->findText(qs(t), Qt::MatchExactly);
        if (i >= 0) combo_->setCurrentIndex(i);
        else if (combo_->isEditable()) combo_->setEditText(qs(t));
    }
    quiet_ = false;
    fit_width();
}

// Selects without a callback: 3 makes row 2 current and answers 3. Zero clears the selection,
// since row -1 is none to Qt, and an index out of range changes nothing and answers -1.
int drop_down_list_box::select_item(int index) {
    if (index < 0 || index > int(items_.size())) return -1;
    quiet_ = true;
    if (list_) list_->setCurrentRow(index - 1);
    if (field_) field_->setText(index ? qs(items_[size_t(index - 1)]) : QString());
    if (combo_) combo_->setCurrentIndex(index - 1);
    quiet_ = false;
    return index;
}

int drop_down_list_box::selected_index() const {
    if (list_) return list_->currentRow() + 1;
    if (combo_) return combo_->currentIndex() + 1;
    return 0;
}

// Selects as the user would, with on_selectionchanged. Unlike select_item it refuses 0, because
// user_chose needs a real item.
void drop_down_list_box::choose_item(int index) {
    if (index < 1 || index > int(items_.size())) return;
    select_item(index);
    user_chose(index - 1);
}

// Takes the index counted from 0 and hands on_selectionchanged the one counted from 1. The field
// is filled first, so that get_text already gives the chosen item inside the callback.
void drop_down_list_box::user_chose(int index0) {
    if (field_) {
        quiet_ = true;
        field_->setText(qs(items_[size_t(index0)]));
        quiet_ = false;
    }
    if (on_selectionchanged) on_selectionchanged(index0 + 1);
}

// ---------------------------------------------------------------------------------------------

group_box::group_box(QWidget* parent, std::string name) : QGroupBox(parent), control(this, std::move(name)) {
    setFocusPolicy(Qt::NoFocus);
}
std::string group_box::get_text() const { return us(title()); }
void group_box::set_text(std::string_view t) { setTitle(qs(t)); }

check_box::check_box(QWidget* parent, std::string name) : QCheckBox(parent), control(this, std::move(name)) {
    // clicked, not toggled: a state set by the program does not run on_clicked.
    connect(this, &QCheckBox::clicked, this, [this] {
        if (on_clicked) on_clicked();
    });
}
std::string check_box::get_text() const { return us(text()); }
void check_box::set_text(std::string_view t) { setText(qs(t)); }

// ---------------------------------------------------------------------------------------------

tab_page::tab_page(QWidget* parent, std::string name) : QWidget(parent), control(this, std::move(name)) {}

// Text, visibility and enabling are kept in the page and passed on to its tab. Before add_page
// there is no tab yet, and the stored values take effect when the page is added.
void tab_page::set_text(std::string_view t) {
    text_ = std::string(t);
    if (tab_) tab_->sync_page(this);
}
void tab_page::set_visible(bool on) {
    // Kept as a flag instead of hiding the page widget, because the tab control itself shows and
    // hides its pages as tabs change.
    visible_ = on;
    if (tab_) tab_->sync_page(this);
}
void tab_page::set_enabled(bool on) {
    enabled_ = on;
    if (tab_) tab_->sync_page(this);
}

tab_control::tab_control(QWidget* parent, std::string name) : QTabWidget(parent), control(this, std::move(name)) {
    connect(this, &QTabWidget::currentChanged, this, [this](int i) { current_changed(i); });
}

tab_page* tab_control::add_page(tab_page* page) {
    // The first page added becomes current at once; quiet_ keeps that from being reported as a
    // change of tab.
    quiet_ = true;
    page->tab_ = this;
    addTab(page, qs(page->text_));
    // Pages are only appended, and a hidden tab keeps its index in Qt, so position in pages_ and
    // tab index stay equal; page and select_tab depend on this.
    pages_.push_back(page);
    sync_page(page);
    if (last_ == 0 && currentIndex() >= 0) last_ = currentIndex() + 1;
    quiet_ = false;
    return page;
}

tab_page* tab_control::page(int index) const {
    if (index < 1 || index > int(pages_.size())) return nullptr;
    return pages_[size_t(index - 1)];
}

int tab_control::selected_index() const { return currentIndex() + 1; }

// A hidden, disabled or unknown page is refused. The tab already current answers true without a
// callback; a real change reports itself through current_changed.
bool tab_control::select_tab(int index) {
    tab_page* p = page(index);
    if (!p || !p->visible_ || !p->enabled_) return false;
    if (currentIndex() == index - 1) return true;
    setCurrentIndex(index - 1);
    return true;
}

void tab_control::set_enabled(bool on) { setEnabled(on); }
bool tab_control::enabled() const { return control::enabled(); }

void tab_control::sync_page(tab_page* p) {
    int i = indexOf(p);
    if (i < 0) return;
    // The former state is put back, not simply false, because add_page calls this while it is
    // itself quiet.
    bool was = quiet_;
    quiet_ = true;
    setTabText(i, qs(p->text_));
    setTabVisible(i, p->visible_);
    setTabEnabled(i, p->enabled_);
    quiet_ = was;
    // Hiding or disabling the current tab makes Qt move to another one silently; last_ follows, so
    // the next change names the right old tab.
    last_ = currentIndex() + 1;
}

void tab_control::current_changed(int qt_index) {
    if (quiet_) return;
    int now = qt_index + 1;
    int old = last_;
    // Updated before the callback, so that a handler selecting yet another tab reports this one as
    // the old. Going from the first tab to the third arrives as qt_index 2 and reports 1 and 3.
    last_ = now;
    if (on_selectionchanged) on_selectionchanged(old, now);
}

// ---------------------------------------------------------------------------------------------

void build_controls(window& w, const std::vector<control_def>& defs) {
    std::vector<QWidget*> boxes;
    for (const control_def& d : defs) {
        QWidget* parent = d.parent.empty() ? w.widget() : w.control_widget(d.parent);
        // A parent name not found among the controls made so far puts the control directly on the
        // window.
        if (!parent) parent = w.widget();
        QWidget* made = nullptr;
        control* c = nullptr;
        switch (d.kind) {
        case control_kind::button: {
            auto* b = w.add<button>(d.name, parent);
            b->set_cancel(d.cancel);
            c = b;
            break;
        }
        case control_kind::picture_button: {
            auto* b = w.add<picture_button>(d.name, parent);
            b->set_cancel(d.cancel);
            c = b;
            break;
        }
        case control_kind::static_text: {
            auto* s = w.add<static_text>(d.name, parent);
            s->set_border(d.border);
            c = s;
            break;
        }
        case control_kind::edit_mask: {
            auto* e = w.add<edit_mask>(d.name, parent);
            e->set_mask(d.mask);
            c = e;
            break;
        }
        case control_kind::single_line_edit: c = w.add<single_line_edit>(d.name, parent); break;
        case control_kind::multi_line_edit: c = w.add<multi_line_edit>(d.name, parent); break;
        case control_kind::drop_down_list_box: {
            auto* l = w.add<drop_down_list_box>(d.name, parent);
            l->set_options(d.list);
            l->set_items(d.items);
            c = l;
            break;
        }
        case control_kind::group_box: {
            auto* g = w.add<group_box>(d.name, parent);
            boxes.push_back(g);
            c = g;
            break;
        }
        case control_kind::check_box: c = w.add<check_box>(d.name, parent); break;
        case control_kind::tab_control: c = w.add<tab_control>(d.name, parent); break;
        case control_kind::tab_page: {
            auto* tab = dynamic_cast<tab_control*>(parent);
            auto* p = w.add<tab_page>(d.name, tab ? static_cast<QWidget*>(tab) : parent);
            // The text goes in before add_page, which takes it for the tab; visibility and
            // enabling follow once the page knows its tab.
            p->set_text(d.text);
            if (tab) tab->add_page(p);
            p->set_visible(d.visible);
            p->set_enabled(d.enabled);
            continue;  // a page takes the tab control's geometry
        }
        case control_kind::data_view:
        case control_kind::grid: {
            dw_control* dw = d.kind == control_kind::grid ? w.add<d_grid>(d.name, parent) : w.add<dw_control>(d.name, parent);
            // hidden first: a print's holder lays out nothing (and reads nothing) until shown
            dw->setHidden(!d.visible);
            if (!d.data_object.empty()) dw->set_data_object(d.data_object);
            dw->tab_order = d.tab_order;
            made = dw;
            break;
        }
        }
        if (c) {
            // Placing comes first because set_picture limits the icon to the button's size. A
            // label is fitted again by set_text and set_font, so its final size counts both.
            c->place(d.x, d.y, d.width, d.height);
            if (!d.text.empty()) c->set_text(d.text);
            if (auto* pb = dynamic_cast<picture_button*>(c); pb && !d.picture.empty()) pb->set_picture(d.picture);
            c->set_font(d.font);
            c->tab_order = d.tab_order;
            c->set_visible(d.visible);
            c->set_enabled(d.enabled);
        } else if (made) {
            // A data view goes through made instead of c, so its pixels are set directly on the
            // widget.
            made->setGeometry(units::rect_px(d.x, d.y, d.width, d.height));
            made->setHidden(!d.visible);
            made->setEnabled(d.enabled);
        }
    }
    // Siblings made later lie on top, so a box defined after the controls inside its frame would
    // cover them; lowering the boxes at the end puts them behind, whatever the order of
    // definitions.
    for (QWidget* b : boxes) b->lower();
}

}  // namespace otkup::host
