/*
 * Keeps the name, default and limits of each fault kind in one table and answers questions about
 * them from there. parse() turns the user's text into a Fault whose amount lies inside those
 * limits, and text() writes it back in the same form. The predicates work out what a fault does to
 * the receiver's line framing; spoilsNextReport() combines the other two with the pause.
 */
#include "Fault.h"

#include "UnitReport.h"

#include <array>
#include <charconv>
#include <stdexcept>

namespace {

struct KindInfo {
    Fault::Kind kind;
    std::string_view name;
    int defaultAmount;
    int minimum;
    int maximum;
};

// Garbage is capped so that it crosses a 38400 bit/s line in well under the
// receiver's 300 ms time-out; a longer flood would be counted twice.
constexpr std::array<KindInfo, 6> Kinds{{
    {Fault::Kind::LostByte, "lost-byte", 14, 1, 29},
    {Fault::Kind::ExtraByte, "extra-byte", 14, 1, 28},
    {Fault::Kind::StrayBytes, "stray-bytes", 5, 1, 100},
    {Fault::Kind::Burst, "burst", 5, 2, 100},
    {Fault::Kind::Silence, "silence", 2000, 1, 600000},
    {Fault::Kind::Garbage, "garbage", 200, 1, 1000},
}};

// Throws for a kind the table lacks, so a new enumerator needs a row above as well.
const KindInfo& info(Fault::Kind kind)
{
    for (const auto& entry : Kinds)
        if (entry.kind == kind)
            return entry;
    throw std::logic_error("unknown fault kind");
}

} // namespace

std::string_view Fault::name(Kind kind) { return info(kind).name; }
int Fault::defaultAmount(Kind kind) { return info(kind).defaultAmount; }
int Fault::minimumAmount(Kind kind) { return info(kind).minimum; }
int Fault::maximumAmount(Kind kind) { return info(kind).maximum; }

Fault Fault::parse(std::string_view text)
{
    const auto colon = text.find(':');
    // Without a colon, npos makes substr() take the whole text.
    const auto kindName = text.substr(0, colon);
    for (const auto& entry : Kinds) {
        if (entry.name != kindName)
            continue;
        if (colon == std::string_view::npos)
            return {entry.kind, entry.defaultAmount};
        const auto number = text.substr(colon + 1);
        int amount = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), amount);
        // The end check refuses trailing characters: "burst:5x" reads 5 but stops at the x. An
        // empty number, as in "burst:", and one too large for int are caught through `error`.
        if (error != std::errc() || end != number.data() + number.size() || amount < entry.minimum
            || amount > entry.maximum)
            throw std::invalid_argument("fault " + std::string(text) + ": the number must be "
                                        + std::to_string(entry.minimum) + " to "
                                        + std::to_string(entry.maximum));
        return {entry.kind, amount};
    }
    throw std::invalid_argument("unknown fault kind '" + std::string(kindName)
                                + "' (lost-byte, extra-byte, stray-bytes, burst, silence, garbage)");
}

bool Fault::needsTimeOut() const
{
    return kind != Kind::Burst && kind != Kind::Silence;
}

bool Fault::endsItsLine() const
{
    switch (kind) {
    // Only the loss of the last byte, the line feed, leaves the line open; at 14 the other 28
    // bytes still end with it.
    case Kind::LostByte: return amount != static_cast<int>(UnitReport::Length);
    case Kind::ExtraByte:
    case Kind::Burst: return true;
    case Kind::StrayBytes:
    case Kind::Silence:
    case Kind::Garbage: break;
    }
    return false;
}

bool Fault::spoilsNextReport(int pauseMs) const
{
    // With a pause of 50 ms, stray-bytes:5 and lost-byte:29 spoil the next report and lost-byte:14
    // does not; from 300 ms on, none does.
    return needsTimeOut() && !endsItsLine() && pauseMs < ReceiverTimeOutMs;
}

std::string Fault::text() const
{
    return std::string(name(kind)) + ":" + std::to_string(amount);
}
