#pragma once
// A loopback port that stands in for a broker that is not there: it takes
// connections (the system does, from the backlog) and either never says a
// word, or closes each one once the client has spoken, as a container's
// port proxy does while its broker is away.
#include <atomic>
#include <thread>

class StandInPort {
public:
    enum class Answer { Silence, Close };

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
