#pragma once
// The cable between the simulator and an emulated USB adapter of the
// virtual machine: connecting to the adapter's socket plugs the adapter in,
// closing it (the destructor) pulls it out, a real unplug that the guest's
// driver sees. Once started, the simulator's bytes pass from its
// pseudo-terminal (its link) to the adapter, as they come.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class SocketCable {
public:
    // Plugs in: throws when the socket cannot be connected.
    explicit SocketCable(const std::string& socketPath);
    ~SocketCable();
    SocketCable(const SocketCable&) = delete;
    SocketCable& operator=(const SocketCable&) = delete;

    // Opens the simulator's link, which makes a waiting simulator start, and
    // passes every byte on until the cable is pulled out.
    void start(const std::string& simulatorLink);
    std::uint64_t bytesPassed() const { return bytesPassed_; }

private:
    void pass();

    int socket_ = -1;
    int simulator_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<std::uint64_t> bytesPassed_{0};
};
