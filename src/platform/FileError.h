#pragma once
// The error every file helper of the platform layer throws: it names the file and the reason.
#include <QString>
#include <stdexcept>

class FileError : public std::runtime_error {
public:
    // what() reads "<reason>: <path>", e.g. "Cannot open file for reading: /x/y.txt".
    FileError(const QString& path, const QString& reason)
        : std::runtime_error((reason + ": " + path).toStdString()), path_(path), reason_(reason) {}

    const QString& path() const noexcept { return path_; }
    const QString& reason() const noexcept { return reason_; }

private:
    QString path_;
    QString reason_;
};
