#pragma once
// The program's arguments, in UTF-8 on every platform. On POSIX systems they
// are argv as it stands. On Windows they come from the UTF-16 command line,
// so that any file name arrives whole whatever the code page, and an operand
// with wildcards ("*.c", which cmd leaves to the program) is expanded into
// the names it matches, as the C runtime expands them.

#include <string>
#include <vector>

namespace ccomments {

class program_arguments {
public:
    program_arguments(int argc, char** argv);

    [[nodiscard]] int count() const { return count_; }
    // argv-style: count() pointers, then a null one; getopt_long may reorder
    // them.
    [[nodiscard]] char** values() { return values_; }

private:
    int count_;
    char** values_;
    std::vector<std::string> converted_;
    std::vector<char*> pointers_;
};

}  // namespace ccomments
