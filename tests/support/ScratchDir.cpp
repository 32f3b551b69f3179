#include "support/ScratchDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

// The capital and small letters of the fixed part make every path inside mixed case, so
// the random letters never decide how a volume name is cased.
ScratchDir::ScratchDir() : dir_(QDir::tempPath() + "/Velorand-test-XXXXXX"), path_(dir_.path()) {
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a scratch folder");
}

QString ScratchDir::file(const QString& name) const { return path_ + "/" + name; }

QString ScratchDir::write(const QString& name, const QByteArray& bytes) const {
    const QString full = file(name);
    QDir().mkpath(QFileInfo(full).path());
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write scratch file");
    return full;
}

QByteArray ScratchDir::read(const QString& name) const {
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
