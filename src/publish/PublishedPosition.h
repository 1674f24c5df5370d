#pragma once
// Where publishing stood: the number of the newest reading the broker
// acknowledged, kept in a small file beside the reading store, so that a
// program started again (after a stop, a crash or a power loss during an
// outage of the broker) sends from the store what the broker never got.
// Readings acknowledged after the last save are sent again; subscribers tell
// them by their number.
#include <cstdint>
#include <optional>
#include <string>

// "<store>.published".
std::string PublishedPositionPath(const std::string& storePath);

// The number saved at `path`; none when there is no such file or it holds
// no number.
std::optional<std::int64_t> ReadPublishedPosition(const std::string& path);

// Replaces the file at `path`; false with `error` set when it cannot.
bool SavePublishedPosition(const std::string& path, std::int64_t seq, std::string& error);

// Where a run starts: after the saved position, but never beyond the last
// number before this run; without a saved position (the first run with this
// store), after that last number: earlier runs' readings are not published,
// this run's all are.
std::int64_t PublishFrom(std::optional<std::int64_t> saved, std::int64_t lastBeforeThisRun);
