/*
 * Runs a loop on its own thread that takes one piece of work at a time from queues guarded by
 * mutex_ and passes it to the MQTT client through HandOver(). The client's callbacks change the
 * connection state and the in-flight table, which opens or closes CanSend() for the loop. Readings
 * are followed by number: a jump beyond sentSeq_ + 1 turns the loop from the live queue to the
 * store until the two meet. The mutex is released around publishing, store reads and position
 * writes, and finish() joins the thread before it touches the loop's own fields.
 */
#include "publish/PublishWorker.h"

#include "publish/PublishJson.h"
#include "publish/PublishedPosition.h"

#include <algorithm>
#include <filesystem>

namespace {

// Marks messages that are not readings; SafePosition() passes over them.
constexpr std::int64_t NoSeq = -1;
// Rows read from the store per step of a catch-up.
constexpr std::size_t CatchUpRows = 100;
// Rows the store has not committed yet show up within a second.
constexpr auto StorePoll = std::chrono::milliseconds(200);
// Rows still missing after this will not come (the store could not write
// them, or was started afresh): the catch-up ends there.
constexpr auto StorePatience = std::chrono::seconds(3);
// How often the position is kept while it moves: what a crash loses of it is
// sent again.
constexpr auto SaveInterval = std::chrono::seconds(5);

} // namespace

PublishWorker::PublishWorker(MqttClient& client, Setup setup)
    : client_(client), setup_(std::move(setup)), started_(std::chrono::steady_clock::now()),
      sentSeq_(setup_.publishedUpTo)
{
    // Started in the body, once the members that Run() reads have been built.
    thread_ = std::thread([this] { Run(); });
}

PublishWorker::~PublishWorker()
{
    finish(std::chrono::milliseconds(0));
}

void PublishWorker::offerReading(const StoredReading& reading)
{
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        live_.push_back(reading);
        // An overflow leaves a gap in the numbers at the front of the queue, which SendLive()
        // notices and fills from the store.
        if (live_.size() > setup_.maxWaitingReadings)
            live_.pop_front();
        // A busy thread finds the reading by itself: no wake-up per report.
        wake = idle_;
    }
    if (wake)
        wake_.notify_one();
}

void PublishWorker::offerEvent(std::string json)
{
    {
        const std::lock_guard lock(mutex_);
        events_.push_back(std::move(json));
        if (events_.size() > MaxWaitingEvents) {
            events_.pop_front();
            TellOnce(eventsDroppedTold_,
                     "MQTT broker " + setup_.brokerName + " away too long: older events are not published");
        }
    }
    wake_.notify_one();
}

void PublishWorker::offerRetained(const std::string& topic, std::string payload)
{
    {
        const std::lock_guard lock(mutex_);
        RetainedMessage& message = retained_[topic];
        // due stays as it is, so an equal payload still waiting goes out once.
        if (message.payload == payload)
            return;
        message = {std::move(payload), true};
    }
    wake_.notify_one();
}

void PublishWorker::finish(std::chrono::milliseconds limit)
{
    {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    wake_.notify_one();
    // A second call, such as the destructor's after an explicit finish(), ends here, so "offline"
    // goes out and the client is stopped only once.
    if (!thread_.joinable())
        return;
    thread_.join();
    std::unique_lock lock(mutex_);
    if (connected_) {
        // HandOver() takes mutex_ itself, so the lock is given up first. The thread has ended, so
        // "offline" follows whatever it sent.
        lock.unlock();
        HandOver(setup_.topics.status, "offline", 1, true, NoSeq);
        lock.lock();
    }
    // The limit covers this wait only, not the join above. A lost connection ends it early.
    acknowledged_.wait_for(lock, limit, [this] { return inflight_ <= 0 || !connected_; });
    // Saved after the wait, so that acknowledgements which came within the limit still count.
    SavePosition(lock, true);
    lock.unlock();
    client_.stop();
}

std::int64_t PublishWorker::acknowledgedSeq() const
{
    const std::lock_guard lock(mutex_);
    return acknowledgedSeq_;
}

std::size_t PublishWorker::pending() const
{
    const std::lock_guard lock(mutex_);
    return live_.size() + events_.size() + static_cast<std::size_t>(inflight_);
}

bool PublishWorker::allAcknowledged() const
{
    const std::lock_guard lock(mutex_);
    // A catch-up under way means that rows may still have to come from the store, even with
    // nothing in flight.
    return inflight_ <= 0 && live_.empty() && !catchingUp_;
}

void PublishWorker::connected()
{
    // Handed over before connected_ is set: CanSend() holds the loop back until then, so "online"
    // goes ahead of what is queued. It stays outside the block because HandOver() locks mutex_
    // itself.
    HandOver(setup_.topics.status, "online", 1, true, NoSeq);
    {
        const std::lock_guard lock(mutex_);
        connected_ = true;
        everConnected_ = true;
        // A broker that lost its retained messages gets them again.
        for (auto& [topic, message] : retained_)
            message.due = true;
        // Good news is told only after a trouble was, so an untroubled first connection stays
        // quiet.
        if ((lossTold_ || unreachableTold_ || !refusalTold_.empty()) && setup_.tell)
            setup_.tell(Told::Connected, "MQTT broker " + setup_.brokerName + " connected");
        refusalTold_.clear();
        lossTold_ = unreachableTold_ = lostReadingsTold_ = false;
    }
    wake_.notify_one();
}

void PublishWorker::tryFailed(const MqttClient::TryFailure& failure)
{
    using Kind = MqttClient::TryFailure::Kind;
    const std::lock_guard lock(mutex_);
    // A refusal clears the reason, so that no outdated one is quoted later by WaitForBroker().
    lastUnreachable_ = failure.kind == Kind::Unreachable ? failure.reason : std::string();
    if (failure.kind == Kind::Unreachable)
        return;
    const std::string what = failure.kind == Kind::TlsRefused ? ": TLS handshake refused (" + failure.reason + ")"
                                                              : " refused the connection: " + failure.reason;
    // Rounded up to whole seconds: a wait of 1500 ms is told as 2 s.
    const std::string text = "MQTT broker " + setup_.brokerName + what + "; trying again every "
                             + std::to_string(std::chrono::ceil<std::chrono::seconds>(failure.nextTry).count())
                             + " s";
    // The text holds both reason and wait, so a change in either is told again; the same refusal
    // stays quiet until connected() clears it.
    if (text == refusalTold_)
        return;
    refusalTold_ = text;
    if (setup_.tell)
        setup_.tell(Told::Trouble, text);
}

void PublishWorker::disconnected(int code)
{
    const std::lock_guard lock(mutex_);
    const bool wasConnected = connected_;
    connected_ = false;
    // QoS 0 messages not sent yet are gone with the connection; the others
    // are sent again after it.
    std::erase_if(inflightMessages_, [this](const auto& message) {
        // A dropped message must leave the count too, or its place under MaxInflight would stay
        // taken.
        const bool gone = message.second.qos == 0;
        inflight_ -= gone ? 1 : 0;
        return gone;
    });
    if (code != 0 && wasConnected)
        TellOnce(lossTold_, "MQTT connection to " + setup_.brokerName + " lost"
                                + (setup_.storePath.empty() ? "" : "; readings wait in the reading store"));
    acknowledged_.notify_all();
}

void PublishWorker::published(int messageId)
{
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        // Only a thread waiting for room needs to hear of it.
        wake = !idle_;
        // The client may report a message before publish() has given HandOver() its id. The count
        // can then pass through -1, and the id waits in acknowledgedEarly_ until HandOver() finds
        // it.
        --inflight_;
        const auto found = inflightMessages_.find(messageId);
        if (found == inflightMessages_.end()) {
            acknowledgedEarly_.insert(messageId);
        } else {
            // The larger number is kept, because an older reading may be acknowledged after a
            // newer one and other messages carry NoSeq.
            acknowledgedSeq_ = std::max(acknowledgedSeq_, found->second.seq);
            inflightMessages_.erase(found);
        }
    }
    acknowledged_.notify_all();
    if (wake)
        wake_.notify_one();
}

bool PublishWorker::HandOver(const std::string& topic, const std::string& payload, int qos, bool retain,
                             std::int64_t seq)
{
    // Called without mutex_, because published() needs it and may run before this returns.
    const int id = client_.publish(topic, payload, qos, retain);
    const std::lock_guard lock(mutex_);
    if (id < 0) {
        // Refused at once: the connection is gone, and the client says
        // when it is back.
        connected_ = false;
        return false;
    }
    ++inflight_;
    // Already acknowledged: there is nothing left to follow, and the increment above has evened
    // out the early decrement.
    if (acknowledgedEarly_.erase(id) > 0)
        acknowledgedSeq_ = std::max(acknowledgedSeq_, seq);
    else
        inflightMessages_.emplace(id, Inflight{seq, qos});
    return true;
}

// Callers hold mutex_, which guards the flags. setup_.tell therefore runs under the lock and must
// not call the worker's locking methods, or it would deadlock.
void PublishWorker::TellOnce(bool& told, const std::string& text)
{
    if (told)
        return;
    told = true;
    if (setup_.tell)
        setup_.tell(Told::Trouble, text);
}

bool PublishWorker::CanSend() const
{
    return connected_ && inflight_ < MaxInflight;
}

void PublishWorker::Run()
{
    std::unique_lock lock(mutex_);
    while (true) {
        const bool liveWork = !events_.empty() || RetainedDue() || (!live_.empty() && !catchingUp_);
        // At the end only what waits in memory goes out: readings not caught
        // up by then stay in the store only.
        if (finishing_ && (!liveWork || !connected_))
            return;
        // May release the lock for a while, so the branches below look at the state afresh.
        SavePosition(lock, false);
        // One piece of work per turn lets a retained message or an event in between two readings
        // or catch-up steps. Live readings stay queued during a catch-up, which keeps the numbers
        // in order.
        if (!CanSend()) {
            WaitForBroker(lock);
        } else if (RetainedDue()) {
            SendRetained(lock);
        } else if (!events_.empty()) {
            SendWaitingEvent(lock);
        } else if (catchingUp_) {
            CatchUpStep(lock);
        } else if (!live_.empty()) {
            SendLive(lock);
        } else {
            idle_ = true;
            // Limited in time so that the position is still saved when acknowledgements come in
            // but nothing new is offered.
            wake_.wait_for(lock, SaveInterval);
            idle_ = false;
        }
    }
}

void PublishWorker::WaitForBroker(std::unique_lock<std::mutex>& lock)
{
    // A refusal is told as such: the broker is there.
    const auto patient = [this] { return !everConnected_ && !unreachableTold_ && refusalTold_.empty(); };
    if (!patient()) {
        wake_.wait(lock);
        return;
    }
    // The deadline counts from the start of the worker, so earlier wake-ups do not extend it.
    // patient() is asked again because the state may have changed while the lock was released.
    if (wake_.wait_until(lock, started_ + setup_.connectPatience) == std::cv_status::timeout && patient())
        TellOnce(unreachableTold_, "MQTT broker " + setup_.brokerName + " cannot be reached"
                                       + (lastUnreachable_.empty() ? "" : " (" + lastUnreachable_ + ")")
                                       + "; trying on");
}

void PublishWorker::SendWaitingEvent(std::unique_lock<std::mutex>& lock)
{
    const std::string json = std::move(events_.front());
    events_.pop_front();
    lock.unlock();
    const bool handed = HandOver(setup_.topics.event, json, setup_.qos, false, NoSeq);
    lock.lock();
    // Back at the front, so that events keep their order.
    if (!handed)
        events_.push_front(json);
}

bool PublishWorker::RetainedDue() const
{
    return std::any_of(retained_.begin(), retained_.end(), [](const auto& entry) { return entry.second.due; });
}

void PublishWorker::SendRetained(std::unique_lock<std::mutex>& lock)
{
    const auto due = std::find_if(retained_.begin(), retained_.end(), [](const auto& entry) { return entry.second.due; });
    const std::string topic = due->first;
    const std::string payload = due->second.payload;
    // Cleared before the lock is released: cleared afterwards, it would wipe out the mark of a
    // payload offered during the hand-over.
    due->second.due = false;
    lock.unlock();
    const bool handed = HandOver(topic, payload, setup_.qos, true, NoSeq);
    lock.lock();
    // A newer one offered meanwhile is due anyway.
    if (!handed)
        retained_[topic].due = true;
}

void PublishWorker::SendLive(std::unique_lock<std::mutex>& lock)
{
    const StoredReading next = live_.front();
    // With 40 sent, 41 follows directly, while 45 shows that 41 to 44 are missing.
    if (next.seq > sentSeq_ + 1) {
        // Readings are missing between the last one sent and the live ones.
        if (!setup_.storePath.empty()) {
            // The live reading stays queued: the catch-up is over when sentSeq_ reaches the number
            // just before it.
            catchingUp_ = true;
            return;
        }
        TellOnce(lostReadingsTold_, "MQTT broker " + setup_.brokerName
                                        + " missed readings that cannot be sent later (no reading store)");
        // The gap is counted as sent, so that this reading can go out now.
        sentSeq_ = next.seq - 1;
    }
    live_.pop_front();
    if (next.seq <= sentSeq_)
        return;
    lock.unlock();
    // If this fails, the reading has left the queue but sentSeq_ has not moved. The next live one
    // then shows a gap, and the reading is fetched from the store or, without one, counted as
    // lost.
    SendReading(next);
    lock.lock();
}

void PublishWorker::CatchUpStep(std::unique_lock<std::mutex>& lock)
{
    // CanSend() was true under this same lock, so there is room for at least one. With 150 in
    // flight, 50 rows are read instead of CatchUpRows.
    const auto room = static_cast<std::size_t>(MaxInflight - inflight_);
    lock.unlock();
    std::vector<StoredReading> rows;
    if (OpenStore())
        rows = store_->readingsAfter(sentSeq_, std::min(CatchUpRows, room));
    // sentSeq_ moves with each row sent, so rows left over after a failure are read again in a
    // later step.
    for (const StoredReading& row : rows)
        if (!SendReading(row))
            break;
    lock.lock();
    if (store_ && !store_->error().empty())
        TellOnce(storeProblemTold_, "MQTT catch-up cannot read the reading store: " + store_->error());
    // The store may have supplied readings that also wait in the live queue; they must go before
    // the front is compared with sentSeq_.
    DropLiveSent();
    const auto now = std::chrono::steady_clock::now();
    // Patience starts anew with every step that finds rows, so only an unbroken lack of them ends
    // the catch-up.
    if (!rows.empty() || !nothingStoredSince_)
        nothingStoredSince_ = now;
    if (!live_.empty() && live_.front().seq == sentSeq_ + 1) {
        EndCatchUp();
    } else if (!live_.empty() && now - *nothingStoredSince_ > StorePatience) {
        // With 120 sent and 150 at the front, 121 to 149 are told as missed, and sentSeq_ becomes
        // 149 so that 150 follows directly.
        TellOnce(lostReadingsTold_, "MQTT broker " + setup_.brokerName + " missed readings "
                                        + std::to_string(sentSeq_ + 1) + " to " + std::to_string(live_.front().seq - 1)
                                        + " that the reading store does not hold");
        sentSeq_ = live_.front().seq - 1;
        EndCatchUp();
    } else if (rows.empty()) {
        wake_.wait_for(lock, StorePoll);
    }
}

void PublishWorker::EndCatchUp()
{
    catchingUp_ = false;
    nothingStoredSince_.reset();
}

void PublishWorker::DropLiveSent()
{
    while (!live_.empty() && live_.front().seq <= sentSeq_)
        live_.pop_front();
}

bool PublishWorker::OpenStore()
{
    if (store_)
        return true;
    // A new store's file and tables come with its writer's first commit:
    // until then there is nothing to catch up from, and nothing to tell.
    std::error_code ignored;
    if (!std::filesystem::exists(setup_.storePath, ignored))
        return false;
    std::string error;
    store_ = StoreReader::open(setup_.storePath, error);
    if (!store_) {
        // CatchUpStep() has released the mutex here, and TellOnce() needs it held.
        const std::lock_guard lock(mutex_);
        TellOnce(storeProblemTold_, "MQTT catch-up cannot open the reading store " + setup_.storePath + ": " + error);
        return false;
    }
    // Closed again while it is not made yet, so that a later step opens it afresh.
    if (!store_->made())
        store_.reset();
    return store_.has_value();
}

bool PublishWorker::SendReading(const StoredReading& reading)
{
    // A row with seq 10 and 4 repeats stands for 10 to 14, so sending goes on after 14.
    const std::int64_t last = reading.seq + reading.repeats;
    if (!setup_.thinning.wanted(reading)) {
        // A reading thinned out counts as sent, or the next one would look like a gap.
        sentSeq_ = last;
        return true;
    }
    if (!HandOver(setup_.topics.reading, ReadingJson(reading), setup_.qos, false, last))
        return false;
    // Only after a successful hand-over: otherwise a row tried again would be compared with itself
    // and dropped as unchanged.
    setup_.thinning.published(reading);
    sentSeq_ = last;
    return true;
}

// Every reading up to here has reached the broker: the last one handed over,
// less any still unacknowledged.
std::int64_t PublishWorker::SafePosition() const
{
    // With 50 sent and 42 and 47 unacknowledged, the result is 41, even if 43 to 46 have been
    // acknowledged.
    std::int64_t safe = sentSeq_;
    for (const auto& [id, message] : inflightMessages_)
        if (message.seq != NoSeq)
            safe = std::min(safe, message.seq - 1);
    return safe;
}

void PublishWorker::SavePosition(std::unique_lock<std::mutex>& lock, bool now)
{
    const auto time = std::chrono::steady_clock::now();
    if (setup_.positionPath.empty() || (!now && time - savedAt_ < SaveInterval))
        return;
    const std::int64_t seq = SafePosition();
    // Left before savedAt_ is set, so a position that stood still for long is saved as soon as it
    // moves.
    if (seq == savedSeq_)
        return;
    // Set before the write, so a file that cannot be written is tried again only after
    // SaveInterval, unless now is set.
    savedAt_ = time;
    lock.unlock();
    std::string error;
    const bool saved = SavePublishedPosition(setup_.positionPath, seq, error);
    lock.lock();
    if (saved)
        savedSeq_ = seq;
    else
        TellOnce(positionProblemTold_, "MQTT publishing position cannot be kept in " + setup_.positionPath + ": " + error);
}
