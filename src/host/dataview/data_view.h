#pragma once
// A data view's buffers: rows with their status, the deleted rows and the current row.
// Retrieve is one round trip parsed straight into typed column storage.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/dataview/data_view_def.h"
#include "host/db/transaction.h"

namespace otkup::host {

struct column_store;

enum class row_status { not_modified, data_modified, new_row, new_modified };

// The outcome of typing text into a cell.
struct edit_result {
    bool accepted = false;
    std::string message;  // why it was refused (shown to the user)
};

// Told of every change so that grids repaint only what changed.
class data_view_observer {
public:
    virtual ~data_view_observer() = default;
    virtual void dv_reset() {}
    virtual void dv_rows_inserted(long /*first*/, long /*count*/) {}
    virtual void dv_rows_deleted(long /*first*/, long /*count*/) {}
    virtual void dv_item_changed(long /*row*/, int /*column*/) {}
    virtual void dv_current_row_changed(long /*row*/) {}
};

// Rows are numbered from 1 as handlers count them; 0 means "no row".
class data_view {
public:
    explicit data_view(std::shared_ptr<const data_view_def> def);
    explicit data_view(std::string_view registered_name);  // empty definition if unknown
    ~data_view();
    data_view(const data_view&) = delete;
    data_view& operator=(const data_view&) = delete;

    const data_view_def& def() const { return *def_; }
    std::shared_ptr<const data_view_def> def_ptr() const { return def_; }
    // Switches to another definition (empties the buffers).
    void set_def(std::shared_ptr<const data_view_def> def);
    void set_transaction(transaction& t) { tx_ = &t; }
    transaction& tx() const { return tx_ ? *tx_ : sqlca(); }

    // Rows retrieved, or -1 (the error is in the transaction and reported through of_check).
    long retrieve(const std::vector<value>& args = {});
    const std::vector<value>& last_arguments() const;
    // The statement retrieve(args) sends, to be sent ahead with its neighbours
    // (transaction::prefetch); retrieve then takes its answer.
    statement retrieve_statement(const std::vector<value>& args) const;
    void reset();
    // Retrieve for a whole-table list: reads a screen's worth now and the rest in pieces from
    // the event loop, each appended where the grid shows it; the rows, their order and values
    // are those retrieve gives. Answers the rows read so far, or -1. Whatever needs the whole
    // set (row_count, find, sort, sum, printing, another statement or a commit on the
    // transaction) first reads the rest. A definition sorted on the client, or with a column
    // filled from a lookup, is read whole.
    long retrieve_in_pieces(const std::vector<value>& args = {});
    bool fetching() const;
    // Rows in the primary buffer now, without waiting for the rest (the grid shows these).
    long rows_arrived() const;
    // Reads the rest now; false when a piece failed (the list keeps what arrived).
    bool finish_fetch();

    long row_count() const;
    long deleted_count() const;
    long modified_count() const;  // rows update() would write, deletions included
    row_status status(long row) const;
    void set_status(long row, row_status s);

    long insert_row(long before = 0);  // 0 appends; returns the new row's number; initial values applied
    bool delete_row(long row);         // moves it to the deleted buffer (new rows vanish)

    value get_item(long row, std::string_view column) const;  // also computed fields
    // By index: 0-based into def().columns, then the computed fields (columns.size() + k).
    value get_item(long row, int column) const;
    std::string get_item_string(long row, std::string_view column) const;  // null: ""
    decimal get_item_number(long row, std::string_view column) const;     // null: 0
    std::optional<date> get_item_date(long row, std::string_view column) const;
    // Converts to the column's type; false (nothing changed) if it cannot be converted
    // or is too long for the column. A column's decimals are rounded half away from zero.
    bool set_item(long row, std::string_view column, const value& v);
    // The value before this row's unsaved changes.
    value original_item(long row, std::string_view column) const;
    bool item_changed(long row, int column) const;

    // Typed text: parsed for the column's type (workstation date format), length-checked,
    // then the column's rule runs with the text; only then is the value stored.
    edit_result accept_text(long row, std::string_view column, std::string_view text);
    // The text a cell shows in its display format, and the text it shows while edited.
    std::string display_text(long row, std::string_view column) const;
    std::string edit_text(long row, std::string_view column) const;
    // The database's text of a cell its column's type cannot hold (it reads null and shows this
    // text), or null.
    const std::string* unheld_text(long row, int column) const;

    long current_row() const { return current_; }
    void set_current_row(long row);

    // First row in [start, end] for which pred holds, or 0.
    long find(const std::function<bool(const row_ctx&)>& pred, long start = 1, long end = -1) const;
    // The same for "column `column` equals `v`" (compare() == 0); an integer column is scanned in
    // its storage, without building a value per row.
    long find_equal(int column, const value& v, long start = 1, long end = -1) const;
    void sort(const std::vector<std::pair<std::string, bool>>& keys);  // (column, ascending)
    decimal sum(std::string_view column) const;  // nulls count as nothing
    value max(std::string_view column) const;
    value min(std::string_view column) const;

    // The select as it stands (after narrowing) and its replacement; retrieve uses it.
    // Narrow with add_condition(select, equals_condition(tx, {{"col", v}})) (sql_text.h):
    // values enter as literals quoted by the connection, never as raw user text; :name
    // arguments in the new select stay bound at retrieve.
    std::string select_text() const;
    void set_select(std::string sql);

    // Writes inserts, updates of changed columns only and deletes by the key, all in one
    // savepoint and as few round trips as the pipeline allows; keys the database assigns are
    // read back. 1 = written (buffers reset to not modified), -1 = nothing written, buffers unchanged.
    int update();
    // update(false) writes the same way but keeps the row statuses, the original values and the
    // deleted rows, so that a commit that fails leaves the buffers as they were and the user can
    // save again; reset_update() forgets them once the commit went through (f_snimi, f_brisi).
    // Keys the database assigns are read back either way. update(true) is update().
    int update(bool reset_flags);
    // The same, and the transaction committed in the same round trip once everything is written
    // (only the commit when there is nothing to write). -1: nothing written and nothing committed.
    // `then`: reads sent after the commit, held for the statements that follow.
    int update_and_commit(bool reset_flags, std::vector<statement> then = {});
    void reset_update();
    // Whether the database still holds row `row` as this view read it (the comparison update()
    // makes): 1 = yes; 0 = changed or deleted meanwhile, with the error update() would give
    // in the transaction; -1 = the check failed (the error is in the transaction).
    int stored_as_read(long row);

    void add_observer(data_view_observer* o);
    void remove_observer(data_view_observer* o);

    struct impl;  // data_view_impl.h

private:
    // The engine's own files reach the inside through data_view_access (data_view_impl.h).
    friend struct data_view_access;
    friend struct fetch_state;
    void bound_select(const std::vector<value>& args, std::string& sql, std::vector<value>& params);
    int write(bool reset_flags, bool commit, std::vector<statement> then = {});
    // A first result's rows become the buffers; then the observers hear of them, on row 1.
    void take_rows(std::vector<column_store> fresh, std::vector<std::pair<unsigned, int>> types, long nrows);
    long show_rows(long nrows);
    bool next_piece(long rows);  // appends the next piece; false when it failed
    void schedule_piece();  // asks for the next piece ahead, or queues it for the loop
    void queue_piece();
    void piece_on_its_way();  // the list connection's socket has news of the piece asked ahead
    bool store(long row, int column, const value& typed);
    bool fits_db_type(int column, value& v, std::string& why) const;
    void sort_rows(const std::vector<std::pair<std::string, bool>>& keys);

    std::shared_ptr<const data_view_def> def_;
    transaction* tx_ = nullptr;
    long current_ = 0;
    std::unique_ptr<impl> p_;
};

// What rules, computed fields, colours and report expressions read: one row of a data view.
class row_ctx {
public:
    row_ctx(const data_view& dv, long row) : dv_(&dv), row_(row) {}
    row_ctx(const data_view& dv, long row, std::string_view column, std::string_view typed)
        : dv_(&dv), row_(row), column_(column), text_(typed) {}

    long row() const { return row_; }                 // getrow()
    const data_view& dv() const { return *dv_; }
    value get(std::string_view column) const { return dv_->get_item(row_, column); }
    decimal number(std::string_view column) const { return get(column).num(); }
    std::string text(std::string_view column) const { return get(column).str(); }
    int64_t integer(std::string_view column) const { return get(column).whole(); }
    bool is_null(std::string_view column) const { return get(column).is_null(); }
    std::optional<date> day(std::string_view column) const { return get(column).as_date(); }
    // The text being validated (rules only).
    const std::string& gettext() const { return text_; }
    const std::string& column() const { return column_; }
    // Aggregates over all rows; reports override them for groups and pages.
    virtual decimal sum(std::string_view column) const { return dv_->sum(column); }
    virtual value max(std::string_view column) const { return dv_->max(column); }
    virtual long row_count() const { return dv_->row_count(); }
    // Report context: the page being laid out (1-based) and the page count; 1 on screen.
    virtual int page() const { return 1; }
    virtual int page_count() const { return 1; }
    virtual decimal group_sum(std::string_view column, int /*level*/ = 1) const { return sum(column); }
    virtual decimal page_sum(std::string_view column) const { return sum(column); }
    virtual decimal cumulative_sum(std::string_view column) const;   // rows 1..row
    virtual decimal cumulative_page_sum(std::string_view column) const { return cumulative_sum(column); }
    virtual ~row_ctx() = default;

private:
    const data_view* dv_;
    long row_;
    std::string column_;
    std::string text_;
};

// The workstation's short-date format and number separators, used for typed and shown text.
struct locale_settings {
    std::string short_date = "dd.MM.yyyy";
    char decimal_point = ',';
    char group = '.';
};
locale_settings& workstation_locale();

}  // namespace otkup::host
