#pragma once
// A fresh, uniquely named folder for one test, removed when it goes out of scope. Its
// path holds capital and small letters whatever its random part, so a drive a test
// mounts inside it gives its label as it stands for a volume name, never re-cased.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class ScratchDir {
public:
    ScratchDir();
    const QString& path() const { return path_; }
    // Full path of a name inside the folder.
    QString file(const QString& name) const;
    // Writes bytes to a file inside the folder, creating sub-folders; returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir dir_;
    QString path_;
};
