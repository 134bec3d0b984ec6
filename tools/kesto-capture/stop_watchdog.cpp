#include "tools/kesto-capture/stop_watchdog.h"

#include "platform/stop_signals.h"

#include <unistd.h>

namespace {

// How often the watchdog looks for a signal: the handler may only note it.
constexpr std::chrono::milliseconds poll_interval{50};

}  // namespace

stop_watchdog_c::stop_watchdog_c(std::chrono::milliseconds grace_, std::function<int()> finish_)
    : grace(grace_), finish(std::move(finish_)), thread([this] { watch(); })
{
}

stop_watchdog_c::~stop_watchdog_c()
{
    stand_down();
    thread.join();
}

void stop_watchdog_c::stand_down()
{
    const std::lock_guard<std::mutex> held(files);
    const std::lock_guard<std::mutex> lock(state);
    stood_down = true;
    changed.notify_all();
}

void stop_watchdog_c::watch()
{
    std::unique_lock<std::mutex> lock(state);
    while (!stood_down && !stop_signals_c::caught())
        changed.wait_for(lock, poll_interval);
    // The capture stops after the frame it draws, unless that frame does not end within the grace.
    if (changed.wait_for(lock, grace, [this] { return stood_down; }))
        return;
    lock.unlock();
    const std::lock_guard<std::mutex> held(files);
    if (stood_down)
        return;
    // The capture's thread is stuck in its frame and holds nothing the files need.
    _exit(finish());
}
