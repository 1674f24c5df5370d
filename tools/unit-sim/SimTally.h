#pragma once

#include "Fault.h"

#include <array>
#include <cstdint>
#include <string>

// What the simulator has sent and received, for the summary line from
// which a test predicts what the receiver must have recorded.
class SimTally {
public:
    // `recoverMs`: the pause after each fault's bytes.
    explicit SimTally(int recoverMs) : recoverMs_(recoverMs) {}

    void countGood(long long reports) { good_ += reports; }
    void countFault(const Fault& fault);
    void countBytesSent(std::size_t bytes) { bytesSent_ += bytes; }
    void countBytesReceived(std::size_t bytes) { bytesReceived_ += bytes; }

    long long good() const { return good_; }
    long long faults(Fault::Kind kind) const { return faults_[static_cast<std::size_t>(kind)]; }
    long long timeOuts() const;
    std::string summary(int settingTenths) const;

private:
    int recoverMs_;
    long long good_ = 0;
    // The good reports that the receiver must lose with the broken bytes
    // they ran into.
    long long spoiled_ = 0;
    std::array<long long, 6> faults_{};
    std::uint64_t bytesSent_ = 0;
    std::uint64_t bytesReceived_ = 0;
};
