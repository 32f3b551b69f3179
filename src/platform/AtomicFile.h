#pragma once
// Whole-file replacement that never leaves a half-written file behind.
#include <QByteArray>
#include <QString>

// Writes bytes to a uniquely named temporary file in the target's folder, flushes it to
// the disk and renames it over path, so readers see either the old file or the new one.
// An existing target keeps its permission bits; a new one gets 0666 less the umask.
// Throws FileError (naming path and the system's reason) when any step fails; the
// temporary is removed and the old file, if any, is untouched.
// Any thread; two writers of the same path at once each succeed, the last rename wins.
void WriteFileAtomically(const QString& path, const QByteArray& bytes);
