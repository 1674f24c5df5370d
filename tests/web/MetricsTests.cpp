// /metrics as Prometheus reads it: every series named in base units and
// labelled with the unit, the counters never reset by the operator.
#include "web/WebFixture.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

namespace {

// "name{labels}" -> value, for every sample line.
std::map<std::string, std::string> Samples(const std::string& text)
{
    std::map<std::string, std::string> samples;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // Without a last newline `end` is npos, and the length is then cut to what is left of the
        // text.
        const std::string line = text.substr(start, end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        // The last space, because a label may hold one too: alarm="No Report".
        const std::size_t space = line.rfind(' ');
        samples[line.substr(0, space)] = line.substr(space + 1);
    }
    return samples;
}

class Metrics : public WebFixture {};

}  // namespace

TEST_F(Metrics, TheValuesOfTheLatestReportAreInBaseUnitsLabelledWithTheUnit)
{
    ASSERT_TRUE(StartWeb({}, false, "[MQTT]\nUnit=press4\n"));
    Feed(ExampleReport());
    const auto samples = Samples(BodyOf(Get("/metrics")));
    // Values are compared as text, so their notation is checked too. The same report reads 50.0
    // and 20.0 under /api; here the setting is a ratio, 0.5, and the frequency is in hertz, 20000.
    const std::pair<const char*, std::string> expected[] = {
        {"quenmark_dc_voltage_volts{unit=\"press4\"}", "220"},
        {"quenmark_dc_current_amperes{unit=\"press4\"}", "4.5"},
        {"quenmark_hf_current_amperes{unit=\"press4\"}", "12.3"},
        {"quenmark_output_setting_ratio{unit=\"press4\"}", "0.5"},
        {"quenmark_frequency_hertz{unit=\"press4\"}", "20000"},
        {"quenmark_temperature_celsius{unit=\"press4\",sensor=\"1\"}", "35"},
        {"quenmark_temperature_celsius{unit=\"press4\",sensor=\"2\"}", "40"},
        {"quenmark_lamp_on{unit=\"press4\",lamp=\"ALARM\"}", "0"},
        {"quenmark_alarm_state{unit=\"press4\",alarm=\"ALARM\"}", "0"},
        {"quenmark_alarm_state{unit=\"press4\",alarm=\"No Report\"}", "0"},
        {"quenmark_reports_total{unit=\"press4\"}", "1"},
        {"quenmark_ng_total{unit=\"press4\"}", "0"},
        {"quenmark_port_open{unit=\"press4\"}", "0"},
        {"quenmark_silent{unit=\"press4\"}", "0"},
        {"quenmark_last_report_timestamp_seconds{unit=\"press4\"}",
         std::to_string(core->NowMilliseconds() / 1000)},
    };
    for (const auto& [series, value] : expected) {
        const auto it = samples.find(series);
        // Stops the test here, as the next line would dereference the end iterator.
        ASSERT_NE(it, samples.end()) << series;
        EXPECT_EQ(it->second, value) << series;
    }
    // Goes over all the samples, so a series missing from the list above still has to carry the
    // unit.
    for (const auto& [series, value] : samples)
        EXPECT_NE(series.find("unit=\"press4\""), std::string::npos) << series;
}

// Walks one alarm through raised (1), acknowledged (2) and gone (0), then raises it again and lets
// it go without an acknowledgement, which gives 3.
TEST_F(Metrics, AnAlarmStateGoesThroughItsFourNumbers)
{
    ASSERT_TRUE(StartWeb());
    // Fetches the page anew at each call. A missing series gives an empty string, which fails the
    // comparison.
    const auto state = [this] { return Samples(BodyOf(Get("/metrics")))["quenmark_alarm_state{unit=\"quenmark\",alarm=\"ALARM\"}"]; };
    const std::string lit = AlarmReport(), dark = ExampleReport();
    Feed(lit);
    EXPECT_EQ(state(), "1");
    alarms->acknowledgeAll();
    EXPECT_EQ(state(), "2");
    // Time moves only when the test moves it.
    clock.now = clock.now.addSecs(2);
    Feed(dark);
    EXPECT_EQ(state(), "0");
    clock.now = clock.now.addSecs(2);
    Feed(lit);
    clock.now = clock.now.addSecs(2);
    // The same dark report gave 0 before; the difference is that nobody acknowledged this second
    // alarm.
    Feed(dark);
    EXPECT_EQ(state(), "3");
}

TEST_F(Metrics, TheCountersCountFromTheStartAndTheResetButtonLeavesThemAlone)
{
    ASSERT_TRUE(StartWeb());
    Feed(ExampleReport());
    Feed("2200451230500020003504\n");  // too short: a broken line
    Feed(OtherReport());
    core->ResetCounters();
    const auto samples = Samples(BodyOf(Get("/metrics")));
    // Three lines were fed: the two whole ones count as reports and the short one only as NG. Both
    // numbers are read after ResetCounters(), so a reset that reached them would show 0.
    EXPECT_EQ(samples.at("quenmark_reports_total{unit=\"quenmark\"}"), "2");
    EXPECT_EQ(samples.at("quenmark_ng_total{unit=\"quenmark\"}"), "1");
}

// The second argument of StartWeb asks for a store, which the other tests here do without.
TEST_F(Metrics, WithAStoreItsPendingRowsAreTold)
{
    ASSERT_TRUE(StartWeb({}, true));
    Feed(ExampleReport());
    Feed(OtherReport());
    core->Tick();  // as the web part's own second would
    EXPECT_EQ(Samples(BodyOf(Get("/metrics")))["quenmark_store_pending_rows{unit=\"quenmark\"}"], "2");
    WriteStore();
    Feed(ExampleReport());
    // 1 and not 3: the two rows written by WriteStore() are no longer pending, only the new one
    // is.
    EXPECT_EQ(Samples(BodyOf(Get("/metrics")))["quenmark_store_pending_rows{unit=\"quenmark\"}"], "1");
}
