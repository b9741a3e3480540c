#pragma once
// Column storage filled from the database's text and read back as values. The cell decoding is
// inline: a retrieve runs it once per cell.
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "host/dataview/data_view_impl.h"
#include "host/db/db_text.h"

namespace otkup::host {

constexpr unsigned k_bpchar_oid = 1042;

// Empty stores typed for the definition's columns.
std::vector<column_store> stores_of(const data_view_def& d);

// Sizes a column for `rows` cells, all not null.
inline void size_for(column_store& cs, size_t rows) {
    if (cs.type == col_type::text) cs.t.resize(rows);
    else cs.n.resize(rows);
    cs.null.resize(rows);
}

void append_null(column_store& cs);

// Stores one database text as cell i of a column sized for it; false when the text is no value
// of the column's type.
inline bool set_db_text(column_store& cs, size_t i, const char* s, size_t len, bool bpchar) {
    switch (cs.type) {
        case col_type::text: {
            if (bpchar)
                while (len && s[len - 1] == ' ') --len;  // char(n) padding
            size_t off = cs.chars.size();
            if (off + len > std::numeric_limits<uint32_t>::max()) return false;
            if (off + len > cs.chars.capacity()) cs.chars.reserve(cs.chars.capacity() + cs.chars.capacity() / 4 + len);
            cs.chars.insert(cs.chars.end(), s, s + len);
            cs.t[i] = {uint32_t(off), uint32_t(len)};
            return true;
        }
        case col_type::integer:
        case col_type::number: {
            int scale = cs.type == col_type::integer ? 0 : cs.scale;
            int64_t m = 0;
            int r = db_text::fixed(s, len, scale, m);
            if (r < 0 && cs.type == col_type::integer && len == 1 && (s[0] == 't' || s[0] == 'f')) {
                m = s[0] == 't';
                r = 0;
            }
            if (r < 0) return false;
            if (r > 0) {
                auto d = db_text::exact({s, len}, scale);
                if (!d) return false;
                cs.big[uint32_t(i)] = *d;
                m = k_big_number;
            }
            cs.n[i] = m;
            return true;
        }
        case col_type::date: {
            int32_t days;
            if (!db_text::day(s, len, days)) return false;
            if (len > 10 && s[10] != ' ' && s[10] != 'T') return false;
            cs.n[i] = days;
            return true;
        }
        case col_type::datetime: {
            int64_t us;
            if (!db_text::timestamp(s, len, us)) return false;
            cs.n[i] = us;
            return true;
        }
        case col_type::time: {
            int64_t us = 0;
            if (!db_text::clock(s, len, us)) return false;
            cs.n[i] = us;
            return true;
        }
        case col_type::boolean: {
            auto b = db_text::boolean({s, len});
            if (!b) return false;
            cs.n[i] = *b;
            return true;
        }
    }
    return false;
}

// One cell as a value, and a value (already of the column's type) into a cell.
value store_get(const column_store& cs, uint32_t s);
void store_put(column_store& cs, uint32_t s, const value& v);

// A database text as a cell of a column like `like` holds it; null when it is no such value.
value cell_value(const column_store& like, const char* s, size_t len, bool bpchar);

// Orders two cells of a column; null first.
int compare_cells(const column_store& cs, uint32_t a, uint32_t b);

}  // namespace otkup::host
