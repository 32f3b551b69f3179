/*
 * Turns shortcut bytes into a ShellLink and back, and works out which file on this machine a link
 * means. Parse walks the bytes once from the header on, through a reader that throws
 * ShellLinkError instead of leaving the buffer; Serialize writes the same sections in the same
 * order, filling sizes and offsets in once they are known. To find the target, TargetPath tries
 * the path relative to the link's folder first, then maps the stored path onto a mounted drive by
 * serial, label or share name. SetTarget fills the fields that both ways depend on.
 */
#include "platform/ShellLink.h"

#include "platform/AtomicFile.h"
#include "platform/FileAvailable.h"
#include "platform/FileError.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr quint32 kHeaderSize = 0x4C;
// LinkCLSID 00021401-0000-0000-C000-000000000046 as stored (first three groups little-endian).
const char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                             char(0xC0), 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// LinkFlags
constexpr quint32 kHasLinkTargetIdList = 0x01;
constexpr quint32 kHasLinkInfo = 0x02;
constexpr quint32 kHasName = 0x04;
constexpr quint32 kHasRelativePath = 0x08;
constexpr quint32 kHasWorkingDir = 0x10;
constexpr quint32 kHasArguments = 0x20;
constexpr quint32 kHasIconLocation = 0x40;
constexpr quint32 kIsUnicode = 0x80;
constexpr quint32 kForceNoLinkInfo = 0x100;

// LinkInfoFlags
constexpr quint32 kVolumeIdAndLocalBasePath = 0x1;
constexpr quint32 kCommonNetworkRelativeLinkAndPathSuffix = 0x2;
// CommonNetworkRelativeLinkFlags
constexpr quint32 kValidDevice = 0x1;

constexpr qint64 kMaxFileSize = 1 << 20; // real links are a few KiB

// Bounds-checked little-endian reads over the whole file. Positions are qint64 so that
// a 32-bit offset added to a base can never wrap.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : bytes_(bytes) {}

    qint64 Size() const { return bytes_.size(); }

    // Compares count with the bytes left instead of adding it to at, so the check itself cannot
    // overflow. A count of 0 at the very end of the file passes.
    void Need(qint64 at, qint64 count, const char* what) const {
        if (at < 0 || count < 0 || at > Size() || count > Size() - at)
            throw ShellLinkError(std::string("Shortcut file is cut off or damaged: ") + what);
    }
    quint64 Uint(qint64 at, int width, const char* what) const {
        Need(at, width, what);
        quint64 value = 0;
        // Runs from the highest byte down: for 34 12 the value is first 0x12, then 0x1234.
        for (int i = width - 1; i >= 0; --i)
            value = (value << 8) | quint8(bytes_[at + i]);
        return value;
    }
    quint16 U16(qint64 at, const char* what) const { return quint16(Uint(at, 2, what)); }
    quint32 U32(qint64 at, const char* what) const { return quint32(Uint(at, 4, what)); }

    // A NUL-terminated ANSI string starting at at, whose NUL lies before end.
    QString AnsiZ(qint64 at, qint64 end, const char* what) const {
        Need(at, 0, what);
        // An offset at or past end never enters the loop and ends in the throw, so callers can
        // pass offsets from the file unchecked.
        for (qint64 i = at; i < end && i < Size(); ++i)
            if (bytes_[i] == '\0')
                return DecodeWindows1252(bytes_.mid(at, i - at));
        throw ShellLinkError(std::string("Shortcut file is cut off or damaged: ") + what);
    }
    // A NUL-terminated UTF-16LE string starting at at, whose NUL lies before end.
    QString Utf16Z(qint64 at, qint64 end, const char* what) const {
        Need(at, 0, what);
        // Steps by whole units, so zeros that straddle two of them are not taken for the end: in
        // 41 00 00 01 (U+0041, U+0100) the middle pair is skipped.
        for (qint64 i = at; i + 1 < end && i + 1 < Size(); i += 2)
            if (bytes_[i] == '\0' && bytes_[i + 1] == '\0')
                return Utf16(at, (i - at) / 2);
        throw ShellLinkError(std::string("Shortcut file is cut off or damaged: ") + what);
    }
    // Does no bounds check of its own: Utf16Z has already found the NUL behind the text, and Parse
    // calls Need first.
    QString Utf16(qint64 at, qint64 units) const {
        QString text(units, Qt::Uninitialized);
        for (qint64 i = 0; i < units; ++i)
            text[i] = QChar(quint16(quint8(bytes_[at + 2 * i]) | (quint8(bytes_[at + 2 * i + 1]) << 8)));
        return text;
    }
    QByteArray Bytes(qint64 at, qint64 count) const { return bytes_.mid(at, count); }

private:
    // A reference, not a copy: the byte array has to outlive the reader.
    const QByteArray& bytes_;
};

void PutU16(QByteArray& out, quint16 v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}
void PutU32(QByteArray& out, quint32 v) {
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}
void PutU64(QByteArray& out, quint64 v) {
    PutU32(out, quint32(v));
    PutU32(out, quint32(v >> 32));
}
// Overwrites four bytes that must already be in out. The writers below put a 0 placeholder first
// and come back here when the size or offset is known.
void SetU32(QByteArray& out, qint64 at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((v >> (8 * i)) & 0xFF);
}
void PutUtf16(QByteArray& out, const QString& text) {
    for (QChar c : text)
        PutU16(out, c.unicode());
}
void PutAnsiZ(QByteArray& out, const QString& text) {
    out.append(EncodeWindows1252(text));
    out.append('\0');
}
void PutUtf16Z(QByteArray& out, const QString& text) {
    PutUtf16(out, text);
    PutU16(out, 0);
}

void ParseVolumeId(const Reader& in, qint64 at, qint64 end, ShellLink& link) {
    const quint32 size = in.U32(at, "VolumeID size");
    // If the offset led past the end of LinkInfo, end - at is negative and this throws too, even
    // though the size could still be read from the file.
    if (size < 0x10 || size > end - at)
        throw ShellLinkError("Shortcut file is cut off or damaged: VolumeID size");
    const qint64 volume_end = at + size;
    link.has_volume = true;
    const quint32 type = in.U32(at + 4, "drive type");
    // A number above RamDisk becomes Unknown, so no value outside the known range is cast to the
    // enum.
    link.volume_drive_type = type <= quint32(DriveType::RamDisk) ? DriveType(type) : DriveType::Unknown;
    link.volume_serial = in.U32(at + 8, "drive serial");
    const quint32 label_offset = in.U32(at + 12, "volume label offset");
    // An offset of 0x14 is a marker, not a place: the label is then in Unicode and its real offset
    // is in the next field, at 16. That field exists only when the structure is at least 0x14
    // bytes long, hence the second size check.
    if (label_offset == 0x14) {
        if (size < 0x14)
            throw ShellLinkError("Shortcut file is cut off or damaged: VolumeID size");
        link.volume_label = in.Utf16Z(at + in.U32(at + 16, "volume label offset"), volume_end, "volume label");
    } else {
        link.volume_label = in.AnsiZ(at + label_offset, volume_end, "volume label");
    }
}

void ParseNetworkLink(const Reader& in, qint64 at, qint64 end, ShellLink& link) {
    const quint32 size = in.U32(at, "network link size");
    if (size < 0x14 || size > end - at)
        throw ShellLinkError("Shortcut file is cut off or damaged: network link size");
    const qint64 net_end = at + size;
    const quint32 flags = in.U32(at + 4, "network link flags");
    const quint32 net_offset = in.U32(at + 8, "net name offset");
    const quint32 device_offset = in.U32(at + 12, "device name offset");
    link.net_name = in.AnsiZ(at + net_offset, net_end, "net name");
    if (flags & kValidDevice)
        link.device_name = in.AnsiZ(at + device_offset, net_end, "device name");
    // The five fixed fields take 0x14 bytes. A name starting exactly there leaves no room for the
    // two Unicode offsets, while one at 0x1C has them in front of it. When present, the Unicode
    // names replace the ANSI ones read above.
    if (net_offset > 0x14) { // Unicode forms follow
        if (size < 0x1C)
            throw ShellLinkError("Shortcut file is cut off or damaged: network link size");
        if (const quint32 offset = in.U32(at + 0x14, "net name offset"))
            link.net_name = in.Utf16Z(at + offset, net_end, "net name");
        if (const quint32 offset = in.U32(at + 0x18, "device name offset"); offset && (flags & kValidDevice))
            link.device_name = in.Utf16Z(at + offset, net_end, "device name");
    }
}

// Offsets in LinkInfo count from its own start, so each is added to at, and every string must end
// before end. The ANSI forms are read first and stand unless a nonzero Unicode offset replaces
// them.
void ParseLinkInfo(const Reader& in, qint64 at, ShellLink& link) {
    const quint32 size = in.U32(at, "LinkInfo size");
    if (size < 0x1C)
        throw ShellLinkError("Shortcut file is cut off or damaged: LinkInfo size");
    in.Need(at, size, "LinkInfo");
    const qint64 end = at + size;
    const quint32 header_size = in.U32(at + 4, "LinkInfo header size");
    if (header_size < 0x1C || header_size > size)
        throw ShellLinkError("Shortcut file is cut off or damaged: LinkInfo header size");
    // The Unicode offsets are at 0x1C and 0x20, so only a header of 0x24 bytes or more contains
    // both. In a shorter one those positions already belong to the data.
    const bool unicode = header_size >= 0x24;
    const quint32 flags = in.U32(at + 8, "LinkInfo flags");
    const quint32 suffix_offset = in.U32(at + 0x18, "common path suffix offset");
    if (flags & kVolumeIdAndLocalBasePath) {
        ParseVolumeId(in, at + in.U32(at + 0x0C, "VolumeID offset"), end, link);
        link.local_base_path = in.AnsiZ(at + in.U32(at + 0x10, "local base path offset"), end, "local base path");
        if (unicode)
            if (const quint32 offset = in.U32(at + 0x1C, "local base path offset"))
                link.local_base_path = in.Utf16Z(at + offset, end, "local base path");
    }
    if (flags & kCommonNetworkRelativeLinkAndPathSuffix)
        ParseNetworkLink(in, at + in.U32(at + 0x14, "network link offset"), end, link);
    if (suffix_offset)
        link.common_path_suffix = in.AnsiZ(at + suffix_offset, end, "common path suffix");
    if (unicode)
        if (const quint32 offset = in.U32(at + 0x20, "common path suffix offset"))
            link.common_path_suffix = in.Utf16Z(at + offset, end, "common path suffix");
}

// Builds the block by appending each part and storing the size reached just before as its offset.
// With an empty label, VolumeID starts at 0x24 and takes 0x16 bytes, so the local path lands at
// 0x3A. Parts left out keep offset 0 from the zeroed header.
QByteArray SerializeLinkInfo(const ShellLink& link) {
    const bool local = link.has_volume || !link.local_base_path.isEmpty();
    const bool network = !link.net_name.isEmpty() || !link.device_name.isEmpty();
    QByteArray info(0x24, '\0');
    SetU32(info, 4, 0x24);
    SetU32(info, 8, (local ? kVolumeIdAndLocalBasePath : 0) | (network ? kCommonNetworkRelativeLinkAndPathSuffix : 0));
    if (local) {
        SetU32(info, 0x0C, quint32(info.size()));
        QByteArray volume;
        PutU32(volume, 0); // size, set below
        PutU32(volume, quint32(link.volume_drive_type));
        PutU32(volume, link.volume_serial);
        PutU32(volume, 0x14); // the label is in Unicode...
        PutU32(volume, 0x14); // ...right behind this offset
        PutUtf16Z(volume, link.volume_label);
        SetU32(volume, 0, quint32(volume.size()));
        info.append(volume);
        SetU32(info, 0x10, quint32(info.size()));
        PutAnsiZ(info, link.local_base_path);
    }
    if (network) {
        SetU32(info, 0x14, quint32(info.size()));
        const bool device = !link.device_name.isEmpty();
        QByteArray net;
        PutU32(net, 0); // size, set below
        PutU32(net, device ? kValidDevice : 0);
        // Seven fields of four bytes come before the name, which gives 0x1C. For "\\srv\share" the
        // ANSI copy takes 12 bytes with its NUL, so without a device name the Unicode copy starts
        // at 0x28.
        PutU32(net, 0x1C); // net name offset; above 0x14, so the Unicode offsets follow
        PutU32(net, 0);    // device name offset
        PutU32(net, 0);    // provider type, not valid
        PutU32(net, 0);    // Unicode net name offset
        PutU32(net, 0);    // Unicode device name offset
        PutAnsiZ(net, link.net_name);
        if (device) {
            SetU32(net, 12, quint32(net.size()));
            PutAnsiZ(net, link.device_name);
        }
        SetU32(net, 0x14, quint32(net.size()));
        PutUtf16Z(net, link.net_name);
        if (device) {
            SetU32(net, 0x18, quint32(net.size()));
            PutUtf16Z(net, link.device_name);
        }
        SetU32(net, 0, quint32(net.size()));
        info.append(net);
    }
    // The suffix is written even when empty, as a lone NUL, because ParseLinkInfo follows this
    // offset whichever kind of link it is.
    SetU32(info, 0x18, quint32(info.size()));
    PutAnsiZ(info, link.common_path_suffix);
    if (local) {
        SetU32(info, 0x1C, quint32(info.size()));
        PutUtf16Z(info, link.local_base_path);
    }
    SetU32(info, 0x20, quint32(info.size()));
    PutUtf16Z(info, link.common_path_suffix);
    // Has to come last, when everything the size covers has been appended.
    SetU32(info, 0, quint32(info.size()));
    return info;
}

// "E:\..." or "E:" (a drive letter path of the original platform).
const QRegularExpression& WindowsDrivePath() {
    // Group 1 is the part below the drive's root: "Music\a.mp3" for "E:\Music\a.mp3", empty for
    // "E:". A path like "E:a.mp3", with no separator after the colon, does not match.
    static const QRegularExpression re(R"(^[A-Za-z]:(?:[\\/](.*))?$)");
    return re;
}

QString Joined(const QString& mount, const QString& rest_with_backslashes) {
    QString rest = rest_with_backslashes;
    rest.replace('\\', '/');
    // Cleaning removes doubled and trailing slashes, so an empty rest gives the mount point
    // itself.
    return QDir::cleanPath(mount + '/' + rest);
}

} // namespace

ShellLink ShellLink::Parse(const QByteArray& bytes) {
    const Reader in(bytes);
    // Checked once here, so the fixed header positions below are known to lie inside the file.
    if (in.Size() < kHeaderSize)
        throw ShellLinkError("Shortcut file is too short for its header");
    if (in.U32(0, "header size") != kHeaderSize || in.Bytes(4, 16) != QByteArray(kLinkClsid, 16))
        throw ShellLinkError("Not a shortcut file");
    ShellLink link;
    const quint32 flags = in.U32(0x14, "link flags");
    link.file_attributes = in.U32(0x18, "file attributes");
    link.creation_time = in.Uint(0x1C, 8, "creation time");
    link.access_time = in.Uint(0x24, 8, "access time");
    link.write_time = in.Uint(0x2C, 8, "write time");
    link.file_size = in.U32(0x34, "file size");
    link.icon_index = qint32(in.U32(0x38, "icon index"));
    link.show_command = in.U32(0x3C, "show command");
    link.hot_key = in.U16(0x40, "hot key");

    qint64 at = kHeaderSize;
    if (flags & kHasLinkTargetIdList) {
        const quint16 size = in.U16(at, "target ID list size");
        in.Need(at + 2, size, "target ID list");
        at += 2 + size;
    }
    // The block is stepped over by its size even when kForceNoLinkInfo says to ignore its
    // contents; otherwise the strings behind it would be read from the wrong place.
    if (flags & kHasLinkInfo) {
        const quint32 size = in.U32(at, "LinkInfo size");
        in.Need(at, size, "LinkInfo");
        if (!(flags & kForceNoLinkInfo))
            ParseLinkInfo(in, at, link);
        at += size;
    }
    const bool unicode = flags & kIsUnicode;
    // The strings carry no tag of their own: only their order and the flags tell which is which.
    // This order must stay the same as in Serialize.
    const std::pair<quint32, QString*> strings[] = {
        {kHasName, &link.name},
        {kHasRelativePath, &link.relative_path},
        {kHasWorkingDir, &link.working_dir},
        {kHasArguments, &link.arguments},
        {kHasIconLocation, &link.icon_location},
    };
    for (const auto& [flag, text] : strings) {
        if (!(flags & flag))
            continue;
        const quint16 count = in.U16(at, "string size");
        // The count is in characters, not bytes: 3 means 6 bytes in a Unicode link and 3 in an
        // ANSI one.
        const qint64 size = unicode ? 2 * qint64(count) : count;
        in.Need(at + 2, size, "string");
        *text = unicode ? in.Utf16(at + 2, count) : DecodeWindows1252(in.Bytes(at + 2, size));
        at += 2 + size;
    }
    return link;
}

ShellLink ShellLink::Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, "Cannot open shortcut file: " + file.errorString());
    if (file.size() > kMaxFileSize)
        throw ShellLinkError(("Shortcut file is too large: " + path).toStdString());
    const QByteArray bytes = file.readAll();
    try {
        return Parse(bytes);
    } catch (const ShellLinkError& error) {
        // Parse does not know the file's name, so the error is thrown again with the path added.
        throw ShellLinkError(error.what() + (": " + path).toStdString());
    }
}

QByteArray ShellLink::Serialize() const {
    const std::pair<quint32, const QString*> strings[] = {
        {kHasName, &name},
        {kHasRelativePath, &relative_path},
        {kHasWorkingDir, &working_dir},
        {kHasArguments, &arguments},
        {kHasIconLocation, &icon_location},
    };
    const bool link_info = has_volume || !local_base_path.isEmpty() || !net_name.isEmpty() || !device_name.isEmpty()
                           || !common_path_suffix.isEmpty();
    // Strings are always written as UTF-16, so kIsUnicode is set whatever the link was read from.
    // An empty string gets no flag and is skipped in the loop below; the two tests must agree, or
    // a reader would take one string for another.
    quint32 flags = kIsUnicode | (link_info ? kHasLinkInfo : 0);
    for (const auto& [flag, text] : strings)
        if (!text->isEmpty())
            flags |= flag;

    QByteArray out;
    PutU32(out, kHeaderSize);
    out.append(kLinkClsid, 16);
    PutU32(out, flags);
    PutU32(out, file_attributes);
    PutU64(out, creation_time);
    PutU64(out, access_time);
    PutU64(out, write_time);
    PutU32(out, file_size);
    PutU32(out, quint32(icon_index));
    PutU32(out, show_command);
    PutU16(out, hot_key);
    // These ten bytes bring the header to the 0x4C announced in its first field.
    out.append(10, '\0'); // reserved
    if (link_info)
        out.append(SerializeLinkInfo(*this));
    for (const auto& [flag, text] : strings) {
        if (text->isEmpty())
            continue;
        const QString kept = text->left(0xFFFF); // the count is 16 bits
        PutU16(out, quint16(kept.size()));
        PutUtf16(out, kept);
    }
    PutU32(out, 0); // terminal block of the (empty) extra data
    return out;
}

void ShellLink::Save(const QString& path) const { WriteFileAtomically(path, Serialize()); }

QString ShellLink::StoredPath() const {
    // The share name counts only when there is no local path; a link with both uses the local one.
    if (!net_name.isEmpty() && local_base_path.isEmpty()) {
        if (common_path_suffix.isEmpty())
            return net_name;
        return net_name.endsWith('\\') ? net_name + common_path_suffix : net_name + '\\' + common_path_suffix;
    }
    return local_base_path + common_path_suffix;
}

QString ShellLink::MappedStoredPath() const {
    const QString stored = StoredPath();
    const QList<DriveInfo> drives = CurrentDriveTable().Drives();
    if (const QRegularExpressionMatch m = WindowsDrivePath().match(stored); m.hasMatch() && has_volume) {
        // The serial is tried on all drives before any label, so a matching serial wins even over
        // an earlier drive with the same label. Serial 0 and a blank label count as unknown and
        // match nothing.
        const DriveInfo* found = nullptr;
        for (const DriveInfo& drive : drives)
            if (!found && volume_serial != 0 && drive.serial == volume_serial)
                found = &drive;
        for (const DriveInfo& drive : drives)
            if (!found && !volume_label.trimmed().isEmpty()
                && drive.label.compare(volume_label.trimmed(), Qt::CaseInsensitive) == 0)
                found = &drive;
        if (found)
            return Joined(found->mount_point, m.captured(1));
    } else if (stored.startsWith("\\\\")) {
        // \\server\share\rest: the share is the drive mounted from //server/share.
        const QStringList parts = stored.mid(2).split('\\');
        // Both server and share are needed. "\\srv\share\a.mp3" splits into srv, share and a.mp3;
        // the first two form "//srv/share", the rest goes below the mount point.
        if (parts.size() >= 2 && !parts[0].isEmpty() && !parts[1].isEmpty()) {
            const QString share = "//" + parts[0] + '/' + parts[1];
            for (const DriveInfo& drive : drives) {
                QString device = drive.device;
                device.replace('\\', '/');
                // A device listed as "//srv/share/" has to equal the share built above, which has
                // no trailing slash.
                while (device.endsWith('/'))
                    device.chop(1);
                if (device.compare(share, Qt::CaseInsensitive) == 0)
                    return Joined(drive.mount_point, parts.mid(2).join('\\'));
            }
        }
    }
    return stored;
}

QString ShellLink::RelativeTarget(const QString& link_path) const {
    QString relative = relative_path;
    relative.replace('\\', '/');
    // An absolute or drive path here would be wrongly glued to the link's folder, so it counts as
    // no relative path.
    if (relative.isEmpty() || relative.startsWith('/') || WindowsDrivePath().match(relative).hasMatch())
        return {};
    return QDir::cleanPath(QFileInfo(link_path).absolutePath() + '/' + relative);
}

// With the relative path first, a link and its target that moved together still find each other.
// The fallback is returned without a check, so the result may name a file that is not there.
QString ShellLink::TargetPath(const QString& link_path) const {
    const QString relative = RelativeTarget(link_path);
    if (!relative.isEmpty() && FileAvailable(relative))
        return relative;
    return MappedStoredPath();
}

// Clears the share names and the suffix, since StoredPath would otherwise join old parts to the
// new target. The local path is set first because the drive lookup and the relative path both use
// it.
void ShellLink::SetTarget(const QString& link_path, const QString& target) {
    local_base_path = QDir::cleanPath(target);
    common_path_suffix.clear();
    net_name.clear();
    device_name.clear();
    has_volume = true;
    const std::optional<DriveInfo> drive = CurrentDriveTable().DriveOf(local_base_path);
    // On no known drive, the serial is 0 and the label empty, which MappedStoredPath never
    // matches.
    volume_drive_type = drive ? drive->type : DriveType::Unknown;
    volume_serial = drive ? drive->serial : 0;
    volume_label = drive ? drive->label : QString();
    QString relative = QDir(QFileInfo(link_path).absolutePath()).relativeFilePath(local_base_path);
    // From /m/lists, the target /m/lists/a.mp3 is stored as ".\a.mp3" and /m/Music/a.mp3 as
    // "..\Music\a.mp3".
    if (!relative.startsWith(".."))
        relative = "./" + relative;
    relative_path = relative.replace('/', '\\');
}

// Goes by the name alone; whether the contents are a shortcut shows only in Parse.
bool IsShortcutFile(const QString& path) { return path.endsWith(QLatin1StringView(".lnk"), Qt::CaseInsensitive); }
