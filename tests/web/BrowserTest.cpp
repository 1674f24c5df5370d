// A real headless Chromium loads the unit's live page from the web part and
// sees, through the live stream, a value change and an alarm appear; the
// page fits a 360 px wide phone without sideways scrolling.
#include "web/HeadlessBrowser.h"
#include "web/WebFixture.h"

#include <gtest/gtest.h>

namespace {

class LivePage : public WebFixture {
protected:
    std::unique_ptr<HeadlessBrowser> Open()
    {
        const std::string url = "http://127.0.0.1:" + std::to_string(web->port()) + "/";
        return std::make_unique<HeadlessBrowser>(temp.path().toStdString(), url);
    }
};

const QString DcVoltage = QStringLiteral("document.getElementById('value-dc_voltage').textContent");
const QString AlarmRaised = QStringLiteral(
    "Array.from(document.querySelectorAll('#alarms tr.raised td:first-child')).some(e => e.textContent === 'ALARM')");

}  // namespace

TEST_F(LivePage, AValueChangeAndAnAlarmAppearOnThePageAsTheReportsCome)
{
    ASSERT_TRUE(StartWeb({}, false, "[MQTT]\nUnit=press4\n"));
    Feed(ExampleReport());
    auto browser = Open();
    ASSERT_TRUE(browser->connected()) << browser->diagnostics();
    EXPECT_TRUE(browser->waitFor(QStringLiteral("document.getElementById('unit').textContent"), "press4"));
    EXPECT_TRUE(browser->waitFor(DcVoltage, "220"));
    Feed(OtherReport());
    EXPECT_TRUE(browser->waitFor(DcVoltage, "199"));
    EXPECT_EQ(browser->evaluate(AlarmRaised), QJsonValue(false));
    Feed(AlarmReport());
    EXPECT_TRUE(browser->waitFor(AlarmRaised, true));
}

TEST_F(LivePage, OnA360PixelPhoneThePageNeedsNoSidewaysScrolling)
{
    ASSERT_TRUE(StartWeb());
    Feed(ExampleReport());
    auto browser = Open();
    ASSERT_TRUE(browser->connected()) << browser->diagnostics();
    ASSERT_TRUE(browser->emulatePhone(360, 740));
    EXPECT_TRUE(browser->waitFor(DcVoltage, "220"));
    EXPECT_EQ(browser->evaluate(QStringLiteral("window.innerWidth")), QJsonValue(360));
    EXPECT_EQ(browser->evaluate(QStringLiteral("document.documentElement.scrollWidth <= window.innerWidth")),
              QJsonValue(true));
}
