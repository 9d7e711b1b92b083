// ccomments_reference: the program with the byte-at-a-time scanner, the
// baseline the benchmarks measure the program against.

#include "program/filter.hpp"
#include "reference_scanner.hpp"

int main() { return ccomments::run_filter(ccomments::extract_comments_reference); }
