#pragma once
// The line settings' enumerations and sets of the serial component. Ordinals
// count from 0 in declared order and each is stored as one byte; a set holds
// member n at bit n, so the event set's bits are the classic event-mask bits
// (evRxchar 0x0001 ... evRingte 0x2000).
#include <cstdint>
#include <initializer_list>

enum TCommParityBits : std::uint8_t { cpbNone, cpbOdd, cpbEven, cpbMark, cpbSpace };

enum TCommByteSize : std::uint8_t { cbs4, cbs5, cbs6, cbs7, cbs8 };

enum TCommStopBits : std::uint8_t { csb1, csb15, csb2 };

enum TCommFlowControl : std::uint8_t { cfcDtrDsr, cfcRtsCts, cfcXonXoff };

// `svDsr` keeps its historical spelling: callers know it by that name.
enum TCommEvents : std::uint8_t {
    evRxchar,
    evRxflag,
    evTxempty,
    evCts,
    svDsr,
    evRlsd,
    evBreak,
    evErr,
    evRing,
    evPerr,
    evCtss,
    evDsrs,
    evRlsds,
    evRingte,
};

// A set of enumeration members in `Bits`, member n at bit n.
template <typename Member, typename Bits>
class TCommSet {
public:
    constexpr TCommSet() = default;
    constexpr TCommSet(std::initializer_list<Member> members)
    {
        for (const Member member : members)
            include(member);
    }

    static constexpr TCommSet fromBits(Bits bits)
    {
        TCommSet set;
        set.bits_ = bits;
        return set;
    }

    constexpr Bits bits() const { return bits_; }
    constexpr bool contains(Member member) const { return (bits_ & bitOf(member)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr void include(Member member) { bits_ = static_cast<Bits>(bits_ | bitOf(member)); }
    constexpr void exclude(Member member) { bits_ = static_cast<Bits>(bits_ & ~bitOf(member)); }

    friend constexpr bool operator==(TCommSet, TCommSet) = default;

private:
    static constexpr Bits bitOf(Member member) { return static_cast<Bits>(Bits{1} << member); }

    Bits bits_ = 0;
};

using TCommFlowControls = TCommSet<TCommFlowControl, std::uint8_t>;
using TCommEventMask = TCommSet<TCommEvents, std::uint16_t>;
