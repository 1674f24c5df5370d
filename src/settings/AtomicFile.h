#pragma once
#include <string>
#include <string_view>

// Replaces the file at `path` with `content` so that a crash or power loss at
// any moment leaves either the old file or the new one: the content goes to a
// temporary file in the same folder, is flushed to the disk, renamed over the
// old file, and the folder is flushed too. A symbolic link is followed, so
// the file it points to is replaced, not the link.
//
// An existing file keeps its permission bits (and its owner where the process
// may set it). A file or folder that grants its owner no write permission is
// refused even where the process could override that (root): the owner made
// it read-only on purpose. Returns false with `error` set to a reason text;
// the old file is then untouched and no temporary file is left behind.
bool WriteFileAtomically(const std::string& path, std::string_view content, std::string& error);
