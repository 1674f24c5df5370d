// The client's tries against real brokers, absent, refusing and started
// late, with and without TLS: what each try that failed is said to be, the
// pace of the next ones, and that the tries go on whatever the first said.
#include "publish/Broker.h"
#include "publish/ClientTries.h"
#include "publish/MqttClient.h"
#include "publish/StandInPort.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <thread>

namespace {

using Kind = MqttClient::TryFailure::Kind;
constexpr std::chrono::milliseconds Step{10};

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// What the client finds where it looks for its broker.
enum class Setting { Absent, NameNotResolved, Silent, Closing, WrongPassword, StrangeAuthority };

struct TryCase {
    const char* name;
    Setting setting;
    Kind kind;
    const char* reason;
    std::vector<int> steps;  // the waits after the first tries, in steps
};

class FailedTries : public ::testing::TestWithParam<TryCase> {};

} // namespace

TEST_P(FailedTries, AreToldWithTheirReasonAndPacedAndGoOn)
{
    const TryCase& c = GetParam();
    TemporaryFolder folder, strangerFolder;
    const bool password = c.setting == Setting::WrongPassword;
    const bool tls = c.setting == Setting::StrangeAuthority || c.setting == Setting::Closing;
    Broker broker(folder.Path(), {.user = password ? "press" : "", .password = "right horse", .tls = tls});
    if (c.setting == Setting::WrongPassword || tls) {
        ASSERT_TRUE(broker.start()) << broker.diagnostics();
    }
    // Every stand-in holds its port, so none can be another's.
    const StandInPort absent(StandInPort::Answer::Refusal), silent(StandInPort::Answer::Silence),
        closing(StandInPort::Answer::Close);
    const int port = c.setting == Setting::Absent    ? absent.port()
                     : c.setting == Setting::Silent  ? silent.port()
                     : c.setting == Setting::Closing ? closing.port()
                     : tls                           ? broker.tlsPort()
                                                     : broker.port();
    MqttClient::Options options =
        TryOptions(c.setting == Setting::NameNotResolved ? "broker..plant" : "127.0.0.1", port, Step);
    if (password) {
        options.user = "press";
        options.password = "battery staple";
    }
    // Another authority than the one that signed the broker's certificate.
    const Broker stranger(strangerFolder.Path(), {.tls = tls});
    if (tls)
        options.caFile = stranger.caFile();

    ClientTries tries;
    MqttClient client;
    ASSERT_EQ(client.start(options, tries), "");
    ASSERT_TRUE(tries.waitForFailures(c.steps.size())) << tries.failures().size();
    client.stop();
    const auto failures = tries.failures();
    for (std::size_t k = 0; k < c.steps.size(); ++k) {
        EXPECT_EQ(failures[k].kind, c.kind) << k;
        EXPECT_EQ(failures[k].reason, c.reason) << k;
        EXPECT_EQ(failures[k].nextTry, Step * c.steps[k]) << k;
    }
    EXPECT_EQ(tries.connections(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Client, FailedTries,
    ::testing::Values(TryCase{"Absent", Setting::Absent, Kind::Unreachable, "Connection refused", {1, 2, 3, 4}},
                      TryCase{"NameNotResolved", Setting::NameNotResolved, Kind::Unreachable,
                              "Name or service not known", {1, 2, 3}},
                      TryCase{"Silent", Setting::Silent, Kind::Unreachable, "no answer in time", {1, 2, 3}},
                      TryCase{"ClosingWithTls", Setting::Closing, Kind::Unreachable, "connection closed by the broker",
                              {1, 2, 3}},
                      TryCase{"WrongPassword", Setting::WrongPassword, Kind::Refused, "not authorised",
                              {10, 10, 10}},
                      TryCase{"StrangeAuthority", Setting::StrangeAuthority, Kind::TlsRefused,
                              "certificate verify failed", {10, 10, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

class LateBroker : public ::testing::TestWithParam<bool> {};

TEST_P(LateBroker, IsReachedByTheTriesThatGoOnAndTheLostConnectionIsTriedAgainSoon)
{
    const bool tls = GetParam();
    TemporaryFolder folder;
    Broker broker(folder.Path(), {.tls = tls});
    MqttClient::Options options = TryOptions("127.0.0.1", tls ? broker.tlsPort() : broker.port(), Step);
    if (tls)
        options.caFile = broker.caFile();
    ClientTries tries;
    MqttClient client;
    ASSERT_EQ(client.start(options, tries), "");
    ASSERT_TRUE(tries.waitForFailures(3));
    ASSERT_TRUE(broker.start()) << broker.diagnostics();
    ASSERT_TRUE(tries.waitForConnections(1)) << tries.failures().size();

    const std::size_t failedBefore = tries.failures().size();
    broker.stop();
    ASSERT_TRUE(tries.waitForFailures(failedBefore + 2));
    // From the shortest wait again after a connection that was accepted.
    EXPECT_EQ(tries.failures()[failedBefore].nextTry, Step * 2);
    ASSERT_TRUE(broker.start()) << broker.diagnostics();
    ASSERT_TRUE(tries.waitForConnections(2)) << tries.failures().size();
    client.stop();
}

INSTANTIATE_TEST_SUITE_P(Client, LateBroker, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tls" : "Plain"; });

TEST(MqttClient, WithTlsABrokerThatIsNotThereCostsNoMoreThanWithout)
{
    // Process time over the same stretch of tries, without and with TLS: a
    // client that spins while it waits for a handshake takes a whole core.
    TemporaryFolder folder;
    const Broker absent(folder.Path(), {.tls = true});
    const auto cpuSecondsOfTries = [&](bool tls) {
        MqttClient::Options options = TryOptions("127.0.0.1", tls ? absent.tlsPort() : absent.port(), Step);
        if (tls)
            options.caFile = absent.caFile();
        ClientTries tries;
        MqttClient client;
        const double before = ProcessCpuSeconds();
        EXPECT_EQ(client.start(options, tries), "");
        EXPECT_TRUE(tries.waitForFailures(12));  // 10 steps each, after the first nine
        const double spent = ProcessCpuSeconds() - before;
        client.stop();
        return spent;
    };
    const double plain = cpuSecondsOfTries(false);
    const double tls = cpuSecondsOfTries(true);
    const double stretch = (1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 10) * std::chrono::duration<double>(Step).count();
    EXPECT_LT(tls, plain + 0.2 * stretch) << "without TLS " << plain << " s, with TLS " << tls << " s of "
                                          << stretch << " s";
}
