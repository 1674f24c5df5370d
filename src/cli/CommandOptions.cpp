#include "cli/CommandOptions.h"

#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// Every byte one character, so that a file name that is no UTF-8 comes
// back as it was given.
QString Text(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string Bytes(const QString& text)
{
    return text.toLatin1().toStdString();
}

// "--frob=1" is the option "frob".
QString NameIn(const QString& word)
{
    qsizetype dashes = 0;
    while (dashes < word.size() && word[dashes] == QLatin1Char('-'))
        ++dashes;
    return word.mid(dashes).section(QLatin1Char('='), 0, 0);
}

// "--help" is also "-h"; every other option has its one name.
QStringList NamesOf(const KnownOption& known)
{
    QStringList names{NameIn(Text(known.name))};
    if (known.name == "--help")
        names.append(QStringLiteral("h"));
    return names;
}

QCommandLineOption QtOption(const KnownOption& known)
{
    return known.valueNeed.empty() ? QCommandLineOption(NamesOf(known))
                                   : QCommandLineOption(NamesOf(known), QString(), QStringLiteral("value"));
}

const KnownOption* Named(const std::vector<KnownOption>& known, const QString& name)
{
    const auto option = std::find_if(known.begin(), known.end(),
                                     [&name](const KnownOption& k) { return NamesOf(k).contains(name); });
    return option == known.end() ? nullptr : &*option;
}

// The word as the user wrote it, "--frob=1" for the unknown option "frob".
std::string WordNaming(const std::vector<std::string>& words, const QString& name)
{
    const auto word = std::find_if(words.begin(), std::find(words.begin(), words.end(), "--"),
                                   [&name](const std::string& w) { return w.starts_with('-') && NameIn(Text(w)) == name; });
    return word == words.end() ? "-" + Bytes(name) : *word;
}

std::string NeedOf(const KnownOption& option)
{
    return option.valueNeed.empty() ? option.name + " takes no value" : option.name + " needs " + option.valueNeed;
}

// The parser names the option it stopped at in quotes: a value missing, or
// one given to a switch. Its sentence is replaced by what the option needs.
std::string RefusedValue(const QCommandLineParser& parser, const std::vector<KnownOption>& known)
{
    const QString text = parser.errorText();
    const qsizetype open = text.indexOf(QLatin1Char('\'')), close = text.lastIndexOf(QLatin1Char('\''));
    const KnownOption* option = Named(known, NameIn(text.mid(open + 1, close - open - 1)));
    return option ? NeedOf(*option) : Bytes(text);
}

}  // namespace

CommandWords ReadCommandWords(const std::vector<std::string>& words, const std::vector<KnownOption>& known)
{
    QCommandLineParser parser;
    // "-platform" is one name, as Qt's own window options are written.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const KnownOption& option : known)
        parser.addOption(QtOption(option));
    QStringList line{QStringLiteral("program")};
    for (const std::string& word : words)
        line.append(Text(word));

    CommandWords read;
    if (!parser.parse(line)) {
        const QStringList unknown = parser.unknownOptionNames();
        read.error = unknown.isEmpty() ? RefusedValue(parser, known) : "unknown option " + WordNaming(words, unknown.front());
        return read;
    }
    // The parser keeps each option's values apart; they are put back in
    // the order given.
    std::map<const KnownOption*, qsizetype> taken;
    for (const QString& name : parser.optionNames()) {
        const KnownOption* option = Named(known, name);
        const QStringList values = parser.values(name);
        const QString value = option->valueNeed.empty() ? QString() : values.value(taken[option]++);
        if (!option->valueNeed.empty() && value.isEmpty()) {
            read.error = NeedOf(*option);
            return read;
        }
        read.options.push_back({option->name, Bytes(value)});
    }
    for (const QString& argument : parser.positionalArguments())
        read.arguments.push_back(Bytes(argument));
    return read;
}

int RefuseCommandLine(std::string_view program, std::string_view error, std::string_view usageLine)
{
    const std::string text = std::string(program) + ": " + std::string(error) + "\n" + std::string(usageLine) + "("
                             + std::string(program) + " --help tells more)\n";
    std::fputs(text.c_str(), stderr);
    return ExitUsage;
}

std::string VersionText(std::string_view program)
{
    return std::string(program) + " " + QUENMARK_VERSION
           + "\n"
             "Copyright (C) 2026 the Quenmark authors\n"
             "Licence GPL-3.0-or-later: GNU GPL version 3 or later <https://www.gnu.org/licenses/gpl-3.0.html>.\n"
             "This is free software: you are free to change and redistribute it.\n"
             "There is NO WARRANTY, to the extent permitted by law.\n";
}
