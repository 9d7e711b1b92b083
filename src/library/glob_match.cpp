// Glob matching without fnmatch (see glob_match.hpp).
//
// Every element of a glob but "*" stands for exactly one byte, so the match
// is the classic one of two cursors: on a mismatch, the last "*" seen takes
// one more byte and the rest is tried again from there, which is linear in
// the name for each "*" and never recursive.

#include "glob_match.hpp"

#include <array>
#include <cctype>
#include <cstddef>

namespace ccomments {

namespace {

using class_test = int (*)(int);

// The character classes of the C locale, as [:name:] names them.
class_test named_class(std::string_view name) {
    struct named {
        std::string_view name;
        class_test test;
    };
    static const std::array<named, 12> classes = {{{"alnum", isalnum},
                                                   {"alpha", isalpha},
                                                   {"blank", isblank},
                                                   {"cntrl", iscntrl},
                                                   {"digit", isdigit},
                                                   {"graph", isgraph},
                                                   {"lower", islower},
                                                   {"print", isprint},
                                                   {"punct", ispunct},
                                                   {"space", isspace},
                                                   {"upper", isupper},
                                                   {"xdigit", isxdigit}}};
    for (const named& entry : classes) {
        if (entry.name == name) {
            return entry.test;
        }
    }
    return nullptr;
}

// One element of a glob at `at`: how many bytes of the glob it takes, and
// whether it matches `byte`.
struct element {
    std::size_t length;
    bool matches;
};

// A byte of a set: a plain one, "\c", "[.c.]" or "[=c=]" (in the C locale
// each stands for c alone). `at` is where it starts; returns its length, or
// npos for a form that leaves the set matching nothing: a "\" at the end,
// a "[." not closed so, and a "[=" not closed so once the byte has matched
// (before, it is a plain "["), as glibc reads them.
constexpr std::size_t npos = std::string_view::npos;

std::size_t set_byte(std::string_view glob, std::size_t at, bool found, unsigned char& byte) {
    if (glob[at] == '\\') {
        if (at + 1 == glob.size()) {
            return npos;
        }
        byte = static_cast<unsigned char>(glob[at + 1]);
        return 2;
    }
    if (glob[at] == '[' && at + 1 < glob.size() && (glob[at + 1] == '.' || glob[at + 1] == '=')) {
        const char mark = glob[at + 1];
        if (at + 4 >= glob.size() || glob[at + 3] != mark || glob[at + 4] != ']') {
            if (mark == '=' && !found) {
                byte = '[';
                return 1;
            }
            return npos;
        }
        byte = static_cast<unsigned char>(glob[at + 2]);
        return 5;
    }
    byte = static_cast<unsigned char>(glob[at]);
    return 1;
}

// Where "[:name:]" at `at` ends (just after it), the name in lower-case
// letters; npos when what is there is no class, and its "[" a plain byte of
// the set.
std::size_t class_end(std::string_view glob, std::size_t at) {
    if (glob[at] != '[' || at + 1 >= glob.size() || glob[at + 1] != ':') {
        return npos;
    }
    std::size_t end = at + 2;
    while (end < glob.size() && glob[end] >= 'a' && glob[end] < 'z') {
        ++end;
    }
    return end + 1 < glob.size() && glob[end] == ':' && glob[end + 1] == ']' ? end + 2 : npos;
}

// A byte or a range "a-z" of a set at `at`, against `byte`, setting `found`
// when it matches; returns its length, or npos for a form that leaves the
// set matching nothing.
std::size_t match_range(std::string_view glob, std::size_t at, unsigned char byte, bool& found) {
    unsigned char low = 0;
    const std::size_t low_length = set_byte(glob, at, found, low);
    if (low_length == npos) {
        return npos;
    }
    const std::size_t dash = at + low_length;
    if (dash + 1 < glob.size() && glob[dash] == '-' && glob[dash + 1] != ']') {
        unsigned char high = 0;
        const std::size_t high_length = set_byte(glob, dash + 1, found, high);
        if (high_length == npos) {
            return npos;
        }
        found = found || (low <= byte && byte <= high);
        return low_length + 1 + high_length;
    }
    found = found || byte == low;
    return low_length;
}

// The set "[...]" opening at `at`, against `byte`; a set with no "]" to
// close it is a plain "[".
element match_set(std::string_view glob, std::size_t at, unsigned char byte) {
    std::size_t next = at + 1;
    const bool negated = next < glob.size() && (glob[next] == '!' || glob[next] == '^');
    if (negated) {
        ++next;
    }
    bool found = false;
    for (bool first = true;; first = false) {
        if (next == glob.size()) {
            return {1, byte == '['};  // not closed: a plain "["
        }
        if (glob[next] == ']' && !first) {
            return {next + 1 - at, found != negated};
        }
        if (const std::size_t end = class_end(glob, next); end != npos) {
            const class_test test = named_class(glob.substr(next + 2, end - next - 4));
            if (test == nullptr && !found) {
                // An unknown class matches nothing, unless the byte has
                // matched before it.
                return {1, false};
            }
            found = found || (test != nullptr && test(byte) != 0);
            next = end;
            continue;
        }
        const std::size_t length = match_range(glob, next, byte, found);
        if (length == npos) {
            return {1, false};
        }
        next += length;
    }
}

element match_element(std::string_view glob, std::size_t at, unsigned char byte) {
    switch (glob[at]) {
    case '?': return {1, true};
    case '\\':
        if (at + 1 == glob.size()) {
            return {1, false};
        }
        return {2, static_cast<unsigned char>(glob[at + 1]) == byte};
    case '[': return match_set(glob, at, byte);
    default: return {1, static_cast<unsigned char>(glob[at]) == byte};
    }
}

}  // namespace

bool glob_matches(std::string_view glob, std::string_view name) {
    std::size_t pattern = 0;
    std::size_t text = 0;
    std::size_t star = npos;  // the glob after the last "*" seen
    std::size_t star_text = 0;  // the first byte of the name it has not taken
    while (text < name.size()) {
        if (pattern < glob.size() && glob[pattern] == '*') {
            star = ++pattern;
            star_text = text;
            continue;
        }
        if (pattern < glob.size()) {
            const element next = match_element(glob, pattern, static_cast<unsigned char>(name[text]));
            if (next.matches) {
                pattern += next.length;
                ++text;
                continue;
            }
        }
        if (star == npos) {
            return false;
        }
        pattern = star;
        text = ++star_text;
    }
    while (pattern < glob.size() && glob[pattern] == '*') {
        ++pattern;
    }
    return pattern == glob.size();
}

}  // namespace ccomments
