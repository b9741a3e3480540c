/*
 * Writes the pending changes of a data view to the database and takes what the database returns
 * back into the buffers. The update calls all go through write, which plans the statements, runs
 * them as one batch and reads the returned rows. Assigned keys go into the cells at once, while
 * values of the compared columns wait in `refreshed` until reset_update moves them over and
 * forgets the changes. Checking a single row against the database is a separate path that writes
 * nothing.
 */
#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>

#include "host/dataview/column_storage.h"
#include "host/dataview/data_view.h"
#include "host/dataview/data_view_impl.h"
#include "host/dataview/update_plan.h"

namespace otkup::host {

int data_view::update() { return update(true); }

void data_view::reset_update() {
    // the row as the database now holds it is what the next update compares with
    std::vector<std::pair<long, int>> shown;
    for (auto& [s, c, v] : p_->refreshed) {
        auto at = std::find(p_->rows.begin(), p_->rows.end(), s);
        // The slot may have left the primary buffer since the update; its value is then dropped.
        if (at == p_->rows.end()) continue;
        // a value the database holds now replaces a text the column could not hold
        if (!v.is_null()) p_->cols[size_t(c)].unheld.erase(s);
        if (p_->get(s, c) == v) continue;
        p_->put(s, c, v);
        // Rows count from 1: a slot found at index 2 is reported as row 3.
        shown.emplace_back(long(at - p_->rows.begin()) + 1, c);
    }
    p_->refreshed.clear();
    p_->running.clear();
    // Told only after every value is in place and the running sums are dropped, so an observer
    // that reads other cells sees the new ones.
    for (auto& [row, c] : shown)
        for (auto* o : p_->observers) o->dv_item_changed(row, c);
    for (uint32_t s : p_->rows) p_->status[s] = row_status::not_modified;
    p_->deleted.clear();
    p_->originals.clear();
    p_->assigned.clear();
}

namespace {
std::string changed_meanwhile(const std::string& name) {
    return "Podatak koji se menja je u međuvremenu obrisan ili promenjen (" + name + ").";
}
}  // namespace

// Gives 1 when the planned check counts the row, 0 with the changed-meanwhile state when it does
// not, and -1 when the plan or the query fails.
int data_view::stored_as_read(long row) {
    auto& t = tx();
    std::string error;
    statement st = plan_row_check(*this, row, error);
    if (!error.empty()) {
        t.set_error("XX000", std::move(error));
        return -1;
    }
    value n = t.select_value(st.sql, st.params);
    if (t.sqlcode == sql_error) return -1;
    if (n.whole(0) < 1) {
        t.set_error(transaction::changed_meanwhile_state, changed_meanwhile(def_->name));
        return 0;
    }
    return 1;
}

int data_view::update(bool reset_flags) { return write(reset_flags, false); }
int data_view::update_and_commit(bool reset_flags, std::vector<statement> then) {
    return write(reset_flags, true, std::move(then));
}

int data_view::write(bool reset_flags, bool commit, std::vector<statement> then) {
    auto& t = tx();
    auto done = [&] {
        if (reset_flags) reset_update();
        t.clear_error();
        return 1;
    };
    write_plan plan = plan_update(*this);
    if (!plan.error.empty()) {
        t.set_error("XX000", std::move(plan.error));
        return -1;
    }
    // With nothing to write a requested commit still happens; if it fails, the flags stay as they
    // were.
    if (plan.statements.empty()) {
        if (commit && t.f_commit() != 0) return -1;
        return done();
    }
    if (def_->lock_first) {
        std::vector<statement> first = def_->lock_first(*this);
        if (!first.empty()) {
            const size_t n = first.size();
            // The plan refers to statements by index, so putting n in front shifts every key: with
            // n = 2, the read-back of statement 0 moves to 2. `guarded` is padded to match.
            std::map<size_t, write_plan::read_back> returning;
            for (auto& [i, ret] : plan.returning) returning.emplace(i + n, std::move(ret));
            plan.returning = std::move(returning);
            plan.guarded.insert(plan.guarded.begin(), n, false);
            plan.statements.insert(plan.statements.begin(), std::make_move_iterator(first.begin()),
                                   std::make_move_iterator(first.end()));
        }
    }
    p_->refreshed.clear();
    std::vector<result> results;
    int failed = -1;
    transaction::batch_options with;
    with.commit = commit;
    with.then = std::move(then);
    // A failed batch returns before any cell or flag changes, so the changes stay pending.
    if (!t.exec_batch(plan.statements, &results, &failed, with)) {
        const auto& guarded = plan.guarded;
        // the guard's refusal names the data view
        if (failed >= 0 && size_t(failed) < guarded.size() && guarded[size_t(failed)] && t.changed_meanwhile())
            t.set_error(transaction::changed_meanwhile_state, changed_meanwhile(def_->name));
        return -1;
    }
    auto cell = [&](PGresult* r, int row, int j, int c) {
        if (PQgetisnull(r, row, j)) return value();
        return cell_value(p_->cols[size_t(c)], PQgetvalue(r, row, j), size_t(PQgetlength(r, row, j)),
                          PQftype(r, j) == k_bpchar_oid);
    };
    // keys the database assigned, and the compared columns as the database holds them now
    std::vector<std::pair<uint32_t, int>> assigned_now;
    for (auto& [i, ret] : plan.returning) {
        if (i >= results.size() || !results[i].handle()) continue;
        PGresult* r = results[i].handle();
        const int rows = PQntuples(r);
        if (rows < 1) continue;
        // One statement wrote several slots: result column 1 holds each row's ordinal from 1, so
        // ordinal 3 means slots[2], whatever order the rows come in.
        if (!ret.slots.empty()) {
            for (int row = 0; row < rows; ++row) {
                if (PQgetisnull(r, row, 1)) continue;
                const long ord = std::strtol(PQgetvalue(r, row, 1), nullptr, 10);
                if (ord < 1 || size_t(ord) > ret.slots.size()) continue;
                for (size_t j = 0; j < ret.refresh.size(); ++j)
                    p_->refreshed.emplace_back(ret.slots[size_t(ord - 1)], ret.refresh[j],
                                               cell(r, row, ret.offset + int(j), ret.refresh[j]));
            }
            continue;
        }
        for (size_t j = 0; j < ret.cols.size(); ++j) {
            if (PQgetisnull(r, 0, ret.offset + int(j))) continue;
            p_->put(ret.slot, ret.cols[j], cell(r, 0, ret.offset + int(j), ret.cols[j]));
            assigned_now.emplace_back(ret.slot, ret.cols[j]);
        }
        // Compared columns follow the keys: offset 0 with one key puts the first at 1.
        const int from = ret.offset + int(ret.cols.size());
        if (PQnfields(r) >= from + int(ret.refresh.size()))
            for (size_t j = 0; j < ret.refresh.size(); ++j)
                p_->refreshed.emplace_back(ret.slot, ret.refresh[j], cell(r, 0, from + int(j), ret.refresh[j]));
        if (!reset_flags && !ret.cols.empty()) p_->assigned[ret.slot] = ret.cols;
    }
    // Must follow the loop, since reset_update consumes the `refreshed` filled there.
    done();
    for (auto& [slot, c] : assigned_now) {
        long row = long(std::find(p_->rows.begin(), p_->rows.end(), slot) - p_->rows.begin()) + 1;
        for (auto* o : p_->observers) o->dv_item_changed(row, c);
    }
    return 1;
}

}  // namespace otkup::host
