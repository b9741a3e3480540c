#include "host/dataview/data_view.h"

#include "host/dataview/collation.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <exception>
#include <thread>
#include <unordered_map>

#include "host/dataview/column_storage.h"
#include "host/dataview/conversion.h"
#include "host/dataview/data_view_impl.h"
#include "host/dataview/data_view_fetch.h"
#include "host/dataview/format.h"
#include "host/dataview/sql_text.h"
#include "host/db/parse.h"

namespace otkup::host {
namespace {

// Parses the columns `which` of a result into their stores, row by row (a row's cells lie
// together in the result). A text the column's type cannot hold leaves its cell null and is
// kept beside it (unheld), so the rest of the rows still show.
void parse_columns(const PGresult* res, const std::vector<int>& src, std::vector<column_store>& out,
                   const std::vector<size_t>& which) {
    const int nrows = PQntuples(res);
    std::vector<char> bpchar(which.size());
    for (size_t k = 0; k < which.size(); ++k) {
        auto& cs = out[which[k]];
        const int f = src[which[k]];
        bpchar[k] = PQftype(res, f) == k_bpchar_oid;
        size_for(cs, size_t(nrows));
        if (cs.type == col_type::text) {
            // the arena's size from a sample of rows: a pass over every row costs more than it saves
            size_t sampled = 0, bytes = 0;
            const int step = nrows > 512 ? nrows / 512 : 1;
            for (int row = 0; row < nrows; row += step, ++sampled) bytes += size_t(PQgetlength(res, row, f));
            if (sampled) cs.chars.reserve(bytes * size_t(nrows) / sampled * 51 / 50 + bytes / sampled * 64 + 64);
        }
    }
    for (int row = 0; row < nrows; ++row) {
        for (size_t k = 0; k < which.size(); ++k) {
            const int f = src[which[k]];
            size_t len = size_t(PQgetlength(res, row, f));
            auto& cs = out[which[k]];
            if (len == 0 && PQgetisnull(res, row, f)) {  // a null has length 0: ask only then
                cs.null[size_t(row)] = 1;
                continue;
            }
            const char* s = PQgetvalue(res, row, f);
            if (!set_db_text(cs, size_t(row), s, len, bpchar[k])) {
                cs.null[size_t(row)] = 1;
                if (cs.type == col_type::text) cs.t[size_t(row)] = {};
                else cs.n[size_t(row)] = 0;
                cs.unheld[uint32_t(row)] = std::string(s, std::min<size_t>(len, 64));
            }
        }
    }
}

// Large results are parsed by a few threads, each taking some of the columns; a result is
// only read, and each store is written by one thread.
void parse_result(const PGresult* res, const std::vector<int>& src, std::vector<column_store>& out, size_t most) {
    const size_t ncols = out.size();
    const size_t cells = size_t(PQntuples(res)) * ncols;
    size_t threads = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), most, ncols, cells / 100000 + 1});
    std::vector<std::vector<size_t>> parts(std::max<size_t>(threads, 1));
    // a column the select left out is filled from its lookup afterwards
    for (size_t c = 0, k = 0; c < ncols; ++c)
        if (src[c] >= 0) parts[k++ % parts.size()].push_back(c);
    if (parts.size() == 1) return parse_columns(res, src, out, parts[0]);
    std::vector<std::exception_ptr> thrown(parts.size());
    auto work = [&](size_t p) {
        try {
            parse_columns(res, src, out, parts[p]);
        } catch (...) {
            thrown[p] = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    for (size_t p = 1; p < parts.size(); ++p) pool.emplace_back(work, p);
    work(0);
    for (auto& th : pool) th.join();
    for (auto& e : thrown)
        if (e) std::rethrow_exception(e);
}

// The text a code is found by in a lookup: a column's cell as its store holds it. False for a
// null and for a number too big for the store's integers (such a code finds nothing).
bool code_text(const column_store& cs, uint32_t i, std::string& out) {
    if (cs.null[i]) return false;
    if (cs.type == col_type::text) {
        out.assign(cs.text(i));
        return true;
    }
    if (cs.n[i] == k_big_number) return false;
    out = std::to_string(cs.n[i]);
    return true;
}

// Fills column `c`, which the select left out, from its lookup's answer: each row takes the value
// of its key's code (the first row of the answer with that code), or null.
bool fill_lookup(const data_view_def& def, size_t c, const PGresult* answer, std::vector<column_store>& cols,
                 size_t nrows, std::string& why) {
    const column_def& cd = def.columns[c];
    const int key = def.column_index(cd.lookup.key);
    if (key < 0 || size_t(key) == c || PQnfields(answer) < 2) {
        why = "Kolona " + cd.name + " nije u rezultatu upita " + def.name + ".";
        return false;
    }
    const column_store& keys = cols[size_t(key)];
    if (keys.null.size() != nrows) {  // the key is not one the select sent
        why = "Kolona " + cd.lookup.key + " nije u rezultatu upita " + def.name + ".";
        return false;
    }
    column_store& out = cols[c];
    // the answer's codes as the key column holds them, its values as this column does
    const size_t n = size_t(PQntuples(answer));
    column_store codes, values;
    codes.type = keys.type;
    codes.scale = keys.scale;
    values.type = out.type;
    values.scale = out.scale;
    size_for(codes, n);
    size_for(values, n);
    const bool bp_code = PQftype(answer, 0) == k_bpchar_oid, bp_value = PQftype(answer, 1) == k_bpchar_oid;
    std::unordered_map<std::string, uint32_t> at;
    std::string code;
    for (size_t j = 0; j < n; ++j) {
        const int r = int(j);
        for (int f = 0; f < 2; ++f) {
            column_store& cs = f == 0 ? codes : values;
            if (PQgetisnull(answer, r, f) ||
                !set_db_text(cs, j, PQgetvalue(answer, r, f), size_t(PQgetlength(answer, r, f)), f == 0 ? bp_code : bp_value))
                cs.null[j] = 1;
        }
        if (code_text(codes, uint32_t(j), code)) at.emplace(code, uint32_t(j));
    }
    size_for(out, nrows);
    // Rows share the text of their value: each value lies once at the front of the column's text,
    // with a byte after the last one, so that no shared text ends the column's text (an edit
    // rewrites only a text that does; the others get new text of their own).
    std::vector<text_span> placed;
    if (out.type == col_type::text) {
        placed.resize(n);
        for (size_t j = 0; j < n; ++j) {
            if (values.null[j]) continue;
            const std::string_view v = values.text(uint32_t(j));
            placed[j] = {uint32_t(out.chars.size()), uint32_t(v.size())};
            out.chars.insert(out.chars.end(), v.begin(), v.end());
        }
        out.chars.push_back(0);
    }
    // rows of one code mostly follow each other: the code is looked up once per run
    constexpr uint32_t none = UINT32_MAX;
    uint32_t j = none;
    for (size_t i = 0; i < nrows; ++i) {
        const bool same = i > 0 && !keys.null[i] && !keys.null[i - 1] &&
                          compare_cells(keys, uint32_t(i), uint32_t(i - 1)) == 0;
        if (!same) {
            j = none;
            if (code_text(keys, uint32_t(i), code)) {
                auto it = at.find(code);
                if (it != at.end() && !values.null[it->second]) j = it->second;
            }
        }
        if (j == none) {
            out.null[i] = 1;
        } else if (out.type == col_type::text) {
            out.t[i] = placed[j];
        } else {
            out.n[i] = values.n[j];
            if (values.n[j] == k_big_number) out.big[uint32_t(i)] = values.big.at(j);
        }
    }
    return true;
}

}  // namespace

// Where each definition column comes from in a result: the k-th column of a name takes the
// k-th result column of that name (two columns may share a name through a join).
bool result_columns(const data_view_def& def, const PGresult* res, std::vector<int>& src, std::string& missing) {
    const int nf = PQnfields(res);
    const auto& cols = def.columns;
    src.assign(cols.size(), -1);
    std::map<std::string, int> seen;
    for (size_t i = 0; i < cols.size(); ++i) {
        std::string name = lower(cols[i].name);
        int k = seen[name]++;
        int first = -1;
        for (int f = 0; f < nf; ++f) {
            if (lower(PQfname(res, f)) != name) continue;
            if (first < 0) first = f;
            if (k-- == 0) { src[i] = f; break; }
        }
        if (src[i] < 0) src[i] = first;
        if (src[i] < 0 && !cols[i].lookup.select.empty()) continue;
        if (src[i] < 0) {
            missing = "Kolona " + cols[i].name + " nije u rezultatu upita " + def.name + ".";
            return false;
        }
    }
    return true;
}

void read_rows(const data_view_def& def, const PGresult* res, const std::vector<int>& src,
               std::vector<column_store>& out, size_t threads) {
    out = stores_of(def);
    parse_result(res, src, out, std::max<size_t>(threads, 1));
}

// ---- data_view ----

namespace {
// With this def_ is not null after construction or set_def, so the other methods use it unchecked.
std::shared_ptr<const data_view_def> def_or_empty(std::shared_ptr<const data_view_def> d) {
    return d ? d : std::make_shared<const data_view_def>();
}
}  // namespace

data_view::data_view(std::shared_ptr<const data_view_def> def) : def_(def_or_empty(std::move(def))), p_(std::make_unique<impl>()) {
    p_->cols = stores_of(*def_);
}

data_view::data_view(std::string_view registered_name) : data_view(find_data_view(registered_name)) {}

data_view::~data_view() = default;

void data_view::set_def(std::shared_ptr<const data_view_def> def) {
    def_ = def_or_empty(std::move(def));
    p_->clear();
    p_->cols = stores_of(*def_);
    p_->select.clear();
    p_->select_set = false;
    p_->last_args.clear();
    p_->db_types.clear();
    current_ = 0;
    for (auto* o : p_->observers) o->dv_reset();
}

const std::vector<value>& data_view::last_arguments() const { return p_->last_args; }

void data_view::bound_select(const std::vector<value>& args, std::string& sql, std::vector<value>& params) {
    if (!args.empty() || def_->arguments.empty()) p_->last_args = args;
    statement st = retrieve_statement(p_->last_args);
    sql = std::move(st.sql);
    params = std::move(st.params);
}

statement data_view::retrieve_statement(const std::vector<value>& args) const {
    statement st;
    const std::vector<value>& a = !args.empty() || def_->arguments.empty() ? args : p_->last_args;
    rewritten_sql rw = rewrite_arguments(select_text(), def_->arguments);
    for (int idx : rw.params) {
        value v = size_t(idx) < a.size() ? a[size_t(idx)] : value();
        // typed as the argument is declared, bound in the database's text: 5.00 for a number
        // argument compared with a bigint column binds as 5
        column_def as;
        as.type = def_->arguments[size_t(idx)].type;
        as.scale = decimal::max_scale;
        std::string why;
        if (auto typed = to_column(as, v, why)) v = param_of(as.type, *typed);
        st.params.push_back(std::move(v));
    }
    st.sql = std::move(rw.sql);
    return st;
}

long data_view::retrieve(const std::vector<value>& args) {
    auto& t = tx();
    p_->fetch.reset();
    std::string sql;
    std::vector<value> params;
    bound_select(args, sql, params);

    auto fail = [&](std::string text) {
        if (!text.empty()) t.set_error("XX000", std::move(text));
        reset();
        return -1L;
    };

    // columns filled from a lookup: its select goes in the same round trip
    std::vector<size_t> looked_up;
    for (size_t c = 0; c < def_->columns.size(); ++c)
        if (!def_->columns[c].lookup.select.empty()) looked_up.push_back(c);
    if (!looked_up.empty()) {
        std::vector<statement> batch{{sql, params}};
        for (size_t c : looked_up) batch.push_back({def_->columns[c].lookup.select, {}});
        t.prefetch(batch);
    }
    result r = t.exec(sql, params);
    if (!r.ok() || !r.handle()) return fail({});
    PGresult* res = r.handle();
    const int nrows = PQntuples(res);

    std::vector<int> src;
    std::string missing;
    if (!result_columns(*def_, res, src, missing)) return fail(missing);

    std::vector<std::pair<unsigned, int>> types;
    for (int f : src) types.emplace_back(f >= 0 ? PQftype(res, f) : 0u, f >= 0 ? PQfmod(res, f) : -1);
    std::vector<column_store> fresh;
    read_rows(*def_, res, src, fresh);
    r = result{};  // the libpq result is no longer needed
    for (size_t c : looked_up) {
        result answer = t.exec(def_->columns[c].lookup.select);
        if (src[c] >= 0) continue;  // the select sent the column itself
        if (!answer.ok() || !answer.handle()) return fail({});
        if (!fill_lookup(*def_, c, answer.handle(), fresh, size_t(nrows), missing)) return fail(missing);
    }

    take_rows(std::move(fresh), std::move(types), nrows);
    if (!def_->sort.empty()) {
        long keep = current_;
        current_ = 0;
        sort_rows(def_->sort);
        current_ = keep;
    }
    return show_rows(nrows);
}

// Row i starts in slot i and everything counts as unmodified. No observer is told here; retrieve
// calls show_rows for that.
void data_view::take_rows(std::vector<column_store> fresh, std::vector<std::pair<unsigned, int>> types, long nrows) {
    p_->clear();
    p_->cols = std::move(fresh);
    p_->db_types = std::move(types);
    p_->status.assign(size_t(nrows), row_status::not_modified);
    p_->rows.resize(size_t(nrows));
    for (long i = 0; i < nrows; ++i) p_->rows[size_t(i)] = uint32_t(i);
}

// Goes to the first row, or to 0 when there is none. If the current row was 1 before and is 1
// again, observers hear only dv_reset.
long data_view::show_rows(long nrows) {
    long old = current_;
    current_ = nrows > 0 ? 1 : 0;
    for (auto* o : p_->observers) o->dv_reset();
    if (old != current_)
        for (auto* o : p_->observers) o->dv_current_row_changed(current_);
    return nrows;
}

void data_view::reset() {
    p_->clear();
    long old = current_;
    current_ = 0;
    for (auto* o : p_->observers) o->dv_reset();
    if (old != 0)
        for (auto* o : p_->observers) o->dv_current_row_changed(0);
}

long data_view::row_count() const {
    if (p_->fetch) p_->finish_fetch();
    return long(p_->rows.size());
}
long data_view::deleted_count() const { return long(p_->deleted.size()); }

long data_view::modified_count() const {
    long n = 0;
    for (uint32_t s : p_->rows) {
        auto st = p_->status[s];
        if (st == row_status::new_modified || (st == row_status::data_modified && p_->changes(s))) ++n;
    }
    return n + long(p_->deleted.size());
}

row_status data_view::status(long row) const {
    return p_->valid_row(row) ? p_->status[p_->slot(row)] : row_status::not_modified;
}

void data_view::set_status(long row, row_status s) {
    if (!p_->valid_row(row)) return;
    uint32_t slot = p_->slot(row);
    p_->status[slot] = s;
    // Without its originals the row's present values become the base: the next edit records them
    // as the originals.
    if (s == row_status::not_modified || s == row_status::new_row) p_->originals.erase(slot);
}

long data_view::insert_row(long before) {
    uint32_t s = p_->add_slot();
    for (size_t c = 0; c < def_->columns.size(); ++c) {
        std::string why;
        if (auto v = initial_value(def_->columns[c])) {
            // Written with put and not store, so initial values are not recorded as edits of the
            // new row.
            if (auto typed = to_column(def_->columns[c], *v, why)) p_->put(s, int(c), *typed);
        }
    }
    // With 3 rows, before = 2 puts the new row at 2 and moves the old one to 3; 0 or 9 appends it
    // as row 4.
    long row = (before <= 0 || before > row_count()) ? row_count() + 1 : before;
    p_->rows.insert(p_->rows.begin() + (row - 1), s);
    // Running totals are kept per column and checked only by their length, so a change of rows
    // must drop them.
    p_->running.clear();
    for (auto* o : p_->observers) o->dv_rows_inserted(row, 1);
    if (current_ == 0) {
        current_ = row;
        for (auto* o : p_->observers) o->dv_current_row_changed(current_);
    } else if (current_ >= row) {
        ++current_;
        for (auto* o : p_->observers) o->dv_current_row_changed(current_);
    }
    return row;
}

bool data_view::delete_row(long row) {
    if (!p_->valid_row(row)) return false;
    uint32_t s = p_->slot(row);
    p_->rows.erase(p_->rows.begin() + (row - 1));
    auto st = p_->status[s];
    // A row added here and not yet saved is simply forgotten; any other keeps its slot in
    // `deleted`, where deleted_count and modified_count count it.
    if (st == row_status::new_row || st == row_status::new_modified) {
        p_->originals.erase(s);
        p_->assigned.erase(s);
    }
    else p_->deleted.push_back(s);
    p_->running.clear();
    for (auto* o : p_->observers) o->dv_rows_deleted(row, 1);
    long old = current_;
    // With 5 rows and row 5 current, deleting row 2 makes it 4, still the same record, and
    // deleting row 5 itself also gives 4. Deleting the current row 2 leaves the number at 2, now
    // the next record, and only dv_rows_deleted tells of it.
    if (current_ > row) --current_;
    if (current_ > row_count()) current_ = row_count();
    if (old != current_)
        for (auto* o : p_->observers) o->dv_current_row_changed(current_);
    return true;
}

value data_view::get_item(long row, int column) const {
    if (!p_->valid_row(row) || column < 0) return {};
    int ncols = int(def_->columns.size());
    if (column < ncols) return p_->get(p_->slot(row), column);
    // Computed columns are numbered after the stored ones: with 5 stored, column 6 is computed[1].
    // They are evaluated at each call and not kept.
    size_t k = size_t(column - ncols);
    if (k >= def_->computed.size() || !def_->computed[k].expr) return {};
    return def_->computed[k].expr(row_ctx(*this, row));
}

const std::string* data_view::unheld_text(long row, int column) const {
    if (!p_->valid_row(row) || column < 0 || column >= int(def_->columns.size())) return nullptr;
    const auto& u = p_->cols[size_t(column)].unheld;
    auto it = u.find(p_->slot(row));
    return it == u.end() ? nullptr : &it->second;
}

value data_view::get_item(long row, std::string_view column) const {
    int c = def_->column_index(column);
    if (c >= 0) return get_item(row, c);
    int k = def_->computed_index(column);
    if (k >= 0) return get_item(row, int(def_->columns.size()) + k);
    return {};
}

std::string data_view::get_item_string(long row, std::string_view column) const {
    value v = get_item(row, column);
    if (auto t = v.text()) return *t;
    return v.display();
}

decimal data_view::get_item_number(long row, std::string_view column) const { return get_item(row, column).num(); }

std::optional<date> data_view::get_item_date(long row, std::string_view column) const {
    return get_item(row, column).as_date();
}

// Stores a typed value into every column of that name, recording originals and status.
bool data_view::store(long row, int column, const value& typed) {
    uint32_t s = p_->slot(row);
    const auto& name = def_->columns[size_t(column)].name;
    bool changed_any = false;
    for (size_t c = 0; c < def_->columns.size(); ++c) {
        // Other columns of the same name take the new value too, so that the copies a join brings
        // in keep agreeing.
        if (int(c) != column && def_->columns[c].name != name) continue;
        value cur = p_->get(s, int(c));
        if (cur == typed) continue;
        auto& orig = p_->originals[s];
        // Only the first original is kept: after 10, 20, 30 it is still 10, the value that was
        // there before the edits.
        bool have = std::any_of(orig.begin(), orig.end(), [&](auto& p) { return p.first == int(c); });
        if (!have) orig.emplace_back(int(c), std::move(cur));
        p_->put(s, int(c), typed);
        changed_any = true;
        for (auto* o : p_->observers) o->dv_item_changed(row, int(c));
    }
    if (changed_any) {
        auto& st = p_->status[s];
        // A row already marked as modified stays so; putting the old value back does not lower its
        // status.
        if (st == row_status::not_modified) st = row_status::data_modified;
        else if (st == row_status::new_row) st = row_status::new_modified;
    }
    return true;
}

// Checks only that the value converts to the column's type. The code list, the required flag, the
// rule and the database's limits are tested in accept_text, not here.
bool data_view::set_item(long row, std::string_view column, const value& v) {
    int c = def_->column_index(column);
    if (c < 0 || !p_->valid_row(row)) return false;
    std::string why;
    auto typed = to_column(def_->columns[size_t(c)], v, why);
    if (!typed) return false;
    return store(row, c, *typed);
}

value data_view::original_item(long row, std::string_view column) const {
    int c = def_->column_index(column);
    if (c < 0 || !p_->valid_row(row)) return {};
    uint32_t s = p_->slot(row);
    if (auto ch = p_->changes(s))
        for (auto& [col, v] : *ch)
            if (col == c) return v;
    return p_->get(s, c);
}

bool data_view::item_changed(long row, int column) const {
    if (!p_->valid_row(row)) return false;
    if (auto ch = p_->changes(p_->slot(row)))
        for (auto& p : *ch)
            if (p.first == column) return true;
    return false;
}

// What the database column can hold, checked at typing so that the save stores what the
// buffer shows: whole numbers within their type, numbers within their precision and scale.
bool data_view::fits_db_type(int column, value& v, std::string& why) const {
    const column_def& cd = def_->columns[size_t(column)];
    if (v.is_null() || (cd.type != col_type::integer && cd.type != col_type::number)) return true;
    if (p_->db_types.empty()) {
        std::vector<transaction::column_info> info;
        rewritten_sql rw = rewrite_arguments(select_text(), def_->arguments);
        // A failed description on a live connection stores type 0 for each column, which no check
        // below matches, so the question is not repeated at every edit.
        if (!tx().describe(rw.sql, info)) {
            // no database to ask: only our own limits (asked again once connected)
            if (tx().connected()) p_->db_types.assign(def_->columns.size(), {0, -1});
            return true;
        }
        std::map<std::string, int> seen;
        for (const auto& c : def_->columns) {
            std::string name = lower(c.name);
            int k = seen[name]++;
            std::pair<unsigned, int> t{0, -1}, first{0, -1};
            bool have_first = false;
            for (const auto& f : info) {
                if (lower(f.name) != name) continue;
                if (!have_first) first = {f.oid, f.typmod}, have_first = true;
                if (k-- == 0) { t = {f.oid, f.typmod}; break; }
            }
            p_->db_types.push_back(t.first ? t : first);
        }
    }
    auto [oid, mod] = p_->db_types[size_t(column)];
    decimal d = v.num();
    decimal limit;
    if (oid == 21) limit = decimal(32768);
    else if (oid == 23) limit = decimal(2147483648LL);
    else if (oid == 1700 && mod >= 4) {
        // A numeric's modifier holds precision and scale: numeric(10,2) gives 655366, less 4 is
        // 655362, whose high half is 10 and low half 2. A numeric without precision has -1 and
        // passes unchecked.
        int precision = ((mod - 4) >> 16) & 0xffff, scale = (mod - 4) & 0xffff;
        if (scale < d.scale()) {
            d = d.round(scale);  // the database would round it: the buffer holds what it keeps
            v = value(d);
        }
        if (precision - scale > 27) return true;  // wider than any decimal we hold
        // Rounding has to come before this test: for numeric(10,2) the limit is 100000000, and
        // 99999999.996 is below it as typed but becomes 100000000.00, which is refused.
        limit = decimal(1);
        for (int i = 0; i < precision - scale; ++i) limit *= decimal(10);
        if (d.abs() >= limit) {
            why = "Broj je prevelik (najviše " + std::to_string(precision - scale) + " cifara pre zareza).";
            return false;
        }
        return true;
    } else
        return true;
    // The range is one longer on the negative side: a smallint takes -32768 but not 32768.
    bool fits = oid == 21 || oid == 23 ? (d >= -limit && d < limit) : true;
    if (!fits) why = "Broj je van dozvoljenog opsega.";
    return fits;
}

// Takes typed text through the checks in order: code list or parsing, column type, database
// limits, required, rule. Each refusal returns with a message and leaves the cell as it was; only
// the last step stores. Blank text means null.
edit_result data_view::accept_text(long row, std::string_view column, std::string_view text) {
    edit_result r;
    int c = def_->column_index(column);
    if (c < 0) { r.message = "Nepoznata kolona " + std::string(column) + "."; return r; }
    if (!p_->valid_row(row)) { r.message = "Nema reda."; return r; }
    const column_def& cd = def_->columns[size_t(c)];
    value v;
    std::string typed = trim(text);
    // text that is not of the column's type: the column's own rule, when it refuses it too,
    // says why in its own words
    auto own_message = [&]() -> std::optional<std::string> {
        if (cd.rule && !cd.rule_message.empty() && !cd.rule(row_ctx(*this, row, cd.name, std::string(text))))
            return cd.rule_message;
        return std::nullopt;
    };
    if (!cd.codes.empty() && !typed.empty()) {
        // Three passes, from the strictest: the exact display text, then without regard to case,
        // then the data itself. A text that is one item's display and another one's data therefore
        // picks the item that displays it.
        const code_item* hit = nullptr;
        for (auto& ci : cd.codes)
            if (trim(ci.display) == typed) { hit = &ci; break; }
        if (!hit)
            for (auto& ci : cd.codes)
                if (lower(trim(ci.display)) == lower(typed)) { hit = &ci; break; }
        if (!hit)
            for (auto& ci : cd.codes)
                if (ci.data.display() == typed) { hit = &ci; break; }
        if (!hit) { r.message = "Vrednost nije na listi."; return r; }
        v = hit->data;
    } else if (!typed.empty()) {
        parsed_text p = parse_edit(text, cd.type, cd.edit_mask, cd.scale);
        if (!p.ok) { r.message = own_message().value_or(p.message); return r; }
        v = std::move(p.v);
    }
    std::string why;
    auto stored = to_column(cd, v, why);
    if (!stored || !fits_db_type(c, *stored, why)) { r.message = own_message().value_or(why); return r; }
    if (stored->is_null() && cd.required) {
        r.message = cd.rule_message.empty() ? "Podatak je obavezan." : cd.rule_message;
        return r;
    }
    // The rule gets the text as typed, since the row still holds the old value at this point.
    if (cd.rule && !cd.rule(row_ctx(*this, row, cd.name, std::string(text)))) {
        r.message = cd.rule_message.empty() ? "Vrednost nije ispravna." : cd.rule_message;
        return r;
    }
    store(row, c, *stored);
    r.accepted = true;
    return r;
}

std::string data_view::display_text(long row, std::string_view column) const {
    int c = def_->column_index(column);
    if (c >= 0) {
        const column_def& cd = def_->columns[size_t(c)];
        value v = get_item(row, c);
        if (v.is_null())
            if (const std::string* t = unheld_text(row, c)) return *t;
        if (!cd.codes.empty() && !cd.check_box && !v.is_null())
            for (auto& ci : cd.codes)
                if (!ci.data.is_null() && compare(ci.data, v) == 0) return ci.display;
        // a number with an edit mask and no display format shows through its mask
        if (trim(cd.format).empty() && !trim(cd.edit_mask).empty() &&
            (cd.type == col_type::number || cd.type == col_type::integer))
            return format_value(v, cd.type, cd.edit_mask);
        return format_value(v, cd.type, cd.format);
    }
    int k = def_->computed_index(column);
    if (k < 0) return {};
    const auto& cf = def_->computed[size_t(k)];
    return format_value(get_item(row, int(def_->columns.size()) + k), cf.type, cf.format);
}

std::string data_view::edit_text(long row, std::string_view column) const {
    int c = def_->column_index(column);
    if (c < 0) return display_text(row, column);
    const column_def& cd = def_->columns[size_t(c)];
    value v = get_item(row, c);
    // Gives the code's display text because accept_text looks that up first, so text left as it is
    // finds an item again.
    if (!cd.codes.empty() && !cd.check_box && !v.is_null())
        for (auto& ci : cd.codes)
            if (!ci.data.is_null() && compare(ci.data, v) == 0) return ci.display;
    return format_edit(v, cd.type, cd.edit_mask);
}

void data_view::set_current_row(long row) {
    if (row < 0) row = 0;
    // Comparing with the rows already there comes first: row_count would complete the fetch just
    // to move to a row that has arrived.
    if (row > rows_arrived() && row > row_count()) row = row_count();
    if (row == current_) return;
    current_ = row;
    for (auto* o : p_->observers) o->dv_current_row_changed(current_);
}

long data_view::find(const std::function<bool(const row_ctx&)>& pred, long start, long end) const {
    long n = row_count();
    // Both ends are included. With 8 rows, start 3 and end -1 search 3 to 8, while start 8 and end
    // 1 search backwards. Returns 0 when nothing matches.
    if (end < 0 || end > n) end = n;
    if (start < 1) start = 1;
    if (start > n) start = n;
    if (n == 0) return 0;
    if (start <= end) {
        for (long r = start; r <= end; ++r)
            if (pred(row_ctx(*this, r))) return r;
    } else {
        for (long r = start; r >= end && r >= 1; --r)
            if (pred(row_ctx(*this, r))) return r;
    }
    return 0;
}

long data_view::find_equal(int column, const value& v, long start, long end) const {
    const long n = row_count();  // the whole set first
    const column_store* cs = column >= 0 && size_t(column) < p_->cols.size() ? &p_->cols[size_t(column)] : nullptr;
    // Whole numbers in an integer column are compared as raw int64. k_big_number marks cells whose
    // value lies elsewhere, so a search for that very number must take the slow way, as must
    // computed columns and other types.
    const std::optional<int64_t> want =
        cs && cs->type == col_type::integer && v.integer() && *v.integer() != k_big_number ? v.integer() : std::nullopt;
    if (!want) return find([&](const row_ctx& c) { return compare(get_item(c.row(), column), v) == 0; }, start, end);
    if (end < 0 || end > n) end = n;
    if (start < 1) start = 1;
    if (start > n) start = n;
    if (n == 0) return 0;
    auto hit = [&](long r) {
        const uint32_t s = p_->rows[size_t(r - 1)];
        return !cs->is_null(s) && cs->n[s] == *want;
    };
    if (start <= end) {
        for (long r = start; r <= end; ++r)
            if (hit(r)) return r;
    } else {
        for (long r = start; r >= end && r >= 1; --r)
            if (hit(r)) return r;
    }
    return 0;
}

void data_view::sort_rows(const std::vector<std::pair<std::string, bool>>& keys) {
    // The vectors go by slot because row numbers are reshuffled while the sort runs and slots are
    // not.
    struct key {
        int col = -1;                   // stored column
        std::vector<value> computed;    // by slot, for computed fields
        std::vector<int> text;          // by slot, for text columns: the place in the alphabet
        bool asc = true;
    };
    std::vector<key> ks;
    for (auto& [name, asc] : keys) {
        key k;
        k.asc = asc;
        k.col = def_->column_index(name);
        if (k.col < 0) {
            if (def_->computed_index(name) < 0) continue;
            k.computed.resize(p_->status.size());
            for (long r = 1; r <= row_count(); ++r) k.computed[p_->slot(r)] = get_item(r, name);
        } else if (const column_store& cs = p_->cols[size_t(k.col)]; cs.type == col_type::text) {
            // Views into the store's text, ranked once, so that the sort compares two ints instead
            // of collating two strings each time. Nulls and unused slots stay empty and are told
            // apart by the null flag.
            std::vector<std::string_view> texts(p_->status.size());
            for (long r = 1; r <= row_count(); ++r)
                if (uint32_t s = p_->slot(r); !cs.null[s]) texts[s] = cs.text(s);
            k.text = collation_ranks(texts);
        }
        ks.push_back(std::move(k));
    }
    if (ks.empty()) return;
    uint32_t cur = current_ > 0 ? p_->slot(current_) : 0;
    std::stable_sort(p_->rows.begin(), p_->rows.end(), [&](uint32_t a, uint32_t b) {
        for (auto& k : ks) {
            int c = 0;
            if (!k.text.empty()) {
                const column_store& cs = p_->cols[size_t(k.col)];
                // Nulls come before any text; a descending key turns that round.
                if (cs.null[a] || cs.null[b]) c = cs.null[a] == cs.null[b] ? 0 : (cs.null[a] ? -1 : 1);
                else c = k.text[a] < k.text[b] ? -1 : (k.text[a] > k.text[b] ? 1 : 0);
            } else {
                c = k.col >= 0 ? compare_cells(p_->cols[size_t(k.col)], a, b) : compare(k.computed[a], k.computed[b]);
            }
            if (c != 0) return k.asc ? c < 0 : c > 0;
        }
        return false;
    });
    p_->running.clear();
    // The same record stays current: its slot, noted before the sort, is looked up at its new
    // place.
    if (current_ > 0) current_ = long(std::find(p_->rows.begin(), p_->rows.end(), cur) - p_->rows.begin()) + 1;
}

void data_view::sort(const std::vector<std::pair<std::string, bool>>& keys) {
    if (p_->fetch) p_->finish_fetch();
    long old = current_;
    sort_rows(keys);
    for (auto* o : p_->observers) o->dv_reset();
    if (old != current_)
        for (auto* o : p_->observers) o->dv_current_row_changed(current_);
}

decimal data_view::sum(std::string_view column) const {
    if (p_->fetch) p_->finish_fetch();
    int c = def_->column_index(column);
    if (c >= 0) {
        const auto& cs = p_->cols[size_t(c)];
        if (cs.type != col_type::number && cs.type != col_type::integer) return decimal();
        // Cells hold whole numbers at the column's scale, added without rounding: at scale 2, 1.50
        // and 2.25 are 150 and 225, and 375 is read back as 3.75. Cells marked k_big_number have
        // their value in `big` and are added apart.
        __int128 acc = 0;
        decimal extra;
        for (uint32_t s : p_->rows) {
            if (cs.null[s]) continue;
            if (cs.n[s] == k_big_number) extra += cs.big.at(s);
            else acc += cs.n[s];
        }
        return decimal::from_raw(acc, cs.scale) + extra;
    }
    decimal total;
    if (def_->computed_index(column) < 0) return total;
    for (long r = 1; r <= row_count(); ++r) total += get_item(r, column).num();
    return total;
}

namespace {
value extreme(const data_view& dv, std::string_view column, int sign) {
    value best;
    int c = dv.def().column_index(column);
    auto& in = data_view_access::of(dv);
    if (in.fetch) in.finish_fetch();
    if (c >= 0) {
        const auto& cs = in.cols[size_t(c)];
        bool have = false;
        uint32_t bs = 0;
        for (uint32_t s : in.rows) {
            if (cs.null[s]) continue;
            if (!have || compare_cells(cs, s, bs) * sign > 0) bs = s, have = true;
        }
        return have ? store_get(cs, bs) : value();
    }
    for (long r = 1; r <= dv.row_count(); ++r) {
        value v = dv.get_item(r, column);
        if (v.is_null()) continue;
        if (best.is_null() || compare(v, best) * sign > 0) best = std::move(v);
    }
    return best;
}
}  // namespace

value data_view::max(std::string_view column) const { return extreme(*this, column, 1); }
value data_view::min(std::string_view column) const { return extreme(*this, column, -1); }

std::string data_view::select_text() const { return p_->select_set ? p_->select : def_->select; }

void data_view::set_select(std::string sql) {
    p_->select = std::move(sql);
    p_->select_set = true;
}

// Null and repeated observers are ignored. The view keeps bare pointers and calls them in loops
// over this vector, so an observer must be removed before it is destroyed and must not be added or
// removed during a call.
void data_view::add_observer(data_view_observer* o) {
    if (o && std::find(p_->observers.begin(), p_->observers.end(), o) == p_->observers.end()) p_->observers.push_back(o);
}

void data_view::remove_observer(data_view_observer* o) {
    p_->observers.erase(std::remove(p_->observers.begin(), p_->observers.end(), o), p_->observers.end());
}

decimal row_ctx::cumulative_sum(std::string_view column) const {
    const auto& in = data_view_access::of(*dv_);
    long n = dv_->row_count();
    if (row_ < 1 || row_ > n) return decimal();
    auto& run = in.running[std::string(column)];
    if (long(run.size()) != n) {
        run.clear();
        run.reserve(size_t(n));
        decimal acc;
        for (long r = 1; r <= n; ++r) {
            acc += dv_->get_item(r, column).num();
            run.push_back(acc);
        }
    }
    return run[size_t(row_ - 1)];
}

}  // namespace otkup::host
