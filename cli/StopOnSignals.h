#pragma once
// SIGINT and SIGTERM as a request to stop: they are blocked in every thread started after this
// object (so that none is interrupted in the middle of a write), and a watcher thread of its own
// calls `stop` when one arrives. The default handling comes back when the object goes.
#include <csignal>
#include <functional>
#include <thread>

namespace kensa::cli {

class StopOnSignals {
public:
    explicit StopOnSignals(std::function<void()> stop);
    ~StopOnSignals();
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

private:
    sigset_t stopping_{};  // SIGINT and SIGTERM
    sigset_t previous_{};
    int signals_ = -1;  // a signalfd of SIGINT and SIGTERM
    int done_ = -1;     // an eventfd that ends the watcher
    std::thread watcher_;
};

}  // namespace kensa::cli
