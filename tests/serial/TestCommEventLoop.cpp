#include "TestCommEventLoop.h"

#include "support/PseudoTerminal.h"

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
