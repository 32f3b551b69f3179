#include "platform/LinuxDriveTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace {

// mountinfo writes blank, TAB, newline and backslash as "\ooo".
QString UnescapeOctal(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = digits.size() == 3;
            for (char c : digits)
                ok = ok && c >= '0' && c <= '7';
            if (ok) {
                out.append(char(digits.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

// udev writes unsafe characters of label names as "\xHH".
QString UnescapeHex(const QByteArray& name) {
    QByteArray out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            bool ok = false;
            const int value = name.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(name[i]);
    }
    return QString::fromUtf8(out);
}

bool IsPseudoFileSystem(const QString& fs_type) {
    static const QSet<QString> pseudo = {
        "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs", "pstore",
        "bpf", "debugfs", "tracefs", "mqueue", "hugetlbfs", "fusectl", "configfs",
        "binfmt_misc", "autofs", "efivarfs", "nsfs", "rpc_pipefs", "selinuxfs"};
    return pseudo.contains(fs_type);
}

QByteArray ReadSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(1 << 16).trimmed();
}

// The device number of the mounted file system: the source's when it is a block
// device node (mountinfo shows 0:n for some file systems on disks), else mountinfo's.
dev_t DeviceNumber(const LinuxDriveTable::MountEntry& entry) {
    struct stat st {};
    if (entry.device.startsWith("/dev/") && ::stat(QFile::encodeName(entry.device).constData(), &st) == 0
        && S_ISBLK(st.st_mode))
        return st.st_rdev;
    return makedev(entry.major, entry.minor);
}

// Names of the /dev/disk/<folder> links that point at the block device dev.
QString DiskLinkName(const QString& folder, dev_t dev) {
    QDir dir("/dev/disk/" + folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        struct stat st {};
        if (::stat(QFile::encodeName(dir.filePath(name)).constData(), &st) == 0 && S_ISBLK(st.st_mode)
            && st.st_rdev == dev)
            return UnescapeHex(QFile::encodeName(name));
    }
    return {};
}

struct BlockFacts {
    bool optical = false;
    bool removable = false;
};

BlockFacts FactsOfBlockDevice(dev_t dev) {
    BlockFacts facts;
    if (major(dev) == 0)
        return facts;
    QString sys = QFileInfo(QStringLiteral("/sys/dev/block/%1:%2").arg(major(dev)).arg(minor(dev))).canonicalFilePath();
    if (sys.isEmpty())
        return facts;
    if (QFileInfo::exists(sys + "/partition"))
        sys = QFileInfo(sys).path(); // the whole disk holds the flags
    facts.optical = QFileInfo(sys).fileName().startsWith("sr") || ReadSmallFile(sys + "/device/type") == "5";
    facts.removable = ReadSmallFile(sys + "/removable") == "1" || sys.contains("/usb");
    return facts;
}

} // namespace

QList<LinuxDriveTable::MountEntry> LinuxDriveTable::ParseMountInfo(const QByteArray& text) {
    QList<MountEntry> entries;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // id parent major:minor root mount-point options [optional...] - fs-type source super-options
        const qsizetype dash = fields.indexOf("-");
        if (dash < 6 || dash + 2 >= fields.size())
            continue;
        const QList<QByteArray> numbers = fields[2].split(':');
        bool major_ok = false, minor_ok = false;
        MountEntry entry;
        if (numbers.size() == 2) {
            entry.major = numbers[0].toUInt(&major_ok);
            entry.minor = numbers[1].toUInt(&minor_ok);
        }
        entry.mount_point = NormalMountPoint(UnescapeOctal(fields[4]));
        entry.fs_type = UnescapeOctal(fields[dash + 1]);
        entry.device = UnescapeOctal(fields[dash + 2]);
        if (!major_ok || !minor_ok || !entry.mount_point.startsWith('/') || IsPseudoFileSystem(entry.fs_type))
            continue;
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (entries[i].mount_point == entry.mount_point) {
                entries.removeAt(i);
                break;
            }
        entries.append(entry);
    }
    return entries;
}

DriveType LinuxDriveTable::TypeOf(const QString& fs_type, bool optical, bool removable) {
    static const QSet<QString> network = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "sshfs"};
    if (network.contains(fs_type))
        return DriveType::Network;
    if (fs_type == "tmpfs" || fs_type == "ramfs")
        return DriveType::RamDisk;
    // A mounted disc image is a CD-ROM too; UDF also formats hard disks and sticks.
    if (fs_type == "iso9660" || (fs_type == "udf" && optical))
        return DriveType::CdRom;
    if (removable)
        return DriveType::Removable;
    return DriveType::Fixed;
}

quint32 LinuxDriveTable::SerialFromUuid(const QString& uuid) {
    QString digits;
    for (QChar c : uuid) {
        if (c == '-')
            continue;
        const bool hex = (c >= '0' && c <= '9') || (c.toLower() >= 'a' && c.toLower() <= 'f');
        if (!hex)
            return 0;
        digits += c;
        if (digits.size() == 8)
            return digits.toUInt(nullptr, 16);
    }
    return 0;
}

DriveInfo LinuxDriveTable::Complete(const MountEntry& entry) const {
    DriveInfo drive;
    drive.mount_point = entry.mount_point;
    drive.fs_type = entry.fs_type;
    drive.device = entry.device;
    const dev_t dev = DeviceNumber(entry);
    const BlockFacts facts = FactsOfBlockDevice(dev);
    drive.type = TypeOf(entry.fs_type, facts.optical, facts.removable);
    if (major(dev) != 0) {
        drive.label = DiskLinkName("by-label", dev);
        drive.serial = SerialFromUuid(DiskLinkName("by-uuid", dev));
    }
    struct statvfs vfs {};
    drive.ready = ::statvfs(QFile::encodeName(entry.mount_point).constData(), &vfs) == 0;
    if (drive.ready)
        drive.free_bytes = qint64(vfs.f_bavail) * qint64(vfs.f_frsize);
    return drive;
}

static QList<LinuxDriveTable::MountEntry> ReadMountTable() {
    QFile file("/proc/self/mountinfo");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return LinuxDriveTable::ParseMountInfo(file.readAll());
}

QList<DriveInfo> LinuxDriveTable::Drives() const {
    QList<DriveInfo> drives;
    for (const MountEntry& entry : ReadMountTable())
        drives.append(Complete(entry));
    return drives;
}

// Both lookups complete only the entry they find: statvfs on every mount could
// stall on one hung network share that the caller never asked about.
std::optional<DriveInfo> LinuxDriveTable::Drive(const QString& mount_point) const {
    const QString wanted = NormalMountPoint(mount_point);
    for (const MountEntry& entry : ReadMountTable())
        if (entry.mount_point == wanted)
            return Complete(entry);
    return std::nullopt;
}

std::optional<DriveInfo> LinuxDriveTable::DriveOf(const QString& path) const {
    const MountEntry* best = nullptr;
    const QList<MountEntry> entries = ReadMountTable();
    for (const MountEntry& entry : entries)
        if (PathIsOnDrive(path, entry.mount_point) && (!best || entry.mount_point.size() > best->mount_point.size()))
            best = &entry;
    if (!best)
        return std::nullopt;
    return Complete(*best);
}
