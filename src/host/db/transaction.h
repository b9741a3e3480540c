#pragma once
// The one database transaction (`sqlca`): a libpq connection with autocommit off.
// Every statement runs inside its own savepoint, sent in the same round trip, so a failed
// statement is rolled back alone and earlier pending work stays committable. One that opens
// the transaction needs none: on its failure the whole transaction is rolled back.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/db/db_text.h"
#include "host/db/value.h"

struct pg_conn;
struct pg_result;

namespace otkup::host {

class row_stream;

// sqlcode values, as handlers test them
constexpr int sql_ok = 0;
constexpr int sql_not_found = 100;
constexpr int sql_error = -1;

// One statement's rows. Owns the libpq result.
class result {
public:
    result() = default;
    explicit result(pg_result* r);
    ~result();
    result(result&& o) noexcept;
    result& operator=(result&& o) noexcept;
    result(const result&) = delete;
    result& operator=(const result&) = delete;

    bool ok() const { return ok_; }
    int rows() const;
    int columns() const;
    std::string column_name(int c) const;
    int column_index(std::string_view name) const;  // -1 when missing
    value_type column_type(int c) const;
    bool is_null(int r, int c) const;
    const char* raw_text(int r, int c) const;
    int raw_length(int r, int c) const;
    value get(int r, int c) const;
    value get(int r, std::string_view column) const;
    int64_t affected() const;  // rows an insert/update/delete touched
    pg_result* handle() const { return r_; }

private:
    friend class transaction;
    pg_result* r_ = nullptr;
    bool ok_ = false;
};

struct statement {
    std::string sql;
    std::vector<value> params;
};

struct db_error {
    std::string sqlstate;
    std::string message;  // primary message
    std::string detail;
    std::string text() const;
};

// What else goes with a batch in its round trip: `commit` commits the transaction once every
// statement succeeded (none of them is kept otherwise, and nothing is committed); `then` are
// reads sent after that commit, whose answers are held as transaction::prefetch holds them.
struct batch_options {
    bool commit = false;
    std::vector<statement> then;
};

class transaction {
public:
    using reporter = std::function<void(const std::string& message)>;
    using password_prompt = std::function<std::optional<std::string>(const std::string& reason)>;

    transaction();
    ~transaction();
    transaction(const transaction&) = delete;
    transaction& operator=(const transaction&) = delete;

    // Connects with a libpq connection string (empty: PG* variables and the service file).
    // If the server asks for a password, `prompt` is asked; the password stays in memory only.
    bool connect(const std::string& conninfo, password_prompt prompt = {});
    void disconnect();
    bool connected() const;

    // One statement in its own savepoint. sqlcode: 0, 100 (no row selected or touched), -1.
    result exec(std::string_view sql, const std::vector<value>& params = {});
    // A singleton select into `out`; 0, 100 (no row), -1 (error, or more than one row).
    int select_into(std::string_view sql, const std::vector<value>& params, std::vector<value>& out);
    // The first column of a singleton select; null when no row or error (see sqlcode).
    value select_value(std::string_view sql, const std::vector<value>& params = {});
    using batch_options = host::batch_options;
    // Several statements in one savepoint and one round trip: all succeed or none is kept.
    // On failure `failed_index` says which one failed.
    bool exec_batch(const std::vector<statement>& statements, std::vector<result>* results = nullptr,
                    int* failed_index = nullptr, const batch_options& options = batch_options());
    // Independent reads sent together in one round trip, ahead of the code that asks for them
    // one by one: the next exec of the same text and parameters takes its answer from here
    // instead of the server. Any other statement sent first drops what is held, so an answer is
    // never older than the work before it. A failure holds nothing: the statements then run,
    // and report, one by one. sqlcode is left as it was.
    void prefetch(const std::vector<statement>& reads);
    // Answers held by prefetch and not yet taken.
    size_t held_count() const { return held_.size(); }

    // The result columns a select would give, without running it: name, type oid and type
    // modifier. Quiet (sqlcode untouched); false when it cannot be described.
    struct column_info {
        std::string name;
        unsigned oid = 0;
        int typmod = -1;
    };
    bool describe(std::string_view sql, std::vector<column_info>& out);

    // Shows the last error through the reporter; returns sqlcode. Errors already reported
    // (a lost connection) are not shown twice.
    int of_check();
    // 0 only when the server committed (also when nothing was pending).
    int f_commit(std::string_view ignored = {});
    int rollback();
    // Between user actions: ends the open transaction when it has only read (nothing written,
    // no row locked), so that an open window holds no snapshot or lock while the user types.
    // A transaction with pending work stays open for its own commit. True when one was ended.
    bool end_read_only();
    // A select is still being read in pieces (row_stream) on this session.
    bool fetching() const { return !streams_.empty(); }
    // The second, read-only session that whole-table lists read on, opened by connect with the
    // same login; null when it could not be opened (lists then read here).
    transaction* list_connection() const { return lists_ && lists_->conn_ ? lists_.get() : nullptr; }
    // Where a list opened now reads: the list connection, unless this transaction has work
    // pending (a whole retrieve would show its rows) or no list connection can be had.
    transaction& reader_for_list();

    // The outcome of the last statement, as handlers read it. Only the transaction writes it:
    // work of its own that fails without a statement says so through set_error.
    const int& sqlcode = sqlcode_;
    const int64_t& sqlnrows = sqlnrows_;
    const std::string& sqlerrtext = sqlerrtext_;
    const std::string& sqlstate = sqlstate_;
    // The work failed: sqlcode -1 with this state and text (shown by of_check).
    void set_error(std::string_view state, std::string text);
    // The work went through with nothing left to report; the row count stays.
    void clear_error();
    // The database refused to change a document that another workstation posted meanwhile.
    bool posted_meanwhile() const { return sqlcode == sql_error && sqlstate == "OT001"; }
    // A write refused because another workstation changed or deleted the row since it was read
    // (the state the guard of a data view's save raises, otkup_redovi_kao_procitani).
    static constexpr const char* changed_meanwhile_state = "OT013";
    bool changed_meanwhile() const { return sqlcode == sql_error && sqlstate == changed_meanwhile_state; }

    // Counters read by tests and benchmarks.
    struct counters_t {
        int64_t statements = 0;
        int64_t round_trips = 0;
        int64_t reconnects = 0;
    } counters;

    void set_reporter(reporter r) { reporter_ = std::move(r); }
    // Benchmarks: each batch sent, with its wall time in milliseconds (unset: no cost).
    std::function<void(const std::vector<statement>& statements, double ms)> trace;
    pg_conn* handle() const { return conn_; }
    // Escape for the rare place that must build literal SQL text (narrowing conditions).
    std::string quote_literal(std::string_view text) const;
    bool in_transaction() const;
    // Number of cached prepared statements; bounded.
    size_t prepared_count() const { return prepared_.size(); }

private:
    friend class row_stream;
    // Lets every open row stream read its rest before anything else uses the connection.
    void drain_streams();
    bool ensure_connection();
    void lost_connection();
    void set_ok(int64_t rows, bool select);
    void set_error(const db_error& e, bool reported = false);
    // sends one statement, preparing it on first use; returns false if the send failed
    bool send_statement(const std::string& sql, const std::vector<value>& params);
    // exec_batch's phases, over one batch's state
    class batch_run;
    void report(const std::string& msg);
    // The transaction wrote or locked something not yet committed (asks the server once per
    // statement sent).
    bool has_pending_work();
    // List connection: reads what was sent ahead (waiting for it) and hands a piece to its
    // stream (`tell`: its owner hears of it); nothing else is sent before.
    void settle(bool tell);
    bool idle_for_ahead();
    // List connection: with its last cursor gone, its read-only transaction ends (sent ahead).
    void end_list_read();
    // A list's failure on the list connection, for the handler that reads this transaction.
    void take_error_of(const transaction& other);

    int sqlcode_ = 0;
    int64_t sqlnrows_ = 0;
    std::string sqlerrtext_;
    std::string sqlstate_;
    pg_conn* conn_ = nullptr;
    bool lost_ = false;
    bool error_reported_ = false;
    reporter reporter_;
    std::unordered_map<std::string, std::string> prepared_;  // sql -> statement name
    int64_t next_name_ = 0;
    // end_read_only found work pending after this many statements; nothing sent since: no need
    // to ask the server again each time the event loop waits
    int64_t pending_seen_at_ = -1;
    // Row streams with rows still to read, and whether one of them is reading now (its own
    // statements do not drain it).
    std::vector<row_stream*> streams_;
    bool streaming_ = false;
    int cursors_in_transaction_ = 0;  // names cursors uniquely within one transaction
    std::string* held_report_ = nullptr;  // while set, a report is kept here instead of shown
    // The list connection (kept once made: streams point at it), and on it: that it is one,
    // the stream whose piece is on its way, or the transaction's end on its way.
    std::unique_ptr<transaction> lists_;
    bool for_lists_ = false;
    row_stream* in_flight_ = nullptr;
    bool ending_ = false;
    // The counters statements and round trips go to (a list connection counts for its owner).
    counters_t* tally_ = &counters;
    // prefetched answers, in the order sent
    struct held_answer {
        statement st;
        result r;
        bool lost = false;  // the connection was lost sending it: it answers so, as it would have
    };
    std::vector<held_answer> held_;
    bool prefetching_ = false;
    std::optional<result> take_held(std::string_view sql, const std::vector<value>& params);
};

// Overwrites a secret's bytes (its whole capacity) before the string lets them go.
void wipe_secret(std::string& s);

// The host's one transaction.
transaction& sqlca();
// Makes sqlca() answer `t` (nullptr: the program's own) and returns the one before. The program
// has one; tests play a second workstation on its own connection in the same process.
transaction* use_sqlca(transaction* t);

}  // namespace otkup::host
