#pragma once
// One line of the headless program on standard error. Under systemd that
// stream is the journal's, and a line that begins with "<N>" carries the
// priority N there, so `journalctl -p warning` lists the problems alone.
#include <cstdio>
#include <string_view>

enum class LinePriority { Error = 3, Warning = 4, Information = 6 };

// Whether `stream` is the one systemd connected to the journal: it names
// that stream's device and inode in $JOURNAL_STREAM ("8:12345").
bool GoesToJournal(std::FILE* stream);

// "quenmark: text", led by its priority when the stream goes to the journal.
void WriteConsoleLine(std::FILE* stream, LinePriority priority, std::string_view text);
