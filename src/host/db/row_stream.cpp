#include "host/db/row_stream.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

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

struct row_stream::ahead_reader {
    // Pieces in hand or asked: the loop appends one in a millisecond or two, and more in hand
    // measured no sooner at the last row.
    static constexpr size_t k_pieces = 4;
    std::thread th, decoder;
    std::mutex m;
    std::condition_variable cv;
    struct piece {
        PGresult* r;
        bool last;
    };
    std::deque<piece> got;        // read, not yet decoded
    std::deque<PGresult*> ready;  // full pieces, decoded, in order
    PGresult* last = nullptr;     // the piece it ended with
    long last_asked = 0;
    long size = 0;                // rows of the pieces it asks for next
    long handed = 0;              // pieces handed to the loop so far (its thread only)
    bool stop = false;
    bool ended = false;

    // Reads the pieces off the connection, two asked at a time once the first is in: the server
    // fetches the next piece while this one travels, and never waits for the reader.
    void read(PGconn* c, const std::string& cursor, long asked) {
        std::deque<long> flight{asked};  // rows of each piece asked, oldest first
        bool piped = false;              // the pieces after the first go in a pipeline
        bool finished = false;           // a short piece or an error came: the rest is empty
        while (!flight.empty()) {
            PGresult* first = nullptr;
            while (PGresult* r = PQgetResult(c)) {
                if (!first) first = r;
                else PQclear(r);
            }
            if (piped) PQclear(PQgetResult(c));  // its sync
            const long want = flight.front();
            flight.pop_front();
            if (finished) {
                // asked before the end was known
                PQclear(first);
                continue;
            }
            const bool full = first && PQresultStatus(first) == PGRES_TUPLES_OK && PQntuples(first) >= want;
            bool asking = false;
            long next = 0;
            if (full) {
                std::unique_lock<std::mutex> l(m);
                // room in hand for this piece and one asked
                if (flight.empty()) cv.wait(l, [&] { return stop || got.size() + ready.size() + 2 <= k_pieces; });
                asking = !stop;
                next = size;
            }
            if (asking && !piped) piped = PQenterPipelineMode(c) == 1;
            // without a pipeline one piece at a time
            for (int more = !asking ? 0 : piped ? 2 - int(flight.size()) : 1; more > 0; --more) {
                {
                    // this piece, those in hand and those asked: k_pieces at most
                    std::lock_guard<std::mutex> l(m);
                    if (!flight.empty() && got.size() + ready.size() + 1 + flight.size() >= k_pieces) break;
                }
                const std::string what = "FETCH FORWARD " + std::to_string(next) + " FROM " + cursor;
                if (PQsendQueryParams(c, what.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 1 ||
                    (piped && PQpipelineSync(c) != 1))
                    break;
                flight.push_back(next);
            }
            const bool last = !full || flight.empty();
            finished = !full;
            {
                std::lock_guard<std::mutex> l(m);
                got.push_back({first, last});
                if (last) last_asked = want;
            }
            cv.notify_all();
        }
        // nothing is left on its way: the connection is as it was
        if (piped) PQexitPipelineMode(c);
    }

    // Decodes them meanwhile, so reading never waits for it.
    void decode_all(const std::function<void(const pg_result*)>& decode, int wake) {
        for (;;) {
            piece p;
            {
                std::unique_lock<std::mutex> l(m);
                cv.wait(l, [&] { return !got.empty(); });
                p = got.front();
                got.pop_front();
            }
            if (decode && p.r && PQresultStatus(p.r) == PGRES_TUPLES_OK) decode(p.r);
            {
                std::lock_guard<std::mutex> l(m);
                if (p.last) {
                    last = p.r;
                    ended = true;
                } else {
                    ready.push_back(p.r);
                }
            }
            cv.notify_all();
            const char b = 1;
            [[maybe_unused]] auto n = ::write(wake, &b, 1);
            if (p.last) return;
        }
    }
};

namespace {
void drain_pipe(int fd) {
    char buf[64];
    while (fd >= 0 && ::read(fd, buf, sizeof buf) > 0) {
    }
}
}  // namespace

row_stream::row_stream(transaction& t) : owner_(&t), t_(&t) {}

row_stream::~row_stream() {
    struct close_wake {
        int* fd;
        ~close_wake() {
            for (int i = 0; i < 2; ++i)
                if (fd[i] >= 0) ::close(fd[i]);
        }
    } wake{wake_};
    // a thread still reading for a session that no longer counts on it is let finish first
    if (reader_ && (!t_ || t_->in_flight_ != this)) PQclear(stop_reading());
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
    // another list's piece on its way is read first: the connection is not shared with its thread
    t.settle(true);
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
    ahead_.clear();
    owed_.clear();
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
    if (reader_ && rows > 0) {
        // the thread asks on: the next pieces take this size
        std::lock_guard<std::mutex> l(reader_->m);
        if (!reader_->ended) {
            reader_->size = rows;
            return true;
        }
    }
    if (!registered_ || !t_ || !t_->for_lists_ || asked_ || !ahead_.empty() || rows <= 0) return false;
    if (!t_->idle_for_ahead()) return false;
    const std::string what = "FETCH FORWARD " + std::to_string(rows) + " FROM " + name_;
    if (PQsendQueryParams(t_->handle(), what.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 1) return false;
    ++t_->tally_->round_trips;
    ++t_->tally_->statements;
    t_->in_flight_ = this;
    asked_ = rows;
    start_reading(rows);
    return true;
}

bool row_stream::start_reading(long rows) {
    if (wake_[0] < 0 && ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        // no pipe: the loop reads the connection itself, as it can
        wake_[0] = wake_[1] = -1;
        return false;
    }
    drain_pipe(wake_[0]);
    reader_ = std::make_unique<ahead_reader>();
    reader_->size = rows;
    // nothing else uses the connection until the thread is stopped (transaction::settle)
    reader_->decoder = std::thread(&ahead_reader::decode_all, reader_.get(), decode, wake_[1]);
    reader_->th = std::thread(&ahead_reader::read, reader_.get(), t_->handle(), name_, rows);
    return true;
}

bool row_stream::take_read() {
    drain_pipe(wake_[0]);
    PGresult* r = nullptr;
    bool ended, more;
    {
        std::lock_guard<std::mutex> l(reader_->m);
        if (!reader_->ready.empty()) {
            r = reader_->ready.front();
            reader_->ready.pop_front();
        }
        ended = reader_->ended;
        more = !reader_->ready.empty();
    }
    reader_->cv.notify_all();
    if (r) {
        ahead_.emplace_back(r);
        owed_.push_back(reader_->handed++ > 0);
        // what it still has in hand wakes the loop again
        if (more || ended) {
            const char b = 1;
            [[maybe_unused]] auto n = ::write(wake_[1], &b, 1);
        }
        return true;
    }
    if (!ended) return false;
    t_->settle(false);
    return !ahead_.empty();
}

pg_result* row_stream::stop_reading() {
    if (!reader_) return nullptr;
    {
        std::lock_guard<std::mutex> l(reader_->m);
        reader_->stop = true;
    }
    reader_->cv.notify_all();
    reader_->th.join();
    reader_->decoder.join();
    for (PGresult* r : reader_->ready) {
        ahead_.emplace_back(r);
        owed_.push_back(reader_->handed++ > 0);
    }
    PGresult* last = reader_->last;
    asked_ = reader_->last_asked;
    last_owed_ = reader_->handed > 0;
    reader_.reset();
    drain_pipe(wake_[0]);
    return last;
}

bool row_stream::ahead_ready() {
    if (!ahead_.empty()) return true;
    if (!asked_ || !t_ || t_->in_flight_ != this) return false;
    if (reader_) return take_read();
    PGconn* c = t_->handle();
    // a broken connection is read (and told) by settle; otherwise wait for the whole piece
    if (PQconsumeInput(c) == 1 && PQisBusy(c)) return false;
    t_->settle(false);
    return !ahead_.empty();
}

int row_stream::socket() const {
    if (reader_) return wake_[0];
    return t_ && t_->handle() ? PQsocket(t_->handle()) : -1;
}

void row_stream::take_ahead(result r) {
    const bool last = !r.ok() || r.rows() < asked_;
    ahead_.push_back(std::move(r));
    owed_.push_back(last_owed_);
    last_owed_ = false;
    if (last) detach();
}

result row_stream::next(long rows) {
    if (reader_ && t_ && t_->in_flight_ == this) {
        // all the rest, or a piece the thread has not read yet: it stops, the rest is read here
        if (rows > 0 && ahead_.empty()) take_read();
        if ((rows <= 0 || ahead_.empty()) && reader_) t_->settle(false);
    }
    if (asked_ || !ahead_.empty()) {
        if (ahead_.empty() && t_) t_->settle(false);
        result r;
        if (!ahead_.empty()) {
            r = std::move(ahead_.front());
            ahead_.pop_front();
            // a piece the thread asked for counts when the loop takes it: what the clerk does
            // meanwhile is not charged with the list's reads
            if (owed_.front() && t_) {
                ++t_->tally_->round_trips;
                ++t_->tally_->statements;
            }
            owed_.pop_front();
        }
        if (ahead_.empty() && !reader_) asked_ = 0;
        return r;
    }
    if (!registered_ || !t_) return result{};
    if (t_->for_lists_ && (t_->lost_ || PQstatus(t_->handle()) != CONNECTION_OK)) {
        // the cursor went with its session (a reconnect would not find it): the list ends
        // with what arrived, and the loss is told with what it means for the list
        if (!t_->lost_) {
            std::string* before = t_->held_report_;
            held_.clear();
            t_->held_report_ = &held_;
            t_->lost_connection();
            t_->held_report_ = before;
        }
        detach();
        return result{};
    }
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
