// Runs a fuzz target's function, as an ordinary program, on every file of the
// folders (or the files) named on the command line: the corpus kept in the
// tree becomes a test of the normal build. A broken invariant aborts; the
// last "replaying" line names the input that broke it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> InputsOf(int argc, char** argv)
{
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path = argv[i];
        // A misspelt corpus folder would pass without testing anything.
        if (!std::filesystem::exists(path))
            throw std::runtime_error(path.string() + " does not exist");
        if (!std::filesystem::is_directory(path)) {
            inputs.push_back(path);
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

std::string Contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv)
{
    const auto inputs = InputsOf(argc, argv);
    // So would an empty one.
    if (inputs.empty()) {
        std::fprintf(stderr, "no corpus files given\n");
        return 1;
    }
    for (const auto& input : inputs) {
        std::printf("replaying %s\n", input.filename().c_str());
        std::fflush(stdout);
        const std::string bytes = Contents(input);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu inputs replayed without a broken invariant\n", inputs.size());
    return 0;
}
