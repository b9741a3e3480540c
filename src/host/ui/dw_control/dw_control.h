#pragma once
// The data view control (dw_1, dw_browse, the grids): shows a data view as a grid, a free form
// or a report, edits it, and raises the control events the windows handle.
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "host/dataview/data_view.h"

namespace otkup::host {

class dw_control : public QWidget {
    Q_OBJECT
public:
    explicit dw_control(QWidget* parent = nullptr, std::string name = "dw_1");
    ~dw_control() override;

    const std::string& control_name() const { return name_; }

    // The data object: the definition shown (empties the buffers).
    // False when no data view has that name (the control then shows an empty one).
    bool set_data_object(std::string_view def_name);
    void set_data_object(std::shared_ptr<const data_view_def> def);
    std::string data_object() const;
    data_view& dv() { return *dv_; }
    const data_view& dv() const { return *dv_; }
    void set_transaction(transaction& t) { dv_->set_transaction(t); }
    long retrieve(const std::vector<value>& args = {});
    // A whole-table list: the first screen now, the rest in pieces (data_view::retrieve_in_pieces).
    long retrieve_in_pieces(const std::vector<value>& args = {});

    // Current row and column; the row is 1-based, 0 when there is none.
    long get_row() const;
    bool set_row(long row);
    void scroll_to_row(long row);
    std::string get_column_name() const;
    bool set_column(std::string_view column);
    // The text in the editor of the current cell, and replacing it.
    std::string get_text() const;
    void set_text(std::string_view text);
    // Selects `length` characters of the current field's text from character `start` (the
    // first is 1), so that typing replaces them; answers how many were selected (0: none).
    long select_text(long start, long length);
    // Commits the editor's text to the buffer (parse, rule, of_valid); false if refused.
    bool accept_text();
    void select_row(long row, bool on);  // highlight; row 0 = all
    void set_redraw(bool on);
    // Grids: a focus rectangle around the current row (off: no marker).
    void set_row_focus_indicator(bool on);

    // f_disable / f_enable
    void lock_column(std::string_view column, bool locked);
    bool column_locked(std::string_view column) const;

    // Events, set by the window that owns the control.
    // Item change: runs after the column's rule accepted the typed text and the row holds it.
    // Answer 0 to keep it, 1 to refuse (the old value comes back), 2 to keep without moving.
    std::function<int(const std::string& data, const std::string& column, long row)> on_item_changed;
    std::function<void(long row)> on_row_focus_changed;
    std::function<void(long row, const std::string& column)> on_item_focus_changed;
    std::function<void(long row, const std::string& column)> on_clicked;
    std::function<void(long row, const std::string& column)> on_double_clicked;
    std::function<void()> on_getfocus;
    std::function<void()> on_losefocus;
    std::function<void()> on_downkey;
    std::function<void()> on_destructor;

    // Position in the window's tab order: -1 unspecified, 0 not reached with Tab.
    int tab_order = -1;
    // Where Tab stops in it: its entry fields in their own order, or the list as one stop.
    std::vector<QWidget*> tab_stops() const;

    // Printing goes through the report engine with this control's definition and rows.
    int print_copies = 1;

    // The rows of a column's drop-down; read from the database on first use unless filled
    // before. Null when the column has none.
    data_view* dddw_child(std::string_view column);

    // Where refusals of typed text go (a rule's message, a wrong type, too long a text).
    // A message box by default; the windows layer routes it to its message service.
    static std::function<void(const std::string& message)> message_sink;

    struct impl;

protected:
    // The focus given to the control goes to the field being edited (or the first one).
    void focusInEvent(QFocusEvent* e) override;

private:
    std::string name_;
    std::unique_ptr<data_view> dv_;
    std::unique_ptr<impl> p_;
};

}  // namespace otkup::host
