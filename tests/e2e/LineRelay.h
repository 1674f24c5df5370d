#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

// The program's serial line: a pseudo-terminal of our own whose far end
// takes the simulator's bytes and passes them on. Nothing passes until
// start(), so the simulator, which waits for a reader, sends its first
// report only once the program has opened (and purged) its port. Paced,
// it passes `chunk` bytes every `period`, as a line of a given speed would.
class LineRelay {
public:
    struct Pace {
        std::size_t chunk;
        std::chrono::nanoseconds period;
    };

    LineRelay();
    ~LineRelay();
    LineRelay(const LineRelay&) = delete;
    LineRelay& operator=(const LineRelay&) = delete;

    // The device for the program's settings file.
    const std::string& programDevice() const { return programDevice_; }
    // Opens the simulator's line (its link) and passes on every byte from
    // then on, until the simulator closes it or this relay ends.
    void start(const std::string& simulatorLine, std::optional<Pace> pace = std::nullopt);
    // Passes nothing more; what the simulator sends from now on waits.
    void stop();
    std::uint64_t bytesPassed() const { return bytesPassed_; }

private:
    void pass(std::optional<Pace> pace);
    bool waitFor(int fd, short events);
    bool writeAll(const char* bytes, std::size_t count);

    int master_ = -1;
    int slave_ = -1;
    int simulator_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::string programDevice_;
    std::thread thread_;
    std::atomic<std::uint64_t> bytesPassed_{0};
};
