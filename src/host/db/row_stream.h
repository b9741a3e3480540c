#pragma once
// A select read in pieces through a server cursor: the cursor opens with its first piece in one
// round trip, and each further piece is one more. The cursor lives on the transaction's list
// connection (a second, read-only session), so nothing the clerk does on the transaction waits
// for the list; while the transaction has work pending, its own rows must show, and the cursor
// is the transaction's: then anything else on it (a statement, a commit, a rollback,
// end_read_only) first lets the owner read the rest (`drain`), so the cursor never meets a
// commit. Either way the rows are those the select gives at once.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/db/transaction.h"

namespace otkup::host {

class row_stream {
public:
    explicit row_stream(transaction& t);
    ~row_stream();  // a cursor with rows left is closed
    row_stream(const row_stream&) = delete;
    row_stream& operator=(const row_stream&) = delete;

    // Opens the cursor over `sql` and reads its first `rows` rows. Not ok on an error (it is in
    // the owner's transaction, not yet shown). A first piece shorter than asked is all there is.
    result open(const std::string& sql, const std::vector<value>& params, long rows);
    // The next `rows` rows (0: all the rest). A piece shorter than asked is the last. Pieces
    // asked ahead come first, whatever their size.
    result next(long rows);
    // No more rows will come (all read, an error, or the transaction let the stream go).
    bool done() const { return !registered_ && ahead_.empty(); }
    // On the list connection: asks for the next `rows` rows without waiting for them; false
    // when it cannot (the cursor is the transaction's, or the connection is busy): then `next`.
    bool send_ahead(long rows);
    // A piece asked ahead is being waited for.
    bool waiting() const { return asked_ > 0 && ahead_.empty(); }
    // Whether a piece asked ahead is in (never waits).
    bool ahead_ready();
    // The socket to watch while a piece is asked ahead.
    int socket() const;
    // Runs on the thread that decodes the pieces read ahead, for each before anyone hears of
    // it: work on its rows that touches nothing else, so the event loop only appends. It only
    // reads the result.
    std::function<void(const pg_result*)> decode;
    // Told when someone else read the piece asked ahead off the connection (it waits here).
    std::function<void()> arrived;
    // Called by the transaction when it needs the connection: the owner reads the rest.
    std::function<void()> drain;
    // What to tell of the last failed piece: the message the transaction held back (a lost
    // connection) or the error, with `note` after it. The transaction counts it as told.
    std::string failure_text(const std::string& note);
    // Tells it through the transaction's reporter.
    static void tell(transaction& t, const std::string& text) { t.report(text); }
    // The session the cursor lives on (the owner's or its list connection).
    transaction& reader() const { return *t_; }

private:
    friend class transaction;
    void detach();  // stops without a word to the server
    result fetch(const std::vector<statement>& stmts, long rows);
    void take_ahead(result r);  // the transaction read the piece asked ahead
    // A thread reads the pieces asked ahead, so the event loop never reads the connection: it
    // keeps two pieces asked in a pipeline (the server never waits for the loop, nor for the
    // reader); a second one decodes each piece meanwhile and says so through a pipe, the socket
    // the loop watches. At most four pieces are in hand or asked. Until they are stopped, nothing
    // else uses the connection; stopping reads the pieces asked first, and leaves the pipeline.
    struct ahead_reader;
    bool start_reading(long rows);
    bool take_read();       // moves a piece the thread has in hand to `ahead_`; false: none yet
    pg_result* stop_reading();  // stops it; what it has in hand goes to `ahead_`, its last piece is returned

    transaction* owner_;
    transaction* t_;
    std::string name_;
    std::string held_;
    bool registered_ = false;
    long asked_ = 0;                // rows of the piece asked ahead
    std::deque<result> ahead_;      // pieces read ahead, in order
    std::deque<bool> owed_;         // for each, that its round trip is not counted yet
    bool last_owed_ = false;        // so for the piece the transaction hands over next
    std::unique_ptr<ahead_reader> reader_;
    int wake_[2] = {-1, -1};
};

}  // namespace otkup::host
