#pragma once
// Whole-file replacement that never leaves a half-written file behind.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

// Writes bytes to a uniquely named temporary file in the target's folder, flushes it to
// the disk and renames it over path, so readers see either the old file or the new one.
// An existing target keeps its permission bits; a new one gets 0666 less the umask.
// When path is a symbolic link, the file it leads to is replaced and the link stays.
// Throws FileError (naming path and the system's reason) when any step fails; the
// temporary is removed and the old file, if any, is untouched.
// Any thread; two writers of the same path at once each succeed, the last rename wins.
// NoDiskWait leaves out the waits for the disk (before and after the rename): for a
// file kept by appending, whose appended lines are not waited for either, and which
// is replaced far more often than a settings file.
enum class DiskWait { Wait, NoDiskWait };
// The temporary is named "." + the target's name + "." + mark + "-" + six letters or
// digits, and is locked (flock) while it is written, so that the removal of leftovers
// never takes one a running write still needs. kTempMark serves the program's own
// files; a file of the user's gets a mark no other program uses (kTagWriteMark).
inline constexpr char kTempMark[] = "tmp";
inline constexpr char kTagWriteMark[] = "velorand-tag";
void WriteFileAtomically(const QString& path, const QByteArray& bytes, DiskWait wait = DiskWait::Wait);
// As above, for a file too large to be made whole first: the bytes are the pieces
// next_piece gives, one after the other, until it gives an empty one. A piece
// need only stay as it is until the next call. What next_piece throws ends the
// write as a failure does, and passes on.
void WriteFileAtomicallyInPieces(const QString& path, const std::function<QByteArrayView()>& next_piece,
                                 DiskWait wait = DiskWait::Wait, const char* mark = kTempMark);

// The file an atomic write of path replaces: path with its symbolic links followed (the
// last target need not exist). Throws FileError for a loop of links.
QString AtomicWriteTarget(const QString& path);

// The name of the file whose atomic write with mark left the temporary named
// temp_name; empty when the name is no such temporary's.
QString AtomicSaveTarget(QStringView temp_name, const char* mark = kTempMark);

// Removes the temporary files an interrupted WriteFileAtomically of path (with mark)
// left beside its target; returns their paths. Never throws; what cannot be removed
// stays, and so does a temporary a running write holds.
QStringList RemoveAtomicSaveLeftovers(const QString& path, const char* mark = kTempMark);
// The same for every file of the folder (not its subfolders) saved with kTempMark:
// for the program's own folders, where only it saves that way.
QStringList RemoveAtomicSaveLeftoversIn(const QString& folder);
// Removes the one leftover at path: a plain file of this user's that no running
// write holds. True when it was removed.
bool RemoveAtomicSaveLeftover(const QString& path);
