/*
 * Starts the broker, then a subscriber on it, then a core with a publisher pointed at that broker.
 * Tests push readings in by two ways: Feed hands one straight to the publisher, StoreRow writes
 * one into the SQLite file the publisher may catch up from. What comes out is judged from the
 * subscriber's list of messages, by topic and payload. StartBroker has to come before
 * StartPublisher, which reads the broker's port, and CreateStore before StoreRow, which uses the
 * connection it opened.
 */
#include "publish/PublisherFixture.h"

#include "store/StoreSchema.h"

#include <sqlite3.h>

#include <algorithm>
#include <regex>

PublisherFixture::~PublisherFixture()
{
    // The publisher stops first, while its core and the broker still exist: the broker is a
    // member, destroyed after this body, and the core belongs to the base class.
    publisher.reset();
    subscriber.reset();
    if (store_)
        sqlite3_close(store_);
}

bool PublisherFixture::StartBroker(const Broker::Options& options, const SubscriberOptions& subscriberOptions)
{
    broker = std::make_unique<Broker>(temp.path().toStdString(), options);
    if (!broker->start()) {
        ADD_FAILURE() << "mosquitto did not start: " << broker->diagnostics();
        return false;
    }
    subscriber = std::make_unique<Subscriber>(broker->port(), "quenmark/press/#", subscriberOptions);
    if (!subscriber->subscribed()) {
        ADD_FAILURE() << "the subscriber did not subscribe";
        return false;
    }
    return true;
}

void PublisherFixture::StartPublisher(const std::string& extra, const std::string& storePath)
{
    // With TLS the publisher takes the TLS port, while the subscriber stays on the plain one.
    const int port = broker->tlsPort() != 0 ? broker->tlsPort() : broker->port();
    Start(QByteArray::fromStdString("[MQTT]\nHost=127.0.0.1\nPort=" + std::to_string(port) + "\nUnit=press\n" + extra));
    publisher = std::make_unique<MqttPublisher>(*core, storePath);
}

std::string ReportWithStatus(std::uint8_t status1, std::uint8_t status2)
{
    // 0xFD is written as DF and 0xDF as FD, so these two bytes end the report in DFFDx.
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string report = "22004012305000200035040";
    // Each status byte low digit first.
    for (const std::uint8_t status : {status1, status2})
        report += {Digits[status & 0xF], Digits[status >> 4]};
    return report + "x\n";
}

std::optional<ReceivedMessage> LastOn(const std::vector<ReceivedMessage>& messages, const std::string& topic)
{
    const auto found = std::find_if(messages.rbegin(), messages.rend(),
                                    [&](const ReceivedMessage& message) { return message.topic == topic; });
    return found == messages.rend() ? std::nullopt : std::optional(*found);
}

Reading PublisherFixture::NthReading(int n) const
{
    // For n = 53 the time is 530 ms after clock.now, the first value 203, the last 4 and Status2
    // is 2. Calling it twice with one n gives the same reading as long as the clock is not moved
    // between.
    Reading reading{};
    reading.seq = n;
    reading.timeMilliseconds = clock.now.toMSecsSinceEpoch() + 10LL * n;
    reading.time = QDateTime::fromMSecsSinceEpoch(reading.timeMilliseconds);
    reading.values = {200.0 + n % 50, 4.5, 12.3, 50, 20, 35, static_cast<double>(n % 7)};
    reading.page.Status1 = 0x0F;
    reading.page.Status2 = static_cast<std::uint8_t>(n % 3);
    return reading;
}

void PublisherFixture::Feed(const Reading& reading)
{
    // As if the core had numbered it.
    core->KeepReadingNumbersAbove(reading.seq);
    static_cast<MonitorObserver&>(*publisher).reportDecoded(reading, true);
}

void PublisherFixture::CreateStore(const std::string& path)
{
    ASSERT_EQ(sqlite3_open(path.c_str(), &store_), SQLITE_OK);
    // As the program's store; no waiting for the disk, the test writes row
    // by row.
    ASSERT_EQ(sqlite3_exec(store_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(store_, store_schema::CreateTables, nullptr, nullptr, nullptr), SQLITE_OK);
}

void PublisherFixture::StoreRow(const StoredReading& row)
{
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(store_,
                                 "INSERT INTO readings VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
                                 -1, &insert, nullptr),
              SQLITE_OK);
    sqlite3_bind_int64(insert, 1, row.seq);
    sqlite3_bind_int64(insert, 2, row.timeMs);
    sqlite3_bind_int64(insert, 3, row.lastMs);
    sqlite3_bind_int(insert, 4, row.repeats);
    // The seven values fill parameters 5 to 11, between the repeats and the two status bytes.
    for (int k = 0; k < 7; ++k)
        sqlite3_bind_double(insert, 5 + k, row.values[static_cast<std::size_t>(k)]);
    sqlite3_bind_int(insert, 12, row.status1);
    sqlite3_bind_int(insert, 13, row.status2);
    // EXPECT, not ASSERT: the statement must still be finalized, or sqlite3_close would refuse to
    // close the store.
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
}

std::vector<std::int64_t> PublisherFixture::SeqsOf(const std::vector<ReceivedMessage>& messages)
{
    static const std::regex seq("^\\{\"seq\":(\\d+),");
    std::vector<std::int64_t> seqs;
    for (const ReceivedMessage& message : messages) {
        std::smatch match;
        // Event payloads start with a seq too, so the topic has to be checked as well.
        if (message.topic == ReadingTopic && std::regex_search(message.payload, match, seq))
            seqs.push_back(std::stoll(match[1]));
    }
    return seqs;
}

bool PublisherFixture::WaitForReadings(std::size_t count)
{
    return subscriber->waitFor([&](const std::vector<ReceivedMessage>& messages) {
        // Counts messages, not distinct numbers: a reading delivered twice counts twice.
        return std::count_if(messages.begin(), messages.end(),
                             [](const ReceivedMessage& m) { return m.topic == ReadingTopic; })
               >= static_cast<std::ptrdiff_t>(count);
    });
}

bool PublisherFixture::WaitForStatus(const std::string& status)
{
    return subscriber->waitFor([&](const std::vector<ReceivedMessage>& messages) {
        // Looks through the whole list, so a status received earlier in the test satisfies a later
        // wait too.
        return std::any_of(messages.begin(), messages.end(), [&](const ReceivedMessage& m) {
            return m.topic == StatusTopic && m.payload == status;
        });
    });
}
