/*
 * Runs a Prometheus process on a configuration written for the test and reads values back over
 * HTTP. The constructor writes the file, picks a port and launches the server without waiting for
 * it to be ready; waitForValue() covers that time by asking again until a sample is there. The
 * destructor asks the process to end and gives it ten seconds.
 */
#include "web/Prometheus.h"

#include "publish/Broker.h"
#include "web/HttpProbe.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

Prometheus::Prometheus(const std::string& folder, const std::vector<std::string>& targets)
{
    std::ofstream config(folder + "/prometheus.yml");
    // The timeout stays below the interval, as Prometheus refuses a configuration where it is
    // longer.
    config << "global:\n  scrape_interval: 1s\n  scrape_timeout: 900ms\nscrape_configs:\n"
              "  - job_name: quenmark\n    static_configs:\n      - targets: [";
    for (std::size_t i = 0; i < targets.size(); ++i)
        config << (i ? ", " : "") << '"' << targets[i] << '"';
    config << "]\n";
    // Flushes the file before the server starts and reads it.
    config.close();
    port_ = FreeLoopbackPort();
    process_ = std::make_unique<ChildProcess>(ChildProcess::Launch{
        "/usr/bin/prometheus",
        {"--config.file=" + folder + "/prometheus.yml", "--storage.tsdb.path=" + folder + "/tsdb",
         "--web.listen-address=127.0.0.1:" + std::to_string(port_), "--log.level=warn"},
        folder});
}

Prometheus::~Prometheus()
{
    process_->signal(SIGTERM);
    process_->waitForExit(std::chrono::seconds(10));
}

std::optional<std::string> Prometheus::waitForValue(const std::string& query)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Also ends when the process has died, so that a failed start does not cost the whole minute.
    while (std::chrono::steady_clock::now() < deadline && process_->running()) {
        process_->collect();
        // The query holds braces, quotes and an equals sign, which cannot stand as they are in a
        // URL.
        const std::string answer = HttpGet(port_, "/api/v1/query?query=" + UrlEncoded(query));
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(BodyOf(answer))).object();
        const QJsonArray result = body.value("data").toObject().value("result").toArray();
        // Empty while the server is not up yet or has not scraped the series. A sample is a pair
        // of time and text, such as [1700000000, "220"], so the value is at index 1.
        if (!result.isEmpty())
            return result.at(0).toObject().value("value").toArray().at(1).toString().toStdString();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return std::nullopt;
}

std::string Prometheus::diagnostics() const
{
    return process_->errors();
}

std::string UrlEncoded(const std::string& text)
{
    std::string encoded;
    // Unsigned, because isalnum() is undefined for negative values, which bytes from 0x80 up could
    // be as plain char.
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
            continue;
        }
        // Room for the percent sign, two digits and the null: '{' becomes %7B.
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        encoded += escaped;
    }
    return encoded;
}
