#pragma once
// A select read in pieces through a server cursor: the cursor opens with its first piece in one
// round trip, and each further piece is one more. The cursor lives on the transaction's list
// connection (a second, read-only session), so nothing the clerk does on the transaction waits
// for the list; while the transaction has work pending, its own rows must show, and the cursor
// is the transaction's: then anything else on it (a statement, a commit, a rollback,
// end_read_only) first lets the owner read the rest (`drain`), so the cursor never meets a
// commit. Either way the rows are those the select gives at once.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/db/transaction.h"

namespace otkup::host {

class row_stream {
public:
    explicit row_stream(transaction& t) : owner_(&t), t_(&t) {}
    ~row_stream();  // a cursor with rows left is closed
    row_stream(const row_stream&) = delete;
    row_stream& operator=(const row_stream&) = delete;

    // Opens the cursor over `sql` and reads its first `rows` rows. Not ok on an error (it is in
    // the owner's transaction, not yet shown). A first piece shorter than asked is all there is.
    result open(const std::string& sql, const std::vector<value>& params, long rows);
    // The next `rows` rows (0: all the rest). A piece shorter than asked is the last. A piece
    // asked ahead comes first, whatever its size.
    result next(long rows);
    // No more rows will come (all read, an error, or the transaction let the stream go).
    bool done() const { return !registered_ && !ahead_; }
    // On the list connection: asks for the next `rows` rows without waiting for them; false
    // when it cannot (the cursor is the transaction's, or the connection is busy): then `next`.
    bool send_ahead(long rows);
    // A piece asked ahead is being waited for.
    bool waiting() const { return asked_ > 0 && !ahead_; }
    // Whether the piece asked ahead is in (reads what the socket holds, never waits).
    bool ahead_ready();
    // The socket to watch while a piece is asked ahead.
    int socket() const;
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

    transaction* owner_;
    transaction* t_;
    std::string name_;
    std::string held_;
    bool registered_ = false;
    long asked_ = 0;                // rows of the piece asked ahead
    std::optional<result> ahead_;   // that piece, once read
};

}  // namespace otkup::host
