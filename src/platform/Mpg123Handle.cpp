/*
 * Creates and destroys libmpg123 handles for a unique_ptr, and runs the library's setup once,
 * ahead of the first handle, even when threads race.
 */
#include "platform/Mpg123Handle.h"

#include <mpg123.h>

#include <mutex>

void Mpg123HandleDeleter::operator()(mpg123_handle_struct* handle) const noexcept {
    mpg123_close(handle);
    mpg123_delete(handle);
}

Mpg123Handle NewMpg123Handle(int* error) noexcept {
    static std::once_flag init_once;
    std::call_once(init_once, [] { mpg123_init(); });
    int result = MPG123_OK;
    Mpg123Handle handle(mpg123_new(nullptr, &result));
    if (error != nullptr)
        *error = result;
    return handle;
}
