// The plant's picture of its units from their topics: each unit's state in
// a word, its unacknowledged alarms and the worst of them, worst first, and
// the units' own messages passed on as they were sent.
#include "plant/PlantJson.h"
#include "plant/PlantUnits.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <string>
#include <vector>

namespace {

// The two times lie 5 minutes, or 300000 ms, apart, which is enough to tell which alarm or reading
// a result was taken from.
const std::string Raised = "2026-12-16T03:00:00.000+00:00";
const std::string Later = "2026-12-16T03:05:00.000+00:00";

// The cleared time stays null even when the state is "cleared", so what the tests expect rests on
// the state word and the raise time.
std::string Alarm(const std::string& name, const std::string& state, const std::string& raised = Raised)
{
    return "{\"name\":\"" + name + "\",\"state\":\"" + state + "\",\"raised\":\"" + raised + "\",\"cleared\":null}";
}

// The voltage goes in as bare text, so "4.0" is a JSON number with its trailing zero, and a test
// can see whether it was rewritten on the way. The sequence number is the same in each reading.
std::string Reading(const std::string& time, const std::string& dcVoltage = "4.0")
{
    return "{\"seq\":7,\"time\":\"" + time + "\",\"dc_voltage\":" + dcVoltage + ",\"alarms\":[]}";
}

std::int64_t Ms(const std::string& time)
{
    return QDateTime::fromString(QString::fromStdString(time), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// Feeds one unit through the same take() as real messages. The unit is returned by value, so it
// outlives the local PlantUnits; at(0) throws if no unit came of the two messages.
PlantUnit Unit(const std::string& status, const std::string& alarms)
{
    PlantUnits units("quenmark");
    units.take("quenmark/press/status", status);
    units.take("quenmark/press/alarms", alarms);
    return units.worstFirst().at(0);
}

} // namespace

// In MQTT "+" stands for exactly one topic level, so five subscriptions cover units that nobody
// has named beforehand.
TEST(PlantUnits, SubscribesToTheFiveTopicsOfEveryUnitUnderItsPrefix)
{
    EXPECT_EQ(PlantUnits("plant7").subscriptions(),
              (std::vector<std::string>{"plant7/+/status", "plant7/+/reading", "plant7/+/alarms", "plant7/+/meta",
                                        "plant7/+/event"}));
}

// Offline outranks a lost port, which outranks silence, then come unacknowledged lamp alarms.
// Acknowledging "Comm Lost" does not end PortLost, since the port is still gone; clearing it does,
// and leaves the unit Abnormal until it is acknowledged.
TEST(PlantUnits, AUnitsStateInAWordFollowsItsStatusAndAlarms)
{
    // sinceMs is the raise time of the alarm that decides the state, and 0 for states other than
    // PortLost and Silent. With "No Report" raised at 03:00 and "Comm Lost" at 03:05, the state is
    // PortLost since 03:05, although the silence is older.
    struct Case {
        const char* what;
        std::string status, alarms;
        PlantUnit::State state;
        std::int64_t sinceMs;
    } cases[] = {
        {"offline", "offline", "[]", PlantUnit::State::Offline, 0},
        {"offline beats a lost port", "offline", "[" + Alarm("Comm Lost", "raised") + "]", PlantUnit::State::Offline, 0},
        {"nothing wrong", "online", "[]", PlantUnit::State::Recording, 0},
        {"port lost", "online", "[" + Alarm("Comm Lost", "raised") + "]", PlantUnit::State::PortLost, Ms(Raised)},
        {"port lost, acknowledged", "online", "[" + Alarm("Comm Lost", "acknowledged") + "]",
         PlantUnit::State::PortLost, Ms(Raised)},
        {"port back, not acknowledged", "online", "[" + Alarm("Comm Lost", "cleared") + "]",
         PlantUnit::State::Abnormal, 0},
        {"silent", "online", "[" + Alarm("No Report", "raised", Later) + "]", PlantUnit::State::Silent, Ms(Later)},
        {"a lost port before a silence", "online",
         "[" + Alarm("No Report", "raised") + "," + Alarm("Comm Lost", "raised", Later) + "]",
         PlantUnit::State::PortLost, Ms(Later)},
        {"a lamp alarm", "online", "[" + Alarm("F. High", "raised") + "]", PlantUnit::State::Alarm, 0},
        {"a lamp alarm acknowledged", "online", "[" + Alarm("F. High", "acknowledged") + "]",
         PlantUnit::State::Abnormal, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlantUnit unit = Unit(c.status, c.alarms);
        EXPECT_EQ(unit.state(), c.state);
        EXPECT_EQ(unit.stateSinceMs(), c.sinceMs);
    }
}

// Raised and cleared alarms both count until they are acknowledged. For the worst, a raised alarm
// goes before a cleared one, and only then does the newer raise win: "F. High" raised at 03:00
// beats "T. High" cleared but raised at 03:05, with 2 counted.
TEST(PlantUnits, CountsTheUnacknowledgedAlarmsAndNamesTheWorst)
{
    struct Case {
        const char* what;
        std::string alarms;
        int unacknowledged;
        std::string worst;
    } cases[] = {
        {"none", "[]", 0, ""},
        {"acknowledged only", "[" + Alarm("F. High", "acknowledged") + "]", 0, ""},
        {"a raised one before a cleared one, though older",
         "[" + Alarm("T. High", "cleared", Later) + "," + Alarm("F. High", "raised") + "]", 2, "F. High"},
        {"the newest raise among raised ones",
         "[" + Alarm("F. High", "raised") + "," + Alarm("T. High", "raised", Later) + "]", 2, "T. High"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlantUnit unit = Unit("online", c.alarms);
        EXPECT_EQ(unit.unacknowledged(), c.unacknowledged);
        EXPECT_EQ(unit.worstAlarm(), c.worst);
    }
}

// The names run against the expected order, so sorting by name alone would fail: "a-fine" comes
// last and "e-gone" first. The two units in the Alarm state are split by their counts, 2 before 1.
TEST(PlantUnits, WorstUnitsComeFirstAndMoreUnacknowledgedAlarmsBeforeFewer)
{
    PlantUnits units("quenmark");
    auto add = [&](const std::string& name, const std::string& status, const std::string& alarms) {
        units.take("quenmark/" + name + "/status", status);
        units.take("quenmark/" + name + "/alarms", alarms);
    };
    add("a-fine", "online", "[]");
    add("b-one-alarm", "online", "[" + Alarm("F. High", "raised") + "]");
    add("c-silent", "online", "[" + Alarm("No Report", "raised") + "]");
    add("d-two-alarms", "online", "[" + Alarm("F. High", "raised") + "," + Alarm("T. High", "raised") + "]");
    add("e-gone", "offline", "[]");
    add("f-lost", "online", "[" + Alarm("Comm Lost", "raised") + "]");
    std::vector<std::string> order;
    for (const PlantUnit& unit : units.worstFirst())
        order.push_back(unit.name);
    EXPECT_EQ(order, (std::vector<std::string>{"e-gone", "f-lost", "c-silent", "d-two-alarms", "b-one-alarm", "a-fine"}));
}

// A rejected message must return false, leave the stored values alone and create no unit.
TEST(PlantUnits, WhatIsNoneOfAUnitsTopicsOrCannotBeReadChangesNothing)
{
    PlantUnits units("quenmark");
    ASSERT_TRUE(units.take("quenmark/press/status", "online"));
    ASSERT_TRUE(units.take("quenmark/press/reading", Reading(Raised)));
    // The first four have a known topic with an unknown word, cut-off JSON or the wrong JSON type.
    // The fifth is a topic outside the five, and the last three have a foreign prefix, no unit
    // level or an empty unit name.
    for (const auto& [topic, payload] : std::vector<std::pair<std::string, std::string>>{
             {"quenmark/press/status", "maybe"},
             {"quenmark/press/reading", "{\"seq\":"},
             {"quenmark/press/alarms", "{\"not\":\"a list\"}"},
             {"quenmark/press/meta", "[1,2]"},
             {"quenmark/press/other", "{}"},
             {"other/press/status", "offline"},
             {"quenmark/status", "offline"},
             {"quenmark//status", "offline"},
         }) {
        SCOPED_TRACE(topic + " " + payload);
        EXPECT_FALSE(units.take(topic, payload));
    }
    // Still one unit: neither the foreign prefix nor the empty name has added another.
    ASSERT_EQ(units.size(), 1u);
    const PlantUnit unit = units.worstFirst().at(0);
    EXPECT_EQ(unit.status, "online");
    EXPECT_EQ(unit.readingText, Reading(Raised));
}

TEST(PlantUnits, AnOlderReadingOfACatchUpDoesNotReplaceTheNewest)
{
    PlantUnits units("quenmark");
    units.take("quenmark/press/reading", Reading(Later, "5.0"));
    units.take("quenmark/press/reading", Reading(Raised, "4.0"));
    EXPECT_EQ(units.worstFirst().at(0).readingText, Reading(Later, "5.0"));
    EXPECT_EQ(units.worstFirst().at(0).readingMs, Ms(Later));
}

TEST(PlantJson, EachUnitWithItsStateAlarmsAndTheUnitsOwnMessagesAsSent)
{
    PlantUnits units("quenmark");
    units.take("quenmark/press/status", "online");
    units.take("quenmark/press/alarms", "[" + Alarm("No Report", "raised") + "]");
    units.take("quenmark/press/reading", Reading(Raised, "4.0"));
    // The present time is passed in, which makes the age exact: 12345 ms after the reading is
    // 12.345 s, so the text must begin with 12.3.
    const std::string json = UnitsJson(units.worstFirst(), Ms(Raised) + 12'345);
    EXPECT_NE(json.find("\"unit\":\"press\",\"status\":\"online\",\"state\":\"silent\",\"since\":\""), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"unacknowledged\":1,\"worst_alarm\":\"No Report\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"dc_voltage\":4.0"), std::string::npos) << "the value as the unit wrote it\n" << json;
    EXPECT_NE(json.find("\"age_seconds\":12.3"), std::string::npos) << json;
    // No event or meta message was taken; both keys are still written, as null, so a reader finds
    // the same keys for each unit.
    EXPECT_NE(json.find("\"last_event\":null,\"meta\":null"), std::string::npos) << json;
}

// Quotes and angle brackets are allowed in an MQTT topic level. JSON needs the quote escaped,
// while the brackets pass unchanged, so a page showing the name has to escape them itself.
TEST(PlantJson, AUnitNameIsWrittenAsAJsonString)
{
    PlantUnits units("quenmark");
    units.take("quenmark/a\"b<script>/status", "online");
    EXPECT_NE(UnitsJson(units.worstFirst(), 0).find("\"unit\":\"a\\\"b<script>\""), std::string::npos);
}
