#include "host/dataview/update_plan.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "host/dataview/conversion.h"
#include "host/dataview/data_view_impl.h"
#include "host/dataview/sql_text.h"

namespace otkup::host {
namespace {

void json_string(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", u);
            out += b;
        } else {
            out += c;
        }
    }
    out += '"';
}

// One column per database column (two view columns may share one).
template <class Pick>
std::vector<int> unique_cols(const data_view_def& d, Pick&& pick) {
    std::vector<int> out;
    std::map<std::string, size_t> at;
    for (size_t c = 0; c < d.columns.size(); ++c) {
        if (!pick(int(c))) continue;
        std::string n = lower(db_name(d.columns[c]));
        if (auto it = at.find(n); it != at.end()) continue;
        at[n] = out.size();
        out.push_back(int(c));
    }
    return out;
}

// Optimistic concurrency: a row is written only while the update table's updatable columns
// still hold what was read. Joined columns are never compared; neither are times, whose text
// round trip is not exact. Numbers compare at the column's decimals.
std::vector<int> compared_cols(const data_view_def& d) {
    return unique_cols(d, [&](int c) {
        const auto& cd = d.columns[size_t(c)];
        return cd.updatable && !cd.key && cd.type != col_type::datetime && cd.type != col_type::time;
    });
}

// The row as this data view read it: the value before an unsaved change, else the value.
value as_read(const data_view::impl& in, uint32_t s, int c) {
    if (auto ch = in.changes(s))
        for (auto& [col, ov] : *ch)
            if (col == c) return ov;
    return in.get(s, c);
}

std::string same(const data_view_def& d, int c, const std::string& lhs, const std::string& rhs) {
    const auto& cd = d.columns[size_t(c)];
    if (cd.type == col_type::number) {
        const std::string sc = std::to_string(cd.scale);
        return "round((" + lhs + ")::numeric, " + sc + ") IS NOT DISTINCT FROM round((" + rhs + ")::numeric, " + sc + ")";
    }
    return lhs + " IS NOT DISTINCT FROM " + rhs;
}

// The row `s` as read: its key and its compared columns, the values bound into `st`.
std::string key_where(const data_view_def& d, const data_view::impl& in, const std::vector<int>& keys,
                      const std::vector<int>& compared, uint32_t s, statement& st) {
    std::string w;
    for (int k : keys) {
        value v = as_read(in, s, k);
        if (!w.empty()) w += " AND ";
        w += sql_identifier(db_name(d.columns[size_t(k)]));
        if (v.is_null()) {
            w += " IS NULL";
        } else {
            st.params.push_back(param_of(d.columns[size_t(k)].type, v));
            w += " = $" + std::to_string(st.params.size());
        }
    }
    for (int c : compared) {
        if (in.cols[size_t(c)].unheld.count(s) > 0) continue;  // its value is not known
        st.params.push_back(param_of(d.columns[size_t(c)].type, as_read(in, s, c)));
        w += " AND " + same(d, c, sql_identifier(db_name(d.columns[size_t(c)])), "$" + std::to_string(st.params.size()));
    }
    return w;
}

// The update table's key columns, once every column the write names is a plain identifier;
// empty with `error` set otherwise.
std::vector<int> write_keys(const data_view_def& d, std::string& error) {
    std::vector<int> keys;
    for (size_t c = 0; c < d.columns.size(); ++c) {
        const auto& cd = d.columns[c];
        if ((cd.key || cd.updatable) && !is_plain_identifier(db_name(cd))) {
            error = "Neispravan naziv kolone " + db_name(cd) + " u " + d.name + ".";
            return {};
        }
        if (cd.key) keys.push_back(int(c));
    }
    if (keys.empty()) error = "Podaci " + d.name + " nemaju ključ za upis.";
    return keys;
}

// Anything to write: deletions, new rows, changed updatable columns.
bool has_work(const data_view_def& d, const data_view::impl& in) {
    if (!in.deleted.empty()) return true;
    for (uint32_t s : in.rows) {
        if (in.status[s] == row_status::new_modified) return true;
        if (auto ch = in.changes(s); ch && in.status[s] == row_status::data_modified)
            for (auto& c : *ch)
                if (d.columns[size_t(c.first)].updatable) return true;
    }
    return false;
}

// The result column of a guarded statement: the database refuses the statement with the
// conflict's own state when `count` rows matched fewer than `at_least` (a row another user
// deleted or changed meanwhile).
std::string guard(const std::string& count, const std::string& at_least) {
    return "public.otkup_redovi_kao_procitani(" + count + ", " + at_least + ")";
}

// The statements of one plan, phase by phase: deletes, updates, inserts.
class planner {
public:
    planner(const data_view_def& d, const data_view::impl& in, std::vector<int> keys, write_plan& plan)
        : d_(d), in_(in), keys_(std::move(keys)), compared_(compared_cols(d)),
          table_(sql_qualified_identifier(d.update_table)), plan_(plan) {
        for (int c : compared_) {
            if (!returning_list_.empty()) returning_list_ += ", ";
            returning_list_ += "t." + column(c);
        }
        key_and_compared_ = keys_;
        key_and_compared_.insert(key_and_compared_.end(), compared_.begin(), compared_.end());
    }

    void deletes();
    void updates();
    void inserts();

private:
    using changed_set = std::pair<uint32_t, std::vector<int>>;

    std::string column(int c) const { return sql_identifier(db_name(d_.columns[size_t(c)])); }
    void add(statement st, bool guarded) {
        plan_.statements.push_back(std::move(st));
        plan_.guarded.push_back(guarded);
    }
    void reads_back(write_plan::read_back r) { plan_.returning[plan_.statements.size()] = std::move(r); }
    std::string where_as_read(uint32_t s, statement& st) const { return key_where(d_, in_, keys_, compared_, s, st); }
    bool groupable(uint32_t s) const;
    void json_object(std::string& j, uint32_t s, const std::vector<int>& fields, bool read) const;
    std::string join_on(const std::string& alias) const;
    std::vector<changed_set> changed_columns() const;
    void single_update(uint32_t s, const std::vector<int>& set);
    void group_update(const std::vector<int>& set, const std::vector<uint32_t>& slots);
    void insert(uint32_t s);

    const data_view_def& d_;
    const data_view::impl& in_;
    const std::vector<int> keys_;
    const std::vector<int> compared_;
    const std::string table_;
    std::string returning_list_;
    std::vector<int> key_and_compared_;
    write_plan& plan_;
};

// Rows whose key is unchanged and not null are written in groups: one statement for all
// deletions and one for each set of changed columns, the values handed over as one JSON
// parameter and typed by the table's own row type. A cell read as a text its type cannot hold
// is not compared (its value is not known), so its row goes alone.
bool planner::groupable(uint32_t s) const {
    for (int c : compared_)
        if (in_.cols[size_t(c)].unheld.count(s) > 0) return false;
    for (int k : keys_) {
        if (in_.cols[size_t(k)].null[s]) return false;
        if (auto ch = in_.changes(s))
            for (auto& p : *ch)
                if (p.first == k) return false;
    }
    return true;
}

void planner::json_object(std::string& j, uint32_t s, const std::vector<int>& fields, bool read) const {
    j += '{';
    for (size_t f = 0; f < fields.size(); ++f) {
        const auto& cd = d_.columns[size_t(fields[f])];
        if (f) j += ',';
        json_string(j, lower(db_name(cd)));
        j += ':';
        value v = param_of(cd.type, read ? as_read(in_, s, fields[f]) : in_.get(s, fields[f]));
        if (v.is_null()) j += "null";
        else json_string(j, *v.text());
    }
    j += '}';
}

std::string planner::join_on(const std::string& alias) const {
    std::string w;
    for (int k : keys_) {
        if (!w.empty()) w += " AND ";
        std::string n = column(k);
        w += "t." + n + " = " + alias + "." + n;
    }
    for (int c : compared_) {
        std::string n = column(c);
        w += " AND " + same(d_, c, "t." + n, alias + "." + n);
    }
    return w;
}

void planner::deletes() {
    std::vector<uint32_t> group;
    for (uint32_t s : in_.deleted)
        if (groupable(s)) group.push_back(s);
    if (group.size() < 2) group.clear();
    for (uint32_t s : in_.deleted) {
        if (!group.empty() && groupable(s)) continue;
        statement st;
        std::string w = where_as_read(s, st);
        // a row another user deleted or changed meanwhile fails the whole update
        st.sql = "WITH u AS (DELETE FROM " + table_ + " WHERE " + w + " RETURNING 1) SELECT " + guard("count(*)", "1") +
                 " FROM u";
        add(std::move(st), true);
    }
    if (group.empty()) return;
    statement st;
    std::string j = "[";
    for (size_t i = 0; i < group.size(); ++i) {
        if (i) j += ',';
        json_object(j, group[i], key_and_compared_, true);
    }
    j += ']';
    st.sql = "WITH u AS (DELETE FROM " + table_ + " AS t USING jsonb_populate_recordset(NULL::" + table_ +
             ", $1::jsonb) AS v WHERE " + join_on("v") + " RETURNING 1) SELECT " + guard("count(*)", "$2") + " FROM u";
    st.params = {value(j), value(std::to_string(group.size()))};
    add(std::move(st), true);
}

// The changed updatable columns of each modified row, one per database column.
std::vector<planner::changed_set> planner::changed_columns() const {
    std::vector<changed_set> modified;
    for (uint32_t s : in_.rows) {
        if (in_.status[s] != row_status::data_modified) continue;
        auto ch = in_.changes(s);
        if (!ch) continue;
        std::vector<int> set = unique_cols(d_, [&](int c) {
            if (!d_.columns[size_t(c)].updatable) return false;
            for (auto& p : *ch)
                if (p.first == c) return true;
            return false;
        });
        if (!set.empty()) modified.emplace_back(s, std::move(set));
    }
    return modified;
}

void planner::updates() {
    const std::vector<changed_set> modified = changed_columns();
    std::map<std::vector<int>, std::vector<uint32_t>> groups;
    for (auto& [s, set] : modified)
        if (groupable(s)) groups[set].push_back(s);
    for (auto it = groups.begin(); it != groups.end();) it = it->second.size() < 2 ? groups.erase(it) : std::next(it);
    for (auto& [s, set] : modified) {
        auto g = groups.find(set);
        if (g != groups.end() && groupable(s)) continue;
        single_update(s, set);
    }
    for (auto& [set, slots] : groups) group_update(set, slots);
}

void planner::single_update(uint32_t s, const std::vector<int>& set) {
    statement st;
    std::string sets;
    for (int c : set) {
        st.params.push_back(param_of(d_.columns[size_t(c)].type, in_.get(s, c)));
        if (!sets.empty()) sets += ", ";
        sets += column(c) + " = $" + std::to_string(st.params.size());
    }
    std::string w = where_as_read(s, st);
    // a row another user deleted or changed meanwhile fails the whole update; what the row
    // holds after the write comes back, so that the next save compares with that
    st.sql = "WITH u AS (UPDATE " + table_ + " AS t SET " + sets + " WHERE " + w + " RETURNING " +
             (returning_list_.empty() ? std::string("1 AS x") : returning_list_) +
             "), c AS (SELECT count(*) AS n FROM u) SELECT " + guard("c.n", "1") + " AS ok, u.* FROM c LEFT JOIN u ON true";
    if (!compared_.empty()) {
        write_plan::read_back r;
        r.slot = s;
        r.refresh = compared_;
        r.offset = 1;
        reads_back(std::move(r));
    }
    add(std::move(st), true);
}

// Each row carries its new values (`n`) and its values as read (`o`).
void planner::group_update(const std::vector<int>& set, const std::vector<uint32_t>& slots) {
    std::string sets;
    for (int c : set) {
        if (!sets.empty()) sets += ", ";
        std::string n = column(c);
        sets += n + " = v." + n;
    }
    std::vector<int> fields = keys_;
    fields.insert(fields.end(), set.begin(), set.end());
    std::string j = "[";
    for (size_t i = 0; i < slots.size(); ++i) {
        j += i ? ",{\"n\":" : "{\"n\":";
        json_object(j, slots[i], fields, false);
        j += ",\"o\":";
        json_object(j, slots[i], key_and_compared_, true);
        j += '}';
    }
    j += ']';
    statement st;
    st.sql = "WITH u AS (UPDATE " + table_ + " AS t SET " + sets +
             " FROM jsonb_array_elements($1::jsonb) WITH ORDINALITY AS e(j, ord)"
             " CROSS JOIN LATERAL jsonb_populate_record(NULL::" + table_ + ", e.j -> 'n') AS v"
             " CROSS JOIN LATERAL jsonb_populate_record(NULL::" + table_ + ", e.j -> 'o') AS o"
             " WHERE " + join_on("o") + " RETURNING e.ord" + (returning_list_.empty() ? "" : ", " + returning_list_) +
             "), c AS (SELECT count(*) AS n FROM u) SELECT " + guard("c.n", "$2") + " AS ok, u.* FROM c LEFT JOIN u ON true";
    st.params = {value(j), value(std::to_string(slots.size()))};
    if (!compared_.empty()) {
        write_plan::read_back r;
        r.refresh = compared_;
        r.offset = 2;
        r.slots = slots;
        reads_back(std::move(r));
    }
    add(std::move(st), true);
}

void planner::inserts() {
    for (uint32_t s : in_.rows)
        if (in_.status[s] == row_status::new_modified) insert(s);
}

void planner::insert(uint32_t s) {
    // keys an earlier update without reset read back belong to a write that was not
    // committed: the database assigns them again
    const std::vector<int>* earlier = nullptr;
    if (auto it = in_.assigned.find(s); it != in_.assigned.end()) earlier = &it->second;
    auto from_db = [&](int c) {
        return in_.cols[size_t(c)].null[s] || (earlier && std::find(earlier->begin(), earlier->end(), c) != earlier->end());
    };
    std::vector<int> ins = unique_cols(d_, [&](int c) { return d_.columns[size_t(c)].updatable && !from_db(c); });
    std::vector<int> back;
    for (int k : keys_)
        if (from_db(k)) back.push_back(k);
    statement st;
    std::string names, vals;
    for (int c : ins) {
        st.params.push_back(param_of(d_.columns[size_t(c)].type, in_.get(s, c)));
        if (!names.empty()) names += ", ", vals += ", ";
        names += column(c);
        vals += "$" + std::to_string(st.params.size());
    }
    st.sql = "INSERT INTO " + table_ + " AS t" + (ins.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + vals + ")");
    // keys the database assigns, and the compared columns as stored (defaults included)
    if (!back.empty() || !compared_.empty()) {
        st.sql += " RETURNING ";
        std::string list;
        for (int k : back) list += (list.empty() ? "" : ", ") + ("t." + column(k));
        if (!returning_list_.empty()) list += (list.empty() ? "" : ", ") + returning_list_;
        st.sql += list;
        write_plan::read_back r;
        r.slot = s;
        r.cols = back;
        r.refresh = compared_;
        reads_back(std::move(r));
    }
    add(std::move(st), false);
}

}  // namespace

statement plan_row_check(const data_view& dv, long row, std::string& error) {
    const auto& d = dv.def();
    const auto& in = data_view_access::of(dv);
    error.clear();
    if (row < 1 || row > long(in.rows.size())) {
        error = "Nema reda " + std::to_string(row) + " u " + d.name + ".";
        return {};
    }
    if (d.update_table.empty() || !is_qualified_identifier(d.update_table)) {
        error = "Podaci " + d.name + " se ne mogu menjati.";
        return {};
    }
    std::vector<int> keys = write_keys(d, error);
    if (!error.empty()) return {};
    statement st;
    const std::string w = key_where(d, in, keys, compared_cols(d), in.rows[size_t(row - 1)], st);
    st.sql = "SELECT count(*) FROM " + sql_qualified_identifier(d.update_table) + " WHERE " + w;
    return st;
}

write_plan plan_update(const data_view& dv) {
    const auto& d = dv.def();
    const auto& in = data_view_access::of(dv);
    write_plan plan;
    if (!has_work(d, in)) return plan;
    if (d.update_table.empty()) {
        plan.error = "Podaci " + d.name + " se ne mogu menjati.";
        return plan;
    }
    if (!is_qualified_identifier(d.update_table)) {
        plan.error = "Neispravan naziv tabele u " + d.name + ".";
        return plan;
    }
    std::vector<int> keys = write_keys(d, plan.error);
    if (!plan.error.empty()) return plan;
    planner p(d, in, std::move(keys), plan);
    p.deletes();
    p.updates();
    p.inserts();
    return plan;
}

}  // namespace otkup::host
