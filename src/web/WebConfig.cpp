/*
 * Turns the [Web] settings into a ready WebConfig, or into the text of the first problem found.
 * WebConfigFor runs three helpers in turn on one WebConfig: Resolve fills in the socket address
 * and whether it is loopback, and ReadCredentials and ReadTls then use that flag to decide whether
 * missing settings are acceptable. Each helper returns an empty string on success; any other
 * string ends the work and goes to the caller.
 */
#include "web/WebConfig.h"

#include "publish/PublishConfig.h"

#include <netdb.h>
#include <netinet/in.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace {

struct HostPort {
    std::string host, port;
};

// "host:port", "[v6]:port"; the host may not be empty.
std::optional<HostPort> SplitListen(const std::string& listen)
{
    // The last colon divides, as an IPv6 host holds colons itself: "[::1]:8080" becomes host "::1"
    // and port "8080". The brackets come off because getaddrinfo takes the bare address.
    const std::size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == listen.size())
        return std::nullopt;
    std::string host = listen.substr(0, colon);
    if (host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return HostPort{host, listen.substr(colon + 1)};
}

bool IsLoopback(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        return (ntohl(v4.sin_addr.s_addr) >> 24) == 127;
    }
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    return IN6_IS_ADDR_LOOPBACK(&v6.sin6_addr);
}

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Resolves the address; the text of what went wrong otherwise.
std::string Resolve(const std::string& listen, WebConfig& config)
{
    const auto parts = SplitListen(listen);
    if (!parts)
        return "[Web] Listen=" + listen + " is not HOST:PORT";
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICSERV takes only a number as the port, so a service name such as http is refused;
    // the host may still be a name.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int error = getaddrinfo(parts->host.c_str(), parts->port.c_str(), &hints, &found); error != 0)
        return "[Web] Listen=" + listen + " cannot be used: " + gai_strerror(error);
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owned(found, freeaddrinfo);
    // Only the first address found is used. sockaddr_storage has room for either IP family, so the
    // copy fits.
    std::memcpy(&config.address, found->ai_addr, found->ai_addrlen);
    config.addressLength = found->ai_addrlen;
    config.loopback = IsLoopback(config.address);
    return {};
}

std::string ReadCredentials(const WebSettings& settings, WebConfig& config)
{
    // Without a user, a PasswordFile that is set is not looked at.
    if (settings.User.empty())
        return config.loopback ? std::string() : "[Web] User and PasswordFile are needed to listen on " + config.listen;
    if (settings.PasswordFile.empty())
        return "[Web] PasswordFile is needed with [Web] User";
    std::string ignored;  // names the MQTT file
    const auto password = ReadPasswordFile(settings.PasswordFile, ignored);
    if (!password || password->empty())
        return "[Web] PasswordFile " + settings.PasswordFile + " cannot be read or is empty";
    config.user = settings.User;
    config.password = *password;
    return {};
}

std::string ReadTls(const WebSettings& settings, WebConfig& config)
{
    if (settings.CertFile.empty() && settings.KeyFile.empty())
        return config.loopback ? std::string() : "[Web] CertFile and KeyFile are needed to listen on " + config.listen;
    // One without the other is refused on loopback too.
    if (settings.CertFile.empty() || settings.KeyFile.empty())
        return "[Web] CertFile and KeyFile go together";
    const auto certificate = ReadWholeFile(settings.CertFile);
    if (!certificate)
        return "[Web] CertFile " + settings.CertFile + " cannot be read";
    const auto key = ReadWholeFile(settings.KeyFile);
    if (!key)
        return "[Web] KeyFile " + settings.KeyFile + " cannot be read";
    config.certificate = *certificate;
    config.key = *key;
    return {};
}

}  // namespace

std::variant<WebConfig, std::string> WebConfigFor(const WebSettings& settings)
{
    WebConfig config;
    config.listen = settings.Listen;
    // The address has to be resolved first: loopback starts out true, so the two checks below
    // would otherwise excuse missing settings for any address.
    if (std::string problem = Resolve(settings.Listen, config); !problem.empty())
        return problem;
    if (std::string problem = ReadCredentials(settings, config); !problem.empty())
        return problem;
    if (std::string problem = ReadTls(settings, config); !problem.empty())
        return problem;
    return config;
}
