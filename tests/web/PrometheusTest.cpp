// A real Prometheus scrapes a recorder's web part and its query API gives
// back the unit's DC voltage.
#include "web/Prometheus.h"
#include "web/WebFixture.h"

#include <gtest/gtest.h>

namespace {
class PrometheusScrape : public WebFixture {};
}  // namespace

TEST_F(PrometheusScrape, TheRecorderIsScrapedAndTheQueryGivesTheUnitsDcVoltage)
{
    ASSERT_TRUE(StartWeb({}, false, "[MQTT]\nUnit=press4\n"));
    Feed(ExampleReport());
    Prometheus prometheus(temp.path().toStdString(), {"127.0.0.1:" + std::to_string(web->port())});
    const auto volts = prometheus.waitForValue("quenmark_dc_voltage_volts{unit=\"press4\"}");
    ASSERT_TRUE(volts) << prometheus.diagnostics();
    EXPECT_EQ(*volts, "220");
    EXPECT_EQ(prometheus.waitForValue("quenmark_frequency_hertz{unit=\"press4\"}"), "20000");
}
