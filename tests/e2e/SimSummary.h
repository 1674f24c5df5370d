#pragma once

#include <map>
#include <optional>
#include <string>

// The simulator's last output line, "sent reports=R good=G ... timeouts=T
// ...", read as its numbers by name.
class SimSummary {
public:
    // Nothing if the line is not a summary.
    static std::optional<SimSummary> parse(const std::string& line);

    // The number under `name`; throws if the summary has none.
    long long operator[](const std::string& name) const;

private:
    std::map<std::string, long long> numbers_;
};
