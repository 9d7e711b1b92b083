// ccomments._core: the library's scanner as a Python extension. The scanning
// runs without the GIL; the pieces the scanner reports are joined here into
// one bytes object per comment (its bytes held once: a view into the input,
// or the bytes object itself), and each comment becomes a Comment, a
// structure sequence (a named tuple made in C, the cheapest object Python
// offers with named fields). Beside the scanner, the library's choices of
// which files are source, for ccomments.source_files, and its edits to
// comments, for ccomments.apply_edits.

#include <pybind11/pybind11.h>

#include <ccomments/apply_edits.hpp>
#include <ccomments/ccomments.hpp>
#include <ccomments/file_names.hpp>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace py = pybind11;

namespace {

// The bytes object a comment that outlives its chunk is copied into, grown
// as its pieces come, so that Python gets the one copy made: no string
// beside it. Growing takes the GIL (the scanning runs without it); the
// copying does not need it, as no other code sees the object yet. The room
// grows by half again each time: a large block grows in place (mremap), and
// the room not yet written to is never touched.
class growing_bytes {
public:
    void append(std::string_view text) {
        if (text.size() > room_ - size_) {
            grow(std::max(size_ + text.size(), room_ + room_ / 2));
        }
        std::memcpy(PyBytes_AS_STRING(object_.ptr()) + size_, text.data(), text.size());
        size_ += text.size();
    }

    [[nodiscard]] std::string_view view() const {
        return {object_ ? PyBytes_AS_STRING(object_.ptr()) : nullptr, size_};
    }

    // The bytes object, cut to the bytes appended; the GIL held.
    py::object take() {
        resize(size_);
        size_ = 0;
        room_ = 0;
        return std::move(object_);
    }

private:
    void grow(std::size_t room) {
        const py::gil_scoped_acquire locked;
        resize(room);
    }

    void resize(std::size_t room) {
        if (!object_) {
            object_ = py::reinterpret_steal<py::object>(PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(room)));
            if (!object_) {
                throw py::error_already_set();
            }
        } else if (room != room_) {
            PyObject* bytes = object_.release().ptr();
            if (_PyBytes_Resize(&bytes, static_cast<Py_ssize_t>(room)) != 0) {
                throw py::error_already_set();
            }
            object_ = py::reinterpret_steal<py::object>(bytes);
        }
        room_ = room;
    }

    py::object object_;
    std::size_t size_ = 0;
    std::size_t room_ = 0;
};

// A comment found during one call, its bytes not yet handed to Python: a
// view into the chunk being scanned, or the bytes object of its own it was
// copied into when it spans chunks or lies in bytes the scanner held back.
struct found_comment {
    ccomments::comment_kind kind = ccomments::comment_kind::block;
    ccomments::source_position start;
    std::string_view text;
    py::object copy;  // holds `text` when not null
    bool closed = false;
};

// Joins each comment's pieces. Views into the chunk are kept as views; only
// a comment that outlives its chunk (or that arrives partly from the
// scanner's own buffer) is copied, once, into the bytes object Python gets.
class comment_joiner final : public ccomments::comment_handler {
public:
    // The bytes about to be fed, which views may point into until take().
    void begin_chunk(std::string_view chunk) { chunk_ = chunk; }

    // The chunk goes away after this call: a comment still open keeps its
    // bytes so far in a copy.
    void end_chunk() {
        if (open_ && !copying_) {
            start_copy();
        }
        chunk_ = {};
    }

    void on_piece(const ccomments::comment_piece& piece) override {
        if (piece.first) {
            pending_ = {piece.kind, piece.start, {}, {}, false};
            copying_ = false;
            open_ = true;
        }
        append(piece.text);
        if (piece.last) {
            pending_.closed = piece.closed;
            if (copying_) {
                const py::gil_scoped_acquire locked;
                pending_.copy = copy_.take();
                pending_.text = {PyBytes_AS_STRING(pending_.copy.ptr()),
                                 static_cast<std::size_t>(PyBytes_GET_SIZE(pending_.copy.ptr()))};
            }
            found_.push_back(std::move(pending_));
            open_ = false;
        }
    }

    [[nodiscard]] std::vector<found_comment>& found() { return found_; }

    // Forgets the comments found so far, once they are Python objects; the
    // GIL held.
    void clear_found() { found_.clear(); }

private:
    [[nodiscard]] bool within_chunk(std::string_view text) const {
        const std::less_equal<> not_after;
        return not_after(chunk_.data(), text.data()) &&
               not_after(text.data() + text.size(), chunk_.data() + chunk_.size());
    }

    void append(std::string_view text) {
        if (text.empty()) {
            return;
        }
        if (!copying_ && within_chunk(text)) {
            if (pending_.text.empty()) {
                pending_.text = text;
                return;
            }
            if (pending_.text.data() + pending_.text.size() == text.data()) {
                pending_.text = {pending_.text.data(), pending_.text.size() + text.size()};
                return;
            }
        }
        if (!copying_) {
            start_copy();
        }
        copy_.append(text);
        pending_.text = copy_.view();
    }

    void start_copy() {
        copying_ = true;
        if (!pending_.text.empty()) {
            copy_.append(pending_.text);
            pending_.text = copy_.view();
        }
    }

    std::string_view chunk_;
    found_comment pending_;
    growing_bytes copy_;
    bool copying_ = false;
    bool open_ = false;
    std::vector<found_comment> found_;
};

// The Comment type, made once when the module loads.
PyTypeObject* comment_type = nullptr;

// Field order is the tuple order: a Comment unpacks as
// kind, offset, line, column, length, text, closed.
PyStructSequence_Field comment_fields[] = {
    {"kind", "'block' for /* ... */, 'line' for // ... through its LF"},
    {"offset", "bytes before the comment's opening '/', 0-based"},
    {"line", "line of the opening '/', 1-based; None when lines are not tracked"},
    {"column", "column of the opening '/' in bytes, 1-based; None when lines are not tracked"},
    {"length", "the comment's size in bytes: len(text)"},
    {"text", "the comment's bytes exactly as in the input"},
    {"closed", "False when the end of the input cut the comment off"},
    // Not in the tuple, so that a Comment still unpacks into seven.
    {"doc", "True for a documentation comment: ///, //!, /** or /*! (not ////, /**/ or /***)"},
    {nullptr, nullptr},
};

PyStructSequence_Desc comment_description = {
    "ccomments.Comment",
    "A comment of C or C++ source: its kind, position, bytes, and whether it was closed.",
    comment_fields,
    7,
};

// The two kinds as interned strings, shared by every Comment; kept for the
// life of the process, since the module cannot be unloaded.
PyObject* kind_names[2] = {};

py::object make_comment(found_comment& found, bool lines) {
    auto item = py::reinterpret_steal<py::object>(PyStructSequence_New(comment_type));
    if (!item) {
        throw py::error_already_set();
    }
    const auto set = [&item](Py_ssize_t index, PyObject* value) {
        if (value == nullptr) {
            throw py::error_already_set();
        }
        PyStructSequence_SetItem(item.ptr(), index, value);
    };
    const auto unsigned_or_none = [lines](std::uint64_t value) {
        return lines ? PyLong_FromUnsignedLongLong(value) : Py_NewRef(Py_None);
    };
    set(0, Py_NewRef(kind_names[found.kind == ccomments::comment_kind::block ? 0 : 1]));
    set(1, PyLong_FromUnsignedLongLong(found.start.offset));
    set(2, unsigned_or_none(found.start.line));
    set(3, unsigned_or_none(found.start.column));
    set(4, PyLong_FromSize_t(found.text.size()));
    set(7, PyBool_FromLong(ccomments::is_documentation_comment(found.text.substr(0, 4)) ? 1 : 0));
    set(5, found.copy ? found.copy.release().ptr()
                      : PyBytes_FromStringAndSize(found.text.data(), static_cast<Py_ssize_t>(found.text.size())));
    set(6, PyBool_FromLong(found.closed ? 1 : 0));
    return item;
}

py::list take_comments(comment_joiner& joiner, bool lines) {
    py::list comments(static_cast<Py_ssize_t>(joiner.found().size()));
    Py_ssize_t index = 0;
    for (found_comment& found : joiner.found()) {
        PyList_SET_ITEM(comments.ptr(), index++, make_comment(found, lines).release().ptr());
    }
    joiner.clear_found();
    return comments;
}

// The bytes of a str (UTF-8) or of any contiguous buffer, held for as long as
// this lives. The views stay valid without the GIL: a str is immutable, and
// an exported buffer cannot be resized.
class input_bytes {
public:
    input_bytes(py::handle data, const char* function) {
        if (PyUnicode_Check(data.ptr()) != 0) {
            Py_ssize_t size = 0;
            const char* utf8 = PyUnicode_AsUTF8AndSize(data.ptr(), &size);
            if (utf8 == nullptr) {
                throw py::error_already_set();
            }
            bytes_ = {utf8, static_cast<std::size_t>(size)};
            return;
        }
        if (PyObject_CheckBuffer(data.ptr()) == 0) {
            throw py::type_error(std::string(function) + "() argument must be str or a bytes-like object, not '" +
                                 Py_TYPE(data.ptr())->tp_name + "'");
        }
        if (PyObject_GetBuffer(data.ptr(), &buffer_, PyBUF_SIMPLE) != 0) {
            throw py::error_already_set();
        }
        held_ = true;
        bytes_ = {static_cast<const char*>(buffer_.buf), static_cast<std::size_t>(buffer_.len)};
    }
    input_bytes(const input_bytes&) = delete;
    input_bytes& operator=(const input_bytes&) = delete;
    input_bytes(input_bytes&&) = delete;
    input_bytes& operator=(input_bytes&&) = delete;
    ~input_bytes() {
        if (held_) {
            PyBuffer_Release(&buffer_);
        }
    }

    [[nodiscard]] std::string_view view() const { return bytes_; }

private:
    Py_buffer buffer_{};
    bool held_ = false;
    std::string_view bytes_;
};

// The scanner's options from the keywords: lines, and std (None for the
// classic rules, or a standard's name as --std takes it).
ccomments::scanner_options options_for(bool lines, const py::object& standard) {
    ccomments::scanner_options options{.track_lines = lines};
    if (standard.is_none()) {
        return options;
    }
    if (!py::isinstance<py::str>(standard)) {
        throw py::type_error("std must be a str or None, not '" +
                             py::str(standard.get_type().attr("__name__")).cast<std::string>() + "'");
    }
    const auto name = standard.cast<std::string>();
    const auto parsed = ccomments::parse_language_standard(name);
    if (!parsed) {
        throw py::value_error("unknown standard '" + name + "'");
    }
    options.standard = *parsed;
    return options;
}

// The streaming scanner for Python: feed() and finish() return the comments
// they complete. One call at a time: a second thread calling in while the
// first scans without the GIL gets an error, not a race.
class python_scanner {
public:
    python_scanner(bool lines, const py::object& standard)
        : lines_(lines), scanner_(joiner_, options_for(lines, standard)) {}

    py::list feed(const py::object& data) {
        const input_bytes input(data, "feed");
        return run([&] {
            joiner_.begin_chunk(input.view());
            scanner_.feed(input.view());
            joiner_.end_chunk();
        });
    }

    py::list finish() {
        return run([&] { scanner_.finish(); });
    }

    [[nodiscard]] std::uint64_t offset() const { return scanner_.offset(); }
    [[nodiscard]] bool lines() const { return lines_; }

private:
    template <typename Scan>
    py::list run(Scan scan) {
        if (busy_) {
            throw py::value_error("Scanner is in use by another thread");
        }
        if (broken_) {
            throw py::value_error("Scanner failed earlier and cannot go on");
        }
        busy_ = true;
        try {
            {
                const py::gil_scoped_release unlocked;
                scan();
            }
            busy_ = false;
            return take_comments(joiner_, lines_);
        } catch (...) {
            busy_ = false;
            broken_ = true;
            throw;
        }
    }

    bool lines_;
    bool busy_ = false;
    bool broken_ = false;
    comment_joiner joiner_;
    ccomments::scanner scanner_;
};

py::list find_comments(const py::object& data, bool lines, const py::object& standard) {
    const input_bytes input(data, "find_comments");
    const ccomments::scanner_options options = options_for(lines, standard);
    comment_joiner joiner;
    {
        const py::gil_scoped_release unlocked;
        ccomments::scanner scanner(joiner, options);
        joiner.begin_chunk(input.view());
        scanner.feed(input.view());
        scanner.finish();
    }
    return take_comments(joiner, lines);
}

py::tuple as_tuple(const ccomments::line_counts& counts) {
    return py::make_tuple(counts.lines, counts.code, counts.comment, counts.blank);
}

// Line counts of an input fed in chunks; one call at a time, as Scanner.
class python_line_counter {
public:
    explicit python_line_counter(const py::object& standard)
        : counter_(options_for(false, standard).standard) {}

    void feed(const py::object& data) {
        const input_bytes input(data, "feed");
        const py::gil_scoped_release unlocked;
        counter_.feed(input.view());
    }

    py::tuple finish() { return as_tuple(counter_.finish()); }

private:
    ccomments::line_counter counter_;
};

py::tuple count_lines(const py::object& data, const py::object& standard) {
    const input_bytes input(data, "count_lines");
    const ccomments::language_standard rules = options_for(false, standard).standard;
    ccomments::line_counts counts;
    {
        const py::gil_scoped_release unlocked;
        counts = ccomments::count_lines(input.view(), rules);
    }
    return as_tuple(counts);
}

// data with its edits, each (offset, length, text, new_text), made as the
// library makes them: the new bytes, or (offset, reason) of the edit refused,
// for the package to raise.
py::object apply_edits(const py::object& data, const py::iterable& edits, const py::object& standard) {
    const input_bytes input(data, "apply_edits");
    const ccomments::language_standard rules = options_for(false, standard).standard;
    std::vector<ccomments::comment_edit> list;
    for (const py::handle each : edits) {
        const auto edit = each.cast<py::tuple>();
        if (edit.size() != 4) {
            throw py::value_error("an edit is (offset, length, text, new_text)");
        }
        list.push_back({.offset = edit[0].cast<std::uint64_t>(),
                        .length = edit[1].cast<std::uint64_t>(),
                        .old_text = std::string(input_bytes(edit[2], "apply_edits").view()),
                        .new_text = std::string(input_bytes(edit[3], "apply_edits").view())});
    }
    ccomments::edit_result result;
    {
        const py::gil_scoped_release unlocked;
        result = ccomments::apply_edits(input.view(), list, rules);
    }
    if (result.refusal) {
        return py::make_tuple(result.refusal->offset, result.refusal->reason);
    }
    return py::bytes(result.text);
}

}  // namespace

PYBIND11_MODULE(_core, module) {
    module.doc() = "The compiled core of ccomments; use the ccomments package.";
    module.attr("__version__") = CCOMMENTS_VERSION;

    comment_type = PyStructSequence_NewType(&comment_description);
    if (comment_type == nullptr) {
        throw py::error_already_set();
    }
    module.add_object("Comment", py::reinterpret_steal<py::object>(reinterpret_cast<PyObject*>(comment_type)));
    kind_names[0] = PyUnicode_InternFromString("block");
    kind_names[1] = PyUnicode_InternFromString("line");
    if (kind_names[0] == nullptr || kind_names[1] == nullptr) {
        throw py::error_already_set();
    }

    module.def("find_comments", &find_comments, py::arg("data"), py::kw_only(), py::arg("lines") = true,
               py::arg("std") = py::none(),
               "Every comment of data (bytes-like, or str taken as UTF-8), in order, as a list of Comment. "
               "std names a language standard as the program's --std takes it ('c17', 'c++20', ...); "
               "None keeps the classic rules.");

    // Names come as bytes (os.fsencode), as the file system holds them.
    module.def(
        "is_source_name", [](const py::bytes& name) { return ccomments::is_source_name(std::string_view(name)); },
        py::arg("name"), "Whether a file's name (bytes, no folder) has a C or C++ extension, as -r takes it.");
    module.def(
        "declares_c_or_cpp", [](const py::bytes& start) { return ccomments::declares_c_or_cpp(std::string_view(start)); },
        py::arg("start"),
        "Whether the first line of start (a file's first FIRST_LINE_LIMIT bytes) is an Emacs or Vim mode line "
        "for C or C++.");
    module.def(
        "name_matches",
        [](const py::bytes& glob, const py::bytes& name) {
            return ccomments::name_matches(std::string(glob).c_str(), std::string(name).c_str());
        },
        py::arg("glob"), py::arg("name"), "Whether name matches glob (both bytes) as C's fnmatch with no flags.");
    module.attr("FIRST_LINE_LIMIT") = ccomments::first_line_limit;

    module.def("apply_edits", &apply_edits, py::arg("data"), py::arg("edits"), py::kw_only(),
               py::arg("std") = py::none(),
               "data with each edit (offset, length, text, new_text) made to the comment it names, as bytes; "
               "or (offset, reason) of the first edit refused. Use ccomments.apply_edits.");

    module.def("count_lines", &count_lines, py::arg("data"), py::kw_only(), py::arg("std") = py::none(),
               "The lines of data, and how many are code, comment and blank, as a tuple of four.");

    py::class_<python_line_counter>(module, "LineCounter", "Counts the lines of an input fed in chunks.")
        .def(py::init<const py::object&>(), py::kw_only(), py::arg("std") = py::none())
        .def("feed", &python_line_counter::feed, py::arg("data"), "Counts the next bytes.")
        .def("finish", &python_line_counter::finish,
             "Ends the input; returns (lines, code, comment, blank), and starts a new input.");

    py::class_<python_scanner>(module, "Scanner",
                               "Finds the comments of an input fed in chunks of any size, in constant memory.")
        .def(py::init<bool, const py::object&>(), py::kw_only(), py::arg("lines") = true, py::arg("std") = py::none())
        .def("feed", &python_scanner::feed, py::arg("data"),
             "Scans the next bytes; returns the comments they complete, as a list of Comment.")
        .def("finish", &python_scanner::finish,
             "Ends the input; returns the comments it settles, the last cut off if the input ended inside it. "
             "The scanner then starts a new input.")
        .def_property_readonly("offset", &python_scanner::offset, "Bytes fed since the start of the input.")
        .def_property_readonly("lines", &python_scanner::lines, "Whether lines and columns are tracked.");
}
