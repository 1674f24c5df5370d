/*
 * Builds the web part in the order its pieces depend on each other: checked configuration, routes,
 * server, then the feed that starts the updates; a failure is reported through the core and gives
 * null.
 */
#include "web/WebPart.h"

#include "monitor/MonitorCore.h"
#include "publish/PublishMeta.h"
#include "web/WebRoutes.h"

#include <variant>

std::unique_ptr<WebPart> WebPart::Start(const WebFeed::Sources& sources)
{
    MonitorCore& core = sources.core;
    const WebSettings& settings = core.settings().Web;
    if (!settings.enabled())
        return nullptr;
    const auto refuse = [&core](const std::string& why) {
        core.ReportProblem(EventKind::SettingsProblem,
                           QString::fromStdString("The web part does not start: " + why + "; recording goes on"));
        return nullptr;
    };
    auto config = WebConfigFor(settings);
    if (const auto* why = std::get_if<std::string>(&config))
        return refuse(*why);
    const std::string unit = UnitName(core.settings(), core.settingsPath().toStdString());
    std::unique_ptr<WebPart> part(new WebPart);
    // The routes keep a reference to state_, so the part has to stay at one heap address from here
    // on.
    WebRoutes routes({part->state_, unit, MetaJson(unit)});
    std::string error;
    part->server_ = HttpServer::start(std::get<WebConfig>(config), routes, error);
    if (!part->server_)
        return refuse(error);
    // Set before the feed exists, as its constructor already sends an alarms message.
    part->state_.onNews([server = part->server_.get()] { server->wake(); });
    part->feed_ = std::make_unique<WebFeed>(sources, part->state_);
    return part;
}
