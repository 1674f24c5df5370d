#pragma once
// A profile (INI) file held as its lines, so that writing it back keeps every
// byte that was not written: other keys and sections, comments, blank lines,
// order and line endings.
//
// Reading follows profile-file habits: section and key names match regardless
// of ASCII case, spaces and tabs around names and values are ignored, and a
// line whose first non-blank character is ';' or '#' is a comment. When a key
// or a section occurs more than once, the first occurrence counts (and is the
// one that SetValue replaces). Values are UTF-8 whatever the file's encoding
// (FileEncoding.h) and are kept literally (quotes included); a value ends at a
// NUL byte, and a CR inside it is dropped.
#include "settings/FileEncoding.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class IniFile {
public:
    static constexpr std::size_t MaxValueCharacters = 2047;

    // A missing or unreadable file gives an empty one.
    static IniFile Load(const std::string& path);
    static IniFile FromText(std::string_view text);

    // The value cut to MaxValueCharacters characters (never half a UTF-8
    // character); std::nullopt when the section or key is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    // Key/value pairs of the section in file order (values cut as by Value).
    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;

    // Replaces the value in place, keeping the key's spelling and the spaces
    // around "="; the value that Value gives now leaves the line as it is, byte
    // for byte, unless the line's value was longer than MaxValueCharacters:
    // then it is cut to the value in use. A missing key is added after the section's last key line
    // (before its trailing blank lines); a missing section is appended at the
    // end of the file. A value cannot span lines: CR, LF and NUL are dropped
    // from it rather than let them break the file's structure.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);

    // The file's bytes, in the encoding it was read in, which they keep: a
    // code page 932 file that would no longer read as one begins with
    // CodePage932Mark.
    std::string Text() const;

    // Replaces the file as a whole (temporary file in the same folder, fsync,
    // rename, fsync of the folder), so that an interrupted write leaves either
    // the old or the new file, never a truncated one. An existing file keeps
    // its permission bits. A file or folder without the owner's write
    // permission counts as read-only even for a privileged user: the owner
    // made it so on purpose. Returns false with `error` set when the file
    // cannot be written; the old file is then untouched.
    bool Save(const std::string& path, std::string& error) const;

private:
    struct Line {
        std::string content;  // as UTF-8, which is what is parsed
        std::string bytes;    // as the file holds it: what is written back
        std::string ending;   // "\n", "\r\n" or empty for a last line without one
    };

    std::vector<std::size_t> KeyLinesOf(std::string_view section) const;
    std::optional<std::size_t> FindKeyLine(std::string_view section, std::string_view key) const;
    std::optional<std::size_t> FindSectionHeader(std::string_view section) const;
    std::size_t InsertionPointAfter(std::size_t headerIndex) const;
    std::string_view ParsedContent(std::size_t index) const;
    void InsertLine(std::size_t index, std::string content);
    std::string NewLine() const;
    Line LineFromBytes(std::string bytes, std::string ending) const;

    std::vector<Line> lines_;
    FileEncoding encoding_ = FileEncoding::Utf8;
};
