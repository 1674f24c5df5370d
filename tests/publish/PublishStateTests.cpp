// What a consumer reads without this program's documentation: the unit's
// description, the alarms that are not normal, and the readings' lit alarms
// and decimals; without a broker.
#include "publish/PublishAlarms.h"
#include "publish/PublishJson.h"
#include "publish/PublishMeta.h"
#include "report/ReportLamps.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A parse error is reported but does not stop the test: the caller gets an empty document, whose
// lookups give empty values, so later checks fail instead of crashing.
QJsonDocument Parsed(const std::string& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document;
}

// The values are whole numbers on purpose of the decimals check: 4 has to come out as 4.0 for the
// current but 220 as 220 for the voltage.
StoredReading ReadingWithStatus(std::uint8_t status1, std::uint8_t status2)
{
    StoredReading row;
    row.seq = 1;
    row.values = {220, 4, 0, 0, 20, 35, 0};
    row.status1 = status1;
    row.status2 = status2;
    return row;
}

// Goes through the published JSON rather than the lamp table, and keeps the array's order. A
// missing "alarms" field would read as no alarms.
QStringList AlarmsOf(const StoredReading& row)
{
    QStringList names;
    for (const QJsonValue name : Parsed(ReadingJson(row)).object()["alarms"].toArray())
        names << name.toString();
    return names;
}

QJsonObject Lamp(const QJsonDocument& meta, const QString& name)
{
    for (const QJsonValue lamp : meta.object()["lamps"].toArray())
        if (lamp["name"].toString() == name)
            return lamp.toObject();
    // The empty object returned after this also fails the caller's comparison, which then shows
    // what was expected.
    ADD_FAILURE() << "no lamp " << name.toStdString();
    return {};
}

// Without clearedMs the occurrence has no cleared time, which the JSON shows as null.
AlarmOccurrence Occurrence(int alarm, AlarmState state, std::int64_t raisedMs, std::optional<std::int64_t> clearedMs)
{
    AlarmOccurrence occurrence{alarm, QDateTime::fromMSecsSinceEpoch(raisedMs), std::nullopt, state, 1, 1};
    if (clearedMs)
        occurrence.cleared = QDateTime::fromMSecsSinceEpoch(*clearedMs);
    return occurrence;
}

} // namespace

TEST(ReadingJson, WholeValuesKeepTheDecimalsOfTheirField)
{
    const std::string json = ReadingJson(ReadingWithStatus(0xFD, 0xFF));
    // The comma after each value pins where it ends: 220.0 would not match "220,", nor 4 match
    // "4.0,".
    for (const char* field : {"\"dc_voltage\":220,", "\"dc_current\":4.0,", "\"hf_current\":0.0,",
                              "\"output_setting\":0.0,", "\"frequency\":20.0,", "\"temperature1\":35,",
                              "\"temperature2\":0,"})
        EXPECT_NE(json.find(field), std::string::npos) << field << " in " << json;
}

TEST(ReadingJson, AValueNoReportCouldHoldIsNullNotBrokenJson)
{
    StoredReading row = ReadingWithStatus(0xFD, 0xFF);
    // Huge but finite, so it still is a JSON number; only the infinity below has no JSON form and
    // becomes null.
    row.values[0] = 1e300;
    row.values[1] = std::numeric_limits<double>::infinity();
    const QJsonObject reading = Parsed(ReadingJson(row)).object();
    EXPECT_DOUBLE_EQ(reading["dc_voltage"].toDouble(), 1e300);
    // isNull() is false for a missing field, so this also shows that the field is still sent.
    EXPECT_TRUE(reading["dc_current"].isNull());
}

TEST(ReadingJson, AlarmsAreTheLitAlarmLampsOfTheStatusBytes)
{
    struct Case {
        std::uint8_t status1, status2;
        QStringList alarms;
    };
    // 0xFD has just bit 1 clear, which leaves ALARM dark, as the other lamps light on a clear bit.
    // 0xDF clears bit 5 and so lights F. High. In the last case each lamp but ALARM is lit, yet
    // the status lamps stay out of the list. The names are compared in order, first status byte
    // first.
    const std::vector<Case> cases{
        {0xFD, 0xFF, {}},                                    // all dark
        {0xFF, 0xDF, {"ALARM", "F. High"}},                  // the alarm lamp lit by a set bit, F. High by a clear one
        {0xF4, 0xFB, {}},  // status lamps lit (Ready, Heat Ready, L Select): no alarms
        {0x0D, 0x00, {"Intelock", "Water 1", "Water 2", "FUSE", "DC OCR", "Check SW", "F. Low", "F. High",
                      "HF O.C.R.", "L. Touch"}},
    };
    // The casts print the bytes as numbers; a uint8_t would go into the stream as a character.
    for (const Case& c : cases)
        EXPECT_EQ(AlarmsOf(ReadingWithStatus(c.status1, c.status2)), c.alarms) << int(c.status1) << " " << int(c.status2);
}

TEST(MetaJson, DescribesTheProgramTheUnitAndEachValue)
{
    const QJsonObject meta = Parsed(MetaJson("press4")).object();
    EXPECT_EQ(meta["program"].toString(), "quenmark");
    // Only checked for being there, so that a new version number does not break the test.
    EXPECT_FALSE(meta["version"].toString().isEmpty());
    EXPECT_EQ(meta["unit"].toString(), "press4");
    const QJsonArray values = meta["values"].toArray();
    ASSERT_EQ(values.size(), 7);
    // Whole objects are compared, so an added or renamed key fails here as well as a wrong value.
    EXPECT_EQ(values[0].toObject(),
              (QJsonObject{{"field", "dc_voltage"}, {"name", "DC voltage"}, {"unit", "V"}, {"resolution", 1.0}}));
    EXPECT_EQ(values[1].toObject(),
              (QJsonObject{{"field", "dc_current"}, {"name", "DC current"}, {"unit", "A"}, {"resolution", 0.1}}));
    EXPECT_EQ(values[6]["unit"].toString(), QString::fromUtf8("℃"));
    // A resolution reads as a fraction whatever it is.
    EXPECT_NE(MetaJson("press4").find("\"resolution\":1.0}"), std::string::npos);
    // These two are no lamps of the status bytes, so a consumer can learn their names only from
    // this list.
    EXPECT_EQ(meta["link_alarms"].toArray(), (QJsonArray{"Comm Lost", "No Report"}));
}

TEST(MetaJson, TheLampTableSaysWhichBitLightsEachLamp)
{
    const QJsonDocument meta = Parsed(MetaJson("press4"));
    // Two status bytes of eight bits, one lamp to a bit.
    EXPECT_EQ(meta.object()["lamps"].toArray().size(), 16);
    // Status bytes count from 1 but bits from 0. ALARM is lit by a set bit, the two lamps below by
    // a clear one.
    EXPECT_EQ(Lamp(meta, "ALARM"),
              (QJsonObject{{"name", "ALARM"}, {"status_byte", 1}, {"bit", 1}, {"lit_when", 1}, {"kind", "alarm"}}));
    EXPECT_EQ(Lamp(meta, "F. High"),
              (QJsonObject{{"name", "F. High"}, {"status_byte", 2}, {"bit", 5}, {"lit_when", 0}, {"kind", "alarm"}}));
    EXPECT_EQ(Lamp(meta, "Ready"),
              (QJsonObject{{"name", "Ready"}, {"status_byte", 1}, {"bit", 0}, {"lit_when", 0}, {"kind", "status"}}));
}

// A consumer that lights lamps from the table sees what the readings say.
TEST(MetaJson, EachLampLitAsTheTableSaysIsInTheReadingsAlarmsExactlyWhenItIsAnAlarm)
{
    // Ties MetaJson to ReadingJson: a lamp whose bit, polarity or kind differed between the two
    // would fail here under its name.
    for (const QJsonValue lamp : Parsed(MetaJson("press4")).object()["lamps"].toArray()) {
        // Every lamp dark, then this one's bit turned.
        std::uint8_t status[2] = {0xFD, 0xFF};
        const int bit = lamp["bit"].toInt();
        std::uint8_t& byte = status[lamp["status_byte"].toInt() - 1];
        // For ALARM 0xFD | 0x02 gives 0xFF, for F. High 0xFF & ~0x20 gives 0xDF. The arithmetic is
        // done in int, hence the cast back to a byte.
        byte = static_cast<std::uint8_t>(lamp["lit_when"].toInt() == 1 ? byte | (1 << bit) : byte & ~(1 << bit));
        const QStringList expected = lamp["kind"].toString() == "alarm" ? QStringList{lamp["name"].toString()}
                                                                         : QStringList{};
        EXPECT_EQ(AlarmsOf(ReadingWithStatus(status[0], status[1])), expected) << lamp["name"].toString().toStdString();
    }
}

TEST(AlarmsJson, EachAlarmThatIsNotNormalWithItsStateAndTimes)
{
    // Local time in whatever zone the test runs: the expected texts come from IsoLocalTime too, so
    // no offset is fixed here.
    const std::int64_t t = QDateTime(QDate(2026, 12, 16), QTime(8, 0)).toMSecsSinceEpoch();
    // An alarm's number counts the bits through both status bytes from 0: F. High, bit 5 of the
    // second byte, is 8 + 5 = 13.
    const int fHigh = 13, water1 = 5, ready = 0;
    // The normal one comes first to show that it is left out without disturbing the order of the
    // rest. An alarm that has cleared stays in the list until it is acknowledged.
    const std::deque<AlarmOccurrence> occurrences{
        Occurrence(ready, AlarmState::Normal, t, t + 1),
        Occurrence(fHigh, AlarmState::RaisedUnacknowledged, t + 2000, std::nullopt),
        Occurrence(water1, AlarmState::RaisedAcknowledged, t + 3000, std::nullopt),
        Occurrence(AlarmTracker::CommLost, AlarmState::ClearedUnacknowledged, t + 4000, t + 5000),
    };
    const QJsonArray alarms = Parsed(AlarmsJson(occurrences)).array();
    ASSERT_EQ(alarms.size(), 3);
    const auto when = [](std::int64_t ms) { return QString::fromStdString(IsoLocalTime(ms)); };
    // An alarm still raised has "cleared" as null rather than no such field, so each element has
    // the same four keys.
    EXPECT_EQ(alarms[0].toObject(), (QJsonObject{{"name", "F. High"}, {"state", "raised"}, {"raised", when(t + 2000)},
                                                 {"cleared", QJsonValue::Null}}));
    EXPECT_EQ(alarms[1].toObject(), (QJsonObject{{"name", "Water 1"}, {"state", "acknowledged"},
                                                 {"raised", when(t + 3000)}, {"cleared", QJsonValue::Null}}));
    EXPECT_EQ(alarms[2].toObject(), (QJsonObject{{"name", "Comm Lost"}, {"state", "cleared"},
                                                 {"raised", when(t + 4000)}, {"cleared", when(t + 5000)}}));
}

TEST(AlarmsJson, AllNormalIsAnEmptyArray)
{
    EXPECT_EQ(AlarmsJson({}), "[]");
    // An occurrence that is back to normal gives the same text as none at all: an empty array, not
    // null or an empty message.
    EXPECT_EQ(AlarmsJson({Occurrence(13, AlarmState::Normal, 0, 1)}), "[]");
}
