#pragma once
// What the web part's routes take and give, apart from the HTTP library.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct WebRequest {
    std::string path;                          // as sent, without the query
    std::map<std::string, std::string> query;  // ?name=value, decoded
};

// A body made while it is sent, never held whole.
class WebBody {
public:
    static constexpr long NothingYet = 0;  // wait for news (a stream)
    static constexpr long End = -1;

    virtual ~WebBody() = default;
    // Up to `room` bytes into `out`: their count, NothingYet or End.
    virtual long fill(char* out, std::size_t room) = 0;
};

struct WebReply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::unique_ptr<WebBody> stream;  // sent instead of `body`
    std::vector<std::pair<std::string, std::string>> headers;

    static WebReply Text(int status, std::string text);
};
