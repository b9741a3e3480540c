#pragma once
// The inside of a data view, for the grid model and the report engine: typed per-column storage
// addressed by slot. Rows in the primary and deleted buffers are slot numbers; a slot's data
// never moves, so sorting, inserting and deleting touch only the slot lists.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/dataview/data_view.h"

namespace otkup::host {

// Mantissa marking a number that does not fit 64 bits at the column's scale; it is in `big`.
constexpr int64_t k_big_number = std::numeric_limits<int64_t>::min();

struct text_span {
    uint32_t off = 0;
    uint32_t len = 0;
};

// One column's values. Text lives in one character arena (a changed text is appended);
// integers, number mantissas at `scale`, dates (days), date-times and times (microseconds)
// and booleans live in `n` (empty for text columns).
struct column_store {
    col_type type = col_type::text;
    int scale = 0;
    std::vector<int64_t> n;
    std::vector<text_span> t;
    std::vector<char> chars;
    std::vector<uint8_t> null;
    std::unordered_map<uint32_t, decimal> big;
    // Cells whose database text the column type cannot hold (NaN, infinity, more digits than a
    // decimal keeps): the cell reads null and shows this text; as read it is never compared by
    // a save, and it is written only when given a value.
    std::unordered_map<uint32_t, std::string> unheld;

    bool is_null(uint32_t s) const { return null[s] != 0; }
    std::string_view text(uint32_t s) const { return {chars.data() + t[s].off, t[s].len}; }
    void clear() {  // and give the memory back
        n = {};
        t = {};
        chars = {};
        null = {};
        big = {};
        unheld = {};
    }
};

struct fetch_state;

struct data_view::impl {
    std::vector<column_store> cols;
    std::vector<uint32_t> rows;     // primary buffer, in row order
    std::vector<uint32_t> deleted;  // deleted buffer
    std::vector<row_status> status;  // by slot
    // Values before the first unsaved change, only for changed cells: slot -> (column, value).
    std::unordered_map<uint32_t, std::vector<std::pair<int, value>>> originals;
    // Keys read back by an update that kept the flags (until reset_update): slot -> columns.
    std::unordered_map<uint32_t, std::vector<int>> assigned;
    // What the last update's statements returned for the compared columns, taken into the
    // buffers when its changes are forgotten (reset_update): slot -> (column, value).
    std::vector<std::tuple<uint32_t, int, value>> refreshed;
    std::vector<value> last_args;
    // The database type of each column (oid, type modifier), from the last retrieve or, before
    // one, from a description of the select; empty until known.
    std::vector<std::pair<unsigned, int>> db_types;
    std::string select;
    bool select_set = false;
    std::vector<data_view_observer*> observers;
    // Running sums by column for row_ctx::cumulative_sum; dropped on every change.
    mutable std::unordered_map<std::string, std::vector<decimal>> running;

    // The pieces of a retrieve still to come (data_view_fetch.cpp); destroyed first.
    std::unique_ptr<fetch_state> fetch;

    uint32_t slot(long row) const { return rows[size_t(row - 1)]; }
    // A row beyond those that arrived waits for the rest.
    bool valid_row(long row) const {
        if (fetch && row > long(rows.size())) finish_fetch();
        return row >= 1 && row <= long(rows.size());
    }
    void finish_fetch() const;  // reads the rest of a retrieve in pieces
    value get(uint32_t s, int c) const;
    // Stores a value already of the column's type (see conversion.h: to_column).
    void put(uint32_t s, int c, const value& v);
    uint32_t add_slot();  // a new slot with every column null
    void clear();
    const std::vector<std::pair<int, value>>* changes(uint32_t s) const {
        auto it = originals.find(s);
        return it == originals.end() ? nullptr : &it->second;
    }
};

}  // namespace otkup::host
