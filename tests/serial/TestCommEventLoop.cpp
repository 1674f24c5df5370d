/*
 * Queues posted tasks under a mutex and runs them on whichever thread calls runOne, runNext or
 * processPendingEvents. A watch adds a thread that polls its descriptor, posts one task when there
 * is something to read, and sleeps until that task has run. Thread and tasks share a
 * PolledDescriptor through a shared_ptr, so a task still queued after its watch is gone finds
 * `ended` set and does nothing. The loop itself must outlive its watches, as their threads post to
 * it by reference.
 */
#include "TestCommEventLoop.h"

#include "support/PseudoTerminal.h"

#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

void TestCommEventLoop::post(std::function<void()> task)
{
    {
        const std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    posted_.notify_all();
}

void TestCommEventLoop::processPendingEvents()
{
    ++processCalls;
    // The number is taken once, before the first task runs. Tasks posted meanwhile stay queued:
    // with two waiting and one of them posting a third, two run and one remains. A task that posts
    // itself again therefore cannot keep this call going forever.
    for (std::size_t waiting = queued(); waiting > 0; --waiting)
        runOne();
}

void TestCommEventLoop::reportException(const std::string& message)
{
    exceptions.push_back(message);
}

bool TestCommEventLoop::waitForTask(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, limit, [this] { return !tasks_.empty(); });
}

bool TestCommEventLoop::runOne()
{
    std::function<void()> task;
    {
        const std::lock_guard lock(mutex_);
        if (tasks_.empty())
            return false;
        // Taken out under the lock but run after its release, so the task may call post or queued
        // itself without locking the same mutex twice.
        task = std::move(tasks_.front());
        tasks_.pop_front();
    }
    task();
    return true;
}

bool TestCommEventLoop::runNext()
{
    return waitForTask(SafetyLimit) && runOne();
}

std::size_t TestCommEventLoop::queued() const
{
    const std::lock_guard lock(mutex_);
    return tasks_.size();
}

namespace {

// What the polling thread and the tasks it posts share; outlives the watch.
struct PolledDescriptor {
    std::mutex mutex;
    std::condition_variable changed;
    bool enabled = true;
    // Counts the changes of `enabled`: a poll that began before one may
    // report a readiness that the watch's owner has already dealt with.
    std::uint64_t enabledChanges = 0;
    // True from posting until the task has finished, which keeps it to one outstanding task per
    // watch.
    bool taskWaiting = false;
    bool ended = false;
};

class PolledDescriptorWatch : public CommDescriptorWatch {
public:
    PolledDescriptorWatch(TestCommEventLoop& loop, int fd, std::function<void()> ready)
        : state_(std::make_shared<PolledDescriptor>())
    {
        // Wakes a thread blocked in ::poll, which a condition variable cannot do. Nothing reads it
        // back, so once written it stays readable and no later poll can block.
        stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        // Started last, when the shared state and the stop descriptor it uses are in place.
        thread_ = std::thread([this, &loop, fd, ready = std::move(ready)] { poll(loop, fd, ready); });
    }

    ~PolledDescriptorWatch() override
    {
        {
            const std::lock_guard lock(state_->mutex);
            // Set before the wake-ups, so the thread finds it whichever of its two waits it
            // leaves. The descriptor is closed only after the join, as the thread may be polling
            // it until then.
            state_->ended = true;
        }
        state_->changed.notify_all();
        const std::uint64_t one = 1;
        (void)!::write(stopFd_, &one, sizeof one);
        thread_.join();
        ::close(stopFd_);
    }

    void setEnabled(bool enabled) override
    {
        {
            const std::lock_guard lock(state_->mutex);
            // Only a real change counts. Switching off and on during one poll adds 2, so that
            // poll's answer is dropped although the watch is enabled again.
            if (state_->enabled != enabled)
                ++state_->enabledChanges;
            state_->enabled = enabled;
        }
        state_->changed.notify_all();
    }

private:
    void poll(TestCommEventLoop& loop, int fd, const std::function<void()>& ready)
    {
        const auto state = state_;
        for (;;) {
            std::uint64_t pollBegan = 0;
            {
                std::unique_lock lock(state->mutex);
                state->changed.wait(lock, [&] { return state->ended || (state->enabled && !state->taskWaiting); });
                if (state->ended)
                    return;
                pollBegan = state->enabledChanges;
            }
            pollfd watched[] = {{fd, POLLIN, 0}, {stopFd_, POLLIN, 0}};
            // Failures, interrupted polls and the stop signal all go back to the top, where
            // `ended` decides whether the thread leaves.
            if (::poll(watched, 2, -1) <= 0 || (watched[1].revents & POLLIN) != 0)
                continue;
            const std::lock_guard lock(state->mutex);
            // A real loop tells only of what is ready while it is enabled:
            // a disabled spell in between makes this poll's answer stale.
            if (state->ended || !state->enabled || state->enabledChanges != pollBegan)
                continue;
            state->taskWaiting = true;
            // Posted with the state locked, so the order is state first, then the loop's queue.
            // runOne has released the queue before a task locks the state, so the two can't block
            // each other.
            loop.post([state, ready] {
                {
                    const std::lock_guard lock(state->mutex);
                    if (state->ended)
                        return;
                }
                // Called without the lock, because the callback may call setEnabled or destroy the
                // watch, and both lock this mutex. The task's own copies of `state` and `ready`
                // stay valid even then.
                ready();
                const std::lock_guard lock(state->mutex);
                state->taskWaiting = false;
                state->changed.notify_all();
            });
        }
    }

    std::shared_ptr<PolledDescriptor> state_;
    int stopFd_ = -1;
    std::thread thread_;
};

} // namespace

std::unique_ptr<CommDescriptorWatch> TestCommEventLoop::watchReadable(int fd, std::function<void()> ready)
{
    return std::make_unique<PolledDescriptorWatch>(*this, fd, std::move(ready));
}
