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
    if (!registered_ || !t_) return;
    transaction& t = *t_;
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
    if (!t_) return result{};
    detach();
    // others' pieces are read before this cursor opens, as before any statement
    t_->drain_streams();
    // names are unique within a transaction: a cursor read to its end stays until the commit
    if (!t_->in_transaction()) t_->cursors_in_transaction_ = 0;
    name_ = "otkup_rows_" + std::to_string(++t_->cursors_in_transaction_);
    t_->streams_.push_back(this);
    registered_ = true;
    return fetch({{"DECLARE " + name_ + " NO SCROLL CURSOR FOR " + sql, params},
                  {"FETCH FORWARD " + std::to_string(rows) + " FROM " + name_, {}}},
                 rows);
}

result row_stream::next(long rows) {
    if (!registered_ || !t_) return result{};
    std::string what = rows <= 0 ? "FETCH ALL FROM " + name_ : "FETCH FORWARD " + std::to_string(rows) + " FROM " + name_;
    return fetch({{what, {}}}, rows);
}

std::string row_stream::failure_text(const std::string& note) {
    if (!t_) return note;
    std::string base = !held_.empty() ? held_ : "Greška u radu sa bazom podataka:\n" + t_->sqlerrtext;
    held_.clear();
    t_->error_reported_ = true;
    return base + "\n" + note;
}

}  // namespace otkup::host
