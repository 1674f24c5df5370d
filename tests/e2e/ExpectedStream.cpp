/*
 * Replays the simulator's run in memory, with the constructor doing all the work: after a good
 * report comes the next fault of the list, until the count is reached. All reports are drawn from
 * one unit state, so each draw shifts those that follow. Texts, end offsets and time-outs sit in
 * three vectors that grow together in addGood().
 */
#include "ExpectedStream.h"

#include "FaultPayload.h"
#include "RandomFaults.h"
#include "UnitReport.h"

#include <algorithm>
#include <utility>

ExpectedStream::ExpectedStream(std::uint64_t randomStart, int settingPercent, long long count,
                               const std::vector<Fault>& faults, int recoverMs)
    : unit_(randomStart, settingPercent), faultRandom_(RandomFaults(0, randomStart).random())
{
    auto fault = faults.begin();
    while (goodSent_ < count) {
        addGood(nextReport());
        // As the simulator does: never a fault after the last good report.
        if (goodSent_ >= count || fault == faults.end())
            continue;
        // The first report is always dispatched: no fault comes before it.
        const auto reportBefore = goodReports_.size() - 1;
        // The index is taken before this call because a burst appends reports of its own, while
        // the time-out belongs to the report ahead of the fault.
        addFault(*fault, count);
        timeOutsAfter_[reportBefore] += fault->needsTimeOut() ? 1 : 0;
        spoilNext_ = fault->spoilsNextReport(recoverMs);
        ++fault;
    }
}

std::string ExpectedStream::nextReport()
{
    return UnitReport::build(unit_.next());
}

void ExpectedStream::addGood(const std::string& report)
{
    ++goodSent_;
    bytes_ += report;
    // Reading the flag clears it, so one fault spoils one report, whose bytes and count still
    // stand.
    if (std::exchange(spoilNext_, false))
        return;
    goodReports_.push_back(report);
    goodReportEnds_.push_back(bytes_.size());
    timeOutsAfter_.push_back(0);
}

void ExpectedStream::addFault(const Fault& fault, long long count)
{
    switch (fault.kind) {
    // The damaged report is drawn from the unit too, but does not count as a good one.
    case Fault::Kind::LostByte: bytes_ += FaultPayload::lostByte(nextReport(), fault.amount); return;
    case Fault::Kind::ExtraByte: bytes_ += FaultPayload::extraByte(nextReport(), fault.amount); return;
    case Fault::Kind::StrayBytes: bytes_ += FaultPayload::strayBytes(fault.amount, faultRandom_); return;
    case Fault::Kind::Garbage: bytes_ += FaultPayload::garbage(fault.amount, faultRandom_); return;
    case Fault::Kind::Silence: return;
    case Fault::Kind::Burst:
        // A burst never goes beyond the requested number of good reports.
        for (auto left = std::min<long long>(fault.amount, count - goodSent_); left > 0; --left)
            addGood(nextReport());
        return;
    }
}

std::vector<std::string> ExpectedStream::changedReports() const
{
    std::vector<std::string> changed;
    // Compares neighbours only: A, A, B, A gives A, B, A.
    for (std::size_t i = 0; i < goodReports_.size(); ++i)
        if (i == 0 || goodReports_[i] != goodReports_[i - 1])
            changed.push_back(goodReports_[i]);
    return changed;
}
