#include "ExpectedStream.h"

#include "FaultPayload.h"
#include "RandomFaults.h"
#include "UnitReport.h"
#include "UnitState.h"

#include <algorithm>

ExpectedStream::ExpectedStream(std::uint64_t randomStart, int settingPercent, long long count,
                               const std::vector<Fault>& faults)
{
    UnitState unit(randomStart, settingPercent);
    // Stray and garbage bytes come from the fault generator's sequence even
    // when no fault is chosen at random.
    RandomFaults noRandomFaults(0, randomStart);
    auto& random = noRandomFaults.random();
    auto nextReport = [&unit] { return UnitReport::build(unit.next()); };
    auto fault = faults.begin();
    while (static_cast<long long>(goodReports_.size()) < count) {
        addGood(nextReport());
        if (static_cast<long long>(goodReports_.size()) >= count || fault == faults.end())
            continue;
        const auto reportBeforeFault = goodReports_.size() - 1;
        switch (fault->kind) {
        case Fault::Kind::LostByte: bytes_ += FaultPayload::lostByte(nextReport(), fault->amount); break;
        case Fault::Kind::ExtraByte: bytes_ += FaultPayload::extraByte(nextReport(), fault->amount); break;
        case Fault::Kind::StrayBytes: bytes_ += FaultPayload::strayBytes(fault->amount, random); break;
        case Fault::Kind::Garbage: bytes_ += FaultPayload::garbage(fault->amount, random); break;
        case Fault::Kind::Silence: break;
        case Fault::Kind::Burst:
            for (long long left = std::min<long long>(fault->amount, count - static_cast<long long>(goodReports_.size()));
                 left > 0; --left)
                addGood(nextReport());
            break;
        }
        if (fault->needsTimeOut())
            ++timeOutsAfter_[reportBeforeFault];
        ++fault;
    }
}

void ExpectedStream::addGood(const std::string& report)
{
    goodReports_.push_back(report);
    bytes_ += report;
    goodReportEnds_.push_back(bytes_.size());
    timeOutsAfter_.push_back(0);
}

std::vector<std::string> ExpectedStream::changedReports() const
{
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < goodReports_.size(); ++i)
        if (i == 0 || goodReports_[i] != goodReports_[i - 1])
            changed.push_back(goodReports_[i]);
    return changed;
}
