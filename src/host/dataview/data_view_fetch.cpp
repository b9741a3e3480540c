// Retrieve in pieces: a server cursor's first piece fills the first screen, and the event loop
// appends the rest a piece a turn, each sized to take a few milliseconds.
#include "host/dataview/data_view_fetch.h"

#include <QObject>
#include <QSocketNotifier>

#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>

namespace otkup::host {

namespace {

// A screen's worth and more, read with the cursor's opening.
constexpr long k_first_piece = 256;
// Later pieces are sized to take about this long, so the window answers between them.
constexpr double k_piece_ms = 20;
constexpr long k_min_piece = 256;
constexpr long k_max_piece = 65536;
// The server keeps each fetched piece whole before it sends it, on disk past its work memory
// (4 MB by default): a piece of about this much text stays in memory and in the cache, and a
// list read in pieces (two on their way at a time) costs the server about what one select does.
constexpr double k_piece_bytes = 1 << 19;

// Piece sizes are powers of two: few statement texts to prepare.
long piece_for(double rows, long most = k_max_piece) {
    long p = k_min_piece;
    while (p < most && double(p) * 2 <= rows) p *= 2;
    return p;
}

// The most rows of a piece, from the text of the rows at hand.
long most_rows(const PGresult* res, const std::vector<int>& src) {
    const int n = PQntuples(res);
    if (n == 0) return k_max_piece;
    double bytes = 0;
    for (int r = 0; r < n; ++r)
        for (int c : src)
            if (c >= 0) bytes += double(PQgetlength(res, r, c)) + 4;
    return piece_for(k_piece_bytes * n / std::max(bytes, 1.0));
}

// Grows a vector that will soon be full to twice its room. The fill at which it grows differs by
// `turn` (0..1): the vectors of a long list, all of one length, would otherwise all move to new
// memory in the same piece, and that piece would hold the window for the copy of the whole list.
template <class V>
void grow_ahead(V& v, size_t adding, double turn) {
    const size_t cap = v.capacity();
    if (cap < 4096) return;
    if (double(v.size() + adding) > double(cap) * (0.6 + 0.4 * turn)) v.reserve(std::max(2 * cap, v.size() + adding));
}

// Appends a piece's stores to the buffers' stores; the piece's slot 0 becomes slot `base`.
// (No reserve of the exact new size: that would copy every column at every piece.)
void append_stores(std::vector<column_store>& into, std::vector<column_store>& piece, uint32_t base) {
    // each vector its own turn; the row lists take the last two
    const double vectors = double(4 * into.size() + 2);
    for (size_t c = 0; c < into.size(); ++c) {
        auto& a = into[c];
        auto& b = piece[c];
        const auto turn = [&](int k) { return double(4 * c + size_t(k)) / vectors; };
        grow_ahead(a.chars, b.chars.size(), turn(0));
        grow_ahead(a.t, b.t.size(), turn(1));
        grow_ahead(a.n, b.n.size(), turn(2));
        grow_ahead(a.null, b.null.size(), turn(3));
        const size_t off = a.chars.size();
        if (off + b.chars.size() > std::numeric_limits<uint32_t>::max()) throw std::length_error("text arena");
        a.chars.insert(a.chars.end(), b.chars.begin(), b.chars.end());
        for (const auto& span : b.t) a.t.push_back({uint32_t(span.off + off), span.len});
        a.n.insert(a.n.end(), b.n.begin(), b.n.end());
        a.null.insert(a.null.end(), b.null.begin(), b.null.end());
        for (auto& [k, v] : b.big) a.big[k + base] = v;
        for (auto& [k, v] : b.unheld) a.unheld[k + base] = std::move(v);
    }
}

}  // namespace

void decoded_pieces::put(const void* of, std::vector<column_store> stores) {
    std::lock_guard<std::mutex> l(m);
    by_result.emplace_back(of, std::move(stores));
}

bool decoded_pieces::take(const void* of, std::vector<column_store>& out) {
    std::lock_guard<std::mutex> l(m);
    for (auto it = by_result.begin(); it != by_result.end(); ++it)
        if (it->first == of) {
            out = std::move(it->second);
            by_result.erase(it);
            return true;
        }
    return false;
}

fetch_state::fetch_state(transaction& t) : stream(t) {}
fetch_state::~fetch_state() {
    // it may be telling of a piece right now: it goes once that call is over
    if (watch) {
        watch->setEnabled(false);
        watch.release()->deleteLater();
    }
}

void data_view::impl::finish_fetch() const {
    if (fetch && fetch->dv) fetch->dv->finish_fetch();
}

bool data_view::fetching() const { return bool(p_->fetch); }

long data_view::rows_arrived() const { return long(p_->rows.size()); }

bool data_view::finish_fetch() {
    // a piece asked ahead comes first, then all the rest
    while (p_->fetch)
        if (!next_piece(0)) return false;
    return true;
}

long data_view::retrieve_in_pieces(const std::vector<value>& args) {
    // sorted on the client, or columns filled from a lookup: read whole
    if (!def_->sort.empty() || std::any_of(def_->columns.begin(), def_->columns.end(),
                                           [](const column_def& c) { return !c.lookup.select.empty(); }))
        return retrieve(args);
    auto& t = tx();
    p_->fetch.reset();
    std::string sql;
    std::vector<value> params;
    bound_select(args, sql, params);
    auto fail = [&](std::string text) {
        if (!text.empty()) t.set_error("XX000", std::move(text));
        reset();
        return -1L;
    };

    auto f = std::make_unique<fetch_state>(t);
    f->dv = this;
    result r = f->stream.open(sql, params, k_first_piece);
    if (!r.ok() || !r.handle()) return fail({});
    const PGresult* res = r.handle();
    std::string missing;
    if (!result_columns(*def_, res, f->src, missing)) return fail(missing);
    // later pieces are decoded by a thread of the stream, on its own copies; one thread keeps up
    // with the reading and leaves the processor to the window
    f->stream.decode = [def = def_, src = f->src, into = f->decoded](const PGresult* piece) {
        try {
            std::vector<column_store> stores;
            read_rows(*def, piece, src, stores, 1);
            into->put(piece, std::move(stores));
        } catch (...) {
            // the loop decodes it again and tells what went wrong
        }
    };
    // the server reads the next piece while this one is decoded; it is as large as a piece may
    // be (the loop only appends it)
    f->most = most_rows(res, f->src);
    f->piece = f->most;
    if (!f->stream.done()) f->stream.send_ahead(f->piece);
    std::vector<std::pair<unsigned, int>> types;
    for (int c : f->src) types.emplace_back(PQftype(res, c), PQfmod(res, c));
    std::vector<column_store> fresh;
    read_rows(*def_, res, f->src, fresh);
    const long nrows = PQntuples(res);
    r = result{};

    take_rows(std::move(fresh), std::move(types), nrows);
    if (!f->stream.done()) {
        f->arrived = nrows;
        f->stream.drain = [this] { finish_fetch(); };
        f->stream.arrived = [this] { queue_piece(); };
        p_->fetch = std::move(f);
        schedule_piece();
    }
    return show_rows(nrows);
}

void data_view::schedule_piece() {
    fetch_state* f = p_->fetch.get();
    if (!f) return;
    // on the list connection the server reads the next piece while the loop does other work,
    // and the loop never waits on the network: the socket says when the piece is in
    if (f->stream.waiting() || f->stream.send_ahead(f->piece)) {
        const int fd = f->stream.socket();
        if (!f->watch || f->watch->socket() != fd) {
            f->watch = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
            QObject::connect(f->watch.get(), &QSocketNotifier::activated, f->watch.get(), [this] { piece_on_its_way(); });
        }
        f->watch->setEnabled(true);
        return;
    }
    queue_piece();
}

void data_view::piece_on_its_way() {
    fetch_state* f = p_->fetch.get();
    if (!f || !f->stream.ahead_ready()) return;
    if (f->watch) f->watch->setEnabled(false);
    next_piece(f->piece);
}

void data_view::queue_piece() {
    fetch_state* f = p_->fetch.get();
    if (!f) return;
    if (f->watch) f->watch->setEnabled(false);
    f->turn = std::make_unique<QObject>();
    QMetaObject::invokeMethod(
        f->turn.get(),
        [this] {
            fetch_state* f = p_->fetch.get();
            if (!f || !f->turn) return;
            // the object this call came through goes later: it must outlive the call
            f->turn.release()->deleteLater();
            next_piece(f->piece);
        },
        Qt::QueuedConnection);
}

bool data_view::next_piece(long rows) {
    fetch_state* f = p_->fetch.get();
    if (!f) return true;
    auto& t = tx();
    const auto t0 = std::chrono::steady_clock::now();
    result r = f->stream.next(rows);
    // the next piece is asked for before this one is decoded: the server reads it meanwhile
    if (rows > 0 && r.ok()) f->stream.send_ahead(f->piece);
    auto failed = [&](std::string text) {
        if (!text.empty()) t.set_error("XX000", std::move(text));
        std::string message = f->stream.failure_text("Lista nije učitana do kraja: prikazani su samo redovi koji su stigli do greške.");
        // the fetch goes before the message: while it shows, the window may close
        p_->fetch.reset();
        row_stream::tell(t, message);
        return false;
    };
    if (!r.ok() || !r.handle()) return failed({});
    std::vector<column_store> fresh;
    if (!f->decoded->take(r.handle(), fresh)) read_rows(*def_, r.handle(), f->src, fresh);
    const long n = PQntuples(r.handle());
    r = result{};

    const long first = long(p_->rows.size()) + 1;
    const uint32_t base = uint32_t(p_->status.size());
    append_stores(p_->cols, fresh, base);
    const double vectors = double(4 * p_->cols.size() + 2);
    grow_ahead(p_->status, size_t(n), (vectors - 2) / vectors);
    grow_ahead(p_->rows, size_t(n), (vectors - 1) / vectors);
    p_->status.insert(p_->status.end(), size_t(n), row_status::not_modified);
    for (long i = 0; i < n; ++i) p_->rows.push_back(base + uint32_t(i));
    p_->running.clear();
    f->arrived += n;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (rows > 0 && n > 0) f->piece = piece_for(double(n) * k_piece_ms / std::max(ms, 0.01), f->most);
    if (f->stream.done()) p_->fetch.reset();
    else if (rows > 0) schedule_piece();
    if (n > 0)
        for (auto* o : p_->observers) o->dv_rows_inserted(first, n);
    return true;
}

}  // namespace otkup::host
