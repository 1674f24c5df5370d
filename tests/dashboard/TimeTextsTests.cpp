// The moments a list writes every second, kept: the same texts as written
// afresh, the date in front from midnight on, and a new zone of the system
// within a minute.
#include "dashboard/TimeTexts.h"

#include <QDate>
#include <gtest/gtest.h>

#include <ctime>

namespace {

// The process's zone for one test, back as it was afterwards.
class ZoneOfTheSystem {
public:
    explicit ZoneOfTheSystem(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), was_(qgetenv("TZ"))
    {
        use(zone);
    }
    ~ZoneOfTheSystem()
    {
        if (had_)
            qputenv("TZ", was_);
        else
            qunsetenv("TZ");
        tzset();
    }
    static void use(const char* zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

private:
    bool had_;
    QByteArray was_;
};

constexpr qint64 Minute = 60'000;

} // namespace

TEST(MomentTexts, AreWrittenAsAfreshAndGainTheirDateAtMidnight)
{
    const ZoneOfTheSystem zone("UTC");
    const qint64 midnight = QDate(2026, 12, 18).startOfDay().toMSecsSinceEpoch();
    const qint64 raised = midnight - 60 * Minute;
    MomentTexts moments;
    for (const qint64 now : {midnight - 30 * Minute, midnight - 1000, midnight, midnight + 1000})
        EXPECT_EQ(moments.text(raised, now), MomentText(raised, now)) << now - midnight;
    EXPECT_EQ(moments.text(raised, midnight - 1000), QStringLiteral("23:00:00"));
    EXPECT_EQ(moments.text(raised, midnight), QStringLiteral("2026/12/17 23:00:00"));
}

TEST(MomentTexts, AreKeptForAMinuteAndThenShowTheSystemsNewZone)
{
    const ZoneOfTheSystem zone("UTC");
    const qint64 raised = QDate(2026, 12, 18).startOfDay().toMSecsSinceEpoch() + 8 * 60 * Minute;
    MomentTexts moments;
    EXPECT_EQ(moments.text(raised, raised + Minute), QStringLiteral("08:00:00"));
    ZoneOfTheSystem::use("JST-9");
    EXPECT_EQ(moments.text(raised, raised + 2 * Minute - 1), QStringLiteral("08:00:00")) << "kept";
    EXPECT_EQ(moments.text(raised, raised + 2 * Minute), QStringLiteral("17:00:00"));
}
