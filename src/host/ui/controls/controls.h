#pragma once
// The controls windows are made of: buttons, static texts, edit masks, edits, drop-down lists,
// group boxes, check boxes, tab controls with pages and picture buttons. Positions and sizes
// are layout units; a "&" in a caption marks the accelerator. Events are std::function members
// that the owning window sets (ancestors point them at their virtual handlers).
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/db/date.h"
#include "host/db/decimal.h"
#include "host/dataview/layout.h"

class QComboBox;
class QListWidget;

namespace otkup::host {

class window;

// What every control has, whatever its widget.
class control {
public:
    control(QWidget* self, std::string name);
    virtual ~control();
    control(const control&) = delete;
    control& operator=(const control&) = delete;

    const std::string& name() const { return name_; }
    QWidget* self() const { return self_; }

    // Layout units, relative to the parent (the window or a tab page).
    void place(int x, int y, int width, int height);
    void move_to(int x, int y);
    void resize_to(int width, int height);
    int x_lu() const { return x_; }
    int y_lu() const { return y_; }
    int width_lu() const { return w_; }
    int height_lu() const { return h_; }

    // As defined: a hidden control stays hidden when its window shows.
    virtual void set_visible(bool on);
    virtual bool visible() const;
    virtual void set_enabled(bool on);
    virtual bool enabled() const;
    void set_font(const report::font_def& f);
    void set_focus();
    // Focus events of an inner widget (a composite's field) count as the control's.
    void watch_focus_of(QWidget* inner);

    // The text the control shows (caption, edit text, current item); UTF-8.
    virtual std::string get_text() const { return {}; }
    virtual void set_text(std::string_view) {}

    // Position in the tab order: -1 unspecified (creation order), 0 not reached with Tab.
    int tab_order = -1;

    std::function<void()> on_getfocus;
    std::function<void()> on_losefocus;
    std::function<void()> on_destructor;

protected:
    // After the control's box or font changed.
    virtual void placed() {}

private:
    class focus_watch;
    QWidget* self_;
    std::string name_;
    focus_watch* watch_ = nullptr;
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
};

QString qs(std::string_view s);
std::string us(const QString& s);

class button : public QPushButton, public control {
    Q_OBJECT
public:
    button(QWidget* parent, std::string name);
    std::string get_text() const override;
    void set_text(std::string_view t) override;
    // The window's cancel button: Escape presses it.
    void set_cancel(bool on);
    // Presses it as the user would (runs clicked when enabled and visible).
    void press();
    std::function<void()> on_clicked;
};

class picture_button : public button {
    Q_OBJECT
public:
    picture_button(QWidget* parent, std::string name);
    // A picture file; one that cannot be read leaves the caption alone.
    void set_picture(std::string_view file);
};

class static_text : public QLabel, public control {
    Q_OBJECT
public:
    static_text(QWidget* parent, std::string name);
    std::string get_text() const override;
    void set_text(std::string_view t) override;
    void set_colors(report::rgb text, std::optional<report::rgb> background = std::nullopt);
    void set_border(bool on);
    void set_alignment(report::align a);
    std::function<void()> on_clicked;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void placed() override;  // a plain text grows to show itself whole
};

// A one-line entry with an edit mask: date masks ("dd.mm.yy", "dd/mm/yyyy"; "" with
// set_date_mask() for the workstation's format), number masks ("###,##0.00", "#####") and text
// masks ('#' digit, 'a' letter or digit, '!' upper case, 'x' anything).
class edit_mask : public QLineEdit, public control {
    Q_OBJECT
public:
    edit_mask(QWidget* parent, std::string name);
    void set_mask(std::string_view mask);
    // A date mask in the workstation's short-date format (or in `pattern`).
    void set_date_mask(std::string_view pattern = {});
    const std::string& mask() const { return mask_; }
    bool is_date_mask() const { return date_mask_; }

    std::string get_text() const override;
    void set_text(std::string_view t) override;
    // Date masks: the date typed; nullopt when the text is no date.
    std::optional<date> date_value() const;
    void set_date(const std::optional<date>& d);
    // Number masks: the number typed; nullopt when the text is no number.
    std::optional<decimal> number_value() const;

    // The user changed the text and left the field (or pressed Enter).
    std::function<void()> on_modified;

private:
    void finish_editing();
    std::string mask_;
    std::string date_pattern_;
    bool date_mask_ = false;
    QString last_text_;
};

class single_line_edit : public QLineEdit, public control {
    Q_OBJECT
public:
    single_line_edit(QWidget* parent, std::string name);
    std::string get_text() const override;
    void set_text(std::string_view t) override;
    void set_limit(int characters);  // 0: none
    std::function<void()> on_modified;

private:
    QString last_text_;
};

class multi_line_edit : public QPlainTextEdit, public control {
    Q_OBJECT
public:
    multi_line_edit(QWidget* parent, std::string name);
    std::string get_text() const override;
    void set_text(std::string_view t) override;
    std::function<void()> on_modified;

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool dirty_ = false;
};

// A drop-down list box. Items keep the order they were added in unless sorted. The
// always-open kind shows its list beneath an (editable) field instead of dropping it down.
class drop_down_list_box : public QWidget, public control {
    Q_OBJECT
public:
    struct options {
        bool always_show_list = false;
        bool allow_edit = false;
        bool sorted = false;
        bool h_scroll = false;
        bool v_scroll = true;
    };
    drop_down_list_box(QWidget* parent, std::string name);
    void set_options(options o);
    const options& get_options() const { return opt_; }

    void add_item(std::string_view text);
    void set_items(const std::vector<std::string>& items);
    int item_count() const;
    std::string item_text(int index) const;  // 1-based
    // The current text (of the field, or of the chosen item).
    std::string get_text() const override;
    void set_text(std::string_view t) override;
    // Selects an item without raising selectionchanged (0: none); -1 when out of range.
    int select_item(int index);
    int selected_index() const;  // 1-based, 0 = none
    // Chooses the item as the user does: selects it and raises selectionchanged.
    void choose_item(int index);

    // index is 1-based
    std::function<void(int index)> on_selectionchanged;
    std::function<void()> on_modified;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void rebuild();
    void fit_width();
    void user_chose(int index0);
    void sort_items();
    bool chosen_by_press_ = false;  // the press that made an item current chose it
    options opt_;
    std::vector<std::string> items_;
    QComboBox* combo_ = nullptr;
    QLineEdit* field_ = nullptr;
    QListWidget* list_ = nullptr;
    bool quiet_ = false;
};

// A frame with a caption. It lies behind the controls it frames (it is their sibling).
class group_box : public QGroupBox, public control {
    Q_OBJECT
public:
    group_box(QWidget* parent, std::string name);
    std::string get_text() const override;
    void set_text(std::string_view t) override;
};

class check_box : public QCheckBox, public control {
    Q_OBJECT
public:
    check_box(QWidget* parent, std::string name);
    std::string get_text() const override;
    void set_text(std::string_view t) override;
    bool checked() const { return isChecked(); }
    void set_checked(bool on) { setChecked(on); }
    std::function<void()> on_clicked;
};

class tab_control;

// A page of a tab control; its controls are its children. Visibility and enabled state are the
// page's tab.
class tab_page : public QWidget, public control {
    Q_OBJECT
public:
    tab_page(QWidget* parent, std::string name);
    std::string get_text() const override { return text_; }
    void set_text(std::string_view t) override;
    void set_visible(bool on) override;
    bool visible() const override { return visible_; }
    void set_enabled(bool on) override;
    bool enabled() const override { return enabled_; }
    tab_control* tab() const { return tab_; }

private:
    friend class tab_control;
    tab_control* tab_ = nullptr;
    std::string text_;
    bool visible_ = true;
    bool enabled_ = true;
};

class tab_control : public QTabWidget, public control {
    Q_OBJECT
public:
    tab_control(QWidget* parent, std::string name);
    // Adds a page at the end (pages are numbered from 1 in the order they were added).
    tab_page* add_page(tab_page* page);
    int page_count() const { return int(pages_.size()); }
    tab_page* page(int index) const;  // 1-based
    int selected_index() const;       // 1-based, 0 = none
    // Selects a page as the user does (raises selectionchanged); false when it cannot be.
    bool select_tab(int index);
    void set_enabled(bool on) override;
    bool enabled() const override;

    void sync_page(tab_page* p);

    std::function<void(int oldindex, int newindex)> on_selectionchanged;

private:
    void current_changed(int qt_index);
    std::vector<tab_page*> pages_;
    int last_ = 0;  // 1-based page last reported as selected
    bool quiet_ = false;
};

// ---- the declarative table ----
enum class control_kind {
    button, picture_button, static_text, edit_mask, single_line_edit, multi_line_edit,
    drop_down_list_box, group_box, check_box, tab_control, tab_page, data_view,
    grid  // a data view control of the grid class d_grid
};

struct control_def {
    control_kind kind = control_kind::button;
    std::string name;
    std::string text;             // caption or initial text
    std::string picture;          // picture buttons: the picture file
    int x = 0, y = 0, width = 0, height = 0;
    report::font_def font{"Arial", 10};
    int tab_order = -1;
    bool visible = true;
    bool enabled = true;
    std::string parent;           // tab page (or tab control, for pages) it belongs to
    std::string mask;             // edit masks; "date" for the workstation's date format
    std::vector<std::string> items;  // drop-down list items
    drop_down_list_box::options list{};
    std::string data_object;      // data view controls
    bool cancel = false;          // the window's cancel button
    bool border = false;          // static texts
};

// Creates the controls of `defs` in order on `w` (children of their parent page when named).
void build_controls(window& w, const std::vector<control_def>& defs);

}  // namespace otkup::host
