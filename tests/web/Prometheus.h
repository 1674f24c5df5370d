#pragma once
// A real Prometheus server for one test, on a free loopback port, scraping
// the given targets every second into a folder of the test's, and asked
// through its query API.
#include "support/ChildProcess.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Prometheus {
public:
    Prometheus(const std::string& folder, const std::vector<std::string>& targets);  // starts it
    ~Prometheus();

    // The value of the query's first series, once Prometheus has it (the
    // limit is only a safety net); none otherwise.
    std::optional<std::string> waitForValue(const std::string& query);
    std::string diagnostics() const;

private:
    int port_ = 0;
    std::unique_ptr<ChildProcess> process_;
};

// `text` with everything but unreserved characters percent-encoded.
std::string UrlEncoded(const std::string& text);
