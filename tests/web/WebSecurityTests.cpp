// The web part is safe by default and bounded: what it refuses to start
// with, what it refuses to answer, and the clients it does not let hold it.
#include "web/HttpServer.h"
#include "web/WebConfig.h"
#include "web/WebFixture.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class WebSecurity : public WebFixture {
protected:
    // A password file and, when `tls`, a certificate in the test's folder;
    // the [Web] keys naming them (without Listen).
    std::string Credentials(bool tls)
    {
        temp.write(QStringLiteral("web.password"), "s3cret\n");
        std::string keys = "User=viewer\nPasswordFile=" + temp.fileStd(QStringLiteral("web.password")) + "\n";
        if (tls) {
            EXPECT_TRUE(MakeCertificate(temp.path().toStdString()));
            keys += "CertFile=" + temp.fileStd(QStringLiteral("cert.pem")) + "\nKeyFile="
                    + temp.fileStd(QStringLiteral("key.pem")) + "\n";
        }
        return keys;
    }
};

}  // namespace

TEST_F(WebSecurity, ListeningBeyondLoopbackWithoutAPasswordDoesNotStartAndSaysWhyWhileRecordingGoesOn)
{
    EXPECT_FALSE(StartWeb("Listen=0.0.0.0:0\n"));
    const QString told = QStringLiteral("The web part does not start: [Web] User and PasswordFile are needed to "
                                        "listen on 0.0.0.0:0; recording goes on");
    EXPECT_TRUE(log.notices.contains(QStringLiteral("problem: ") + told)) << log.notices.join('\n').toStdString();
    // The history keeps a record's first hundred bytes.
    EXPECT_TRUE(HistoryTexts().contains(told.left(100))) << HistoryTexts().join('\n').toStdString();
    Feed(ExampleReport());
    EXPECT_EQ(core->ReceivedCount(), 1);
}

TEST_F(WebSecurity, ListeningBeyondLoopbackWithAPasswordButNoTlsDoesNotStart)
{
    EXPECT_FALSE(StartWeb("Listen=0.0.0.0:0\n" + Credentials(false)));
    EXPECT_TRUE(log.notices.filter(QStringLiteral("[Web] CertFile and KeyFile are needed")).size() == 1)
        << log.notices.join('\n').toStdString();
}

TEST_F(WebSecurity, ListeningBeyondLoopbackWithPasswordAndTlsServesOnlyOverTlsAndOnlyWithThePassword)
{
    ASSERT_TRUE(StartWeb("Listen=0.0.0.0:0\n" + Credentials(true)));
    const std::string url = "https://127.0.0.1:" + std::to_string(web->port()) + "/api/meta";
    const std::string curl = "curl -s -o /dev/null -w '%{http_code}' --max-time 10 --cacert '"
                             + temp.fileStd(QStringLiteral("cert.pem")) + "' ";
    const auto status = [](const std::string& command) {
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[64];
            while (fgets(buffer, sizeof buffer, pipe))
                output += buffer;
            pclose(pipe);
        }
        return output;
    };
    EXPECT_EQ(status(curl + "-u viewer:s3cret " + url), "200");
    EXPECT_EQ(status(curl + "-u viewer:wrong " + url), "401");
    EXPECT_EQ(status(curl + url), "401");
    // Plain HTTP on the TLS port gets no answer.
    EXPECT_EQ(StatusOf(Get("/api/meta", "Authorization: Basic dmlld2VyOnMzY3JldA==\r\n")), 0);
}

TEST_F(WebSecurity, AWrongOrMissingPasswordIsRefusedAndTheRightOneLetIn)
{
    ASSERT_TRUE(StartWeb("Listen=127.0.0.1:0\n" + Credentials(false)));
    struct Case {
        const char* authorization;
        int status;
    } cases[] = {
        {"", 401},
        {"Authorization: Basic dmlld2VyOndyb25n\r\n", 401},     // viewer:wrong
        {"Authorization: Basic b3RoZXI6czNjcmV0\r\n", 401},     // other:s3cret
        {"Authorization: Basic dmlld2VyOnMzY3JldHg=\r\n", 401}, // viewer:s3cretx
        {"Authorization: Basic dmlld2VyOnMzY3JldA==\r\n", 200}, // viewer:s3cret
    };
    for (const Case& c : cases) {
        const std::string answer = Get("/metrics", c.authorization);
        EXPECT_EQ(StatusOf(answer), c.status) << c.authorization;
        if (c.status == 401) {
            EXPECT_NE(answer.find("WWW-Authenticate: Basic"), std::string::npos);
        }
    }
}

TEST_F(WebSecurity, APathOutsideTheFixedListFindsNothing)
{
    ASSERT_TRUE(StartWeb());
    for (const char* path : {"/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/api/../../etc/passwd",
                             "//etc/passwd", "/metrics/../../etc/passwd", "/api/reading/x"}) {
        const std::string answer = Get(path);
        EXPECT_EQ(StatusOf(answer), 404) << path;
        EXPECT_EQ(answer.find("root:"), std::string::npos) << path;
    }
}

TEST_F(WebSecurity, OnlyGetAndHeadAreAnswered)
{
    ASSERT_TRUE(StartWeb());
    for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
        HttpProbe probe(web->port());
        probe.send(std::string(method) + " /api/reading HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        const std::string answer = probe.readToEnd();
        EXPECT_EQ(StatusOf(answer), 405) << method;
        EXPECT_NE(answer.find("Allow: GET, HEAD"), std::string::npos) << method;
    }
    HttpProbe head(web->port());
    head.send("HEAD /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const std::string answer = head.readToEnd();
    EXPECT_EQ(StatusOf(answer), 200);
    EXPECT_EQ(BodyOf(answer), "");
}

TEST_F(WebSecurity, ARequestBeyondItsSizeLimitIsRefused)
{
    ASSERT_TRUE(StartWeb());
    const std::string answer = Get("/metrics", "X-Filler: " + std::string(64 * 1024, 'a') + "\r\n");
    EXPECT_NE(StatusOf(answer), 200);
}

TEST_F(WebSecurity, OfSixtyFiveConnectionsTheSixtyFifthIsServedOnlyOnceAnotherHasGone)
{
    ASSERT_TRUE(StartWeb());
    std::vector<std::unique_ptr<HttpProbe>> held;
    for (int i = 0; i < 64; ++i) {
        held.push_back(std::make_unique<HttpProbe>(web->port()));
        ASSERT_TRUE(held.back()->connected());
    }
    // Each held one has been taken in: it is answered.
    for (auto& probe : held) {
        probe->send("GET /api/meta HTTP/1.1\r\nHost: x\r\n\r\n");
        ASSERT_TRUE(probe->readUntil("\"program\"")) << "a held connection is not served";
    }
    // The sixty-fifth waits, unread, until one of the others goes.
    HttpProbe extra(web->port());
    extra.send("GET /api/meta HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_FALSE(extra.readUntil("HTTP/1.1", 300ms));
    held.pop_back();
    EXPECT_TRUE(extra.readUntil("\"program\""));
}

TEST(WebServerLimits, AClientSendingOneByteASecondIsDroppedWhileOthersAreServed)
{
    WebSettings settings;
    settings.Listen = "127.0.0.1:0";
    const auto config = std::get<WebConfig>(WebConfigFor(settings));
    std::string error;
    HttpServer::Limits limits;
    limits.requestSeconds = 2;
    auto server = HttpServer::start(config, [](const WebRequest&) { return WebReply::Text(200, "ok"); }, error, limits);
    ASSERT_TRUE(server) << error;

    HttpProbe slow(server->port());
    const std::string request = "GET /metrics HTTP/1.1\r\nHost: localhost\r\nX-Slow: aaaaaaaaaaaaaaaaaaaa\r\n\r\n";
    bool dropped = false;
    std::size_t sent = 0;
    for (; sent < request.size() && !dropped; ++sent) {
        dropped = !slow.send(request.substr(sent, 1)) || slow.closedByServer(1s);
        EXPECT_EQ(StatusOf(HttpGet(server->port(), "/other")), 200) << "others wait behind the slow client";
    }
    EXPECT_TRUE(dropped);
    EXPECT_LT(sent, request.size());
}
