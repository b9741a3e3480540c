/*
 * Copies bytes between TCP clients and a unix socket on one background thread, stamping each piece
 * it reads with the time it may be written. start() opens the listening socket and the wake pipe
 * and hands them to run(); stop() raises a flag, writes to the pipe and joins. The connections
 * belong to that thread alone, so there is no lock: owner and loop signal each other through two
 * atomics. The two helpers at the end work on libpq connection strings, one giving the path to
 * construct the proxy with, the other the string to connect with once start() has a port.
 */
#pragma once
// A field link on one machine: a TCP proxy on 127.0.0.1 that forwards every connection to the
// cluster's unix socket and holds each piece of data back for half the delay in each direction,
// so that every round trip takes `delay_ms` longer. Bounded: a few connections, a few megabytes
// queued per direction (reading stops until the queue drains), and a lifetime after which it
// stops by itself; the owner stops it when it goes (the destructor joins the thread).
#include <libpq-fe.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace otkup::bench {

class delay_proxy {
public:
    static constexpr size_t max_connections = 64;
    // The limit is checked before a read, and one read takes up to 65,536 bytes, so a queue can
    // end up that much above 8 MiB, less one byte.
    static constexpr size_t max_queued = 8u << 20;  // bytes per direction

    // Half the delay in microseconds is delay_ms * 1000 / 2, hence the factor 500: 50 ms gives
    // 25,000 µs each way, and an odd 5 ms gives 2,500 µs with nothing rounded off.
    delay_proxy(std::string socket_path, int delay_ms, double lifetime_s = 3600)
        : socket_path_(std::move(socket_path)), half_delay_(std::chrono::microseconds(int64_t(delay_ms) * 500)),
          lifetime_(std::chrono::milliseconds(int64_t(lifetime_s * 1000))) {}
    ~delay_proxy() { stop(); }
    delay_proxy(const delay_proxy&) = delete;
    delay_proxy& operator=(const delay_proxy&) = delete;

    // Listens on 127.0.0.1 (`port` 0: any free one) and starts forwarding. False when it cannot.
    bool start(int port = 0) {
        // The path must leave room for its closing NUL in sun_path, because connect_server()
        // copies size() + 1 bytes without another check.
        if (socket_path_.size() >= sizeof(sockaddr_un{}.sun_path)) return false;
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listen_ < 0) return false;
        int one = 1;
        setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        socklen_t len = sizeof a;
        // getsockname() reads the address back, which is how port 0 becomes a real number. The
        // pipe is made last, so on a failure here the listening socket is all there is to close.
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 16) != 0 ||
            getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0 || pipe2(wake_, O_CLOEXEC) != 0) {
            close_fd(listen_);
            return false;
        }
        port_ = ntohs(a.sin_port);
        set_nonblocking(listen_);
        // Set before the thread exists: an owner that polls running() right after start() would
        // otherwise take a proxy that has not begun for one that has ended.
        running_ = true;
        thread_ = std::thread([this] { run(); });
        return true;
    }
    int port() const { return port_; }
    bool running() const { return running_; }

    // May run twice, by hand and again from the destructor: after the join the thread is no longer
    // joinable, and close_fd() leaves -1 behind. The descriptors are closed after the join because
    // the loop polls them until it ends.
    void stop() {
        if (thread_.joinable()) {
            stopping_ = true;
            // The byte ends a waiting poll() at once; the flag alone would be noticed only when
            // poll() returns, up to a second later.
            char c = 0;
            (void)!::write(wake_[1], &c, 1);
            thread_.join();
        }
        close_fd(listen_);
        close_fd(wake_[0]);
        close_fd(wake_[1]);
    }

private:
    using clock = std::chrono::steady_clock;
    struct piece {
        clock::time_point due;
        std::string bytes;
        // How much of `bytes` earlier partial sends took; the next send goes on from there.
        size_t sent = 0;
    };
    // One direction of one connection: what was read from `from` waits here for `to`.
    struct lane {
        int from = -1, to = -1;
        std::deque<piece> queue;
        size_t queued = 0;
        bool eof = false;  // `from` has no more to say
        bool shut = false;  // and `to` was told so
    };
    struct link {
        // Both lanes hold the same two descriptors crosswise, so up.from and down.from together
        // name each one once. Closing goes by these two.
        lane up, down;  // client to server, server to client
        bool dead = false;
    };

    static void close_fd(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    static void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

    int connect_server() const {
        int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0) return -1;
        sockaddr_un u{};
        u.sun_family = AF_UNIX;
        std::memcpy(u.sun_path, socket_path_.c_str(), socket_path_.size() + 1);
        if (::connect(s, reinterpret_cast<sockaddr*>(&u), sizeof u) != 0) {
            ::close(s);
            return -1;
        }
        set_nonblocking(s);
        return s;
    }

    void accept_one() {
        int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (c < 0) return;
        // A client over the limit, or one the server does not take, is accepted and then closed.
        // Left in the backlog it would keep the listening socket readable and poll() returning
        // without a pause.
        int s = links_.size() < max_connections ? connect_server() : -1;
        if (s < 0) {
            ::close(c);
            return;
        }
        int one = 1;
        setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Held by pointer because run() keeps lane addresses across a call of accept_one(): a
        // growing vector moves the pointers and leaves the links where they are.
        auto l = std::make_unique<link>();
        l->up.from = c;
        l->up.to = s;
        l->down.from = s;
        l->down.to = c;
        links_.push_back(std::move(l));
    }

    // Reads what `from` has, due half a delay from now.
    bool read_lane(lane& ln) {
        char buf[65536];
        ssize_t n = ::read(ln.from, buf, sizeof buf);
        if (n > 0) {
            // The clock is steady and the delay fixed, so due times rise along the queue and the
            // others need only look at its front.
            ln.queue.push_back({clock::now() + half_delay_, std::string(buf, size_t(n))});
            ln.queued += size_t(n);
            return true;
        }
        if (n == 0) {
            ln.eof = true;
            return true;
        }
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }

    // Writes every piece that is due; false when `to` is gone.
    bool write_lane(lane& ln, clock::time_point now) {
        while (!ln.queue.empty() && ln.queue.front().due <= now) {
            piece& p = ln.queue.front();
            // Without MSG_NOSIGNAL a closed peer would raise SIGPIPE, which by default ends the
            // whole process; here it comes back as an error.
            ssize_t n = ::send(ln.to, p.bytes.data() + p.sent, p.bytes.size() - p.sent, MSG_NOSIGNAL);
            if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
            p.sent += size_t(n);
            ln.queued -= size_t(n);
            if (p.sent < p.bytes.size()) return true;
            ln.queue.pop_front();
        }
        // The end of input is passed on after the last queued byte, and as a half-close, so an
        // answer can still travel the other way.
        if (ln.eof && ln.queue.empty() && !ln.shut) {
            ::shutdown(ln.to, SHUT_WR);
            ln.shut = true;
        }
        return true;
    }

    void run() {
        const auto until = clock::now() + lifetime_;
        std::vector<pollfd> fds;
        struct watch {
            lane* ln;
            bool reading;
        };
        std::vector<watch> what;
        while (!stopping_ && clock::now() < until) {
            fds.clear();
            what.clear();
            fds.push_back({wake_[0], POLLIN, 0});
            fds.push_back({listen_, POLLIN, 0});
            auto now = clock::now();
            auto next = until;
            for (auto& l : links_)
                for (lane* ln : {&l->up, &l->down}) {
                    if (!ln->eof && ln->queued < max_queued) {
                        fds.push_back({ln->from, POLLIN, 0});
                        what.push_back({ln, true});
                    }
                    if (!ln->queue.empty()) {
                        if (ln->queue.front().due <= now) {
                            fds.push_back({ln->to, POLLOUT, 0});
                            what.push_back({ln, false});
                        } else {
                            next = std::min(next, ln->queue.front().due);
                        }
                    }
                }
            // The cast rounds down, so one is added: with 24.6 ms to go poll() waits 25. Waiting
            // 24 would wake it early and then spin with zero timeouts until the piece is due.
            auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
            int n = ::poll(fds.data(), nfds_t(fds.size()), int(std::clamp<int64_t>(wait, 0, 1000)));
            if (n < 0 && errno != EINTR) break;
            if (fds[1].revents & POLLIN) accept_one();
            now = clock::now();
            for (size_t i = 2; i < fds.size() && n > 0; ++i) {
                if (!fds[i].revents) continue;
                // Entries 0 and 1 of fds are the wake pipe and the listener, which have no entry
                // in `what`, hence i - 2. POLLOUT entries serve only to end the wait; the writing
                // is done for every lane below.
                lane* ln = what[i - 2].ln;
                if (what[i - 2].reading) {
                    if (!read_lane(*ln)) ln->eof = true;
                }
            }
            for (auto& l : links_) {
                for (lane* ln : {&l->up, &l->down})
                    if (!write_lane(*ln, now)) l->dead = true;
                // both sides done, or one gone: the connection ends
                if (l->up.shut && l->down.shut) l->dead = true;
            }
            links_.erase(std::remove_if(links_.begin(), links_.end(),
                                        [](const std::unique_ptr<link>& l) {
                                            if (!l->dead) return false;
                                            ::close(l->up.from);
                                            ::close(l->down.from);
                                            return true;
                                        }),
                         links_.end());
        }
        for (auto& l : links_) {
            ::close(l->up.from);
            ::close(l->down.from);
        }
        links_.clear();
        running_ = false;
    }

    std::string socket_path_;
    std::chrono::microseconds half_delay_;
    std::chrono::milliseconds lifetime_;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false}, running_{false};
    std::vector<std::unique_ptr<link>> links_;
};

// The unix socket a libpq connection string reaches ("" when it names a TCP host).
inline std::string unix_socket_of(const std::string& conninfo) {
    char* err = nullptr;
    PQconninfoOption* o = PQconninfoParse(conninfo.c_str(), &err);
    if (err) PQfreemem(err);
    if (!o) return {};
    std::string host, port = "5432";
    for (PQconninfoOption* p = o; p->keyword; ++p) {
        if (!p->val || !*p->val) continue;
        if (std::strcmp(p->keyword, "host") == 0) host = p->val;
        else if (std::strcmp(p->keyword, "port") == 0) port = p->val;
    }
    PQconninfoFree(o);
    // The parser fills in only what the string itself says, so the defaults are set here:
    // "host=/tmp/x port=5433" gives /tmp/x/.s.PGSQL.5433, and a string without either uses this
    // directory and 5432.
    if (host.empty()) host = "/var/run/postgresql";
    if (host.front() != '/') return {};
    return host + "/.s.PGSQL." + port;
}

// The same connection string, through the proxy on 127.0.0.1:`port`.
inline std::string via_proxy(const std::string& conninfo, int port) {
    char* err = nullptr;
    PQconninfoOption* o = PQconninfoParse(conninfo.c_str(), &err);
    if (err) PQfreemem(err);
    if (!o) return {};
    auto quoted = [](const char* v) {
        std::string q = "'";
        for (const char* c = v; *c; ++c) {
            if (*c == '\'' || *c == '\\') q += '\\';
            q += *c;
        }
        return q + "'";
    };
    std::string out;
    for (PQconninfoOption* p = o; p->keyword; ++p) {
        if (!p->val || !*p->val) continue;
        const std::string k = p->keyword;
        // Left out here and set anew at the end. Encryption is switched off because asking for it
        // would cost an extra round trip at connect.
        if (k == "host" || k == "hostaddr" || k == "port" || k == "sslmode" || k == "gssencmode") continue;
        out += k + "=" + quoted(p->val) + " ";
    }
    PQconninfoFree(o);
    return out + "host=127.0.0.1 port=" + std::to_string(port) + " sslmode=disable gssencmode=disable";
}

}  // namespace otkup::bench
