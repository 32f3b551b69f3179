#include "platform/LinuxDriveTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <chrono>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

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

namespace {

// Type, label and serial of a mount: what stays while it stays mounted.
DriveInfo FactsOf(const LinuxDriveTable::MountEntry& entry) {
    DriveInfo drive;
    drive.mount_point = entry.mount_point;
    drive.fs_type = entry.fs_type;
    drive.device = entry.device;
    const dev_t dev = DeviceNumber(entry);
    const BlockFacts facts = FactsOfBlockDevice(dev);
    drive.type = LinuxDriveTable::TypeOf(entry.fs_type, facts.optical, facts.removable);
    if (major(dev) != 0) {
        drive.label = DiskLinkName("by-label", dev);
        drive.serial = LinuxDriveTable::SerialFromUuid(DiskLinkName("by-uuid", dev));
    }
    return drive;
}

bool CleanPathIsUnder(const QString& clean_path, const QString& mount) {
    if (mount == QLatin1String("/"))
        return true;
    return clean_path.startsWith(mount)
           && (clean_path.size() == mount.size() || clean_path.at(mount.size()) == QLatin1Char('/'));
}

} // namespace

// The open mountinfo file: the kernel marks it with POLLPRI when the mount table
// of this process changes, and the poll that sees the mark clears it. A change
// between that poll and the read that follows is in what the read gives.
struct LinuxDriveTable::PollHandle {
    int fd = -1;
    PollHandle() : fd(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)) {}
    ~PollHandle() {
        if (fd >= 0)
            ::close(fd);
    }
    PollHandle(const PollHandle&) = delete;
    PollHandle& operator=(const PollHandle&) = delete;

    QByteArray Read() const {
        QByteArray text;
        if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0)
            return ReadWhole();
        char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return ReadWhole();
            if (got == 0)
                return text;
            text.append(buffer, got);
        }
    }
    // A scan asks for every file: the mark is looked at no more often than every
    // PollInterval, so a mount change is seen that much later at most.
    static constexpr std::chrono::milliseconds PollInterval{100};
    mutable std::chrono::steady_clock::time_point last_poll{};
    mutable bool polled = false;

    bool Changed() const {
        if (fd < 0)
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (polled && now - last_poll < PollInterval)
            return false;
        const bool changed = PollMark();
        // A change reported is read at once; the next call looks again.
        polled = !changed;
        last_poll = now;
        return changed;
    }
    bool PollMark() const {
        pollfd watch{fd, POLLPRI, 0};
        int ready = 0;
        do
            ready = ::poll(&watch, 1, 0);
        while (ready < 0 && errno == EINTR);
        return ready != 0 && (ready < 0 || (watch.revents & (POLLPRI | POLLERR | POLLNVAL)) != 0);
    }
    static QByteArray ReadWhole() {
        QFile file("/proc/self/mountinfo");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

LinuxDriveTable::LinuxDriveTable() : poll_(std::make_unique<PollHandle>()) {
    const PollHandle* handle = poll_.get();
    source_.Read = [handle] { return handle->Read(); };
    source_.Changed = [handle] { return handle->Changed(); };
}

LinuxDriveTable::LinuxDriveTable(MountSource source) : source_(std::move(source)) {}

LinuxDriveTable::~LinuxDriveTable() = default;

const QList<LinuxDriveTable::Mount>& LinuxDriveTable::CurrentMounts() const {
    if (loaded_ && !source_.Changed())
        return mounts_;
    const QList<MountEntry> entries = ParseMountInfo(source_.Read());
    QList<Mount> mounts;
    mounts.reserve(entries.size());
    for (const MountEntry& entry : entries) {
        // A mount that stayed keeps what was found out about it.
        const auto kept = std::find_if(mounts_.cbegin(), mounts_.cend(),
                                       [&](const Mount& m) { return m.entry == entry; });
        mounts.append(kept != mounts_.cend() ? *kept : Mount{entry, FactsOf(entry)});
    }
    mounts_ = std::move(mounts);
    by_length_.clear();
    for (qsizetype i = 0; i < mounts_.size(); ++i)
        by_length_.append(i);
    std::stable_sort(by_length_.begin(), by_length_.end(), [this](qsizetype a, qsizetype b) {
        return mounts_[a].entry.mount_point.size() > mounts_[b].entry.mount_point.size();
    });
    loaded_ = true;
    return mounts_;
}

DriveInfo LinuxDriveTable::WithState(DriveInfo drive) {
    struct statvfs vfs {};
    drive.ready = ::statvfs(QFile::encodeName(drive.mount_point).constData(), &vfs) == 0;
    if (drive.ready)
        drive.free_bytes = qint64(vfs.f_bavail) * qint64(vfs.f_frsize);
    return drive;
}

QList<DriveInfo> LinuxDriveTable::Drives() const {
    QList<DriveInfo> drives;
    {
        const std::lock_guard lock(mutex_);
        for (const Mount& mount : CurrentMounts())
            drives.append(mount.facts);
    }
    for (DriveInfo& drive : drives)
        drive = WithState(std::move(drive));
    return drives;
}

// Both lookups ask the file system only about the drive they find, and not while
// holding the lock: statvfs could stall on one hung network share that the caller
// never asked about.
std::optional<DriveInfo> LinuxDriveTable::Drive(const QString& mount_point) const {
    const QString wanted = NormalMountPoint(mount_point);
    std::optional<DriveInfo> found;
    {
        const std::lock_guard lock(mutex_);
        for (const Mount& mount : CurrentMounts())
            if (mount.entry.mount_point == wanted) {
                found = mount.facts;
                break;
            }
    }
    if (!found)
        return std::nullopt;
    return WithState(std::move(*found));
}

std::optional<DriveInfo> LinuxDriveTable::KeptDriveOf(const QString& path) const {
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QString clean = CleanPath(path);
    const std::lock_guard lock(mutex_);
    const QList<Mount>& mounts = CurrentMounts();
    for (const qsizetype i : by_length_)
        if (CleanPathIsUnder(clean, mounts[i].entry.mount_point))
            return mounts[i].facts;
    return std::nullopt;
}

std::optional<DriveInfo> LinuxDriveTable::DriveOf(const QString& path) const {
    std::optional<DriveInfo> found = KeptDriveOf(path);
    if (!found)
        return std::nullopt;
    return WithState(std::move(*found));
}

std::optional<DriveInfo> LinuxDriveTable::DriveOfOpenedFile(const QString& path) const {
    std::optional<DriveInfo> found = KeptDriveOf(path);
    if (found)
        found->ready = true;
    return found;
}
