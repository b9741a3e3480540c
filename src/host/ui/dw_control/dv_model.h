#pragma once
// A table model straight over a data view's buffers: no row is copied, a cell is read when the
// view paints it. The buffers tell it of every change, and it passes each on as the precise
// model signal, so a grid of 100 000 rows keeps its scroll position and selection.
#include <QAbstractTableModel>
#include <QFont>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/dataview/data_view.h"

namespace otkup::host {

// Code lists and check boxes: whether a stored value is the code's value (1 = 1.0, "1 " = "1").
bool same_code(const value& stored, const value& code);
// The display text of the code a value stands for; nullopt when no code matches.
std::optional<std::string> code_display(const column_def& c, const value& v);
// The text to hand to accept_text for a code (the code's stored value as text).
std::string code_text(const value& code);

// One column of a grid: a buffer column or a computed field, and the layout item that places it.
struct grid_column {
    std::string name;
    int column = -1;    // index into def.columns; -1 for a computed field
    int computed = -1;  // index into def.computed
    const report::item* item = nullptr;  // the detail band's item, when a layout places the column
    QString header;
    int width_units = 0;
    bool numeric = false;
    std::optional<QFont> font;
    std::optional<report::rgb> header_color;
};

class dv_model : public QAbstractTableModel, private data_view_observer {
    Q_OBJECT
public:
    explicit dv_model(data_view& dv, QObject* parent = nullptr);
    ~dv_model() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& v, int role = Qt::EditRole) override;

    data_view& dv() const { return dv_; }
    const std::vector<grid_column>& columns() const { return cols_; }
    int column_of(std::string_view name) const;  // grid column showing it, -1 when none
    long row_of(const QModelIndex& i) const { return i.isValid() ? long(i.row()) + 1 : 0; }

    // Set by the control. commit runs the editing path (parse, rule, item change) and answers
    // whether the row took the text; enterable says whether a column takes input now.
    std::function<bool(long row, int column, const std::string& text)> commit;
    std::function<bool(int column, const report::item* it)> enterable;
    std::function<std::optional<std::string>(int column, const value& v)> dddw_display;
    std::function<void(long row)> current_row_changed;
    std::function<void()> contents_changed;  // any change of values or rows (for totals)
    std::function<void()> about_to_reset;
    std::function<void()> was_reset;

    // Calls of data() so far; the benchmark shows that only visible cells are read.
    mutable long long data_calls = 0;

    // Re-reads the column list from the definition (after the data object changed).
    void rebuild();
    // While the grid does not redraw, changed values send no signal; one covers them all after.
    void set_quiet(bool on);

private:
    void dv_reset() override;
    void dv_rows_inserted(long first, long count) override;
    void dv_rows_deleted(long first, long count) override;
    void dv_item_changed(long row, int column) override;
    void dv_current_row_changed(long row) override;

    void build_columns();
    QVariant display(long row, const grid_column& c) const;

    data_view& dv_;
    std::shared_ptr<const data_view_def> def_;  // keeps the layout items the columns point at
    std::vector<grid_column> cols_;
    long rows_ = 0;  // rows as the views know them, moved only between begin/end signals
    bool quiet_ = false;
    bool changed_while_quiet_ = false;
};

}  // namespace otkup::host
