#pragma once
// A loopback port that stands in for a broker that is not there: it refuses
// every connection, as a port nobody listens on does, or it takes them (the
// system does, from the backlog) and either never says a word, or closes
// each one once the client has spoken, as a container's port proxy does
// while its broker is away. The port is held for the stand-in's life, so no
// other test's listener can come to sit on it.
#include <atomic>
#include <thread>

class StandInPort {
public:
    enum class Answer { Refusal, Silence, Close };

    // `port` 0: any free one.
    StandInPort(Answer answer, int port = 0);
    ~StandInPort();
    StandInPort(const StandInPort&) = delete;
    StandInPort& operator=(const StandInPort&) = delete;

    int port() const { return port_; }
    int closed() const { return closed_; }  // connections taken and closed

private:
    void CloseEveryConnection();

    int fd_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> closed_{0};
    std::thread closer_;
};
