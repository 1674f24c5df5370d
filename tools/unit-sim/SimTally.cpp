/*
 * Adds up what was sent and received and derives from it what the receiver must have recorded.
 * Time-outs are worked out from the fault counts on demand, but spoiled reports are counted as
 * each fault comes in, since they can depend on its amount, which is not kept.
 */
#include "SimTally.h"

namespace {

constexpr std::array AllKinds{Fault::Kind::LostByte, Fault::Kind::ExtraByte, Fault::Kind::StrayBytes,
                              Fault::Kind::Burst, Fault::Kind::Silence, Fault::Kind::Garbage};

// 505 becomes "50.5".
std::string settingText(int tenths)
{
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

} // namespace

void SimTally::countFault(const Fault& fault)
{
    ++faults_[static_cast<std::size_t>(fault.kind)];
    // A burst consists of good reports, so they must not be passed to countGood() as well.
    if (fault.kind == Fault::Kind::Burst)
        good_ += fault.amount;
    if (fault.spoilsNextReport(recoverMs_))
        ++spoiled_;
}

long long SimTally::timeOuts() const
{
    long long total = 0;
    // needsTimeOut() looks only at the kind, so an amount of 0 will do.
    for (auto kind : AllKinds)
        if (Fault{kind, 0}.needsTimeOut())
            total += faults(kind);
    return total;
}

std::string SimTally::summary(int settingTenths) const
{
    const long long broken = faults(Fault::Kind::LostByte) + faults(Fault::Kind::ExtraByte);
    std::string line = "sent reports=" + std::to_string(good_ + broken) + " good=" + std::to_string(good_)
                       + " faulty=" + std::to_string(broken) + " timeouts=" + std::to_string(timeOuts())
                       + " spoiled=" + std::to_string(spoiled_);
    for (auto kind : AllKinds)
        line += " " + std::string(Fault::name(kind)) + "=" + std::to_string(faults(kind));
    line += " bytes=" + std::to_string(bytesSent_) + " received=" + std::to_string(bytesReceived_)
            + " setting=" + settingText(settingTenths);
    return line;
}
