/*
 * Keeps the cells of a column in packed arrays and converts single cells to and from value. Text
 * cells are offset and length pairs into one shared character arena; other types are 64-bit
 * integers, and null is a separate flag. A number that does not fit goes to the map big, and its
 * cell holds the marker k_big_number. store_get() and store_put() must agree on this encoding. The
 * buffers of data_view build on them, with one slot number addressing the same row in each column.
 */
#include "host/dataview/column_storage.h"

#include <stdexcept>

#include "host/dataview/conversion.h"
#include "host/dataview/data_view_fetch.h"

namespace otkup::host {

std::vector<column_store> stores_of(const data_view_def& d) {
    std::vector<column_store> cols(d.columns.size());
    for (size_t i = 0; i < cols.size(); ++i) {
        cols[i].type = d.columns[i].type;
        // Number cells hold the mantissa at this scale: 12.5 at scale 2 is stored as 1250.
        cols[i].scale = d.columns[i].type == col_type::number ? clamp_scale(d.columns[i].scale) : 0;
    }
    return cols;
}

void append_null(column_store& cs) {
    // A null still takes a placeholder, so the cell array and the null flags keep the same length
    // and one index fits both.
    if (cs.type == col_type::text) cs.t.push_back({});
    else cs.n.push_back(0);
    cs.null.push_back(1);
}

value store_get(const column_store& cs, uint32_t s) {
    // Tested first, because the placeholder of a null would otherwise read as 0 or an empty text.
    if (cs.null[s]) return {};
    if (cs.type == col_type::text) return value(std::string(cs.text(s)));
    int64_t n = cs.n[s];
    switch (cs.type) {
        case col_type::text: break;
        case col_type::integer:
            if (n == k_big_number) return value(cs.big.at(s));
            return value(static_cast<long long>(n));
        case col_type::number:
            if (n == k_big_number) return value(cs.big.at(s));
            return value(decimal::from_raw(n, cs.scale));
        case col_type::date: return value(date::from_days(int32_t(n)));
        case col_type::datetime: return value(db_text::datetime_of(n));
        case col_type::time: return value(datetime(date(), n));
        case col_type::boolean: return value(n != 0);
    }
    return {};
}

void store_put(column_store& cs, uint32_t s, const value& v) {
    // Drops the large number an earlier write may have left; the branches below add one again if
    // the new value needs it.
    cs.big.erase(s);
    if (v.is_null()) {
        cs.null[s] = 1;
        if (cs.type == col_type::text) cs.t[s] = {};
        else cs.n[s] = 0;
        return;
    }
    cs.null[s] = 0;
    switch (cs.type) {
        case col_type::text: {
            std::string t = v.text() ? *v.text() : v.display();
            // the arena only grows, except that the last cell may be rewritten in place
            size_t off = cs.t[s].off + cs.t[s].len == cs.chars.size() ? cs.t[s].off : cs.chars.size();
            // With 10 characters in the arena, a cell at offset 6 with length 4 is rewritten from
            // 6, while a cell at offset 0 with length 3 moves to 10 and its old characters stay
            // behind. The limit is checked before the arena changes, since offsets are 32-bit.
            if (off + t.size() > std::numeric_limits<uint32_t>::max()) throw std::length_error("text arena");
            cs.chars.resize(off);
            cs.chars.insert(cs.chars.end(), t.begin(), t.end());
            cs.t[s] = {uint32_t(off), uint32_t(t.size())};
            break;
        }
        case col_type::integer: {
            auto i = v.integer();
            // A value equal to the marker goes to big as well; stored plainly, it would send
            // store_get() to an entry that does not exist.
            if (i && *i != k_big_number) {
                cs.n[s] = *i;
            } else {
                cs.big[s] = v.num();
                cs.n[s] = k_big_number;
            }
            break;
        }
        case col_type::number: {
            decimal d = v.num().rescale(cs.scale);
            decimal::rep m = d.mantissa();
            // The lower bound includes the marker itself, so no plain mantissa can be mistaken for
            // it.
            if (m > decimal::rep(std::numeric_limits<int64_t>::max()) || m <= decimal::rep(k_big_number)) {
                cs.big[s] = d;
                cs.n[s] = k_big_number;
            } else {
                cs.n[s] = int64_t(m);
            }
            break;
        }
        case col_type::date: cs.n[s] = v.as_date()->days(); break;
        case col_type::datetime: {
            auto dt = *v.as_datetime();
            // Day 2 at one second past midnight becomes 2 * k_micros_per_day + 1000000.
            cs.n[s] = int64_t(dt.day().days()) * k_micros_per_day + dt.micros_of_day();
            break;
        }
        case col_type::time: cs.n[s] = v.as_datetime()->micros_of_day(); break;
        case col_type::boolean: cs.n[s] = v.boolean().value_or(false); break;
    }
}

value cell_value(const column_store& like, const char* s, size_t len, bool bpchar) {
    // Decoding through a one-cell column of the same type and scale gives the same result as a
    // stored cell, including trimmed padding and rounding.
    column_store tmp;
    tmp.type = like.type;
    tmp.scale = like.scale;
    size_for(tmp, 1);
    if (!set_db_text(tmp, 0, s, len, bpchar)) return value();
    return store_get(tmp, 0);
}

int compare_cells(const column_store& cs, uint32_t a, uint32_t b) {
    bool na = cs.null[a], nb = cs.null[b];
    if (na || nb) return na && nb ? 0 : (na ? -1 : 1);
    if (cs.type == col_type::text) {
        // This is byte order, not the alphabet's; collate() gives that one.
        int c = cs.text(a).compare(cs.text(b));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    int64_t x = cs.n[a], y = cs.n[b];
    // The marker says nothing about size, so the real values have to be compared.
    if (x == k_big_number || y == k_big_number) return compare(store_get(cs, a), store_get(cs, b));
    return x < y ? -1 : (x > y ? 1 : 0);
}

// ---- the buffers' slots ----

value data_view::impl::get(uint32_t s, int c) const { return store_get(cols[size_t(c)], s); }

void data_view::impl::put(uint32_t s, int c, const value& v) {
    running.clear();
    store_put(cols[size_t(c)], s, v);
}

uint32_t data_view::impl::add_slot() {
    // The next slot number is the length of status, so status and all columns must grow together.
    // The caller still has to enter the slot in a buffer.
    uint32_t s = uint32_t(status.size());
    for (auto& cs : cols) append_null(cs);
    status.push_back(row_status::new_row);
    return s;
}

void data_view::impl::clear() {
    fetch.reset();
    // Slot numbers start from 0 again after this, so the state kept beside the columns is emptied
    // with them.
    for (auto& cs : cols) cs.clear();
    rows.clear();
    deleted.clear();
    status.clear();
    originals.clear();
    assigned.clear();
    running.clear();
}

}  // namespace otkup::host
