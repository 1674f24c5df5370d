#pragma once
// A pseudo-terminal pair standing in for a serial line: the component opens
// the slave by its path, the test plays the far end on the master. The test
// keeps a slave descriptor of its own to look at the line's settings and
// input queue.
#include <chrono>
#include <string>
#include <termios.h>

class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    int slave() const { return slave_; }

    // The far end sends `bytes`.
    void send(const std::string& bytes);
    // The far end receives exactly `count` bytes, or fewer if they do not
    // come within the safety limit.
    std::string receive(std::size_t count);
    // Whatever the far end can receive now.
    std::string receiveAvailable();
    // Bytes waiting in the line's input queue (the component's side).
    int inputQueued() const;
    // Waits (with a safety limit) until the input queue holds `count` bytes.
    bool waitForInputQueued(int count) const;
    // The line's settings as the component's side sees them.
    termios slaveSettings() const;

    // The far end goes away: the slave side hangs up.
    void closeMaster();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

// Generous limits that only keep a broken test from hanging.
inline constexpr std::chrono::seconds SafetyLimit{10};
