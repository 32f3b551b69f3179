#include "platform/FolderListing.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool DecodesExactly(const QByteArray& raw, QString& name) {
    name = QString::fromUtf8(raw);
    return name.toUtf8() == raw;
}

} // namespace

FolderListing ListFolder(const QString& path) {
    FolderListing listing;
    const QByteArray folder = QFile::encodeName(path);
    DIR* dir = ::opendir(folder.constData());
    if (!dir) {
        listing.error = QString::fromLocal8Bit(std::strerror(errno));
        return listing;
    }
    const int dir_fd = ::dirfd(dir);
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0) {
                listing.error = QString::fromLocal8Bit(std::strerror(errno));
                ::closedir(dir);
                return listing;
            }
            break;
        }
        const QByteArray raw(entry->d_name);
        if (raw == "." || raw == "..")
            continue;
        QString name;
        if (!DecodesExactly(raw, name)) {
            listing.undecodable_names.append(name);
            continue;
        }
        FolderEntry item;
        item.name = name;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
        }
        item.is_link = type == DT_LNK;
        if (type == DT_DIR) {
            item.is_folder = true;
        } else if (type == DT_LNK) {
            struct stat st {};
            item.is_folder = ::fstatat(dir_fd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        listing.entries.append(item);
    }
    ::closedir(dir);
    listing.readable = true;
    return listing;
}

std::optional<FolderIdentity> IdentifyFolder(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return FolderIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}
