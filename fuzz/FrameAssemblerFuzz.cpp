// The frame assembler against the plain model of its rule, fed blocks of
// bytes and time-outs. Input: data bytes, with three markers:
//   0xFE  ends a received block (an empty one too),
//   0xFF  ends the block, then the receive time-out fires,
//   0xFD  ends the block and toggles "arrives while busy": such blocks and
//         time-outs are handed to the assembler from inside its own
//         callbacks, as when a handler lets waiting events run.
// Whatever the nesting, the assembler must announce what the model announces
// for the same steps taken one after the other.
#include "FramingModel.h"
#include "FuzzCheck.h"

#include "report/FrameAssembler.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace {

constexpr unsigned char EndOfBlock = 0xFE;
constexpr unsigned char TimeOutMarker = 0xFF;
constexpr unsigned char BusyToggle = 0xFD;

struct Step {
    bool timeOut = false;  // else a received block
    bool whileBusy = false;
    std::string block;
};

std::vector<Step> StepsOf(const std::uint8_t* data, std::size_t size)
{
    std::vector<Step> steps;
    std::string block;
    bool whileBusy = false;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char byte = data[i];
        if (byte != EndOfBlock && byte != TimeOutMarker && byte != BusyToggle) {
            block += static_cast<char>(byte);
            continue;
        }
        steps.push_back({false, whileBusy, block});
        block.clear();
        if (byte == TimeOutMarker)
            steps.push_back({true, whileBusy, {}});
        if (byte == BusyToggle)
            whileBusy = !whileBusy;
    }
    if (!block.empty())
        steps.push_back({false, whileBusy, block});
    return steps;
}

// Records the announcements and, from inside them, hands over the steps
// that arrive while the assembler is busy.
class NestingSink : public FrameAssembler::Sink {
public:
    explicit NestingSink(FrameAssembler& assembler) : assembler_(assembler) {}

    void startTimeout() override { Record({FramingEvent::StartTimeout, {}}); }
    void stopTimeout() override { Record({FramingEvent::StopTimeout, {}}); }
    void reportCompleted(const ReportFrame& report) override { Record({FramingEvent::Report, report}); }
    void frameDropped() override { Record({FramingEvent::FrameDropped, {}}); }
    void notificationAssembled(std::string_view bytes) override
    {
        Record({FramingEvent::BlockAssembled, std::string(bytes)});
    }

    void Deliver(const Step& step)
    {
        if (step.timeOut)
            assembler_.discard();
        else
            assembler_.take(step.block, *this);
    }

    std::deque<Step> busySteps;
    std::vector<FramingEvent> events;

private:
    void Record(FramingEvent event)
    {
        events.push_back(std::move(event));
        HandOverOneBusyStep();
    }

    void HandOverOneBusyStep()
    {
        if (busySteps.empty())
            return;
        const Step step = std::move(busySteps.front());
        busySteps.pop_front();
        Deliver(step);
    }

    FrameAssembler& assembler_;
};

void DeliverLeftBusySteps(NestingSink& sink)
{
    while (!sink.busySteps.empty()) {
        const Step step = std::move(sink.busySteps.front());
        sink.busySteps.pop_front();
        sink.Deliver(step);
    }
}

void Follow(FramingModel& model, const Step& step, std::vector<FramingEvent>& expected)
{
    if (step.timeOut)
        model.TimeOut();
    else
        model.Take(step.block, expected);
}

void CheckHeldBytes(const FrameAssembler& assembler, const FramingModel& model)
{
    FUZZ_CHECK(static_cast<std::size_t>(assembler.RxCount()) == model.Count());
    FUZZ_CHECK(assembler.RxBuffer() == model.Held());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<Step> steps = StepsOf(data, size);
    FrameAssembler assembler;
    NestingSink sink(assembler);
    FramingModel model;
    std::vector<FramingEvent> expected;
    for (std::size_t i = 0; i < steps.size();) {
        // A step taken at the top level carries along the busy steps that
        // follow it, to be handed over from inside its callbacks.
        const Step& top = steps[i++];
        Follow(model, top, expected);
        while (i < steps.size() && steps[i].whileBusy) {
            Follow(model, steps[i], expected);
            sink.busySteps.push_back(steps[i++]);
        }
        sink.Deliver(top);
        DeliverLeftBusySteps(sink);
        FUZZ_CHECK(sink.events == expected);
        CheckHeldBytes(assembler, model);
    }
    return 0;
}
