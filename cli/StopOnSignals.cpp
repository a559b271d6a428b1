#include "cli/StopOnSignals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>

namespace kensa::cli {

StopOnSignals::StopOnSignals(std::function<void()> stop) {
    sigemptyset(&stopping_);
    sigaddset(&stopping_, SIGINT);
    sigaddset(&stopping_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopping_, &previous_);
    signals_ = signalfd(-1, &stopping_, SFD_CLOEXEC);
    done_ = eventfd(0, EFD_CLOEXEC);
    // Every signal is read, the first one stops the run; later ones are taken too, so that none
    // is left pending to end the process once the default handling is back.
    watcher_ = std::thread([this, stop = std::move(stop)] {
        bool stopped = false;
        while (true) {
            pollfd waiting[] = {{signals_, POLLIN, 0}, {done_, POLLIN, 0}};
            if (poll(waiting, 2, -1) < 0) continue;
            if (waiting[0].revents & POLLIN) {
                signalfd_siginfo received;
                [[maybe_unused]] const ssize_t got = read(signals_, &received, sizeof received);
                if (!stopped) stop();
                stopped = true;
            }
            if (waiting[1].revents & POLLIN) return;
        }
    });
}

StopOnSignals::~StopOnSignals() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(done_, &one, sizeof one);
    watcher_.join();
    // A signal that came after the watcher ended must not end the process now.
    const timespec now{0, 0};
    while (sigtimedwait(&stopping_, nullptr, &now) > 0) {
    }
    close(signals_);
    close(done_);
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace kensa::cli
