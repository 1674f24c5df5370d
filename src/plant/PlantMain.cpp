// quenmark-plant: one page for every unit of a plant, from the plant's MQTT
// broker alone; it never talks to a recorder. It reads the same [MQTT] and
// [Web] keys as the recorder from the settings file it is given, and runs
// until SIGTERM, SIGINT or SIGHUP.
#include "cli/CommandOptions.h"
#include "plant/PlantFeed.h"
#include "plant/PlantJson.h"
#include "plant/PlantMetrics.h"
#include "plant/PlantPage.h"
#include "publish/PublishConfig.h"
#include "settings/IniFile.h"
#include "web/HttpServer.h"
#include "web/WebConfig.h"

#include <QDateTime>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* Program = "quenmark-plant";
constexpr int Stopped = 0, Unusable = 2;
constexpr const char* UsageLine = "Usage: quenmark-plant --settings PATH\n";
constexpr const char* HelpBody =
    "Serves one page with a tile per unit of a plant: every unit that publishes to the\n"
    "broker of the settings file's [MQTT] section, worst first. Listens where [Web] Listen\n"
    "says, with the same keys as the recorder's web part (beyond loopback only with User,\n"
    "PasswordFile, CertFile and KeyFile).\n"
    "\n"
    "  /              the page\n"
    "  /api/units     every unit, worst first (JSON)\n"
    "  /metrics       every unit's figures (Prometheus text format)\n"
    "\n"
    "  --settings PATH   the settings file\n"
    "  -h, --help        this text\n"
    "  --version         the version and licence\n"
    "\n"
    "Exit status: 0 stopped by a signal, 2 the settings cannot be used, 64 bad options.\n";

// Also the feed's Tell, so it is called from the MQTT client's thread as well as from main's; one
// fprintf per message keeps each line whole.
void Say(const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", Program, text.c_str());
    std::fflush(stderr);
}

// Each request works on its own copy of the units, taken under the feed's lock, so writing the
// reply does not hold up arriving messages.
WebReply Answer(const PlantFeed& feed, const WebRequest& request)
{
    if (request.path == "/")
        return {.contentType = "text/html; charset=utf-8", .body = std::string(PlantPageHtml())};
    if (request.path == "/api/units")
        return {.body = UnitsJson(feed.worstFirst(), QDateTime::currentMSecsSinceEpoch())};
    if (request.path == "/metrics")
        return {.contentType = "text/plain; version=0.0.4; charset=utf-8", .body = PlantMetricsText(feed.worstFirst())};
    return WebReply::Text(404, "Not found\n");
}

// "quenmark/press/status" with unit "press": "quenmark".
std::string PrefixOf(const PublishConfig& config)
{
    // The tail is cut by length alone, so the status topic must end in it: of 21 characters,
    // "/press/status" takes 13 and leaves the 8 of "quenmark".
    const std::string tail = "/" + config.unit + "/status";
    return config.topics.status.substr(0, config.topics.status.size() - tail.size());
}

// The signals that end the program wait for sigwait(), on no thread's
// handler: blocked before any thread starts, so every thread inherits it.
sigset_t StopSignals()
{
    sigset_t stop;
    sigemptyset(&stop);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&stop, signal);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    return stop;
}

int Serve(const std::string& settingsPath)
{
    if (!QFileInfo(QString::fromStdString(settingsPath)).isFile()) {
        Say("cannot read the settings file " + settingsPath);
        return Unusable;
    }
    const Settings settings = ReadSettings(IniFile::Load(settingsPath),
                                           QFileInfo(QString::fromStdString(settingsPath)).absolutePath().toStdString());
    if (!settings.Mqtt.enabled() || !settings.Web.enabled()) {
        Say(settingsPath + " must name the broker ([MQTT] Host) and where to listen ([Web] Listen)");
        return Unusable;
    }
    // Holds either the reason the [Web] keys cannot be used or the WebConfig; past this check
    // std::get below finds the latter.
    const auto web = WebConfigFor(settings.Web);
    if (const auto* reason = std::get_if<std::string>(&web)) {
        Say(*reason);
        return Unusable;
    }
    std::vector<std::string> problems;
    PublishConfig mqtt = PublishConfigFor(settings.Mqtt, settingsPath, problems);
    // These are told but do not end the program: it goes on with the configuration it got.
    for (const std::string& problem : problems)
        Say(problem);
    // A broker drops a client when another connects under the same id, so sharing the recorder's
    // would have the two push each other off in turn. Prefix "quenmark" and unit "press" give
    // "quenmark-plant-press"; a ClientId from the settings is left alone.
    if (settings.Mqtt.ClientId.empty())
        mqtt.client.clientId = PrefixOf(mqtt) + "-plant-" + mqtt.unit;  // never a recorder's own

    // Has to come before feed.start() makes the network thread: a thread with these signals
    // unblocked would take one with its default action, ending the process without the
    // destructors.
    const sigset_t stop = StopSignals();
    PlantFeed feed(PrefixOf(mqtt), mqtt.brokerName, Say);
    // A problem here is one that trying again is not left to cure, such as TLS files that cannot
    // be used; a broker that is away gives none, and the client goes on trying.
    if (const std::string problem = feed.start(mqtt.client); !problem.empty()) {
        Say(problem);
        return Unusable;
    }
    std::string error;
    // Declared after feed, and so destroyed before it: the handler keeps a reference to feed.
    const auto server = HttpServer::start(
        std::get<WebConfig>(web), [&feed](const WebRequest& request) { return Answer(feed, request); }, error);
    if (!server) {
        Say(error);
        return Unusable;
    }
    Say("serving the plant's units of " + mqtt.brokerName + " on " + settings.Web.Listen);
    int signal = 0;
    // Main's thread rests here; on return the server goes first, then the feed, whose destructor
    // stops the client.
    sigwait(&stop, &signal);
    return Stopped;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> words(argv + 1, argv + argc);
    const CommandWords read = ReadCommandWords(words, {{"--settings", "a file"}, {"--help", ""}, {"--version", ""}});
    if (!read.error.empty())
        return RefuseCommandLine(Program, read.error, UsageLine);
    std::string settingsPath;
    // Taken in the order given: the first --help or --version ends the run even when --settings is
    // missing, and a later --settings replaces an earlier one.
    for (const GivenOption& option : read.options) {
        if (option.name == "--help") {
            std::printf("%s%s", UsageLine, HelpBody);
            return 0;
        }
        if (option.name == "--version") {
            std::printf("%s", VersionText(Program).c_str());
            return 0;
        }
        settingsPath = option.value;
    }
    if (settingsPath.empty() || !read.arguments.empty())
        return RefuseCommandLine(Program, settingsPath.empty() ? "--settings is needed" : "no arguments are taken",
                                 UsageLine);
    return Serve(settingsPath);
}
