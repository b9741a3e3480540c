// The program itself on an X display (a private Xvfb), driven by real key events from xdotool
// and no clicks: a document, "&Dodaj", the goods, Tab, the gross weight, the crates form, the
// allocation form and "Snimi"; then the stored rows. Skipped where Xvfb or xdotool is missing,
// except under CI, where it must run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/test_db.h"

extern char** environ;

namespace otkup::testing {
namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

std::string which(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::filesystem::path candidate = std::filesystem::path(p.substr(start, end - start)) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

// A child process that is ended (TERM, then KILL) when this goes, however the test ends.
class child {
public:
    child() = default;
    child(const child&) = delete;
    child& operator=(const child&) = delete;
    ~child() { stop(); }

    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env_extra,
               const std::vector<int>& keep_fds = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string kv = *e;
            bool replaced = false;
            for (const std::string& x : env_extra)
                if (kv.substr(0, kv.find('=') + 1) == x.substr(0, x.find('=') + 1)) replaced = true;
            if (!replaced) env.push_back(kv);
        }
        for (const std::string& x : env_extra) env.push_back(x);
        std::vector<char*> a, e;
        for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        for (const std::string& s : env) e.push_back(const_cast<char*>(s.c_str()));
        e.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        (void)keep_fds;  // inherited: opened without close-on-exec
        int rc = posix_spawn(&pid_, a[0], &fa, nullptr, a.data(), e.data());
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) pid_ = -1;
        return pid_ > 0;
    }
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            status_ = status;
            return false;
        }
        return true;
    }
    // Waits at most `limit` for the child to end; its exit status, or -1 when it did not end.
    int wait_for(std::chrono::milliseconds limit) {
        const auto until = clock_type::now() + limit;
        while (running()) {
            if (clock_type::now() > until) return -1;
            std::this_thread::sleep_for(20ms);
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128;
    }
    void stop() {
        if (!running()) return;
        kill(pid_, SIGTERM);
        if (wait_for(3s) >= 0) return;
        kill(pid_, SIGKILL);
        wait_for(3s);
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int status_ = 0;
};

class display_road : public db_test {
protected:
    void SetUp() override {
        db_test::SetUp();
        xvfb_ = which("Xvfb");
        xdotool_ = which("xdotool");
        if (xvfb_.empty() || xdotool_.empty()) {
            if (std::getenv("CI")) FAIL() << "Xvfb and xdotool are needed on CI (scripts/common.sh installs them)";
            GTEST_SKIP() << "Xvfb or xdotool is not installed: the road on a display is not walked here";
        }
        ASSERT_TRUE(start_display());
    }
    void TearDown() override {
        app_.stop();
        server_.stop();
        db_test::TearDown();
    }

    // A display of our own: Xvfb picks a free number and writes it to the pipe.
    bool start_display() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        // the write end goes to Xvfb
        fcntl(fds[1], F_SETFD, 0);
        bool started = server_.start({xvfb_, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1000x24",
                                      "-nolisten", "tcp", "-noreset"},
                                     {});
        close(fds[1]);
        if (!started) {
            close(fds[0]);
            ADD_FAILURE() << "Xvfb did not start";
            return false;
        }
        std::string number;
        const auto until = clock_type::now() + 15s;
        while (clock_type::now() < until) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 200) > 0) {
                char buf[32];
                ssize_t n = read(fds[0], buf, sizeof buf);
                if (n <= 0) break;
                number.append(buf, size_t(n));
                if (number.find('\n') != std::string::npos) break;
            }
            if (!server_.running()) break;
        }
        close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
        if (number.empty()) {
            ADD_FAILURE() << "Xvfb named no display";
            return false;
        }
        display_ = ":" + number;
        return true;
    }

    // One xdotool command on our display, bounded in time; its output.
    std::string xdo(std::vector<std::string> args, std::chrono::milliseconds limit = 10s) {
        std::string out_file = ::testing::TempDir() + "xdo_" + std::to_string(getpid()) + ".out";
        args.insert(args.begin(), xdotool_);
        // the output goes to a file: no pipe to drain while waiting
        std::vector<std::string> sh = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >" + out_file + " 2>&1"};
        sh.insert(sh.end(), args.begin(), args.end());
        child c;
        EXPECT_TRUE(c.start(sh, {"DISPLAY=" + display_}));
        int rc = c.wait_for(limit);
        std::string out;
        if (FILE* f = fopen(out_file.c_str(), "r")) {
            char buf[512];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
            fclose(f);
        }
        std::remove(out_file.c_str());
        last_rc_ = rc;
        return out;
    }
    // The first window whose title matches, waiting at most `limit`; empty when none shows.
    std::string window_named(const std::string& pattern, std::chrono::milliseconds limit = 20s) {
        const auto until = clock_type::now() + limit;
        while (clock_type::now() < until) {
            std::string out = xdo({"search", "--onlyvisible", "--name", pattern}, 5s);
            if (last_rc_ == 0 && !out.empty()) return out.substr(0, out.find('\n'));
            if (!app_.running()) return {};
            std::this_thread::sleep_for(200ms);
        }
        return {};
    }
    // The window takes the keyboard, as a window manager gives it the focus when it opens.
    void focus(const std::string& id) {
        ASSERT_FALSE(id.empty());
        xdo({"windowfocus", "--sync", id}, 5s);
        settle_keys();
    }
    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> a = {"key", "--delay", "120"};
        a.insert(a.end(), names.begin(), names.end());
        xdo(a, 30s);
        settle_keys();
    }
    void text(const std::string& t) {
        xdo({"type", "--delay", "120", t}, 30s);
        settle_keys();
    }
    static void settle_keys() { std::this_thread::sleep_for(600ms); }

    // Polls the database until `sql` reads `want` (at most `limit`); what it read last.
    std::string wait_for_row(const std::string& sql, const std::string& want, std::chrono::milliseconds limit = 20s) {
        const auto until = clock_type::now() + limit;
        std::string got;
        while (clock_type::now() < until) {
            got = admin_exec(db_name(), sql);
            if (got == want) break;
            std::this_thread::sleep_for(200ms);
        }
        return got;
    }

    std::string xvfb_, xdotool_, display_;
    int last_rc_ = 0;
    child server_;
    child app_;
};

TEST_F(display_road, the_purchase_by_key_events_on_xvfb) {
    std::vector<std::string> env = {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
    // Under AddressSanitizer the X keyboard library's bounded strndup of a buffer without a NUL
    // reads as an overflow to the interceptor; the program's own code stays checked.
    if (const char* asan = std::getenv("ASAN_OPTIONS")) env.push_back(std::string("ASAN_OPTIONS=") + asan + ":intercept_strndup=0");
    ASSERT_TRUE(app_.start({OTKUP_APP_PATH, db_conninfo()}, env));
    const std::string frame = window_named("^Otkup");
    ASSERT_FALSE(frame.empty()) << "the program shows no frame on " << display_;
    focus(frame);

    // the main window's "&Otkup", the list's "&Dodaj": a new document, the focus on its number
    keys({"alt+o"});
    keys({"alt+d"});
    keys({"Tab", "Tab"});  // the date, then the partner
    text("K00004");
    keys({"Tab"});
    text("PR01");
    keys({"Tab", "space"});  // "Snimi"
    const std::string dokument = wait_for_row(
        "SELECT count(*) FROM otkupm WHERE komitent = 'K00004' AND rj = 'PR01' AND datum = current_date", "1");
    ASSERT_EQ(dokument, "1") << "the header is saved";

    // the document's "&Dodaj": a line; goods, Tab, 50 into "Količina BRUTO"
    keys({"alt+d"});
    text("100001");
    keys({"Tab"});
    text("50");
    keys({"Tab", "Tab"});  // the other tare, then the crates' "+"
    keys({"space"});
    // the crates form: 10 crates of 0,6 kg brought back, "Snimi", "Izlaz"
    text("GPL");
    keys({"Tab"});
    text("10");
    keys({"Tab", "Tab", "space"});
    ASSERT_EQ(wait_for_row("SELECT razduzenje FROM amb_promet WHERE sif_amb = 'GPL' AND otkupm1_auto_id IS NOT NULL"
                           " AND komitent = 'K00004' AND razduzenje = 10",
                           "10.00"),
              "10.00");
    keys({"Tab", "space"});
    // the line again: to the pallets' "+", the allocation form
    keys({"Tab", "Tab", "space"});
    text("NOVA");
    keys({"Tab"});  // no open pallet: the open-pallet list opens on its rows
    const std::string pallets = window_named("^Otvorene palete$");
    ASSERT_FALSE(pallets.empty()) << "the open-pallet list";
    focus(pallets);
    keys({"alt+d", "alt+p"});  // a new pallet, opened; the list re-read, its first row current
    // MG01-000005, PR01-000001 ... 03, then the new PR01-000006
    keys({"Down", "Down", "Down", "Down", "Return"});
    text("?");
    keys({"Tab"});  // the crate list of the line opens on its rows
    const std::string crates = window_named("^Šifarnik ambalaže$");
    ASSERT_FALSE(crates.empty()) << "the crate list";
    focus(crates);
    keys({"Return"});
    keys({"Tab", "space"});  // "Snimi" of the allocation form
    ASSERT_EQ(wait_for_row("SELECT sif_pal || ':' || kol_amb FROM otkupm1_palete WHERE komitent = 'K00004'"
                           " AND sif_pal = 'PR01-000006'",
                           "PR01-000006:10.00"),
              "PR01-000006:10.00")
        << "the crates on the pallet the arrows chose";
    keys({"Tab", "space"});  // "Izlaz"
    // the line's "Snimi": from the pallets' "+", past "-"
    keys({"Tab", "Tab", "space"});
    const std::string line = "(SELECT otkupm1_auto_id FROM otkupm1_palete WHERE sif_pal = 'PR01-000006')";
    EXPECT_EQ(wait_for_row("SELECT roba || '/' || bruto || '/' || ostalo_tara || '/' || kolicina FROM otkupm1"
                           " WHERE auto_id = " + line,
                           "100001/50.000/0.00/44.000"),
              "100001/50.000/0.00/44.000")
        << "50 typed after Tab is a gross weight of 50; 50 - 10 x 0,6 net";
    EXPECT_TRUE(app_.running()) << "the program is still up";
}

}  // namespace
}  // namespace otkup::testing
