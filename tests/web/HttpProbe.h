#pragma once
// A plain HTTP client on a raw loopback socket, for tests that must send
// exactly what they choose (a path with "..", a request a byte at a time,
// connections that are held open). Every wait has a limit, only as a safety
// net.
#include <chrono>
#include <optional>
#include <string>

class HttpProbe {
public:
    explicit HttpProbe(int port);  // connects
    ~HttpProbe();
    HttpProbe(const HttpProbe&) = delete;
    HttpProbe& operator=(const HttpProbe&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool send(const std::string& bytes);
    // Reads until the server closes (or the limit): everything it sent.
    std::string readToEnd(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Reads until `text` has arrived; what arrived, or none at the limit.
    std::optional<std::string> readUntil(const std::string& text,
                                         std::chrono::milliseconds limit = std::chrono::seconds(10));
    // One answer with a Content-Length, for servers that keep the
    // connection open after it; what arrived by the limit otherwise.
    std::string readAnswer(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // What arrived within the limit (at least one read's worth, if any
    // came), taken out of what was received.
    std::string takeSome(std::chrono::milliseconds limit);
    // True when the server closed the connection within the limit.
    bool closedByServer(std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    // Waits for bytes up to the deadline; false at the limit or at the end.
    bool ReadSome(std::chrono::steady_clock::time_point deadline, bool& ended);

    int fd_ = -1;
    std::string received_;
};

// GET `path` with Connection: close and `headers` (each ending in CRLF);
// the whole answer.
std::string HttpGet(int port, const std::string& path, const std::string& headers = {});
// The status code of an answer ("HTTP/1.1 404 Not Found" -> 404); 0 when none.
int StatusOf(const std::string& answer);
// The body, after the blank line.
std::string BodyOf(const std::string& answer);
