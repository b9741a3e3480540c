#pragma once
// The free-form presentation of a data view: one row, its editors and texts placed where the
// definition's layout puts them, in layout units scaled to the screen.
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "host/dataview/data_view.h"

class QLabel;

namespace otkup::host {

// What a presentation asks of the control that owns it (the editing path and the events).
class dw_editing {
public:
    enum class outcome { unchanged, taken, taken_stay, refused, restored };
    virtual ~dw_editing() = default;
    // Typed text for a cell: parse, rule, item change; refusals already shown to the user.
    virtual outcome commit(long row, int column, const std::string& text) = 0;
    // Whether the column takes input now (placed in the tab order, not protected, not locked).
    virtual bool enterable(int column, const report::item* it) const = 0;
    virtual void item_focus(long row, int column) = 0;
    virtual void clicked(long row, int column, bool twice) = 0;
    virtual void downkey() = 0;
    // True while the control is being torn down: no commits, no events.
    virtual bool closing() const = 0;
    // The rows of a column's drop-down (retrieved on first use); null without a drop-down.
    virtual data_view* dddw_rows(int column) = 0;
};

class dw_freeform : public QWidget, private data_view_observer {
    Q_OBJECT
public:
    dw_freeform(data_view& dv, dw_editing& host, QWidget* parent = nullptr);
    ~dw_freeform() override;

    // The row shown: the current row (0 with no rows).
    long row() const;
    // Column with the focus (or that had it last); -1 for none.
    int current_column() const { return current_; }
    bool focus_column(int column);
    // The text in the current column's editor, when it holds typed or set text.
    std::optional<std::string> editor_text() const;
    void set_editor_text(const std::string& text);
    // Selects characters of the current field's text (0-based start); answers how many.
    int select_editor_text(int start, int length);
    // Commits the current editor; false if refused.
    bool commit_current();
    // Re-reads every editor (after a lock, a reset, a new current row).
    void refresh();
    QWidget* editor_of(std::string_view column) const;
    // The fields Tab stops at, in the definition's tab order (those that take input now).
    std::vector<QWidget*> tab_stops() const;
    QSize layout_size() const { return canvas_size_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct field;
    void build();
    // the phases of build, in their order
    const report::layout& choose_layout();
    void add_frame(const report::item& it, const QRect& r);
    void add_line(const report::item& it, int band_top);
    void add_text(const report::item& it, const QRect& r);
    void add_field(const report::item& it, const QRect& r);
    void make_editor(field& f, const column_def& c, const report::item& it);
    void make_check_box(field& f, const column_def& c, const report::item& it);
    void make_code_list(field& f, const column_def& c);
    void make_drop_down(field& f);
    void make_text_box(field& f, const report::item& it, bool can_enter);
    void chain_tab_order();
    void refresh_field(field& f);
    void refresh_texts();
    void show_edit_text(field& f);
    dw_editing::outcome commit_field(field& f);
    field* field_of(QObject* o);
    void load_dddw(field& f);
    int next_in_tab_order(int column, bool back) const;
    void select_whole(field& f);

    void dv_reset() override;
    void dv_rows_inserted(long, long) override { refresh(); }
    void dv_rows_deleted(long, long) override { refresh(); }
    void dv_item_changed(long row, int column) override;
    void dv_current_row_changed(long) override { refresh(); }

    data_view& dv_;
    dw_editing& host_;
    std::shared_ptr<const data_view_def> def_;
    std::shared_ptr<report::layout> generated_;  // a form for a definition without a layout
    std::vector<field> fields_;
    struct label_item {
        QLabel* label;
        const report::item* item;
    };
    std::vector<label_item> texts_;  // computed items and texts with expressions
    int current_ = -1;
    std::vector<int> tab_chain_;  // columns in the tab order
    long shown_row_ = 0;
    bool dying_ = false;
    bool committing_ = false;
    QSize canvas_size_;
};

}  // namespace otkup::host
