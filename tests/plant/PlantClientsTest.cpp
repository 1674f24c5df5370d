// The plant overview with real clients: a headless Chromium on its page
// sees a unit's value change and its alarm appear once the unit publishes
// them, and a real Prometheus scrapes its /metrics.
#include "UnitClient.h"
#include "WaitUntil.h"
#include "publish/Broker.h"
#include "publish/PublishJson.h"
#include "publish/PublishMeta.h"
#include "store/StoreReader.h"
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"
#include "web/HeadlessBrowser.h"
#include "web/HttpProbe.h"
#include "web/Prometheus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Only the voltage and the number differ between two readings, so a change on the page comes from
// the voltage. The time follows the number in steps of 100 ms, which keeps a later reading later.
std::string ReadingWith(double dcVoltage, std::int64_t seq)
{
    StoredReading row;
    row.seq = seq;
    row.timeMs = 1'766'000'000'000 + seq * 100;
    row.values = {dcVoltage, 2.0, 3.0, 50.0, 20.0, 30.0, 31.0};
    row.status1 = row.status2 = 0xFF;
    return ReadingJson(row);
}

// The `|| {}` stands in for an element that is not on the page yet, and the last `|| ''` turns its
// missing text into an empty string. The expression can therefore be evaluated again and again
// while the page is still filling, without a script error.
const QString DcVoltage = QStringLiteral(
    "(document.querySelector('[data-unit=\"press\"] tr[data-field=\"dc_voltage\"] td.v') || {}).textContent || ''");
const QString Alarms =
    QStringLiteral("(document.querySelector('[data-unit=\"press\"] .alarms') || {}).textContent || ''");

class PlantClients : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(broker.start()) << broker.diagnostics();
        const std::string settings = folder.Path() + "/plant.ini";
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the program that reads it is launched.
        std::ofstream(settings) << "[MQTT]\nHost=127.0.0.1\nPort=" << broker.port()
                                << "\n[Web]\nListen=127.0.0.1:" << webPort << "\n";
        plant = std::make_unique<ChildProcess>(
            ChildProcess::Launch{.program = QUENMARK_PLANT, .arguments = {"--settings", settings}});
        ASSERT_TRUE(unit.waitForConnections(1));
        // Status, meta and alarms are published as retained, so the overview receives them even if
        // it subscribes after this point.
        unit.publish("status", "online", true);
        unit.publish("meta", MetaJson("press"), true);
        unit.publish("alarms", "[]", true);
        // Readings are not kept by the broker: the overview must have
        // subscribed (it has the retained status) before one is sent.
        ASSERT_TRUE(WaitUntil([&] {
            return BodyOf(HttpGet(webPort, "/api/units")).find("\"unit\":\"press\"") != std::string::npos;
        })) << plant->errors();
    }

    TemporaryFolder folder;
    TemporaryFolder brokerFolder;
    // Members are built in this order and destroyed in reverse. The broker needs its folder first
    // and the unit needs the broker's port; at the end the unit and the plant program go before
    // the broker, and the folders go last.
    Broker broker{brokerFolder.Path(), {}};
    // Chosen once for each test, written into the settings as the listening address and used again
    // for every request to the page.
    const int webPort = FreeLoopbackPort();
    std::unique_ptr<ChildProcess> plant;
    UnitClient unit{broker.port(), "press"};
};

} // namespace

TEST_F(PlantClients, ABrowserSeesAValueChangeAndAnAlarmAppear)
{
    unit.publish("reading", ReadingWith(220, 1), false);
    HeadlessBrowser browser(folder.Path(), "http://127.0.0.1:" + std::to_string(webPort) + "/");
    ASSERT_TRUE(browser.connected()) << browser.diagnostics();
    ASSERT_TRUE(browser.waitFor(DcVoltage, QStringLiteral("220 V"))) << browser.diagnostics();
    // The empty alarm list from SetUp must show as no text at all. This is the state from which
    // the alarm below appears.
    EXPECT_EQ(browser.evaluate(Alarms), QJsonValue(QString()));

    // The time runs from before the first of the two messages until both the value and the alarm
    // are on the page. It is printed as a measurement, and no limit is set on it.
    const auto published = std::chrono::steady_clock::now();
    unit.publish("reading", ReadingWith(199, 2), false);
    unit.publish("alarms", R"([{"name":"F. High","state":"raised","raised":"2026-12-16T03:00:00.000+00:00","cleared":null}])",
                 true);
    ASSERT_TRUE(browser.waitFor(DcVoltage, QStringLiteral("199 V"))) << browser.diagnostics();
    ASSERT_TRUE(browser.waitFor(Alarms, QStringLiteral("1 unacknowledged: F. High"))) << browser.diagnostics();
    const auto shown = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - published);
    std::printf("plant_page_publish_to_browser_ms=%lld\n", static_cast<long long>(shown.count()));
    // The class is compared whole, so the tile must be marked as being in alarm and carry no
    // further mark.
    EXPECT_EQ(browser.evaluate(QStringLiteral("document.querySelector('[data-unit=\"press\"]').className")),
              QJsonValue(QStringLiteral("tile alarm")));
}

TEST_F(PlantClients, PrometheusScrapesEveryUnitsSeries)
{
    // The reading is not retained, but SetUp has waited until the overview knows the unit. It can
    // thus be sent before Prometheus starts, and the overview has it ready for the scrapes.
    unit.publish("reading", ReadingWith(230, 1), false);
    Prometheus prometheus(folder.Path(), {"127.0.0.1:" + std::to_string(webPort)});
    EXPECT_EQ(prometheus.waitForValue("quenmark_dc_voltage_volts{unit=\"press\"}"), "230") << prometheus.diagnostics();
    // The 1 comes from the retained "online" that SetUp published, not from the reading.
    EXPECT_EQ(prometheus.waitForValue("quenmark_unit_online{unit=\"press\"}"), "1") << prometheus.diagnostics();
}
