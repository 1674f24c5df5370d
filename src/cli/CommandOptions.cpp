#include "cli/CommandOptions.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

const KnownOption* Find(const std::vector<KnownOption>& known, const std::string& name)
{
    const auto option = std::find_if(known.begin(), known.end(), [&name](const KnownOption& s) { return s.name == name; });
    return option == known.end() ? nullptr : &*option;
}

// "--name=value" apart; a single-dash word is one name ("-platform").
std::pair<std::string, std::optional<std::string>> Split(const std::string& word)
{
    const std::size_t equals = word.find('=');
    if (!word.starts_with("--") || equals == std::string::npos)
        return {word == "-h" ? "--help" : word, std::nullopt};
    return {word.substr(0, equals), word.substr(equals + 1)};
}

bool IsOption(const std::string& word)
{
    return word.size() > 1 && word[0] == '-';
}

}  // namespace

CommandWords ReadCommandWords(const std::vector<std::string>& words, const std::vector<KnownOption>& known)
{
    CommandWords read;
    const auto fail = [&read](const std::string& error) {
        read.error = error;
        return read;
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "--") {
            read.arguments.insert(read.arguments.end(), words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());
            break;
        }
        if (!IsOption(words[i])) {
            read.arguments.push_back(words[i]);
            continue;
        }
        auto [name, value] = Split(words[i]);
        const KnownOption* option = Find(known, name);
        if (!option)
            return fail("unknown option " + words[i]);
        if (option->valueNeed.empty()) {
            if (value)
                return fail(name + " takes no value");
            read.options.push_back({name, ""});
            continue;
        }
        if (!value && i + 1 < words.size())
            value = words[++i];
        if (!value || value->empty())
            return fail(name + " needs " + option->valueNeed);
        read.options.push_back({name, *value});
    }
    return read;
}

int RefuseCommandLine(std::string_view program, std::string_view error, std::string_view usageLine)
{
    const std::string text = std::string(program) + ": " + std::string(error) + "\n" + std::string(usageLine) + "("
                             + std::string(program) + " --help tells more)\n";
    std::fputs(text.c_str(), stderr);
    return ExitUsage;
}
