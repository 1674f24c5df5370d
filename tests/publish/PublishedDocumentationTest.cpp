// The README's account of what the publisher sends, held to what a real
// broker delivers: the topics, which are retained and at which QoS, and
// every message's fields with their types, times as local ISO 8601 with
// the offset. A consumer reads the messages by that account alone.
#include "alarms/AlarmTracker.h"
#include "publish/PublishJson.h"
#include "publish/PublisherFixture.h"
#include "support/ReadmeText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <set>

namespace {

using Names = std::set<std::string>;

// The topic's last level: "quenmark/press4/reading" is "reading".
std::string Level(const std::string& topic)
{
    return topic.substr(topic.rfind('/') + 1);
}

// A field's value of the documented type: "integer", "number", "string",
// "time", "array", each may be "... or null".
bool Fits(const QJsonValue& value, const std::string& type)
{
    static const std::regex localTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)");
    static const std::map<QJsonValue::Type, std::string> kinds{
        {QJsonValue::Null, "null"},     {QJsonValue::Bool, "boolean"}, {QJsonValue::Double, "number"},
        {QJsonValue::String, "string"}, {QJsonValue::Array, "array"},  {QJsonValue::Object, "object"}};
    const std::string kind = kinds.at(value.type());
    const auto documented = [&](const std::string& name) {
        return std::regex_search(type, std::regex("(^| )" + name + "( |$)"));
    };
    if (kind == "number")
        return documented("number") || (documented("integer") && value.toDouble() == std::trunc(value.toDouble()));
    if (kind == "string" && documented("time"))
        return std::regex_match(value.toString().toStdString(), localTime);
    return documented(kind);
}

// Each message's objects as a consumer meets them: "alarms[]" is an element
// of the alarms array, "meta.values[]" one of the description's values.
using Objects = std::map<std::string, std::vector<QJsonObject>>;

void AddElements(Objects& objects, const std::string& name, const QJsonArray& array)
{
    for (const QJsonValue& element : array)
        objects[name].push_back(element.toObject());
}

Objects ObjectsOf(const std::vector<ReceivedMessage>& messages)
{
    Objects objects;
    for (const ReceivedMessage& message : messages) {
        const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(message.payload));
        const std::string level = Level(message.topic);
        if (level == "alarms")
            AddElements(objects, "alarms[]", json.array());
        else if (json.isObject())
            objects[level].push_back(json.object());
        if (level == "meta") {
            AddElements(objects, "meta.values[]", json["values"].toArray());
            AddElements(objects, "meta.lamps[]", json["lamps"].toArray());
        }
    }
    return objects;
}

bool Has(const std::vector<ReceivedMessage>& messages, const std::string& level, const std::string& part = {})
{
    return std::any_of(messages.begin(), messages.end(), [&](const ReceivedMessage& message) {
        return Level(message.topic) == level && message.payload.find(part) != std::string::npos;
    });
}

} // namespace

class PublishedDocumentationTest : public PublisherFixture {
protected:
    // Everything the publisher sends once: readings with an alarm lit and
    // cleared again, events with a port, a name and an operator, the alarms,
    // the description and the status, at QoS 0 so that the status's own
    // QoS shows.
    void PublishEverything()
    {
        ASSERT_TRUE(StartBroker());
        StartPublisher("QoS=0\n");
        tracker = std::make_unique<AlarmTracker>(*core);
        publisher->follow(*tracker);
        core->AssembleReceived(ReportWithStatus(0xFD, 0xDF));
        core->AssembleReceived(ReportWithStatus(0xFD, 0xFF));
        MonitorObserver& notices = *publisher;
        const std::int64_t now = clock.now.toMSecsSinceEpoch();
        notices.eventHappened({.kind = EventKind::PortLost, .seq = 7, .timeMilliseconds = now, .port = 3,
                               .text = "Comm Lost Port.3"});
        notices.eventHappened({.kind = EventKind::Remark, .seq = 8, .timeMilliseconds = now, .user = "tanaka",
                               .text = "check the coil"});
        ASSERT_TRUE(subscriber->waitFor([](const std::vector<ReceivedMessage>& m) {
            return Has(m, "status", "online") && Has(m, "meta") && Has(m, "alarms", "\"cleared\",")
                   && Has(m, "event", "\"port\":") && Has(m, "event", "\"name\":") && Has(m, "event", "\"user\":")
                   && std::count_if(m.begin(), m.end(), [](const auto& x) { return Level(x.topic) == "reading"; }) >= 2;
        }));
    }

    std::unique_ptr<AlarmTracker> tracker;
};

TEST_F(PublishedDocumentationTest, TheTopicsAreRetainedAndSentAtTheQosTheReadmeGives)
{
    ASSERT_NO_FATAL_FAILURE(PublishEverything());
    // topic | what | retained | QoS
    std::map<std::string, TableRow> documented;
    for (const TableRow& row : TableRows(ReadmeSection("Topics"))) {
        ASSERT_EQ(row.size(), 4u);
        documented[Level(row[0])] = row;
    }
    Names sent, documentedNames, documentedRetained;
    for (const ReceivedMessage& message : subscriber->messages()) {
        const std::string level = Level(message.topic);
        sent.insert(level);
        if (documented.contains(level)) {
            EXPECT_EQ(message.qos, documented[level][3] == "[MQTT] QoS" ? 0 : std::stoi(documented[level][3]))
                << message.topic;
        }
    }
    for (const auto& [level, row] : documented) {
        documentedNames.insert(level);
        if (row[2] == "yes")
            documentedRetained.insert(level);
    }
    EXPECT_EQ(sent, documentedNames);

    // What a late subscriber is given before anything new: the retained.
    Subscriber late(broker->port(), "quenmark/press/#");
    ASSERT_TRUE(late.subscribed());
    Feed(NthReading(100));
    ASSERT_TRUE(late.waitFor([](const std::vector<ReceivedMessage>& m) { return Has(m, "reading", "\"seq\":100,"); }));
    Names retained;
    for (const ReceivedMessage& message : late.messages())
        if (message.retained)
            retained.insert(Level(message.topic));
    EXPECT_EQ(retained, documentedRetained);
}

TEST_F(PublishedDocumentationTest, EveryMessageHasTheFieldsAndTypesTheReadmeGives)
{
    ASSERT_NO_FATAL_FAILURE(PublishEverything());
    Objects objects = ObjectsOf(subscriber->messages());
    // A row of equal reports caught up from the store adds its count and last time.
    StoredReading folded{.seq = 5, .timeMs = 1'781'589'601'234, .lastMs = 1'781'589'603'234, .repeats = 2,
                         .values = {220, 4.5, 12.3, 50, 20, 35, 40}, .status1 = 0xFD, .status2 = 0xFF};
    objects["reading"].push_back(QJsonDocument::fromJson(QByteArray::fromStdString(ReadingJson(folded))).object());

    // message | field | type | meaning
    std::map<std::string, std::map<std::string, std::string>> documented;
    for (const TableRow& row : TableRows(ReadmeSection("Payloads"))) {
        ASSERT_GE(row.size(), 3u);
        documented[row[0]][row[1]] = row[2];
    }
    Names messages, documentedMessages;
    for (const auto& [message, fields] : documented)
        documentedMessages.insert(message);
    for (const auto& [message, instances] : objects) {
        messages.insert(message);
        Names keys, documentedKeys;
        for (const auto& [field, type] : documented[message])
            documentedKeys.insert(field);
        for (const QJsonObject& object : instances) {
            for (auto it = object.begin(); it != object.end(); ++it) {
                keys.insert(it.key().toStdString());
                const auto type = documented[message].find(it.key().toStdString());
                if (type == documented[message].end())
                    continue;
                EXPECT_TRUE(Fits(it.value(), type->second))
                    << message << '.' << type->first << " is documented as " << type->second << ", sent as "
                    << QJsonDocument(QJsonArray{it.value()}).toJson(QJsonDocument::Compact).toStdString();
            }
        }
        EXPECT_EQ(keys, documentedKeys) << message;
    }
    EXPECT_EQ(messages, documentedMessages);
}
