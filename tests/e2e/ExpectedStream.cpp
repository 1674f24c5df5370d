#include "ExpectedStream.h"

#include "FaultPayload.h"
#include "RandomFaults.h"
#include "UnitReport.h"

#include <algorithm>

ExpectedStream::ExpectedStream(std::uint64_t randomStart, int settingPercent, long long count,
                               const std::vector<Fault>& faults)
    : unit_(randomStart, settingPercent), faultRandom_(RandomFaults(0, randomStart).random())
{
    auto fault = faults.begin();
    while (goodCount() < count) {
        addGood(nextReport());
        // As the simulator does: never a fault after the last good report.
        if (goodCount() >= count || fault == faults.end())
            continue;
        const auto reportBefore = goodReports_.size() - 1;
        addFault(*fault, count);
        timeOutsAfter_[reportBefore] += fault->needsTimeOut() ? 1 : 0;
        ++fault;
    }
}

long long ExpectedStream::goodCount() const
{
    return static_cast<long long>(goodReports_.size());
}

std::string ExpectedStream::nextReport()
{
    return UnitReport::build(unit_.next());
}

void ExpectedStream::addGood(const std::string& report)
{
    goodReports_.push_back(report);
    bytes_ += report;
    goodReportEnds_.push_back(bytes_.size());
    timeOutsAfter_.push_back(0);
}

void ExpectedStream::addFault(const Fault& fault, long long count)
{
    switch (fault.kind) {
    case Fault::Kind::LostByte: bytes_ += FaultPayload::lostByte(nextReport(), fault.amount); return;
    case Fault::Kind::ExtraByte: bytes_ += FaultPayload::extraByte(nextReport(), fault.amount); return;
    case Fault::Kind::StrayBytes: bytes_ += FaultPayload::strayBytes(fault.amount, faultRandom_); return;
    case Fault::Kind::Garbage: bytes_ += FaultPayload::garbage(fault.amount, faultRandom_); return;
    case Fault::Kind::Silence: return;
    case Fault::Kind::Burst:
        // A burst never goes beyond the requested number of good reports.
        for (auto left = std::min<long long>(fault.amount, count - goodCount()); left > 0; --left)
            addGood(nextReport());
        return;
    }
}

std::vector<std::string> ExpectedStream::changedReports() const
{
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < goodReports_.size(); ++i)
        if (i == 0 || goodReports_[i] != goodReports_[i - 1])
            changed.push_back(goodReports_[i]);
    return changed;
}
