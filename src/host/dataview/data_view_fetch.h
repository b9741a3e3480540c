#pragma once
// Inside a data view read in pieces (no Qt header here: data_view.cpp names things `slots`): the pieces still to come, and the decoding the whole
// retrieve shares with it.
#include <libpq-fe.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/dataview/data_view_impl.h"
#include "host/db/row_stream.h"

class QObject;
class QSocketNotifier;

namespace otkup::host {

// Where each definition column comes from in a result; false with the message when one is missing.
bool result_columns(const data_view_def& def, const PGresult* res, std::vector<int>& src, std::string& missing);
// Decodes a result's rows into fresh stores, one per definition column; a cell whose text its
// column cannot hold reads null and keeps the text (column_store::unheld). A large result is
// parsed by up to `threads` threads.
void read_rows(const data_view_def& def, const PGresult* res, const std::vector<int>& src,
               std::vector<column_store>& out, size_t threads = 4);

// Pieces decoded by the thread that reads them ahead, by the result each came from; the loop
// takes each as its result comes to be appended.
struct decoded_pieces {
    std::mutex m;
    std::vector<std::pair<const void*, std::vector<column_store>>> by_result;
    void put(const void* of, std::vector<column_store> stores);
    bool take(const void* of, std::vector<column_store>& out);
};

struct fetch_state {
    data_view* dv = nullptr;
    row_stream stream;
    // shared with the reading thread, which fills it before the loop hears of the piece
    std::shared_ptr<decoded_pieces> decoded = std::make_shared<decoded_pieces>();
    std::vector<int> src;   // result column of each definition column
    long piece = 0;         // rows asked of the next piece
    long most = 0;          // rows of the largest piece (by the rows' size)
    long arrived = 0;       // rows read so far (the first piece included)
    std::unique_ptr<QObject> turn;  // the event loop's next piece; going with it cancels it
    std::unique_ptr<QSocketNotifier> watch;  // the list connection's socket while a piece is on its way
    explicit fetch_state(transaction& t);
    ~fetch_state();
};

}  // namespace otkup::host
