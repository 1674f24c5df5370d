#pragma once

#include "Fault.h"
#include "PseudoRandom.h"
#include "UnitState.h"

#include <cstdint>
#include <string>
#include <vector>

// What the simulator puts on the line for a given random start value,
// output setting, report count, list of faults and pause after each fault,
// rebuilt here from the simulator's own report and fault builders: every
// byte sent and the good reports that the receiver must dispatch.
class ExpectedStream {
public:
    ExpectedStream(std::uint64_t randomStart, int settingPercent, long long count, const std::vector<Fault>& faults,
                   int recoverMs);

    // The good reports in order, less those spoiled by the broken bytes
    // right before them; the offsets, time-outs and changes below count
    // these only.
    const std::vector<std::string>& goodReports() const { return goodReports_; }
    const std::string& bytes() const { return bytes_; }
    // For each good report, the offset in bytes() just past its line feed.
    const std::vector<std::size_t>& goodReportEnds() const { return goodReportEnds_; }
    // For each good report, how many time-outs the faults right after it
    // cost the receiver (0 or 1).
    const std::vector<int>& timeOutsAfter() const { return timeOutsAfter_; }
    // The good reports that the change filter lets through to the decoder:
    // each one that differs from the report before it.
    std::vector<std::string> changedReports() const;

private:
    std::string nextReport();
    void addGood(const std::string& report);
    void addFault(const Fault& fault, long long count);

    UnitState unit_;
    // Stray and garbage bytes come from the fault generator's sequence,
    // used even when no fault is chosen at random.
    PseudoRandom faultRandom_;

    long long goodSent_ = 0;
    bool spoilNext_ = false;
    std::vector<std::string> goodReports_;
    std::string bytes_;
    std::vector<std::size_t> goodReportEnds_;
    std::vector<int> timeOutsAfter_;
};
