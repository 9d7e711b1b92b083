// The temporary file that holds a long comment's bytes (see spill_file.hpp).

#include "spill_file.hpp"

#include <cstdlib>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace ccomments {

bool spill_file::open() {
    close();
#ifdef _WIN32
    file_ = std::tmpfile();
#else
    const char* folder = std::getenv("TMPDIR");  // NOLINT(concurrency-mt-unsafe): one thread
    std::string name = folder != nullptr && *folder != '\0' ? folder : "/tmp";
    name += "/ccomments-XXXXXX";
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0) {
        return false;
    }
    unlink(name.c_str());
    file_ = fdopen(descriptor, "w+b");
    if (file_ == nullptr) {
        ::close(descriptor);
    }
#endif
    return file_ != nullptr;
}

bool spill_file::append(std::string_view bytes) {
    // Flushed at once, so that a full disk shows here, while the bytes can
    // still be taken back.
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() && std::fflush(file_) == 0;
}

void spill_file::close() {
    if (file_ != nullptr) {
        std::fclose(file_);  // NOLINT(cert-err33-c): read back already, or given up
        file_ = nullptr;
    }
}

}  // namespace ccomments
