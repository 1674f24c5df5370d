// The real plant overview in front of a real mosquitto with three real
// headless recorders and their simulators behind it: every unit gets its
// tile with its values, a killed recorder's tile goes offline through its
// last will and comes first, and /metrics gives every unit's series. The
// overview talks to the broker only.
#include "MonitorFolder.h"
#include "MonitorRun.h"
#include "publish/Broker.h"
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"
#include "WaitUntil.h"
#include "web/HttpProbe.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A body that is not a JSON array, an empty one included, gives an empty array, so a poll during
// start-up fails its size check and is repeated.
QJsonArray Units(int port)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(BodyOf(HttpGet(port, "/api/units")))).array();
}

// Values keep the order of the answer, so front() belongs to the unit listed first. A missing
// field, or one that is not a string, becomes an empty string.
std::vector<std::string> Field(const QJsonArray& units, const char* field)
{
    std::vector<std::string> values;
    for (const QJsonValue& unit : units)
        values.push_back(unit.toObject().value(field).toString().toStdString());
    return values;
}

// The run is built from the folder, so the folder is declared first and destroyed last. Both are
// held by pointer and stay at their addresses when the vector of recorders grows.
struct Recorder {
    std::unique_ptr<MonitorFolder> folder;
    std::unique_ptr<MonitorRun> run;
};

// Uses EXPECT, since gtest's ASSERT macros need a function that returns void. A recorder that
// fails to start is noted here, and the test goes on to its own wait.
Recorder StartRecorder(const std::string& unit, int brokerPort)
{
    Recorder recorder{std::make_unique<MonitorFolder>(QUENMARK_EXECUTABLE), nullptr};
    recorder.folder->writeSettings(recorder.folder->settingsText({}) + "[Alarm]\nSilenceSeconds=0\n[MQTT]\nHost=127.0.0.1\nPort="
                                   + std::to_string(brokerPort) + "\nUnit=" + unit + "\nKeepAlive=5\n");
    recorder.run = std::make_unique<MonitorRun>(*recorder.folder);
    // 100000 reports 100 ms apart last 10000 s, far longer than the 30 s limit of each wait, so
    // the simulator does not run out during the test.
    EXPECT_TRUE(recorder.run->startSimulator({"--count", "100000", "--interval-ms", "100"})) << recorder.run->diagnostics();
    EXPECT_TRUE(recorder.run->startMonitor({}, MonitorRun::Mode::Headless)) << recorder.run->diagnostics();
    return recorder;
}

} // namespace

// Locals are destroyed in reverse order: the overview goes first, then the recorders, then the
// broker that they talk to, and its folder last.
TEST(PlantEndToEnd, EveryUnitHasItsTileAndAKilledRecorderGoesOfflineFirst)
{
    TemporaryFolder brokerFolder;
    Broker broker(brokerFolder.Path(), {});
    // Must come before the first use of port(): a first start that fails moves the broker to
    // another port.
    ASSERT_TRUE(broker.start()) << broker.diagnostics();
    std::vector<Recorder> recorders;
    for (const char* unit : {"press1", "press2", "press3"})
        recorders.push_back(StartRecorder(unit, broker.port()));

    TemporaryFolder plantFolder;
    const int webPort = FreeLoopbackPort();
    const std::string settings = plantFolder.Path() + "/plant.ini";
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the overview is launched.
    std::ofstream(settings) << "[MQTT]\nHost=127.0.0.1\nPort=" << broker.port() << "\n[Web]\nListen=127.0.0.1:" << webPort
                            << "\n";
    ChildProcess plant({.program = QUENMARK_PLANT, .arguments = {"--settings", settings}});
    // A unit can be recording before its first reading has come in. The wait asks for both,
    // because the checks of /metrics below need the values.
    ASSERT_TRUE(WaitUntil([&] {
        const QJsonArray units = Units(webPort);
        return units.size() == 3 && Field(units, "state") == std::vector<std::string>(3, "recording")
               && std::all_of(units.begin(), units.end(), [](const QJsonValue& unit) {
                      return unit.toObject().value("reading").toObject().contains("dc_voltage");
                  });
    })) << BodyOf(HttpGet(webPort, "/api/units")) << plant.errors();
    EXPECT_EQ(Field(Units(webPort), "unit"), (std::vector<std::string>{"press1", "press2", "press3"}));

    const std::string metrics = BodyOf(HttpGet(webPort, "/metrics"));
    for (const char* unit : {"press1", "press2", "press3"}) {
        // The space after the brace ends the series name, so a value has to follow; which value is
        // left open, as the simulator decides it.
        EXPECT_NE(metrics.find("quenmark_dc_voltage_volts{unit=\"" + std::string(unit) + "\"} "), std::string::npos)
            << metrics;
        EXPECT_NE(metrics.find("quenmark_unit_online{unit=\"" + std::string(unit) + "\"} 1"), std::string::npos);
    }
    EXPECT_EQ(metrics.find("# TYPE quenmark_dc_voltage_volts"), metrics.rfind("# TYPE quenmark_dc_voltage_volts"))
        << "each family described once";
    EXPECT_EQ(metrics.find("quenmark_reports_total"), std::string::npos) << "a recorder's counters are not published";

    // SIGKILL gives press2 no chance to send a goodbye, so its offline status can only come from
    // the will that the broker holds.
    recorders[1].run->monitor().signal(SIGKILL);
    ASSERT_TRUE(WaitUntil([&] { return Field(Units(webPort), "state").front() == "offline"; }))
        << BodyOf(HttpGet(webPort, "/api/units"));
    const QJsonArray units = Units(webPort);
    EXPECT_EQ(Field(units, "unit").front(), "press2") << "the worst first";
    EXPECT_EQ(Field(units, "status").front(), "offline") << "through its last will";
    EXPECT_EQ(BodyOf(HttpGet(webPort, "/")).find("<title>Quenmark plant</title>") != std::string::npos, true);
    EXPECT_EQ(StatusOf(HttpGet(webPort, "/../../etc/passwd")), 404);

    // The exit code must be 0, so the overview has to handle SIGTERM and end by itself within 10
    // s.
    plant.signal(SIGTERM);
    EXPECT_EQ(plant.waitForExit(10s), 0) << plant.errors();
}
