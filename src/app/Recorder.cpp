/*
 * Puts the recording parts together in two steps: the constructor makes the parts that exist
 * before the settings are loaded, and startRecording adds the others, handing on those already
 * made.
 */
#include "app/Recorder.h"

#include "app/PublisherSetup.h"
#include "app/ReadingStoreSetup.h"
#include "trends/TrendFill.h"

Recorder::Recorder(const Parts& parts)
    : core_({parts.clock, parts.counter, parts.settingsPath}), alarms_(core_)
{
    if (parts.console) {
        console_.emplace(core_, parts.console);
        core_.addObserver(*console_);
    }
}

Recorder::~Recorder()
{
    // The console is destroyed before the core, which must not keep a pointer to it.
    if (console_)
        core_.removeObserver(*console_);
}

void Recorder::startRecording(TrendRecorder* trend)
{
    store_ = StartReadingStore(core_, alarms_);
    publisher_ = StartPublisher(core_, alarms_, store_.get());
    web_ = WebPart::Start({core_, alarms_, store_.get(), publisher_.get()});
    if (trend)
        trendFill_ = StartTrendFill(core_, *trend, store_.get());
}
