// The publisher against a real broker: readings, thinning, events, the
// status with its last will, authentication, TLS, and the catch-up from the
// reading store after the broker was away.
#include "history/TextCodec.h"
#include "monitor/Event.h"
#include "publish/ClientTries.h"
#include "publish/PublishJson.h"
#include "publish/PublishedPosition.h"
#include "publish/PublisherFixture.h"

#include "history/TextCodec.h"
#include "monitor/Event.h"
#include "publish/StandInPort.h"
#include "support/TemporaryFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <numeric>
#include <thread>

namespace {

// Both ends are included: Numbers(501, 1500) has 1000 entries. `last` may be as low as first - 1,
// which gives an empty list; below that the size would wrap around.
std::vector<std::int64_t> Numbers(std::int64_t first, std::int64_t last)
{
    std::vector<std::int64_t> numbers(static_cast<std::size_t>(last - first + 1));
    std::iota(numbers.begin(), numbers.end(), first);
    return numbers;
}

} // namespace

class PublisherTest : public PublisherFixture {
protected:
    // Problems told so far (through the core, on its thread).
    QStringList Problems()
    {
        // Notices from the publisher's thread wait in this thread's event queue; without this they
        // would be missing from the log.
        QCoreApplication::processEvents();
        return log.notices.filter(QStringLiteral("problem: "));
    }
    // Reports n, n+1, ... to the publisher and the store alike, `count` of
    // them; `n` ends at the next one.
    void FeedAndStore(int& n, int count)
    {
        // The end is fixed before the loop moves n. With n = 21 and a count of 50 it covers 21 to
        // 70 and leaves n at 71.
        for (const int last = n + count; n < last; ++n) {
            Feed(NthReading(n));
            StoreRow(RowOf(NthReading(n)));
        }
    }
    // Waits for reading `last`; each reading's number at its first arrival.
    std::vector<std::int64_t> FirstArrivalsUpTo(std::int64_t last)
    {
        EXPECT_TRUE(subscriber->waitFor([&](const std::vector<ReceivedMessage>& messages) {
            const auto seqs = SeqsOf(messages);
            // The number awaited must be the latest to arrive. As readings are sent in order,
            // those before it are then in the list too.
            return !seqs.empty() && seqs.back() == last;
        })) << ReceivedSeqs().size();
        // Arrivals of 1, 2, 3, 2, 3, 4 become 1, 2, 3, 4. The list is not sorted, so a reading
        // that first came out of order still shows when compared with Numbers.
        std::vector<std::int64_t> firstArrivals;
        for (const std::int64_t seq : ReceivedSeqs())
            if (std::find(firstArrivals.begin(), firstArrivals.end(), seq) == firstArrivals.end())
                firstArrivals.push_back(seq);
        return firstArrivals;
    }
    std::vector<EventKind> KindsOfPublisherEvents() const
    {
        std::vector<EventKind> kinds;
        // The core's log also holds events of other origin; the publisher's are known by how their
        // text begins.
        for (const Event& event : log.events)
            if (event.text.starts_with("MQTT"))
                kinds.push_back(event.kind);
        return kinds;
    }
    // Matches a problem told at any time so far in the test, so it cannot tell a second telling
    // from the first; tests count Problems() for that.
    bool WaitForProblem(const QString& part)
    {
        return WaitFor([&] { return !Problems().filter(part).isEmpty(); });
    }
    // A publisher with a store at `storePath`, on a broker that keeps its
    // sessions: `count` readings published and acknowledged, then the
    // broker stopped and the loss told. `n` ends at the next reading.
    void PublishThenLoseTheBroker(const std::string& storePath, int& n, int count, bool tls = false)
    {
        // Persistence on the broker and a named session for the subscriber belong together: the
        // broker then keeps the subscription over its restart and queues what the subscriber has
        // not had yet.
        ASSERT_TRUE(StartBroker({.tls = tls, .persistence = true}, {.id = "watcher", .persistent = true}));
        CreateStore(storePath);
        StartPublisher(tls ? "CaFile=" + broker->caFile() + "\n" : std::string(), storePath);
        ASSERT_TRUE(WaitForStatus("online"));
        FeedAndStore(n, count);
        ASSERT_TRUE(WaitForReadings(count));
        // Else QoS 1 may send an unacknowledged one again after the restart.
        ASSERT_TRUE(WaitFor([&] { return publisher->allAcknowledged(); }));
        broker->stop();
        // The caller may feed on from here knowing that the publisher has noticed the loss.
        ASSERT_TRUE(WaitForProblem(QStringLiteral("lost")));
    }
};

TEST_F(PublisherTest, EveryReadingOfTheCoreArrivesOnceInOrderAsJson)
{
    ASSERT_TRUE(StartBroker());
    StartPublisher();
    ASSERT_TRUE(WaitForStatus("online"));
    // Two different reports take turns, so no reading equals the one before it. They go through
    // the core, which numbers them from 1.
    for (int n = 0; n < 30; ++n)
        core->AssembleReceived(n % 2 == 0 ? ExampleReport() : OtherReport());
    ASSERT_TRUE(WaitForReadings(30)) << ReceivedSeqs().size();
    EXPECT_EQ(ReceivedSeqs(), Numbers(1, 30));
    ASSERT_TRUE(log.lastReading);
    // The payload must be what the core's own last reading gives, not merely something with the
    // right number.
    EXPECT_EQ(subscriber->payloadsOn(ReadingTopic).back(), ReadingJson(RowOf(*log.lastReading)));
    EXPECT_TRUE(Problems().isEmpty()) << Problems().join('\n').toStdString();
}

TEST_F(PublisherTest, EveryNthReportAndOnlyChangesWhenAsked)
{
    ASSERT_TRUE(StartBroker());
    StartPublisher("Every=4\nOnChange=1\n");
    for (int n = 1; n <= 12; ++n) {
        // Readings 1 to 8 carry the same values and time under their own numbers; from 9 on they
        // differ. Every=4 leaves 4, 8 and 12 to choose from.
        Reading reading = NthReading(n <= 8 ? 1 : n);
        reading.seq = n;
        Feed(reading);
    }
    ASSERT_TRUE(WaitForReadings(2));
    publisher.reset();  // a clean stop: everything handed over arrives first
    // "offline" is the last thing sent, so an 8 wrongly let through would be in the list by now.
    ASSERT_TRUE(WaitForStatus("offline"));
    // 4 and 8 are the same reading: only 4 goes; 12 differs.
    EXPECT_EQ(ReceivedSeqs(), (std::vector<std::int64_t>{4, 12}));
}

TEST_F(PublisherTest, EventsGoOutWithTheirNumberKindTextAndWhatTheyConcern)
{
    ASSERT_TRUE(StartBroker());
    StartPublisher();
    // Events are handed over through the observer interface, as the core would do it, so the test
    // can pick their numbers and times.
    MonitorObserver& notices = *publisher;
    const std::int64_t now = clock.now.toMSecsSinceEpoch();
    notices.eventHappened({.kind = EventKind::PortLost, .seq = 7, .timeMilliseconds = now, .port = 3,
                           .text = "Comm Lost Port.3"});
    notices.eventHappened({.kind = EventKind::AlarmRaised, .seq = 8, .timeMilliseconds = now, .name = "F. High",
                           .text = "Alarm ON F. High"});
    // The text goes in in the ANSI encoding and must come out as UTF-8, with its quotes escaped
    // for JSON.
    notices.eventHappened({.kind = EventKind::Remark, .seq = 9, .timeMilliseconds = now, .user = "tanaka",
                           .text = ToAnsi(QStringLiteral("炉 \"A\""))});
    notices.eventHappened({.kind = EventKind::Resumed, .seq = 10, .timeMilliseconds = now, .text = "Report Resumed"});
    ASSERT_TRUE(subscriber->waitFor([](const std::vector<ReceivedMessage>& m) {
        return std::count_if(m.begin(), m.end(), [](const ReceivedMessage& x) { return x.topic == EventTopic; }) >= 4;
    }));
    const std::string time = R"("time":")" + IsoLocalTime(now) + R"(",)";
    // Compared as whole strings, which fixes the order of the keys as well. Port, name and user
    // appear only where the event has them: "resumed" ends after its text.
    const std::vector<std::string> expected{
        R"({"seq":7,)" + time + R"("kind":"port_lost","text":"Comm Lost Port.3","port":3})",
        R"({"seq":8,)" + time + R"("kind":"alarm_raised","text":"Alarm ON F. High","name":"F. High"})",
        R"({"seq":9,)" + time + R"("kind":"remark","text":"炉 \"A\"","user":"tanaka"})",
        R"({"seq":10,)" + time + R"("kind":"resumed","text":"Report Resumed"})"};
    EXPECT_EQ(subscriber->payloadsOn(EventTopic), expected);
}

TEST_F(PublisherTest, StatusIsRetainedOnlineAndOfflineAfterACleanStop)
{
    ASSERT_TRUE(StartBroker());
    StartPublisher();
    ASSERT_TRUE(WaitForStatus("online"));
    // An MQTT broker drops the last will on a normal disconnect, so the "offline" after a clean
    // stop has to be a message of its own.
    publisher.reset();
    ASSERT_TRUE(WaitForStatus("offline"));
    // Someone who subscribes later is told the unit is offline at once.
    Subscriber late(broker->port(), StatusTopic);
    ASSERT_TRUE(late.waitFor([](const std::vector<ReceivedMessage>& m) { return !m.empty(); }));
    EXPECT_EQ(late.messages().front().payload, "offline");
    EXPECT_TRUE(late.messages().front().retained);
}

// With TLS or without.
class BrokerAway : public PublisherTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BrokerAway, ReadingsMissedWhileTheBrokerWasAwayComeFromTheStoreInOrder)
{
    // The subscriber's session outlives the broker's restart, so it misses
    // nothing itself.
    const std::string storePath = temp.fileStd(QStringLiteral("history.db"));
    int n = 1;
    // Publishes 1 to 20, so n is 21 when the broker is gone.
    ASSERT_NO_FATAL_FAILURE(PublishThenLoseTheBroker(storePath, n, 20, GetParam()));
    // The store folds equal reports into one row; the publisher sends what
    // the store holds. More than the publisher keeps in memory, one folded row among them.
    FeedAndStore(n, 600);
    // n is 621 here. This row stands for three reports, the first and two repeats, the last of
    // them 20 ms later. It uses up 621 to 623, so 622 and 623 get no row of their own.
    StoredReading folded = RowOf(NthReading(n));
    folded.repeats = 2;
    folded.lastMs = folded.timeMs + 20;
    StoreRow(folded);
    for (const int first = n; n < first + 3; ++n)
        Feed(NthReading(first));
    // These are 624 to 1623. The newest 1000 are what the publisher still has in memory, so the
    // folded row before them can only come from the store.
    FeedAndStore(n, 1000);
    const int last = n - 1;
    ASSERT_TRUE(broker->start()) << broker->diagnostics();

    ASSERT_TRUE(WaitForProblem(QStringLiteral("connected")));
    // The loss (and a broker out of reach meanwhile) are troubles; the
    // connection after them is an event of its own kind.
    const std::vector<EventKind> kinds = KindsOfPublisherEvents();
    // At least one loss, then the connection. As all but the last are losses, the first connection
    // at the start of the test must not have made an event.
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds.back(), EventKind::PublisherConnected);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), EventKind::PublisherLost), std::ssize(kinds) - 1);
    ASSERT_TRUE(subscriber->waitFor([&](const std::vector<ReceivedMessage>& messages) {
        const auto seqs = SeqsOf(messages);
        return !seqs.empty() && seqs.back() == last;
    })) << ReceivedSeqs().size();
    std::vector<std::int64_t> expected = Numbers(1, last);
    const auto foldedSeq = folded.seq;
    // Takes out 622 and 623, which live on only as repeats in row 621.
    std::erase_if(expected, [&](std::int64_t seq) { return seq == foldedSeq + 1 || seq == foldedSeq + 2; });
    std::vector<std::int64_t> firstArrivals;
    std::map<std::int64_t, std::string> bySeq;
    for (const ReceivedMessage& message : subscriber->messages()) {
        const auto seqs = SeqsOf({message});
        if (seqs.empty())
            continue;
        // emplace leaves an existing entry alone, so bySeq keeps the payload of the first arrival.
        // Only 1 to 20, delivered before the restart, may come a second time.
        if (bySeq.emplace(seqs[0], message.payload).second)
            firstArrivals.push_back(seqs[0]);
        else  // the restarted broker's session store delivers again what it had delivered
            EXPECT_LE(seqs[0], 20) << "sent twice by the publisher";
    }
    EXPECT_EQ(firstArrivals, expected);
    // Sent as the row the store holds, with its two repeats, not as the single reading that was
    // fed.
    EXPECT_EQ(bySeq[foldedSeq], ReadingJson(folded));
    // 100 was fed during the outage and sent long after it, yet must carry the time it was
    // measured.
    EXPECT_EQ(bySeq[100], ReadingJson(RowOf(NthReading(100)))) << "with its own time";
    // Tries that fail while the broker is away may log more events of the same kind, but the loss
    // itself is told once.
    EXPECT_EQ(Problems().filter(QStringLiteral("lost")).size(), 1);
}

TEST_F(PublisherTest, NumbersThePositionNamesAreNotGivenAgainEvenWithTheStoreAndItsMarkGone)
{
    const std::string storePath = temp.fileStd(QStringLiteral("history.db"));
    std::string error;
    // Written before the publisher starts. The store made next is empty, so the position file is
    // the only thing that tells of numbers up to 500.
    ASSERT_TRUE(SavePublishedPosition(PublishedPositionPath(storePath), 500, error)) << error;
    CreateStore(storePath);
    ASSERT_TRUE(StartBroker());
    StartPublisher({}, storePath);
    ASSERT_TRUE(WaitForStatus("online"));
    // Sent through the core, because Feed would set the number itself and prove nothing about how
    // numbers go on.
    core->AssembleReceived(ExampleReport());
    ASSERT_TRUE(WaitForReadings(1));
    EXPECT_EQ(ReceivedSeqs(), (std::vector<std::int64_t>{501}));
}

TEST_P(BrokerAway, PublishingResumesAndCatchesUpAfterThePortClosedEveryConnectionMeanwhile)
{
    const bool tls = GetParam();
    const std::string storePath = temp.fileStd(QStringLiteral("history.db"));
    int n = 1;
    ASSERT_NO_FATAL_FAILURE(PublishThenLoseTheBroker(storePath, n, 20, tls));
    {
        // A try that finds the port, but no broker behind it.
        const StandInPort closing(StandInPort::Answer::Close, tls ? broker->tlsPort() : broker->port());
        FeedAndStore(n, 50);
        // At least one try must have been accepted and then closed before the test goes on. By now
        // 21 to 70 are waiting.
        ASSERT_TRUE(WaitFor([&] { return closing.closed() > 0; }));
    }
    ASSERT_TRUE(broker->start()) << broker->diagnostics();
    FeedAndStore(n, 10);
    const int last = n - 1;
    // 1 to 80, each at its first arrival: the restarted broker may deliver some of the first 20
    // again.
    EXPECT_EQ(FirstArrivalsUpTo(last), Numbers(1, last));
}

INSTANTIATE_TEST_SUITE_P(Publisher, BrokerAway, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tls" : "Plain"; });

// Before its first commit, a new store has no file, or an empty one.
class NewStore : public PublisherTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NewStore, IsCaughtUpFromOnceItsFirstCommitCameAndNotToldAsAProblemBefore)
{
    // The subscriber's session waits in the broker while it is away.
    ASSERT_TRUE(StartBroker({.persistence = true}, {.id = "watcher", .persistent = true}));
    // Stopped before the publisher exists, so the publisher starts without a broker; its port
    // stays known for the settings.
    broker->stop();
    const std::string storePath = temp.fileStd(QStringLiteral("history.db"));
    // SQLite takes a file of no bytes for a valid database without tables, so opening it succeeds
    // and only reading from it fails.
    if (GetParam())
        TemporaryFolder::Write(storePath, "");
    StartPublisher({}, storePath);
    // More than wait in memory: the first ones must come from the store,
    // whose writer has not committed (nor made its file) yet.
    for (int n = 1; n <= 1500; ++n)
        Feed(NthReading(n));
    ASSERT_TRUE(broker->start()) << broker->diagnostics();
    ASSERT_TRUE(WaitForStatus("online"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the catch-up finds no store meanwhile
    // The rows come only now, after the publisher has connected and looked. It must try the store
    // again by itself, as no further reading is fed to wake it.
    CreateStore(storePath);
    for (int n = 1; n <= 1500; ++n)
        StoreRow(RowOf(NthReading(n)));
    EXPECT_EQ(FirstArrivalsUpTo(1500), Numbers(1, 1500));
    // Neither the broker that was away at the start nor the store that was not there yet may be
    // told as a problem.
    EXPECT_TRUE(Problems().isEmpty()) << Problems().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Publisher, NewStore, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "EmptyFile" : "NoFile"; });

TEST_F(PublisherTest, WhatTheBrokerNeverGotBeforeAStopGoesOutFromTheStoreInTheNextRun)
{
    const std::string storePath = temp.fileStd(QStringLiteral("history.db"));
    int n = 1;
    ASSERT_NO_FATAL_FAILURE(PublishThenLoseTheBroker(storePath, n, 10));
    // 11 to 60 are fed to a publisher that cannot send them; n is then 61.
    FeedAndStore(n, 50);

    // The program stops while the broker is away, and starts again.
    publisher.reset();
    // The position is the last reading the broker acknowledged, 10, not the last one fed, 60. The
    // next run starts its catch-up after it.
    EXPECT_EQ(ReadPublishedPosition(PublishedPositionPath(storePath)), 10);
    ASSERT_TRUE(broker->start()) << broker->diagnostics();
    // Made directly on the running core, with the same store path; StartPublisher would start the
    // core anew.
    publisher = std::make_unique<MqttPublisher>(*core, storePath);
    ASSERT_TRUE(WaitForStatus("online"));
    // Reading 61 is live in the second run and must come after 11 to 60 from the store.
    Feed(NthReading(n));
    StoreRow(RowOf(NthReading(n)));

    EXPECT_EQ(FirstArrivalsUpTo(n), Numbers(1, n));
}

TEST_F(PublisherTest, WithoutAStoreMissedReadingsAreToldOnce)
{
    ASSERT_TRUE(StartBroker());
    StartPublisher();
    ASSERT_TRUE(WaitForStatus("online"));
    broker->stop();
    ASSERT_TRUE(WaitForProblem(QStringLiteral("lost")));
    // More than the publisher keeps in memory, and no store to fetch the oldest from.
    for (int n = 1; n <= 1500; ++n)
        Feed(NthReading(n));
    ASSERT_TRUE(broker->start()) << broker->diagnostics();
    ASSERT_TRUE(WaitForProblem(QStringLiteral("cannot be sent later")));
    // One more reading after the notice, to show that it does not bring the notice up again.
    Feed(NthReading(1501));
    ASSERT_TRUE(WaitForReadings(1));
    EXPECT_EQ(Problems().filter(QStringLiteral("cannot be sent later")).size(), 1);
}

TEST_F(PublisherTest, ReadingsTheStoreDoesNotHoldAreToldAndLiveOnesGoOn)
{
    ASSERT_TRUE(StartBroker());
    const std::string storePath = temp.fileStd(QStringLiteral("history.db"));
    // The store has its tables but no rows. The catch-up can read it and finds that the readings
    // are not there, unlike in NewStore, where there is no table to read at first.
    CreateStore(storePath);
    StartPublisher({}, storePath);
    ASSERT_TRUE(WaitForStatus("online"));
    broker->stop();
    ASSERT_TRUE(WaitForProblem(QStringLiteral("lost")));
    for (int n = 1; n <= 1500; ++n)
        Feed(NthReading(n));
    ASSERT_TRUE(broker->start()) << broker->diagnostics();
    // Of 1500 readings the newest 1000 were still in memory, which leaves 1 to 500 for the store.
    // The notice names that range and 501 to 1500 are sent.
    ASSERT_TRUE(WaitForProblem(QStringLiteral("missed readings 1 to 500 that the reading store does not hold")))
        << Problems().join('\n').toStdString();
    ASSERT_TRUE(WaitForReadings(1000));
    EXPECT_EQ(ReceivedSeqs(), Numbers(501, 1500));
}

TEST_F(PublisherTest, APasswordFromItsFileLetsThePublisherIn)
{
    // The subscriber logs in with the same account, as the broker asks it for a password too.
    ASSERT_TRUE(
        StartBroker({.user = "press", .password = "right horse"}, {.user = "press", .password = "right horse"}));
    // The line end is not part of the password, and the name given in the settings is found in the
    // test's temporary folder.
    TemporaryFolder::Write(temp.fileStd(QStringLiteral("secret")), "right horse\n");
    StartPublisher("User=press\nPasswordFile=secret\n");
    ASSERT_TRUE(WaitForStatus("online"));
}

TEST_F(PublisherTest, AWrongPasswordIsToldOnceWithoutThePassword)
{
    ASSERT_TRUE(
        StartBroker({.user = "press", .password = "right horse"}, {.user = "press", .password = "right horse"}));
    TemporaryFolder::Write(temp.fileStd(QStringLiteral("secret")), "battery staple\n");
    StartPublisher("User=press\nPasswordFile=secret\n");
    ASSERT_TRUE(WaitForProblem(QStringLiteral("refused")));
    // The publisher keeps trying every second or so; it is told only once.
    QElapsedTimer waited;
    waited.start();
    // Long enough for two more tries at about one a second, each of which could tell the refusal
    // again.
    WaitFor([&] { return waited.elapsed() > 2500; });
    EXPECT_EQ(Problems().filter(QStringLiteral("refused")).size(), 1) << Problems().join('\n').toStdString();
    const QString everything = log.notices.join('\n') + HistoryTexts().join('\n');
    // One word of the password is enough to search for: it would also give away a partly shown
    // one. Both the notices and the history are searched.
    EXPECT_FALSE(everything.contains(QStringLiteral("battery"))) << everything.toStdString();
    EXPECT_TRUE(HistoryTexts().join('\n').contains(QStringLiteral("refused"))) << "a system record as well";
}

TEST_F(PublisherTest, TlsWithTheBrokersAuthority)
{
    ASSERT_TRUE(StartBroker({.tls = true}));
    // The authority that signed this broker's certificate, so the handshake can succeed.
    StartPublisher("CaFile=" + broker->caFile() + "\n");
    ASSERT_TRUE(WaitForStatus("online"));
    Feed(NthReading(1));
    ASSERT_TRUE(WaitForReadings(1));
}

TEST_F(PublisherTest, ABrokerCertificateOfAStrangeAuthorityIsToldAsARefusedHandshake)
{
    ASSERT_TRUE(StartBroker({.tls = true}));
    TemporaryFolder strangerFolder;
    // Not started: only its authority's file is used, which did not sign the certificate of the
    // broker being connected to.
    const Broker stranger(strangerFolder.Path(), {.tls = true});
    StartPublisher("CaFile=" + stranger.caFile() + "\n");
    ASSERT_TRUE(WaitForProblem(QStringLiteral("TLS handshake refused (certificate verify failed)")))
        << Problems().join('\n').toStdString();
    // The refusal is the only problem told; a lost or unreachable broker must not be reported
    // beside it.
    EXPECT_EQ(Problems().size(), 1) << Problems().join('\n').toStdString();
}

TEST_F(PublisherTest, UnusableTlsFilesAreToldByName)
{
    ASSERT_TRUE(StartBroker({.tls = true}));
    StartPublisher("CaFile=missing-ca.crt\n");
    // The notice has to name the file, so that the user knows which setting to correct.
    ASSERT_TRUE(WaitForProblem(QStringLiteral("missing-ca.crt")));
    // The core goes on without it.
    core->AssembleReceived(ExampleReport());
    EXPECT_TRUE(log.lastReading);
}

namespace {

// A publisher's own thread on a client of the broker at 127.0.0.1:`port`,
// trying at `step`, patient for 100 ms at start; what it tells is kept.
class WorkerRun {
public:
    // Tests may change `options` and `setup` until the client and the worker are made from them.
    // The `tell` function holds on to this object, so it must outlive the worker: declare it
    // first.
    WorkerRun(int port, std::chrono::milliseconds step) : options(TryOptions("127.0.0.1", port, step))
    {
        setup.topics = {"t/reading", "t/event", "t/status", "t/alarms", "t/meta"};
        setup.brokerName = "127.0.0.1:" + std::to_string(port);
        setup.connectPatience = std::chrono::milliseconds(100);
        setup.tell = [this](PublishWorker::Told, const std::string& text) {
            // Called on the worker's side while the test reads told(), hence the lock here and the
            // copy returned there.
            const std::lock_guard lock(mutex_);
            told_.push_back(text);
        };
    }
    std::vector<std::string> told() const
    {
        const std::lock_guard lock(mutex_);
        return told_;
    }

    MqttClient::Options options;
    PublishWorker::Setup setup;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> told_;
};

} // namespace

TEST(PublishWorker, ABrokerNotReachedAtStartIsToldOnceAndTheStopDoesNotWaitForIt)
{
    const StandInPort absent(StandInPort::Answer::Refusal);
    WorkerRun run(absent.port(), std::chrono::seconds(1));
    MqttClient client;
    PublishWorker worker(client, run.setup);
    // start returns the text of an error; an empty one means that the client is running, not that
    // it has connected.
    ASSERT_EQ(client.start(run.options, worker), "");
    worker.offerEvent("{}");
    // Looks every 10 ms for at most 5 s, and goes on as soon as something was told.
    for (int wait = 0; wait < 500 && run.told().empty(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    worker.finish(std::chrono::seconds(5));
    // Comparing the whole list also shows that nothing was told twice or at the stop.
    EXPECT_EQ(run.told(), std::vector<std::string>{"MQTT broker " + run.setup.brokerName
                                                   + " cannot be reached (Connection refused); trying on"});
}

class Refusals : public ::testing::TestWithParam<bool> {};

TEST_P(Refusals, AreToldAsSuchOnceAndNeverAsABrokerThatCannotBeReached)
{
    const bool tls = GetParam();
    TemporaryFolder folder, strangerFolder;
    // With TLS the broker gets no user, so the handshake is the only thing that can fail; without
    // TLS it is the password.
    Broker broker(folder.Path(), {.user = tls ? "" : "press", .password = "right horse", .tls = tls});
    ASSERT_TRUE(broker.start()) << broker.diagnostics();
    WorkerRun run(tls ? broker.tlsPort() : broker.port(), std::chrono::milliseconds(10));
    const Broker stranger(strangerFolder.Path(), {.tls = tls});
    if (tls) {
        // Trusts the authority of a broker that is not the one being connected to, so the
        // certificate check fails.
        run.options.caFile = stranger.caFile();
    } else {
        run.options.user = "press";
        run.options.password = "battery staple";
    }
    MqttClient client;
    PublishWorker worker(client, run.setup);
    // The client reports to `tries`, which counts failures and stands in front of the worker.
    ClientTries tries(&worker);
    ASSERT_EQ(client.start(run.options, tries), "");
    // Long past the patience at start: the tries go on, at 10 steps each.
    ASSERT_TRUE(tries.waitForFailures(3));
    // The worker is finished before its messages are compared, so none can still be added. With
    // several failures behind it, a single entry shows that repeats are not told.
    worker.finish(std::chrono::seconds(5));
    const std::string refusal = tls ? ": TLS handshake refused (certificate verify failed)"
                                    : " refused the connection: not authorised";
    EXPECT_EQ(run.told(),
              std::vector<std::string>{"MQTT broker " + run.setup.brokerName + refusal + "; trying again every 1 s"});
}

INSTANTIATE_TEST_SUITE_P(Worker, Refusals, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TlsHandshake" : "Login"; });
