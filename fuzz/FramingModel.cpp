#include "FramingModel.h"

namespace {
constexpr std::size_t ReportBytes = 29;
constexpr char LineFeed = '\n';
}  // namespace

void FramingModel::Take(std::string_view block, std::vector<FramingEvent>& events)
{
    // Every block starts the time-out (a running one keeps its start); a
    // dropped line restarts it for the bytes after it in the same block.
    events.push_back({FramingEvent::StartTimeout, {}});
    for (std::size_t i = 0; i < block.size(); ++i) {
        line_ += block[i];
        if (block[i] != LineFeed)
            continue;
        events.push_back({FramingEvent::StopTimeout, {}});
        if (line_.size() == ReportBytes) {
            events.push_back({FramingEvent::Report, line_});
        } else {
            events.push_back({FramingEvent::FrameDropped, {}});
            if (i + 1 < block.size())
                events.push_back({FramingEvent::StartTimeout, {}});
        }
        line_.clear();
    }
    events.push_back({FramingEvent::BlockAssembled, std::string(block)});
}

void FramingModel::TimeOut()
{
    line_.clear();
}

std::string FramingModel::Held() const
{
    return line_.substr(0, ReportBytes);
}
