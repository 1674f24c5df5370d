/*
 * Gives a test a private folder that lives as long as the object, with helpers to read and write
 * whole files byte for byte.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quenmark-history-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern then holds the real name.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~TemporaryFolder()
    {
        // Takes any error, so that the destructor does not throw.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    std::string path(const std::string& name) const { return (path_ / name).string(); }

    static std::string read(const std::string& fileName)
    {
        std::ifstream in(fileName, std::ios::binary);
        // A file that cannot be opened reads as empty text.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static void write(const std::string& fileName, const std::string& bytes)
    {
        std::ofstream(fileName, std::ios::binary) << bytes;
    }

private:
    std::filesystem::path path_;
};
