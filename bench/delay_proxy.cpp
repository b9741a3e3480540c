// The delay proxy by itself, to work the program over a slow link by hand:
//
//   delay_proxy --socket /tmp/x/.s.PGSQL.5432 --delay 50 [--port 0] [--seconds 3600]
//   otkup "host=127.0.0.1 port=<the port it prints> dbname=otkup sslmode=disable"
//
// It listens on 127.0.0.1 only, and stops after --seconds or when the shell that started it goes.
#include <signal.h>
#include <sys/prctl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "delay_proxy.h"

int main(int argc, char** argv) {
    std::string sock;
    int delay = 50, port = 0;
    double seconds = 3600;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--socket") sock = argv[i + 1];
        else if (a == "--delay") delay = std::atoi(argv[i + 1]);
        else if (a == "--port") port = std::atoi(argv[i + 1]);
        else if (a == "--seconds") seconds = std::atof(argv[i + 1]);
    }
    if (sock.empty() || delay < 0 || seconds <= 0) {
        std::fprintf(stderr, "delay_proxy --socket PATH --delay MS [--port N] [--seconds S]\n");
        return 2;
    }
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // the signals come to the wait below, not to the proxy's thread
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTERM);
    sigaddset(&s, SIGINT);
    pthread_sigmask(SIG_BLOCK, &s, nullptr);
    otkup::bench::delay_proxy p(sock, delay, seconds);
    if (!p.start(port)) {
        std::perror("delay_proxy");
        return 1;
    }
    std::printf("%d\n", p.port());
    std::fflush(stdout);
    // a signal, or the proxy's own end of life
    timespec tick{0, 200 * 1000 * 1000};
    while (p.running()) {
        if (sigtimedwait(&s, nullptr, &tick) > 0) break;
    }
    p.stop();
    return 0;
}
