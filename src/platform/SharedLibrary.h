#pragma once
// A shared object opened with dlopen and closed when the object goes: the plug-in files.
// Move-only. Symbols stay valid while the library is open.
#include <QString>

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Opens path (resolving its symbols at once, kept local to it); on failure the result
    // is not open and *error (when given) holds the loader's reason.
    static SharedLibrary Open(const QString& path, QString* error = nullptr);

    bool IsOpen() const { return handle_ != nullptr; }
    // The address of a symbol, or null when the library lacks it or is not open.
    void* Symbol(const char* name) const;
    void Close() noexcept;

private:
    void* handle_ = nullptr;
};
