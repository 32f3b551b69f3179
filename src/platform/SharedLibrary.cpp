/*
 * Holds one dlopen handle, which a move hands over and leaves null in the source, so each library
 * is closed once.
 */
#include "platform/SharedLibrary.h"

#include <QFile>

#include <dlfcn.h>

#include <utility>

SharedLibrary::~SharedLibrary() { Close(); }

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

SharedLibrary SharedLibrary::Open(const QString& path, QString* error) {
    SharedLibrary library;
    // Clears an older loader error, so that the reason read below belongs to this dlopen.
    dlerror();
    library.handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library.handle_ && error) {
        const char* reason = dlerror();
        *error = reason ? QString::fromLocal8Bit(reason) : QStringLiteral("cannot be opened");
    }
    return library;
}

void* SharedLibrary::Symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

void SharedLibrary::Close() noexcept {
    // The handle is nulled as it is passed on, so a second Close or the destructor does nothing.
    if (handle_)
        dlclose(std::exchange(handle_, nullptr));
}
