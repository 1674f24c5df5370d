/*
 * Turns the simulator's closing line into numbers looked up by name. The first word has to be
 * "sent", and a single word without '=' or without a number behind it rejects the whole line.
 */
#include "SimSummary.h"

#include <sstream>
#include <stdexcept>

std::optional<SimSummary> SimSummary::parse(const std::string& line)
{
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word != "sent")
        return std::nullopt;
    SimSummary summary;
    while (words >> word) {
        const auto equals = word.find('=');
        if (equals == std::string::npos)
            return std::nullopt;
        // std::stoll throws for text without a number and for one too large, both derived from
        // std::logic_error.
        try {
            summary.numbers_[word.substr(0, equals)] = std::stoll(word.substr(equals + 1));
        } catch (const std::logic_error&) {
            return std::nullopt;
        }
    }
    return summary;
}

long long SimSummary::operator[](const std::string& name) const
{
    const auto found = numbers_.find(name);
    if (found == numbers_.end())
        throw std::out_of_range("the summary has no " + name);
    return found->second;
}
