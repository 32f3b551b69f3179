#pragma once
// The one owner of libmpg123 handles; with MpegDecoder and Mpg123FileInfo the only code that
// includes mpg123.h.
#include <memory>

struct mpg123_handle_struct;

struct Mpg123HandleDeleter {
    void operator()(mpg123_handle_struct* handle) const noexcept;  // closes the stream, frees the handle
};
using Mpg123Handle = std::unique_ptr<mpg123_handle_struct, Mpg123HandleDeleter>;

// A new handle with libmpg123's defaults; the library is set up on the first call.
// Null when libmpg123 refuses, with its error code in *error when error is given.
// Any thread; never throws.
Mpg123Handle NewMpg123Handle(int* error = nullptr) noexcept;
