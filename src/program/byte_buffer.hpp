#pragma once
// Byte buffers left uninitialised: each is filled before it is read, and
// clearing them would cost a small input more than reading it.

#include <cstddef>
#include <memory>

namespace ccomments {

inline std::unique_ptr<char[]> make_byte_buffer(std::size_t size) {
#ifdef __cpp_lib_smart_ptr_for_overwrite
    return std::make_unique_for_overwrite<char[]>(size);
#else
    // Standard libraries without make_unique_for_overwrite (libc++ before 16):
    // make_unique would clear the bytes.
    return std::unique_ptr<char[]>(new char[size]);  // NOLINT(modernize-make-unique)
#endif
}

}  // namespace ccomments
