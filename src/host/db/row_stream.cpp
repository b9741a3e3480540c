#include "host/db/row_stream.h"

#include <libpq-fe.h>

#include <algorithm>

namespace otkup::host {

namespace {
// The stream's own statements run while the transaction lets nothing else drain it, and a
// lost connection's message is held for the owner to say once, with what it means for the list.
struct own_call {
    transaction& t;
    bool streaming;
    std::string* held;
    own_call(transaction& tx, bool& flag, std::string*& slot, std::string* into)
        : t(tx), streaming(flag), held(slot), flag_(flag), slot_(slot) {
        flag = true;
        slot = into;
    }
    ~own_call() {
        flag_ = streaming;
        slot_ = held;
    }
    bool& flag_;
    std::string*& slot_;
};
}  // namespace

row_stream::~row_stream() {
    if (!t_) return;
    transaction& t = *t_;
    // a piece on its way is read off the connection first; nobody waits for it now
    if (t.in_flight_ == this) t.settle(false);
    if (!registered_) return;
    // the last cursor of the list connection goes with the end of its read-only transaction
    if (t.for_lists_ && t.streams_.size() == 1) {
        detach();
        return;
    }
    detach();
    if (!t.connected() || PQtransactionStatus(t.handle()) != PQTRANS_INTRANS) return;
    // the cursor goes now, not at the end of the transaction; what handlers read of the last
    // statement stays as it was
    const int code = t.sqlcode;
    const int64_t rows = t.sqlnrows;
    std::string text = t.sqlerrtext, state = t.sqlstate;
    const bool reported = t.error_reported_;
    {
        std::string held;
        own_call c(t, t.streaming_, t.held_report_, &held);
        t.exec("CLOSE " + name_);
    }
    t.sqlcode_ = code;
    t.sqlnrows_ = rows;
    t.sqlerrtext_ = std::move(text);
    t.sqlstate_ = std::move(state);
    t.error_reported_ = reported;
}

void row_stream::detach() {
    if (registered_ && t_) {
        auto& v = t_->streams_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        registered_ = false;
        if (t_->for_lists_ && v.empty()) t_->end_list_read();
    }
    registered_ = false;
}

result row_stream::fetch(const std::vector<statement>& stmts, long rows) {
    std::vector<result> rs;
    bool ok;
    held_.clear();
    {
        own_call c(*t_, t_->streaming_, t_->held_report_, &held_);
        ok = t_->exec_batch(stmts, &rs);
    }
    if (!ok || rs.empty()) {
        detach();
        return result{};
    }
    result r = std::move(rs.back());
    if (rows <= 0 || r.rows() < rows) detach();
    return r;
}

result row_stream::open(const std::string& sql, const std::vector<value>& params, long rows) {
    if (!owner_) return result{};
    if (t_ && t_->in_flight_ == this) t_->settle(false);
    ahead_.reset();
    asked_ = 0;
    detach();
    for (int attempt = 0; attempt < 2; ++attempt) {
        t_ = attempt == 0 ? &owner_->reader_for_list() : owner_;
        if (t_ == owner_) {
            // others' pieces are read before this cursor opens, as before any statement
            t_->drain_streams();
        } else {
            // cursors of the list connection live side by side; only a piece on its way waits
            t_->settle(true);
        }
        // names are unique within a transaction: a cursor read to its end stays until the commit
        if (!t_->in_transaction()) t_->cursors_in_transaction_ = 0;
        name_ = "otkup_rows_" + std::to_string(++t_->cursors_in_transaction_);
        t_->streams_.push_back(this);
        registered_ = true;
        result r = fetch({{"DECLARE " + name_ + " NO SCROLL CURSOR FOR " + sql, params},
                          {"FETCH FORWARD " + std::to_string(rows) + " FROM " + name_, {}}},
                         rows);
        if (t_ == owner_ || r.ok()) return r;
        // a list connection that is gone: the transaction reads the list as it always could
        if (!t_->connected()) continue;
        owner_->take_error_of(*t_);
        return r;
    }
    return result{};
}

bool row_stream::send_ahead(long rows) {
    if (!registered_ || !t_ || !t_->for_lists_ || asked_ || ahead_ || rows <= 0) return false;
    if (!t_->idle_for_ahead()) return false;
    const std::string what = "FETCH FORWARD " + std::to_string(rows) + " FROM " + name_;
    if (PQsendQueryParams(t_->handle(), what.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 1) return false;
    ++t_->tally_->round_trips;
    ++t_->tally_->statements;
    t_->in_flight_ = this;
    asked_ = rows;
    return true;
}

bool row_stream::ahead_ready() {
    if (ahead_) return true;
    if (!asked_ || !t_ || t_->in_flight_ != this) return false;
    PGconn* c = t_->handle();
    // a broken connection is read (and told) by settle; otherwise wait for the whole piece
    if (PQconsumeInput(c) == 1 && PQisBusy(c)) return false;
    t_->settle(false);
    return bool(ahead_);
}

int row_stream::socket() const { return t_ && t_->handle() ? PQsocket(t_->handle()) : -1; }

void row_stream::take_ahead(result r) {
    const bool last = !r.ok() || r.rows() < asked_;
    ahead_ = std::move(r);
    if (last) detach();
}

result row_stream::next(long rows) {
    if (asked_ || ahead_) {
        if (!ahead_ && t_) t_->settle(false);
        result r = ahead_ ? std::move(*ahead_) : result{};
        ahead_.reset();
        asked_ = 0;
        return r;
    }
    if (!registered_ || !t_) return result{};
    std::string what = rows <= 0 ? "FETCH ALL FROM " + name_ : "FETCH FORWARD " + std::to_string(rows) + " FROM " + name_;
    return fetch({{what, {}}}, rows);
}

std::string row_stream::failure_text(const std::string& note) {
    if (!t_) return note;
    std::string base = !held_.empty() ? held_ : "Greška u radu sa bazom podataka:\n" + t_->sqlerrtext;
    held_.clear();
    t_->error_reported_ = true;
    if (t_ != owner_) owner_->error_reported_ = true;
    return base + "\n" + note;
}

}  // namespace otkup::host
