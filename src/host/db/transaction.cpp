#include "host/db/transaction.h"

#include <libpq-fe.h>

#include "host/db/parse.h"
#include "host/db/row_stream.h"

#include <algorithm>
#include <chrono>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <unordered_set>

namespace otkup::host {
namespace {

// The savepoint that guards one statement or batch.
constexpr const char* k_savepoint = "SAVEPOINT otkup_sp";
constexpr const char* k_release = "RELEASE SAVEPOINT otkup_sp";
// the cache's keys of the two, made once
const std::string& savepoint_key() {
    static const std::string k(k_savepoint);
    return k;
}
const std::string& release_key() {
    static const std::string k(k_release);
    return k;
}
constexpr const char* k_undo = "ROLLBACK TO SAVEPOINT otkup_sp; RELEASE SAVEPOINT otkup_sp";
// Statements per pipeline sync: keeps both socket buffers from filling while we only write.
constexpr size_t k_chunk = 512;
constexpr size_t k_max_prepared = 512;
// the kind of the commit that ends a batch among the answers read
constexpr long k_commit_kind = -1000000000L;

const char* const k_lost_text =
    "Veza sa bazom podataka je prekinuta. Podaci koji nisu snimljeni su izgubljeni; "
    "veza se ponovo uspostavlja pri sledećem radu sa bazom.";
// A list connection lost: the transaction and its pending work are untouched.
const char* const k_lost_list_text = "Veza sa bazom podataka je prekinuta.";
const char* const k_no_connection = "Nema veze sa bazom podataka.";
const char* const k_concurrent_text =
    "Drugi korisnik je istovremeno menjao iste podatke. Ništa nije snimljeno; pokušajte ponovo.";

// A deadlock or a serialization failure: the server gave up on the transaction's order of
// work, so none of it is kept (a savepoint would keep the half before the failed statement).
bool concurrent_failure(const std::string& sqlstate) { return sqlstate == "40P01" || sqlstate == "40001"; }
// The waits the connection bounds: a lock another session holds too long, a statement running
// too long. Only the statement is undone; the work before it stays.
const char* const k_lock_timeout_text =
    "Drugi korisnik predugo drži iste podatke. Izmena nije snimljena; pokušajte ponovo.";
const char* const k_statement_timeout_text = "Rad sa bazom podataka je trajao predugo i prekinut je. Izmena nije snimljena.";
const char* const k_nul_text = "Tekst sadrži nedozvoljen znak (NUL).";
const char* const k_utf8_text = "Tekst nije ispravno zapisan (UTF-8).";

// Builds the error from the most specific source present: the result's own fields, then its whole
// message, then the connection's message. Without a result the sqlstate stays empty. Trailing
// newlines and spaces are cut because libpq ends its messages with a newline and the text is shown
// to users.
db_error error_of(const PGresult* r, PGconn* c) {
    db_error e;
    if (r) {
        if (auto s = PQresultErrorField(r, PG_DIAG_SQLSTATE)) e.sqlstate = s;
        if (auto s = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)) e.message = s;
        if (auto s = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL)) e.detail = s;
        if (e.message.empty()) e.message = PQresultErrorMessage(r);
    }
    if (e.message.empty() && c) e.message = PQerrorMessage(c);
    while (!e.message.empty() && (e.message.back() == '\n' || e.message.back() == ' ')) e.message.pop_back();
    return e;
}

// A FETCH counts as a select, so a cursor piece with no rows gives the same code as an empty
// select.
bool is_select_tag(const char* tag) {
    return std::strncmp(tag, "SELECT", 6) == 0 || std::strncmp(tag, "FETCH", 5) == 0;
}

}  // namespace

std::string db_error::text() const {
    std::string t = message;
    if (!detail.empty()) t += "\n" + detail;
    return t;
}

// ---- result ----

result::result(PGresult* r) : r_(r) {
    // A null result counts as a failure, so a default or failed result needs no separate check by
    // callers. The object owns the PGresult from here on and clears it in the destructor.
    auto st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    ok_ = st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK || st == PGRES_SINGLE_TUPLE;
}
result::~result() {
    if (r_) PQclear(r_);
}
// The source keeps its ok_ flag but loses the pointer; rows() and columns() test both, so a
// moved-from result reads as empty.
result::result(result&& o) noexcept : r_(o.r_), ok_(o.ok_) { o.r_ = nullptr; }
result& result::operator=(result&& o) noexcept {
    if (this != &o) {
        if (r_) PQclear(r_);
        r_ = o.r_;
        ok_ = o.ok_;
        o.r_ = nullptr;
    }
    return *this;
}
int result::rows() const { return r_ && ok_ ? PQntuples(r_) : 0; }
int result::columns() const { return r_ && ok_ ? PQnfields(r_) : 0; }
std::string result::column_name(int c) const { return PQfname(r_, c); }
// Returns -1 for an unknown name. The lookup by name in get() relies on this: -1 fails its range
// check and yields a null value, not an error.
int result::column_index(std::string_view name) const {
    for (int c = 0; c < columns(); ++c)
        if (name == PQfname(r_, c)) return c;
    return -1;
}
value_type result::column_type(int c) const { return value_type_of_oid(PQftype(r_, c)); }
bool result::is_null(int r, int c) const { return PQgetisnull(r_, r, c); }
// Null means SQL NULL; an empty text comes back as a pointer to an empty string, so the two stay
// distinct. The pointer belongs to the result and dies with it.
const char* result::raw_text(int r, int c) const { return PQgetisnull(r_, r, c) ? nullptr : PQgetvalue(r_, r, c); }
int result::raw_length(int r, int c) const { return PQgetlength(r_, r, c); }
value result::get(int r, int c) const {
    if (r < 0 || r >= rows() || c < 0 || c >= columns()) return {};
    return value_from_db_text(column_type(c), raw_text(r, c), raw_length(r, c));
}
value result::get(int r, std::string_view column) const { return get(r, column_index(column)); }
// libpq gives the count as text taken from the command tag, so "UPDATE 3" yields 3. Commands
// without a count yield an empty string; then the rows held are counted if there are any to hold,
// else 0.
int64_t result::affected() const {
    if (!r_) return 0;
    const char* n = PQcmdTuples(r_);
    return n && *n ? std::atoll(n) : (PQresultStatus(r_) == PGRES_TUPLES_OK ? PQntuples(r_) : 0);
}

// ---- transaction ----

transaction::transaction() = default;
transaction::~transaction() { disconnect(); }

// Lets each owner read its remaining rows before other work uses the connection. The fetches that
// a drain makes come back through exec_batch to this method, and the streaming_ flag stops them
// here; without it the drain would call itself without end. Each pass takes the front stream off
// the list, either through its own drain or by the detach below, so the loop ends even if an owner
// fails.
void transaction::drain_streams() {
    if (streaming_) return;
    while (!streams_.empty()) {
        row_stream* s = streams_.front();
        // a copy: the owner may let the stream (and its callback) go while it reads
        auto drain = s->drain;
        if (drain) drain();
        // an owner that could not read the rest lets the stream go
        if (!streams_.empty() && streams_.front() == s) s->detach();
    }
}

namespace {
transaction* g_workstation = nullptr;
}

// Gives the transaction installed by use_sqlca, or a process-wide default while none is installed.
transaction& sqlca() {
    static transaction t;
    return g_workstation ? *g_workstation : t;
}

// Returns the one installed before so that a caller can put it back later. Ownership does not
// pass: the installed object must outlive its time here, and null brings the default back.
transaction* use_sqlca(transaction* t) {
    transaction* before = g_workstation;
    g_workstation = t;
    return before;
}

// A held slot wins over the reporter: while a row stream runs its own statement, the message is
// kept for the stream's owner to tell with more context.
void transaction::report(const std::string& msg) {
    if (held_report_) *held_report_ = msg;
    else if (reporter_) reporter_(msg);
    else std::cerr << msg << '\n';
}

void wipe_secret(std::string& s) {
    // Grows the string to its full capacity first, so bytes left behind the current end by an
    // earlier, longer value are overwritten too. Growing to the capacity does not reallocate, so
    // the same buffer is wiped.
    s.resize(s.capacity());
    volatile char* p = s.data();  // volatile: the stores are not dropped as dead
    for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

namespace {

// What the code relies on, whatever the server's or the role's defaults: each statement sees
// what others committed before it (numbers, keys, posting), dates are read and written as
// ISO, text is UTF-8 with standard strings, and the names are the schema's. A statement or a
// lock wait that hangs ends, and so does a session that left a transaction open and went
// away. The longest report of a season takes seconds; loads do not go through here.
constexpr const char* k_session_options =
    "-c default_transaction_isolation=read\\ committed -c default_transaction_read_only=off"
    " -c DateStyle=ISO,MDY -c client_encoding=UTF8"
    " -c standard_conforming_strings=on -c search_path=public -c jit=off"
    " -c statement_timeout=10min -c lock_timeout=1min -c idle_in_transaction_session_timeout=30min";

// The startup options of a connection: the caller's own (its connection string's, else
// PGOPTIONS) first, then ours, which win where both set one.
std::string session_options(const std::string& conninfo) {
    std::string theirs;
    char* err = nullptr;
    if (PQconninfoOption* opts = PQconninfoParse(conninfo.c_str(), &err)) {
        for (PQconninfoOption* o = opts; o->keyword; ++o)
            if (std::strcmp(o->keyword, "options") == 0 && o->val) theirs = o->val;
        PQconninfoFree(opts);
    }
    if (err) PQfreemem(err);
    if (theirs.empty())
        if (const char* env = std::getenv("PGOPTIONS")) theirs = env;
    return theirs.empty() ? std::string(k_session_options) : theirs + " " + k_session_options;
}

}  // namespace

bool transaction::connect(const std::string& conninfo, password_prompt prompt) {
    disconnect();
    // options after the connection string: libpq keeps the last value of a key
    const std::string options = session_options(conninfo);
    const char* keys[] = {"dbname", "fallback_application_name", "options", nullptr, nullptr};
    const char* vals[] = {conninfo.c_str(), "otkup", options.c_str(), nullptr, nullptr};
    conn_ = PQconnectdbParams(keys, vals, 1);
    std::string password;
    while (conn_ && PQstatus(conn_) == CONNECTION_BAD && PQconnectionNeedsPassword(conn_) && prompt) {
        auto p = prompt(PQerrorMessage(conn_));
        if (!p) break;
        wipe_secret(password);
        password = *p;
        wipe_secret(*p);
        PQfinish(conn_);
        keys[3] = "password";
        vals[3] = password.c_str();
        conn_ = PQconnectdbParams(keys, vals, 1);
    }
    // the list connection, with the same login, while the password is still at hand
    if (conn_ && PQstatus(conn_) == CONNECTION_OK && !for_lists_) {
        if (!lists_) {
            lists_ = std::make_unique<transaction>();
            lists_->for_lists_ = true;
            lists_->tally_ = &counters;
            lists_->reporter_ = [this](const std::string& m) { report(m); };
        }
        lists_->conn_ = PQconnectdbParams(keys, vals, 1);
        if (PQstatus(lists_->conn_) != CONNECTION_OK) {
            PQfinish(lists_->conn_);
            lists_->conn_ = nullptr;
        } else {
            PQsetNoticeProcessor(lists_->conn_, [](void*, const char*) {}, nullptr);
            lists_->lost_ = false;
            lists_->prepared_.clear();
        }
    }
    // the password lives on only inside libpq's connections, for reconnects
    wipe_secret(password);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        db_error e;
        e.message = conn_ ? PQerrorMessage(conn_) : "out of memory";
        while (!e.message.empty() && e.message.back() == '\n') e.message.pop_back();
        set_error(e);
        if (conn_) PQfinish(conn_);
        conn_ = nullptr;
        return false;
    }
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    lost_ = false;
    prepared_.clear();
    set_ok(0, false);
    return true;
}

void transaction::disconnect() {
    if (lists_) lists_->disconnect();
    if (in_flight_) {
        PQclear(in_flight_->stop_reading());
        in_flight_->take_ahead(result{});
    }
    in_flight_ = nullptr;
    ending_ = false;
    held_.clear();
    while (!streams_.empty()) streams_.front()->detach();
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    prepared_.clear();
}

bool transaction::connected() const { return conn_ && !lost_ && PQstatus(conn_) == CONNECTION_OK; }

// A transaction in the failed state also counts: it is still open and needs a rollback.
bool transaction::in_transaction() const {
    return conn_ && PQtransactionStatus(conn_) != PQTRANS_IDLE && PQtransactionStatus(conn_) != PQTRANS_UNKNOWN;
}

// An empty return means failure, since even an empty text is quoted as two apostrophes.
std::string transaction::quote_literal(std::string_view text) const {
    if (!conn_) return {};
    char* q = PQescapeLiteral(conn_, text.data(), text.size());
    if (!q) return {};
    std::string s(q);
    PQfreemem(q);
    return s;
}

void transaction::set_ok(int64_t rows, bool select) {
    // The select flag is wider than its name: exec_batch also passes true for UPDATE and DELETE.
    // An UPDATE that matches no row therefore gives sql_not_found, while an INSERT of no rows
    // gives sql_ok.
    sqlcode_ = (rows == 0 && select) ? sql_not_found : sql_ok;
    sqlnrows_ = rows;
    sqlerrtext_.clear();
    sqlstate_.clear();
    error_reported_ = false;
}

void transaction::set_error(const db_error& e, bool reported) {
    sqlcode_ = sql_error;
    sqlnrows_ = 0;
    sqlerrtext_ = e.text();
    sqlstate_ = e.sqlstate;
    error_reported_ = reported;
}

void transaction::set_error(std::string_view state, std::string text) {
    db_error e;
    e.sqlstate = std::string(state);
    e.message = std::move(text);
    set_error(e);
}

// Leaves the row count as it was, unlike set_ok.
void transaction::clear_error() {
    sqlcode_ = sql_ok;
    sqlerrtext_.clear();
    sqlstate_.clear();
    error_reported_ = false;
}

void transaction::lost_connection() {
    lost_ = true;
    prepared_.clear();
    db_error e;
    e.sqlstate = "08006";
    e.message = for_lists_ ? k_lost_list_text : k_lost_text;
    set_error(e, true);
    report(e.message);
}

bool transaction::ensure_connection() {
    if (!conn_) {
        set_error({"08003", k_no_connection, {}});
        return false;
    }
    if (lost_ || PQstatus(conn_) != CONNECTION_OK) {
        if (PQpipelineStatus(conn_) != PQ_PIPELINE_OFF) PQexitPipelineMode(conn_);
        PQreset(conn_);
        ++tally_->round_trips;
        if (PQstatus(conn_) != CONNECTION_OK) {
            set_error({"08001", k_no_connection, {}});
            return false;
        }
        lost_ = false;
        prepared_.clear();
        ++tally_->reconnects;
    }
    return true;
}

namespace {
// Reports a batch's wall time to the transaction's trace, whichever way the batch ends.
struct batch_timer {
    const std::function<void(const std::vector<statement>&, double)>& trace;
    const std::vector<statement>& stmts;
    std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
    ~batch_timer() {
        if (trace)
            trace(stmts, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
};
}  // namespace

// Runs a statement already in the cache and returns false if its text is not there, so the caller
// must queue the prepare first.
bool transaction::send_statement(const std::string& sql, const std::vector<value>& params) {
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) return false;
    // a text goes as it is held; only other kinds are written out
    std::vector<std::string> texts;
    // The reserve is required, not just faster: ptrs holds addresses inside these strings, and a
    // reallocation would move short strings and leave the pointers dangling.
    texts.reserve(params.size());
    std::vector<const char*> ptrs;
    ptrs.reserve(params.size());
    for (auto& p : params) {
        if (auto* s = std::get_if<std::string>(&p.raw())) {
            ptrs.push_back(s->c_str());
        } else if (auto t = p.to_sql_text()) {
            texts.push_back(std::move(*t));
            ptrs.push_back(texts.back().c_str());
        } else {
            // A null pointer is how libpq is told of an SQL NULL.
            ptrs.push_back(nullptr);
        }
    }
    return PQsendQueryPrepared(conn_, it->second.c_str(), int(ptrs.size()), ptrs.data(), nullptr, nullptr, 0) == 1;
}

// One batch on its way through the pipeline: what the phases of sending and reading it share.
class transaction::batch_run {
public:
    batch_run(transaction& t, const std::vector<statement>& stmts, std::vector<result>* results,
              const batch_options& options)
        : t_(t), stmts_(stmts), results_(results), then_(options.then), commit_(options.commit),
          // reads after a commit only: without one they would share the batch's transaction
          with_then_(options.commit && !options.then.empty()) {}

    bool texts_can_be_sent(int* failed_index);
    void bound_prepared();
    void open();
    void send_statements();
    void send_end();
    void send_then();
    void read_rest();
    bool finish(int* failed_index);

private:
    bool send_control(const char* sql);
    bool send_one(const std::vector<statement>& list, size_t i);
    bool read_group(const std::vector<statement>& list, std::vector<result>* out, bool& failed_flag, db_error& e,
                    int* bad_index, bool same_flight = false);
    bool read_results() { return read_group(stmts_, results_, failed_, err_, &bad_); }
    bool going() const { return sent_ok_ && io_ok_ && !stopped_; }
    bool give_up(int* failed_index);
    void keep_then();
    bool undo(int* failed_index);
    void report_done();

    transaction& t_;
    const std::vector<statement>& stmts_;
    std::vector<result>* results_;
    const std::vector<statement>& then_;
    const bool commit_;
    const bool with_then_;
    // What each result we will read belongs to: -1 control, -2 - i prepare of i, i statement i.
    std::vector<long> kinds_;
    std::unordered_set<std::string> preparing_;
    // A batch that opens the transaction has nothing before it to keep: on failure the whole
    // transaction is rolled back, so it needs no savepoint.
    bool guarded_ = false;
    bool sent_ok_ = false, io_ok_ = true, stopped_ = false;
    bool failed_ = false;
    db_error err_;
    int bad_ = -1;
    bool sending_then_ = false;
    std::vector<long> then_kinds_;
    std::vector<result> then_results_;
    bool then_failed_ = false;
};

// parameters go as C strings: a NUL would cut the text short without a word
bool transaction::batch_run::texts_can_be_sent(int* failed_index) {
    for (size_t i = 0; i < stmts_.size(); ++i)
        for (const auto& p : stmts_[i].params) {
            const auto* t = std::get_if<std::string>(&p.raw());
            if (!t) continue;
            const char* why = t->find('\0') != std::string::npos ? k_nul_text
                              : !valid_utf8(*t)                  ? k_utf8_text
                                                                 : nullptr;
            if (why) {
                t_.set_error({"22021", why, {}});
                if (failed_index) *failed_index = int(i);
                return false;
            }
        }
    return true;
}

// bound the server's prepared statements: start afresh when the new texts would overflow
void transaction::batch_run::bound_prepared() {
    auto& prepared = t_.prepared_;
    size_t fresh = 0;
    {
        std::unordered_set<std::string_view> seen;
        for (const auto& st : stmts_)
            if (!prepared.count(st.sql) && seen.insert(st.sql).second) ++fresh;
        if (with_then_)
            for (const auto& st : then_)
                if (!prepared.count(st.sql) && seen.insert(st.sql).second) ++fresh;
        for (const std::string* c : {&savepoint_key(), &release_key()})
            if (!prepared.count(*c)) ++fresh;
    }
    if (fresh && prepared.size() + fresh > k_max_prepared) {
        PGresult* r = PQexec(t_.conn_, "DEALLOCATE ALL");
        ++t_.tally_->round_trips;
        PQclear(r);
        prepared.clear();
    }
}

void transaction::batch_run::open() {
    kinds_.reserve(std::min(stmts_.size(), k_chunk) * 2 + 4);
    sent_ok_ = PQenterPipelineMode(t_.conn_) == 1;
    const bool began = PQtransactionStatus(t_.conn_) == PQTRANS_IDLE;
    guarded_ = !began;
    // a list connection only ever reads
    if (sent_ok_ && began) sent_ok_ = send_control(t_.for_lists_ ? "BEGIN READ ONLY" : "BEGIN");
    if (sent_ok_ && guarded_) sent_ok_ = send_control(k_savepoint);
}

bool transaction::batch_run::send_control(const char* sql) {
    PGconn* conn = t_.conn_;
    if (sql == k_savepoint || sql == k_release) {
        // sent with every statement: prepared once like one, so the server parses it once
        const std::string& key = sql == k_savepoint ? savepoint_key() : release_key();
        auto it = t_.prepared_.find(key);
        if (it == t_.prepared_.end()) {
            std::string name = "otkup_" + std::to_string(++t_.next_name_);
            kinds_.push_back(-1);
            if (PQsendPrepare(conn, name.c_str(), sql, 0, nullptr) != 1) return false;
            it = t_.prepared_.emplace(key, name).first;
            preparing_.insert(key);
        }
        kinds_.push_back(-1);
        return PQsendQueryPrepared(conn, it->second.c_str(), 0, nullptr, nullptr, nullptr, 0) == 1;
    }
    kinds_.push_back(-1);
    return PQsendQueryParams(conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
}

// sends statement i of `list`, preparing it first when the cache does not hold it
bool transaction::batch_run::send_one(const std::vector<statement>& list, size_t i) {
    const auto& st = list[i];
    if (!t_.prepared_.count(st.sql) && !preparing_.count(st.sql)) {
        std::string name = "otkup_" + std::to_string(++t_.next_name_);
        kinds_.push_back(-2 - long(i));
        t_.prepared_[st.sql] = name;  // provisional; removed again if the prepare fails
        preparing_.insert(st.sql);
        if (PQsendPrepare(t_.conn_, name.c_str(), st.sql.c_str(), int(st.params.size()), nullptr) != 1) return false;
    }
    kinds_.push_back(long(i));
    ++t_.tally_->statements;
    return t_.send_statement(st.sql, st.params);
}

void transaction::batch_run::send_statements() {
    for (size_t i = 0; sent_ok_ && i < stmts_.size(); ++i) {
        sent_ok_ = send_one(stmts_, i);
        if (sent_ok_ && kinds_.size() >= k_chunk && i + 1 < stmts_.size()) {
            sent_ok_ = PQpipelineSync(t_.conn_) == 1;
            if (sent_ok_) io_ok_ = read_results();
            // the transaction is aborted: the rest would only be refused
            if (!io_ok_ || failed_) break;
        }
    }
    stopped_ = failed_ && kinds_.empty();
}

// The savepoint's release, the commit when asked for, and the sync that ends the batch.
void transaction::batch_run::send_end() {
    if (going() && guarded_) sent_ok_ = send_control(k_release);
    if (going() && commit_) {
        kinds_.push_back(k_commit_kind);
        ++t_.tally_->statements;
        sent_ok_ = PQsendQueryParams(t_.conn_, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    }
    if (going()) sent_ok_ = PQpipelineSync(t_.conn_) == 1;
}

// the reads after the commit, behind a sync of their own so that a failure of the batch does
// not stop them from being read; they take no transaction (none is left open by reading)
void transaction::batch_run::send_then() {
    sending_then_ = with_then_ && going();
    if (!sending_then_) return;
    std::vector<long> batch_kinds;
    batch_kinds.swap(kinds_);
    for (size_t i = 0; sent_ok_ && i < then_.size(); ++i) sent_ok_ = send_one(then_, i);
    if (sent_ok_) sent_ok_ = PQpipelineSync(t_.conn_) == 1;
    then_kinds_.swap(kinds_);
    kinds_.swap(batch_kinds);
}

// The answers not read yet: the batch's last group, then the reads after it.
void transaction::batch_run::read_rest() {
    if (going()) io_ok_ = read_results();
    if (sending_then_ && sent_ok_ && io_ok_) {
        kinds_.swap(then_kinds_);
        db_error then_err;
        io_ok_ = read_group(then_, &then_results_, then_failed_, then_err, nullptr, true);
    }
}

// Reads everything up to and including the next sync: the answers to `kinds_`, whose
// statements are `list`; the first failure goes to `failed_flag` and `e`.
bool transaction::batch_run::read_group(const std::vector<statement>& list, std::vector<result>* out,
                                        bool& failed_flag, db_error& e, int* bad_index, bool same_flight) {
    PGconn* conn = t_.conn_;
    size_t i = 0;
    while (i < kinds_.size()) {
        PGresult* r = PQgetResult(conn);
        if (!r) {
            if (PQstatus(conn) != CONNECTION_OK) return false;
            continue;  // end of one command's results
        }
        auto st = PQresultStatus(r);
        long k = kinds_[i++];
        if (st == PGRES_FATAL_ERROR) {
            if (!failed_flag) {
                failed_flag = true;
                e = error_of(r, conn);
                if (bad_index) *bad_index = k >= 0 ? int(k) : (k <= -2 && k != k_commit_kind ? int(-2 - k) : -1);
            }
            if (k >= 0 && out) out->emplace_back();
            if (k >= 0) {
                // a statement that fails may be stale in the cache; it is prepared afresh
                // next time (the provisional entry of one prepared in this batch goes too)
                const auto& sql = list[size_t(k)].sql;
                t_.prepared_.erase(sql);
                preparing_.erase(sql);
            }
            PQclear(r);
        } else if (st == PGRES_PIPELINE_ABORTED) {
            if (k >= 0 && out) out->emplace_back();
            PQclear(r);
        } else if (k >= 0) {
            if (out) out->emplace_back(r);
            else PQclear(r);
        } else {
            // a commit that ended in a rollback committed nothing
            if (k == k_commit_kind && std::strcmp(PQcmdStatus(r), "COMMIT") != 0 && !failed_flag) {
                failed_flag = true;
                e = db_error{};
                e.message = "Transakcija nije potvrđena.";
            }
            PQclear(r);
        }
    }
    kinds_.clear();
    // the last command's end marker comes before the sync
    PGresult* s = PQgetResult(conn);
    if (!s) s = PQgetResult(conn);
    if (!s) return false;
    bool sync = PQresultStatus(s) == PGRES_PIPELINE_SYNC;
    PQclear(s);
    // a group sent behind another before anything was read comes back in the same trip
    if (!same_flight) ++t_.tally_->round_trips;
    return sync;
}

bool transaction::batch_run::finish(int* failed_index) {
    if (!sent_ok_ || !io_ok_ || PQstatus(t_.conn_) != CONNECTION_OK) return give_up(failed_index);
    PQexitPipelineMode(t_.conn_);
    keep_then();
    if (failed_) return undo(failed_index);
    report_done();
    return true;
}

// A send or a read that did not go through: the connection is lost, or the pipeline broke.
bool transaction::batch_run::give_up(int* failed_index) {
    for (auto& s : preparing_) t_.prepared_.erase(s);
    if (PQstatus(t_.conn_) != CONNECTION_OK) {
        t_.lost_connection();
    } else {
        PQexitPipelineMode(t_.conn_);
        t_.set_error(err_.message.empty() ? error_of(nullptr, t_.conn_) : err_);
    }
    if (failed_index) *failed_index = bad_;
    return false;
}

// a failed read holds nothing: they run again, one by one, when they are asked for (and a
// prepare among them that may not have happened is forgotten)
void transaction::batch_run::keep_then() {
    if (sending_then_ && !failed_ && !then_failed_)
        for (size_t i = 0; i < then_.size() && i < then_results_.size(); ++i)
            t_.held_.push_back({then_[i], std::move(then_results_[i])});
    if (sending_then_ && !failed_ && then_failed_)
        for (const statement& st : then_)
            if (preparing_.count(st.sql)) t_.prepared_.erase(st.sql);
}

bool transaction::batch_run::undo(int* failed_index) {
    // prepares that did not happen must not stay in the cache
    for (auto& s : preparing_) t_.prepared_.erase(s);
    PGresult* r = PQexec(t_.conn_, guarded_ && !concurrent_failure(err_.sqlstate) ? k_undo : "ROLLBACK");
    ++t_.tally_->round_trips;
    bool undone = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!undone) {
        r = PQexec(t_.conn_, "ROLLBACK");
        ++t_.tally_->round_trips;
        PQclear(r);
    }
    if (PQstatus(t_.conn_) != CONNECTION_OK) {
        t_.lost_connection();
    } else {
        t_.set_error(err_);
    }
    if (failed_index) *failed_index = bad_;
    if (results_) results_->clear();
    return false;
}

// sqlnrows and the select flag follow the batch's last statement
void transaction::batch_run::report_done() {
    int64_t rows = 0;
    bool select = false;
    if (results_ && !results_->empty()) {
        auto& last = results_->back();
        rows = last.affected();
        select = last.handle() && is_select_tag(PQcmdStatus(last.handle()));
        if (!select && last.handle()) {
            const char* tag = PQcmdStatus(last.handle());
            select = std::strncmp(tag, "UPDATE", 6) == 0 || std::strncmp(tag, "DELETE", 6) == 0;
        }
    }
    t_.set_ok(rows, select);
}

bool transaction::exec_batch(const std::vector<statement>& stmts, std::vector<result>* results, int* failed_index,
                             const batch_options& options) {
    batch_timer timed(trace, stmts);
    if (!prefetching_) held_.clear();
    if (failed_index) *failed_index = -1;
    if (results) results->clear();
    batch_run run(*this, stmts, results, options);
    if (!run.texts_can_be_sent(failed_index)) return false;
    settle(true);
    drain_streams();
    if (!ensure_connection()) return false;
    run.bound_prepared();
    run.open();
    run.send_statements();
    run.send_end();
    run.send_then();
    run.read_rest();
    return run.finish(failed_index);
}

bool transaction::describe(std::string_view sql, std::vector<column_info>& out) {
    out.clear();
    settle(true);
    held_.clear();
    if (!conn_ || lost_ || PQstatus(conn_) != CONNECTION_OK || PQpipelineStatus(conn_) != PQ_PIPELINE_OFF)
        return false;
    // the unnamed statement: nothing is cached and nothing runs
    std::string text(sql);
    PGresult* r = PQprepare(conn_, "", text.c_str(), 0, nullptr);
    ++tally_->round_trips;
    bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (ok) {
        r = PQdescribePrepared(conn_, "");
        ++tally_->round_trips;
        ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
        if (ok)
            for (int f = 0; f < PQnfields(r); ++f) out.push_back({PQfname(r, f), PQftype(r, f), PQfmod(r, f)});
        PQclear(r);
    }
    if (PQstatus(conn_) != CONNECTION_OK) lost_connection();
    return ok;
}

namespace {
bool same_statement(const statement& st, std::string_view sql, const std::vector<value>& params) {
    if (st.sql != sql || st.params.size() != params.size()) return false;
    for (size_t i = 0; i < params.size(); ++i)
        if (st.params[i].is_null() != params[i].is_null() || st.params[i].to_sql_text() != params[i].to_sql_text())
            return false;
    return true;
}
}  // namespace

std::optional<result> transaction::take_held(std::string_view sql, const std::vector<value>& params) {
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (!same_statement(it->st, sql, params)) continue;
        result r = std::move(it->r);
        const bool lost = it->lost;
        held_.erase(it);
        if (lost) {
            // reported when it happened, as the statement's own failure would have been
            db_error e;
            e.sqlstate = "08006";
            e.message = k_lost_text;
            set_error(e, true);
            return result{};
        }
        const char* tag = r.handle() ? PQcmdStatus(r.handle()) : "";
        set_ok(r.affected(), is_select_tag(tag));
        return r;
    }
    held_.clear();
    return std::nullopt;
}

void transaction::prefetch(const std::vector<statement>& wanted) {
    // what is held already is not asked for twice
    std::vector<statement> reads;
    for (const statement& st : wanted) {
        bool have = false;
        for (const held_answer& h : held_) have = have || same_statement(h.st, st.sql, st.params);
        for (const statement& r : reads) have = have || same_statement(r, st.sql, st.params);
        if (!have) reads.push_back(st);
    }
    if (reads.empty()) return;
    std::vector<held_answer> kept = std::move(held_);
    held_.clear();
    const int code = sqlcode_;
    const int64_t nrows = sqlnrows_;
    const std::string text = sqlerrtext_, state = sqlstate_;
    const bool reported = error_reported_;
    std::vector<result> rs;
    prefetching_ = true;
    const bool ok = exec_batch(reads, &rs);
    prefetching_ = false;
    // a lost connection has been reported: the first statement answers with it, as it would
    // have failed itself; the others go to the server again (after a reconnect)
    if (!ok && lost_) {
        held_.clear();
        held_.push_back({reads.front(), result{}, true});
        return;
    }
    if (ok) {
        held_ = std::move(kept);
        for (size_t i = 0; i < reads.size() && i < rs.size(); ++i) held_.push_back({reads[i], std::move(rs[i])});
    }
    sqlcode_ = code;
    sqlnrows_ = nrows;
    sqlerrtext_ = text;
    sqlstate_ = state;
    error_reported_ = reported;
}

result transaction::exec(std::string_view sql, const std::vector<value>& params) {
    if (!held_.empty())
        if (auto r = take_held(sql, params)) return std::move(*r);
    std::vector<statement> one{{std::string(sql), params}};
    std::vector<result> rs;
    if (!exec_batch(one, &rs) || rs.empty()) return result{};
    return std::move(rs.front());
}

// Expects exactly one row. None gives sql_not_found and several give an error set here, on the
// client, so the transaction stays usable; out is empty in both cases.
int transaction::select_into(std::string_view sql, const std::vector<value>& params, std::vector<value>& out) {
    out.clear();
    result r = exec(sql, params);
    if (sqlcode == sql_error) return sqlcode;
    if (r.rows() > 1) {
        set_error({"21000", "Upit je vratio više od jednog reda.", {}});
        return sqlcode;
    }
    if (r.rows() == 0) {
        sqlcode_ = sql_not_found;
        return sqlcode;
    }
    const int n = r.columns();
    out.reserve(size_t(n));
    for (int c = 0; c < n; ++c) out.push_back(r.get(0, c));
    sqlcode_ = sql_ok;
    return sqlcode;
}

// Gives a null value for an error, for no row and for a column that is NULL alike; sqlcode tells
// them apart.
value transaction::select_value(std::string_view sql, const std::vector<value>& params) {
    std::vector<value> out;
    if (select_into(sql, params, out) != sql_ok || out.empty()) return {};
    return out.front();
}

int transaction::of_check() {
    if (sqlcode == sql_error && !error_reported_) {
        error_reported_ = true;
        // the rules the data keeps (class OT) speak to the user in their own words
        if (concurrent_failure(sqlstate)) report(k_concurrent_text);
        else if (sqlstate == "55P03") report(k_lock_timeout_text);
        else if (sqlstate == "57014") report(k_statement_timeout_text);
        // (a save's conflict is raised in class OT too, but keeps the heading it was always shown with)
        else if (sqlstate.rfind("OT", 0) == 0 && sqlstate != changed_meanwhile_state) report(sqlerrtext);
        else report("Greška u radu sa bazom podataka:\n" + sqlerrtext);
    }
    return sqlcode;
}

int transaction::f_commit(std::string_view) {
    settle(true);
    drain_streams();
    if (!conn_ || lost_ || PQstatus(conn_) != CONNECTION_OK) {
        if (conn_ && !lost_) lost_connection();
        else if (!conn_) set_error({"08003", k_no_connection, {}});
        return -1;
    }
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE) {
        set_ok(0, false);
        return 0;
    }
    held_.clear();
    static const std::vector<statement> k_commit_trace{{"COMMIT", {}}};
    batch_timer timed(trace, k_commit_trace);
    PGresult* r = PQexec(conn_, "COMMIT");
    ++tally_->round_trips;
    ++tally_->statements;
    bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK && std::strcmp(PQcmdStatus(r), "COMMIT") == 0;
    db_error e = ok ? db_error{} : error_of(r, conn_);
    PQclear(r);
    if (PQstatus(conn_) != CONNECTION_OK) {
        lost_connection();
        return -1;
    }
    if (!ok) {
        if (e.message.empty()) e.message = "Transakcija nije potvrđena.";
        set_error(e);
        return -1;
    }
    set_ok(0, false);
    return 0;
}

int transaction::rollback() {
    settle(true);
    held_.clear();
    drain_streams();
    if (!conn_ || lost_ || PQstatus(conn_) != CONNECTION_OK) return -1;
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE) return 0;
    static const std::vector<statement> k_rollback_trace{{"ROLLBACK", {}}};
    batch_timer timed(trace, k_rollback_trace);
    PGresult* r = PQexec(conn_, "ROLLBACK");
    ++tally_->round_trips;
    bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (PQstatus(conn_) != CONNECTION_OK) {
        lost_connection();
        return -1;
    }
    return ok ? 0 : -1;
}

bool transaction::end_read_only() {
    settle(true);
    drain_streams();
    if (!conn_ || lost_ || PQstatus(conn_) != CONNECTION_OK || PQtransactionStatus(conn_) != PQTRANS_INTRANS)
        return false;
    if (pending_seen_at_ == counters.statements) return false;
    // A transaction that wrote anything or locked a row has an id; one that only read has none.
    PGresult* r = PQexec(conn_, "SELECT pg_catalog.pg_current_xact_id_if_assigned() IS NULL");
    ++tally_->round_trips;
    bool read_only = r && PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 &&
                     std::strcmp(PQgetvalue(r, 0, 0), "t") == 0;
    PQclear(r);
    if (!read_only) {
        pending_seen_at_ = counters.statements;
        return false;
    }
    r = PQexec(conn_, "COMMIT");
    ++tally_->round_trips;
    bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
}

}  // namespace otkup::host

namespace otkup::host {

bool transaction::has_pending_work() {
    switch (PQtransactionStatus(conn_)) {
    case PQTRANS_IDLE: return false;
    case PQTRANS_INTRANS: break;
    default: return true;  // failed, or busy: as before, the list reads here
    }
    if (pending_seen_at_ == counters.statements) return true;
    // the same question end_read_only asks: a transaction that wrote or locked has an id
    PGresult* r = PQexec(conn_, "SELECT pg_catalog.pg_current_xact_id_if_assigned() IS NULL");
    ++tally_->round_trips;
    const bool read_only = r && PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 &&
                           std::strcmp(PQgetvalue(r, 0, 0), "t") == 0;
    PQclear(r);
    if (PQstatus(conn_) != CONNECTION_OK) {
        lost_connection();
        return true;
    }
    if (!read_only) pending_seen_at_ = counters.statements;
    return !read_only;
}

transaction& transaction::reader_for_list() {
    if (for_lists_ || !lists_ || !lists_->conn_ || streaming_) return *this;
    if (!conn_ || lost_ || PQstatus(conn_) != CONNECTION_OK) return *this;
    // while lists read here, a new one joins them (they are drained before it opens)
    if (!streams_.empty() || has_pending_work()) return *this;
    lists_->settle(true);
    if (lists_->lost_ || PQstatus(lists_->conn_) != CONNECTION_OK) {
        // a list connection lost before is opened again; one that cannot be leaves lists here
        if (PQpipelineStatus(lists_->conn_) != PQ_PIPELINE_OFF) PQexitPipelineMode(lists_->conn_);
        PQreset(lists_->conn_);
        ++tally_->round_trips;
        if (PQstatus(lists_->conn_) != CONNECTION_OK) return *this;
        lists_->lost_ = false;
        lists_->prepared_.clear();
        ++tally_->reconnects;
    }
    return *lists_;
}

bool transaction::idle_for_ahead() {
    return conn_ && !in_flight_ && !ending_ && !lost_ && PQstatus(conn_) == CONNECTION_OK &&
           PQpipelineStatus(conn_) == PQ_PIPELINE_OFF && !PQisBusy(conn_);
}

void transaction::settle(bool tell) {
    if (!in_flight_ && !ending_) return;
    row_stream* s = in_flight_;
    in_flight_ = nullptr;
    PGresult* first = nullptr;
    if (s && s->reader_) first = s->stop_reading();
    else
        while (PGresult* r = PQgetResult(conn_)) {
            if (!first) first = r;
            else PQclear(r);
        }
    const bool lost = PQstatus(conn_) != CONNECTION_OK;
    if (ending_) {
        ending_ = false;
        PQclear(first);
        // nobody's list is hurt: the next list opens the connection again
        if (lost) lost_ = true;
        return;
    }
    if (!s) {
        PQclear(first);
        return;
    }
    result r(first);
    if (lost) {
        std::string* before = held_report_;
        held_report_ = &s->held_;
        lost_connection();
        held_report_ = before;
    } else if (!r.ok()) {
        set_error(error_of(first, conn_));
    }
    const bool failed = !r.ok();
    s->take_ahead(std::move(r));
    // the list transaction cannot go on after a failed piece: its other cursors end with it
    if (failed && !lost && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
        PGresult* x = PQexec(conn_, "ROLLBACK");
        ++tally_->round_trips;
        PQclear(x);
        while (!streams_.empty()) streams_.front()->detach();
    }
    if (tell && s->arrived) {
        auto f = s->arrived;  // a copy: the owner may let the stream go
        f();
    }
}

void transaction::end_list_read() {
    if (!for_lists_ || in_flight_ || ending_ || !conn_ || PQstatus(conn_) != CONNECTION_OK) return;
    if (PQtransactionStatus(conn_) != PQTRANS_INTRANS && PQtransactionStatus(conn_) != PQTRANS_INERROR) return;
    // sent without waiting: the answer is read before anything else goes on this session
    if (PQsendQuery(conn_, "ROLLBACK") == 1) {
        ending_ = true;
        ++tally_->round_trips;
    }
}

void transaction::take_error_of(const transaction& other) {
    sqlcode_ = other.sqlcode_;
    sqlnrows_ = 0;
    sqlerrtext_ = other.sqlerrtext_;
    sqlstate_ = other.sqlstate_;
    error_reported_ = other.error_reported_;
}

}  // namespace otkup::host
