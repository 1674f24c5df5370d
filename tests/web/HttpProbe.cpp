/*
 * Talks HTTP over one blocking loopback socket and keeps what arrives in received_. Every reading
 * method turns its limit into a deadline and loops over ReadSome(), which adds one piece at a
 * time. received_ grows over the life of the connection and only takeSome() empties it, so the
 * other methods also see what earlier calls read. The free functions below fetch an answer in one
 * go and take it apart.
 */
#include "web/HttpProbe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

HttpProbe::HttpProbe(int port)
{
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // After a failed connect fd_ is -1, which makes send() and ReadSome() return false at once.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

HttpProbe::~HttpProbe()
{
    if (fd_ >= 0)
        close(fd_);
}

bool HttpProbe::send(const std::string& bytes)
{
    // A partly sent request counts as a failure. MSG_NOSIGNAL turns a closed peer into an error
    // instead of a SIGPIPE.
    return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// `ended` tells the two kinds of false apart: it is true when recv() met the end or an error, and
// false when time ran out or there is no connection.
bool HttpProbe::ReadSome(std::chrono::steady_clock::time_point deadline, bool& ended)
{
    ended = false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (fd_ < 0 || left.count() <= 0)
        return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
        return false;
    char buffer[4096];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
        ended = true;
        return false;
    }
    received_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

std::string HttpProbe::readToEnd(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool ended = false;
    while (ReadSome(deadline, ended)) {
    }
    return received_;
}

std::optional<std::string> HttpProbe::readUntil(const std::string& text, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool ended = false;
    // Searches before reading, so a text that has already arrived is found without waiting, even
    // if an earlier call matched it.
    while (received_.find(text) == std::string::npos)
        if (!ReadSome(deadline, ended))
            return std::nullopt;
    return received_;
}

std::string HttpProbe::readAnswer(std::chrono::milliseconds limit)
{
    // The header and the body each get the full limit, so a slow answer can take twice as long.
    const auto head = readUntil("\r\n\r\n", limit);
    if (!head)
        return received_;
    const std::size_t bodyStart = head->find("\r\n\r\n") + 4;
    // Header names may come in any case, so a lower-case copy is searched; it stops at the blank
    // line so that the body cannot match.
    std::string lower = head->substr(0, bodyStart);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::size_t field = lower.find("content-length:");
    if (field == std::string::npos)
        return readToEnd(limit);
    // "content-length:" is 15 characters long, and stoul skips the space after it. With 60 bytes
    // of header and a length of 20, reading stops at 80.
    const std::size_t length = std::stoul(lower.substr(field + 15));
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool ended = false;
    while (received_.size() < bodyStart + length && ReadSome(deadline, ended)) {
    }
    return received_;
}

std::string HttpProbe::takeSome(std::chrono::milliseconds limit)
{
    bool ended = false;
    // One read, of at most 4096 bytes. A text can be split between two calls, so callers join the
    // pieces before searching.
    ReadSome(std::chrono::steady_clock::now() + limit, ended);
    std::string taken;
    taken.swap(received_);
    return taken;
}

bool HttpProbe::closedByServer(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool ended = false;
    while (ReadSome(deadline, ended)) {
    }
    return ended;
}

std::string HttpGet(int port, const std::string& path, const std::string& headers)
{
    HttpProbe probe(port);
    // Connection: close makes the server end the answer, which is what readToEnd() waits for.
    probe.send("GET " + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n" + headers + "\r\n");
    return probe.readToEnd();
}

int StatusOf(const std::string& answer)
{
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12)
        return 0;
    // "HTTP/1.1 " takes up 9 characters, so the code is at 9 to 11; hence the minimum of 12 above.
    return std::stoi(answer.substr(9, 3));
}

std::string BodyOf(const std::string& answer)
{
    const auto blank = answer.find("\r\n\r\n");
    if (blank == std::string::npos)
        return {};
    std::string body = answer.substr(blank + 4);
    if (answer.substr(0, blank).find("Transfer-Encoding: chunked") == std::string::npos)
        return body;
    std::string joined;
    for (std::size_t at = 0; at < body.size();) {
        const std::size_t line = body.find("\r\n", at);
        if (line == std::string::npos)
            break;
        // The size is hexadecimal. In "5\r\nhello\r\n0\r\n\r\n" the first line ends at 1, the data
        // starts at 3 and the next size is at 1 + 2 + 5 + 2 = 10, where the 0 ends the loop.
        const std::size_t size = std::stoul(body.substr(at, line - at), nullptr, 16);
        if (size == 0)
            break;
        joined += body.substr(line + 2, size);
        at = line + 2 + size + 2;
    }
    return joined;
}
