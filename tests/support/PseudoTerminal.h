#pragma once
// A pseudo-terminal pair standing in for a serial line: the program opens the
// slave by its path, the test plays the power unit on the master.
#include <string>
#include <string_view>

class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    int master() const { return master_; }

    void send(std::string_view bytes) const;
    // Reads what the program sent, waiting up to `timeoutMs` for `count` bytes.
    std::string receive(std::size_t count, int timeoutMs = 2000) const;
    void closeMaster();

private:
    int master_ = -1;
    std::string slavePath_;
};
