#include "StopSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>

namespace {
// What a signal handler may touch: flags of sig_atomic_t and the pipe.
volatile std::sig_atomic_t gStopSignal = 0;
volatile std::sig_atomic_t gStopActedOn = 0;
// A stop came, whether or not a run has been told to forget it since: the
// process is ending, and what it writes at its exit must not hold it.
volatile std::sig_atomic_t gStopCame = 0;
int gStopPipe[2] = {-1, -1};
constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction gBefore[3] = {};
bool gCaught[3] = {};

int stopRank(int signal) { return signal == SIGTERM ? 3 : signal == SIGINT ? 2 : 1; }

void onStopSignal(int signal) {
    const int saved = errno;
    if (gStopSignal == 0 || (!gStopActedOn && stopRank(signal) > stopRank(gStopSignal))) gStopSignal = signal;
    gStopCame = 1;
    const char wake = 1;
    [[maybe_unused]] const ssize_t n = ::write(gStopPipe[1], &wake, 1);
    errno = saved;
}
}  // namespace

void CatchStopSignals() {
    if (gStopPipe[0] < 0 && ::pipe2(gStopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction stop {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    for (const int signal : kStopSignals) sigaddset(&stop.sa_mask, signal);
    stop.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) {
        if (gCaught[i]) continue;
        struct sigaction before {};
        // A signal the starter set aside (SIGINT of a job in the background) stays set aside.
        if (::sigaction(kStopSignals[i], nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        if (::sigaction(kStopSignals[i], &stop, &gBefore[i]) == 0) gCaught[i] = true;
    }
}

void ReleaseStopSignals() {
    for (int i = 0; i < 3; ++i)
        if (gCaught[i] && ::sigaction(kStopSignals[i], &gBefore[i], nullptr) == 0) gCaught[i] = false;
    ForgetStopSignal();
    gStopCame = 0;
    char drained;
    while (gStopPipe[0] >= 0 && ::read(gStopPipe[0], &drained, 1) > 0) {
    }
}

int StopSignal() { return gStopSignal; }
void StopSignalActedOn() { gStopActedOn = 1; }
void ForgetStopSignal() {
    gStopSignal = 0;
    gStopActedOn = 0;
}
int StopSignalPipe() { return gStopPipe[0]; }

void WriteStandardStream(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        pollfd wait[2] = {{fd, POLLOUT, 0}, {gStopPipe[0], POLLIN, 0}};
        const bool stopped = gStopSignal != 0 || gStopCame != 0;
        // Once stopped, the stream gets no time: only what it takes at once.
        const int ready = ::poll(wait, stopped || gStopPipe[0] < 0 ? 1 : 2, stopped ? 0 : -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        if (!(wait[0].revents & POLLOUT)) {
            // A stop came meanwhile (the pipe is left for its reader), or the stream is closed.
            if (wait[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return;
            continue;
        }
        // No more than a pipe takes at once once it says it takes some: the write never blocks.
        const size_t piece = static_cast<size_t>(std::min<qsizetype>(bytes.size() - done, PIPE_BUF));
        const ssize_t n = ::write(fd, bytes.constData() + done, piece);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return;
        }
        done += n;
    }
}
