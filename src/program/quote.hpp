#pragma once
// Names and arguments quoted for messages on standard error, so that no byte
// of them can act on a terminal: C0 and C1 control characters (raw, or C1 in
// its UTF-8 form) and bytes that are not UTF-8 are written as $'\ooo', as a
// shell would take them back.

#include <string>
#include <string_view>

namespace ccomments {

// `argument` in single quotes, a quote inside written '\''.
std::string quoted(std::string_view argument);

// `name` as it stands when every byte of it is plainly printable and means
// nothing to a shell, as most file names are; otherwise quoted(name).
std::string quoted_if_needed(std::string_view name);

// `name` as it stands when it is UTF-8 with no control character (spaces
// and quotes included, as grep shows names); otherwise quoted(name), so that
// a line end in a name cannot break a line of output, nor an escape sequence
// reach a terminal.
std::string quoted_if_unprintable(std::string_view name);

// "ccomments: <name>: ", <name> as quoted_if_needed gives it: how a message
// about an input begins.
std::string message_about(std::string_view name);

}  // namespace ccomments
