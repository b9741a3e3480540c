#pragma once
// A select read in pieces through a server cursor of the transaction: the cursor opens with
// its first piece in one round trip, and each further piece is one more. While a stream has
// rows to read, anything else on the transaction (a statement, a commit, a rollback,
// end_read_only) first lets its owner read the rest (`drain`), so the cursor never meets a
// commit and the rows are those the select gives at once.
#include <functional>
#include <string>
#include <vector>

#include "host/db/transaction.h"

namespace otkup::host {

class row_stream {
public:
    explicit row_stream(transaction& t) : t_(&t) {}
    ~row_stream();  // a cursor with rows left is closed
    row_stream(const row_stream&) = delete;
    row_stream& operator=(const row_stream&) = delete;

    // Opens the cursor over `sql` and reads its first `rows` rows. Not ok on an error (it is in
    // the transaction, not yet shown). A first piece shorter than asked is all there is.
    result open(const std::string& sql, const std::vector<value>& params, long rows);
    // The next `rows` rows (0: all the rest). A piece shorter than asked is the last.
    result next(long rows);
    // No more rows will come (all read, an error, or the transaction let the stream go).
    bool done() const { return !registered_; }
    // Called by the transaction when it needs the connection: the owner reads the rest.
    std::function<void()> drain;
    // What to tell of the last failed piece: the message the transaction held back (a lost
    // connection) or the error, with `note` after it. The transaction counts it as told.
    std::string failure_text(const std::string& note);
    // Tells it through the transaction's reporter.
    static void tell(transaction& t, const std::string& text) { t.report(text); }

private:
    friend class transaction;
    void detach();  // stops without a word to the server
    result fetch(const std::vector<statement>& stmts, long rows);

    transaction* t_;
    std::string name_;
    std::string held_;
    bool registered_ = false;
};

}  // namespace otkup::host
