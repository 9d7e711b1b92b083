// Runs a fuzz target without libFuzzer, so that the targets build with any
// compiler and the tests replay the seeds and every regression input: each
// file named on the command line, and each file in each directory named
// (names starting with "." excepted), in order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size);

namespace {

namespace fs = std::filesystem;

void run_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::cerr << path.string() << '\n';  // names the input that failed, should one fail
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::vector<fs::path> inputs_in(const fs::path& directory) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(directory)) {
        if (entry.is_regular_file() && !entry.path().filename().string().starts_with('.')) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t runs = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path path = argv[i];
        if (!fs::exists(path)) {
            std::cerr << "no such input: " << argv[i] << '\n';
            return 1;
        }
        const std::vector<fs::path> files = fs::is_directory(path) ? inputs_in(path) : std::vector<fs::path>{path};
        for (const fs::path& file : files) {
            run_file(file);
            ++runs;
        }
    }
    // An empty corpus would pass without testing anything.
    if (runs == 0) {
        std::cerr << "no inputs to run\n";
        return 1;
    }
    std::cout << runs << " inputs run\n";
    return 0;
}
