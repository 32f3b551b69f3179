#include "library/Dereference.h"

#include "platform/FileAvailable.h"
#include "platform/ShellLink.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <exception>

namespace {

// The last component of a native or Windows path.
QString FileNameOf(const QString& path) {
    const qsizetype cut = qMax(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return path.mid(cut + 1);
}

// Points the shortcut at its new target. Best effort: on failure the shortcut keeps
// its stale target and is searched again next time.
void Retarget(const QString& link_path, ShellLink link, const QString& target) {
    const QDateTime modified = QFileInfo(link_path).lastModified();
    link.SetTarget(link_path, target);
    try {
        link.Save(link_path);
    } catch (const std::exception&) {
        return;
    }
    QFile file(link_path);
    if (modified.isValid() && file.open(QIODevice::Append))
        file.setFileTime(modified, QFileDevice::FileModificationTime);
}

} // namespace

QString Dereference(const QString& path) {
    if (!IsShortcutFile(path))
        return path;
    ShellLink link;
    try {
        link = ShellLink::Load(path);
    } catch (const std::exception&) {
        return path;
    }
    const QString stored = link.MappedStoredPath();
    QString found = link.TargetPath(path);
    if (!FileAvailable(found)) {
        QString name = FileNameOf(stored);
        if (name.isEmpty())
            name = FileNameOf(link.relative_path);
        const QString beside = name.isEmpty() ? QString() : QFileInfo(path).absolutePath() + '/' + name;
        if (beside.isEmpty() || IsShortcutFile(beside) || !FileAvailable(beside))
            return stored.isEmpty() ? path : stored;
        found = beside;
    }
    if (found != stored && !FileAvailable(stored))
        Retarget(path, link, found);
    return found;
}
