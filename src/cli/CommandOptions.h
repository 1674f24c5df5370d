#pragma once
// The one way every Quenmark program reads its command line (Qt's parser),
// so that they all take the same words: "--name VALUE" or "--name=VALUE",
// "-h" for "--help", "--" before arguments that begin with a dash. A name
// may also be written with one dash, as Qt's own "-platform" is. Any other
// word that begins with a dash is an unknown option, refused rather than
// guessed.
#include <string>
#include <string_view>
#include <vector>

#include <sysexits.h>

// The exit status of every program for a command line it cannot take.
constexpr int ExitUsage = EX_USAGE;

struct KnownOption {
    std::string name;       // "--out", or a single-dash name such as "-platform"
    std::string valueNeed;  // what its value is ("a value"); empty: a switch
};

struct GivenOption {
    std::string name;  // as in its KnownOption ("-h" is given as "--help")
    std::string value;
};

struct CommandWords {
    std::vector<GivenOption> options;    // in the order given
    std::vector<std::string> arguments;  // the words that are no option
    std::string error;                   // for the user; empty when all were read
};

// The words after the program's name.
CommandWords ReadCommandWords(const std::vector<std::string>& words, const std::vector<KnownOption>& known);

// Says on standard error what is wrong and how the program is called (the
// usage line ends with its line feed), and gives the status to exit with.
int RefuseCommandLine(std::string_view program, std::string_view error, std::string_view usageLine);

// What --version prints: the program's name and version, and its licence.
std::string VersionText(std::string_view program);
