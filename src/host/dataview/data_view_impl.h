#pragma once
// The inside of a data view, for the engine's own files: typed per-column storage
// addressed by slot. Rows in the primary and deleted buffers are slot numbers; a slot's data
// never moves, so sorting, inserting and deleting touch only the slot lists.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <iterator>
#include <limits>
#include <new>
#include <type_traits>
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

// A vector of plain values for the column storage. A large one grows by remapping its pages
// (mremap) instead of copying them, so a long list arriving in pieces never stops to move a
// whole column to new memory.
template <class T>
class pod_vector {
    static_assert(std::is_trivially_copyable_v<T>);
    static constexpr size_t k_mapped = size_t(1) << 20;  // bytes from which a block is mapped
    static constexpr size_t k_page = 4096;

public:
    pod_vector() = default;
    pod_vector(const pod_vector& o) { assign_from(o); }
    pod_vector(pod_vector&& o) noexcept : p_(o.p_), n_(o.n_), cap_(o.cap_), mapped_(o.mapped_) { o.forget(); }
    pod_vector& operator=(const pod_vector& o) {
        if (this != &o) {
            n_ = 0;
            assign_from(o);
        }
        return *this;
    }
    pod_vector& operator=(pod_vector&& o) noexcept {
        if (this != &o) {
            release();
            p_ = o.p_, n_ = o.n_, cap_ = o.cap_, mapped_ = o.mapped_;
            o.forget();
        }
        return *this;
    }
    ~pod_vector() { release(); }

    size_t size() const { return n_; }
    size_t capacity() const { return cap_; }
    bool empty() const { return n_ == 0; }
    T* data() { return p_; }
    const T* data() const { return p_; }
    T* begin() { return p_; }
    T* end() { return p_ + n_; }
    const T* begin() const { return p_; }
    const T* end() const { return p_ + n_; }
    T& operator[](size_t i) { return p_[i]; }
    const T& operator[](size_t i) const { return p_[i]; }
    T& back() { return p_[n_ - 1]; }
    void clear() { n_ = 0; }
    void pop_back() { --n_; }
    void push_back(const T& v) {
        if (n_ == cap_) grow_to(std::max<size_t>(16, 2 * cap_));
        p_[n_++] = v;
    }
    void reserve(size_t n) {
        if (n > cap_) grow_to(n);
    }
    void resize(size_t n) {
        reserve(n);
        if (n > n_) std::memset(static_cast<void*>(p_ + n_), 0, (n - n_) * sizeof(T));
        n_ = n;
    }
    // Appends [first, last) (only at the end, where the storage appends).
    template <class It>
    void insert(T* pos, It first, It last) {
        const size_t at = size_t(pos - p_);
        const size_t k = size_t(std::distance(first, last));
        if (n_ + k > cap_) grow_to(std::max(2 * cap_, n_ + k));
        if (at != n_) std::memmove(static_cast<void*>(p_ + at + k), p_ + at, (n_ - at) * sizeof(T));
        T* out = p_ + at;
        for (; first != last; ++first) *out++ = T(*first);
        n_ += k;
    }

private:
    void forget() {
        p_ = nullptr;
        n_ = cap_ = 0;
        mapped_ = false;
    }
    void release() {
        if (!p_) return;
        if (mapped_) munmap(p_, bytes_of(cap_));
        else std::free(p_);
        forget();
    }
    static size_t bytes_of(size_t n) { return (n * sizeof(T) + k_page - 1) / k_page * k_page; }
    void assign_from(const pod_vector& o) {
        reserve(o.n_);
        if (o.n_) std::memcpy(static_cast<void*>(p_), o.p_, o.n_ * sizeof(T));
        n_ = o.n_;
    }
    void grow_to(size_t n) {
        const size_t want = n * sizeof(T);
        void* q = nullptr;
#ifdef __linux__
        if (want >= k_mapped) {
            const size_t bytes = bytes_of(n);
            if (mapped_) {
                q = mremap(p_, bytes_of(cap_), bytes, MREMAP_MAYMOVE);
            } else {
                q = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                if (q != MAP_FAILED && n_) std::memcpy(q, p_, n_ * sizeof(T));
                if (q != MAP_FAILED) std::free(p_);
            }
            if (q == MAP_FAILED) throw std::bad_alloc();
            p_ = static_cast<T*>(q);
            cap_ = bytes / sizeof(T);
            mapped_ = true;
            return;
        }
#endif
        q = std::realloc(p_, std::max<size_t>(want, 1));
        if (!q) throw std::bad_alloc();
        p_ = static_cast<T*>(q);
        cap_ = n;
    }

    T* p_ = nullptr;
    size_t n_ = 0, cap_ = 0;
    bool mapped_ = false;
};

// One column's values. Text lives in one character arena (a changed text is appended);
// integers, number mantissas at `scale`, dates (days), date-times and times (microseconds)
// and booleans live in `n` (empty for text columns).
struct column_store {
    col_type type = col_type::text;
    int scale = 0;
    pod_vector<int64_t> n;
    pod_vector<text_span> t;
    pod_vector<char> chars;
    pod_vector<uint8_t> null;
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

// The inside of a data view, for the engine's own files (the write plan, aggregates and
// row contexts) and tests that set one up by hand.
struct data_view_access {
    static data_view::impl& of(const data_view& dv) { return *dv.p_; }
};

}  // namespace otkup::host
