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

}  // namespace

statement plan_row_check(const data_view& dv, long row, std::string& error) {
    const auto& d = dv.def();
    const auto& in = dv.internals();
    error.clear();
    if (row < 1 || row > long(in.rows.size())) {
        error = "Nema reda " + std::to_string(row) + " u " + d.name + ".";
        return {};
    }
    if (d.update_table.empty() || !is_qualified_identifier(d.update_table)) {
        error = "Podaci " + d.name + " se ne mogu menjati.";
        return {};
    }
    std::vector<int> keys;
    for (size_t c = 0; c < d.columns.size(); ++c) {
        const auto& cd = d.columns[c];
        if ((cd.key || cd.updatable) && !is_plain_identifier(db_name(cd))) {
            error = "Neispravan naziv kolone " + db_name(cd) + " u " + d.name + ".";
            return {};
        }
        if (cd.key) keys.push_back(int(c));
    }
    if (keys.empty()) {
        error = "Podaci " + d.name + " nemaju ključ za upis.";
        return {};
    }
    statement st;
    const std::string w = key_where(d, in, keys, compared_cols(d), in.rows[size_t(row - 1)], st);
    st.sql = "SELECT count(*) FROM " + sql_qualified_identifier(d.update_table) + " WHERE " + w;
    return st;
}

write_plan plan_update(const data_view& dv) {
    const auto& d = dv.def();
    const auto& in = dv.internals();
    write_plan plan;
    auto fail = [&](std::string text) {
        plan.error = std::move(text);
        return plan;
    };
    // anything to write: deletions, new rows, changed updatable columns
    bool work = !in.deleted.empty();
    for (uint32_t s : in.rows) {
        if (work) break;
        if (in.status[s] == row_status::new_modified) work = true;
        else if (auto ch = in.changes(s); ch && in.status[s] == row_status::data_modified)
            for (auto& c : *ch)
                if (d.columns[size_t(c.first)].updatable) work = true;
    }
    if (!work) return plan;
    if (d.update_table.empty()) return fail("Podaci " + d.name + " se ne mogu menjati.");
    if (!is_qualified_identifier(d.update_table)) return fail("Neispravan naziv tabele u " + d.name + ".");
    std::vector<int> keys;
    for (size_t c = 0; c < d.columns.size(); ++c) {
        const auto& cd = d.columns[c];
        if ((cd.key || cd.updatable) && !is_plain_identifier(db_name(cd)))
            return fail("Neispravan naziv kolone " + db_name(cd) + " u " + d.name + ".");
        if (cd.key) keys.push_back(int(c));
    }
    if (keys.empty()) return fail("Podaci " + d.name + " nemaju ključ za upis.");
    auto unique = [&](auto&& pick) { return unique_cols(d, pick); };
    const std::string table = sql_qualified_identifier(d.update_table);
    using returned = write_plan::read_back;
    auto& stmts = plan.statements;
    auto& returning = plan.returning;
    auto& guarded = plan.guarded;

    const std::vector<int> compared = compared_cols(d);
    auto where_as_read = [&](uint32_t s, statement& st) { return key_where(d, in, keys, compared, s, st); };
    // a cell read as a text its type cannot hold is not compared (its value is not known)
    auto unheld = [&](uint32_t s, int c) { return in.cols[size_t(c)].unheld.count(s) > 0; };
    std::string returning_list;
    for (int c : compared) {
        if (!returning_list.empty()) returning_list += ", ";
        returning_list += "t." + sql_identifier(db_name(d.columns[size_t(c)]));
    }

    // Rows whose key is unchanged and not null are written in groups: one statement for all
    // deletions and one for each set of changed columns, the values handed over as one JSON
    // parameter and typed by the table's own row type.
    auto groupable = [&](uint32_t s) {
        for (int c : compared)
            if (unheld(s, c)) return false;
        for (int k : keys) {
            if (in.cols[size_t(k)].null[s]) return false;
            if (auto ch = in.changes(s))
                for (auto& p : *ch)
                    if (p.first == k) return false;
        }
        return true;
    };
    auto json_object = [&](std::string& j, uint32_t s, const std::vector<int>& fields, bool read) {
        j += '{';
        for (size_t f = 0; f < fields.size(); ++f) {
            const auto& cd = d.columns[size_t(fields[f])];
            if (f) j += ',';
            json_string(j, lower(db_name(cd)));
            j += ':';
            value v = param_of(cd.type, read ? as_read(in, s, fields[f]) : in.get(s, fields[f]));
            if (v.is_null()) j += "null";
            else json_string(j, *v.text());
        }
        j += '}';
    };
    auto join_on = [&](const std::string& alias) {
        std::string w;
        for (int k : keys) {
            if (!w.empty()) w += " AND ";
            std::string n = sql_identifier(db_name(d.columns[size_t(k)]));
            w += "t." + n + " = " + alias + "." + n;
        }
        for (int c : compared) {
            std::string n = sql_identifier(db_name(d.columns[size_t(c)]));
            w += " AND " + same(d, c, "t." + n, alias + "." + n);
        }
        return w;
    };
    std::vector<int> key_and_compared = keys;
    key_and_compared.insert(key_and_compared.end(), compared.begin(), compared.end());

    std::vector<uint32_t> group_del;
    for (uint32_t s : in.deleted)
        if (groupable(s)) group_del.push_back(s);
    if (group_del.size() < 2) group_del.clear();
    for (uint32_t s : in.deleted) {
        if (!group_del.empty() && groupable(s)) continue;
        statement st;
        std::string w = where_as_read(s, st);
        // a row another user deleted or changed meanwhile fails the whole update
        st.sql = "WITH u AS (DELETE FROM " + table + " WHERE " + w + " RETURNING 1) SELECT 1 / (count(*) >= 1)::int FROM u";
        stmts.push_back(std::move(st));
        guarded.push_back(true);
    }
    if (!group_del.empty()) {
        statement st;
        std::string j = "[";
        for (size_t i = 0; i < group_del.size(); ++i) {
            if (i) j += ',';
            json_object(j, group_del[i], key_and_compared, true);
        }
        j += ']';
        st.sql = "WITH u AS (DELETE FROM " + table + " AS t USING jsonb_populate_recordset(NULL::" + table +
                 ", $1::jsonb) AS v WHERE " + join_on("v") + " RETURNING 1) SELECT 1 / (count(*) >= $2)::int FROM u";
        st.params = {value(j), value(std::to_string(group_del.size()))};
        stmts.push_back(std::move(st));
        guarded.push_back(true);
    }

    // changed updatable columns of each modified row
    std::vector<std::pair<uint32_t, std::vector<int>>> modified;
    for (uint32_t s : in.rows) {
        if (in.status[s] != row_status::data_modified) continue;
        auto ch = in.changes(s);
        if (!ch) continue;
        auto changed = [&](int c) {
            if (!d.columns[size_t(c)].updatable) return false;
            for (auto& p : *ch)
                if (p.first == c) return true;
            return false;
        };
        std::vector<int> set = unique(changed);
        if (!set.empty()) modified.emplace_back(s, std::move(set));
    }
    std::map<std::vector<int>, std::vector<uint32_t>> groups;
    for (auto& [s, set] : modified)
        if (groupable(s)) groups[set].push_back(s);
    for (auto it = groups.begin(); it != groups.end();) it = it->second.size() < 2 ? groups.erase(it) : std::next(it);
    for (auto& [s, set] : modified) {
        auto g = groups.find(set);
        if (g != groups.end() && groupable(s)) continue;
        statement st;
        std::string sets;
        for (int c : set) {
            st.params.push_back(param_of(d.columns[size_t(c)].type, in.get(s, c)));
            if (!sets.empty()) sets += ", ";
            sets += sql_identifier(db_name(d.columns[size_t(c)])) + " = $" + std::to_string(st.params.size());
        }
        std::string w = where_as_read(s, st);
        // a row another user deleted or changed meanwhile fails the whole update; what the row
        // holds after the write comes back, so that the next save compares with that
        st.sql = "WITH u AS (UPDATE " + table + " AS t SET " + sets + " WHERE " + w + " RETURNING " +
                 (returning_list.empty() ? std::string("1 AS x") : returning_list) +
                 "), c AS (SELECT count(*) AS n FROM u) SELECT 1 / (c.n >= 1)::int AS ok, u.* FROM c LEFT JOIN u ON true";
        if (!compared.empty()) {
            returned r;
            r.slot = s;
            r.refresh = compared;
            r.offset = 1;
            returning[stmts.size()] = std::move(r);
        }
        stmts.push_back(std::move(st));
        guarded.push_back(true);
    }
    for (auto& [set, slots] : groups) {
        std::string sets;
        for (int c : set) {
            if (!sets.empty()) sets += ", ";
            std::string n = sql_identifier(db_name(d.columns[size_t(c)]));
            sets += n + " = v." + n;
        }
        std::vector<int> fields = keys;
        fields.insert(fields.end(), set.begin(), set.end());
        std::string j = "[";
        for (size_t i = 0; i < slots.size(); ++i) {
            j += i ? ",{\"n\":" : "{\"n\":";
            json_object(j, slots[i], fields, false);
            j += ",\"o\":";
            json_object(j, slots[i], key_and_compared, true);
            j += '}';
        }
        j += ']';
        statement st;
        st.sql = "WITH u AS (UPDATE " + table + " AS t SET " + sets +
                 " FROM jsonb_array_elements($1::jsonb) WITH ORDINALITY AS e(j, ord)"
                 " CROSS JOIN LATERAL jsonb_populate_record(NULL::" + table + ", e.j -> 'n') AS v"
                 " CROSS JOIN LATERAL jsonb_populate_record(NULL::" + table + ", e.j -> 'o') AS o"
                 " WHERE " + join_on("o") + " RETURNING e.ord" + (returning_list.empty() ? "" : ", " + returning_list) +
                 "), c AS (SELECT count(*) AS n FROM u) SELECT 1 / (c.n >= $2)::int AS ok, u.* FROM c LEFT JOIN u ON true";
        st.params = {value(j), value(std::to_string(slots.size()))};
        if (!compared.empty()) {
            returned r;
            r.refresh = compared;
            r.offset = 2;
            r.slots = slots;
            returning[stmts.size()] = std::move(r);
        }
        stmts.push_back(std::move(st));
        guarded.push_back(true);
    }

    for (uint32_t s : in.rows) {
        if (in.status[s] != row_status::new_modified) continue;
        // keys an earlier update without reset read back belong to a write that was not
        // committed: the database assigns them again
        const std::vector<int>* earlier = nullptr;
        if (auto it = in.assigned.find(s); it != in.assigned.end()) earlier = &it->second;
        auto from_db = [&](int c) {
            return in.cols[size_t(c)].null[s] || (earlier && std::find(earlier->begin(), earlier->end(), c) != earlier->end());
        };
        std::vector<int> ins = unique([&](int c) { return d.columns[size_t(c)].updatable && !from_db(c); });
        std::vector<int> back;
        for (int k : keys)
            if (from_db(k)) back.push_back(k);
        statement st;
        std::string names, vals;
        for (int c : ins) {
            st.params.push_back(param_of(d.columns[size_t(c)].type, in.get(s, c)));
            if (!names.empty()) names += ", ", vals += ", ";
            names += sql_identifier(db_name(d.columns[size_t(c)]));
            vals += "$" + std::to_string(st.params.size());
        }
        st.sql = "INSERT INTO " + table + " AS t" + (ins.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + vals + ")");
        // keys the database assigns, and the compared columns as stored (defaults included)
        if (!back.empty() || !compared.empty()) {
            st.sql += " RETURNING ";
            std::string list;
            for (int k : back) list += (list.empty() ? "" : ", ") + ("t." + sql_identifier(db_name(d.columns[size_t(k)])));
            if (!returning_list.empty()) list += (list.empty() ? "" : ", ") + returning_list;
            st.sql += list;
            returned r;
            r.slot = s;
            r.cols = back;
            r.refresh = compared;
            returning[stmts.size()] = std::move(r);
        }
        stmts.push_back(std::move(st));
        guarded.push_back(false);
    }
    return plan;
}

}  // namespace otkup::host
