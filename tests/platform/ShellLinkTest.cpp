/*
 * Checks how ShellLink reads, writes and resolves Windows shortcut files. The reading tests
 * assemble links byte by byte with the little-endian helpers rather than with Serialize, so a
 * mistake shared by reader and writer cannot hide; the round trip then ties the two together. The
 * error tests cut short or patch those same bytes. The target tests set up a FakeDriveTable
 * through ScopedDriveTable, so that volume serials, labels and share names lead to known mount
 * points.
 */
#include "platform/ShellLink.h"

#include "support/FakeDriveTable.h"
#include "platform/FileError.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>
#include <ostream>

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it stands outside
// the unnamed namespace. Times, file size, attributes, icon index, show command and hot key are
// not printed; if only those differ, both texts look the same.
void PrintTo(const ShellLink& l, std::ostream* os) {
    *os << "{volume " << l.has_volume << " type " << int(l.volume_drive_type) << " serial " << l.volume_serial
        << " label '" << l.volume_label.toStdString() << "' base '" << l.local_base_path.toStdString() << "' net '"
        << l.net_name.toStdString() << "' device '" << l.device_name.toStdString() << "' suffix '"
        << l.common_path_suffix.toStdString() << "' name '" << l.name.toStdString() << "' relative '"
        << l.relative_path.toStdString() << "' dir '" << l.working_dir.toStdString() << "' args '"
        << l.arguments.toStdString() << "' icon '" << l.icon_location.toStdString() << "'}";
}

namespace {

QByteArray Le16(quint16 v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8); }
// The low half goes first, so 0x1234ABCD becomes the bytes CD AB 34 12.
QByteArray Le32(quint32 v) { return Le16(quint16(v)) + Le16(quint16(v >> 16)); }
QByteArray Le64(quint64 v) { return Le32(quint32(v)) + Le32(quint32(v >> 32)); }
// NUL-terminated ANSI (the bytes as given) and UTF-16LE strings.
QByteArray AnsiZ(const QByteArray& bytes) { return bytes + '\0'; }
QByteArray Wide(const QString& text) {
    QByteArray out;
    // Goes by UTF-16 units, not characters: one beyond U+FFFF yields two units, which is also how
    // QString::size() counts it.
    for (QChar c : text)
        out += Le16(c.unicode());
    return out;
}
QByteArray WideZ(const QString& text) { return Wide(text) + Le16(0); }

const QByteArray kClsid = QByteArray::fromHex("0114020000000000c000000000000046");

// The fields add up to the 0x4C (76) bytes that the first one states: 4 + 16 + 4 + 4 + 3 * 8 + 3 *
// 4 + 2 + 10. The flags tell the reader which blocks follow, so they must match what the caller
// appends.
QByteArray Header(quint32 flags) {
    return Le32(0x4C) + kClsid + Le32(flags)
           + Le32(0x20)               // archive
           + Le64(0x01D0000000000001) // creation
           + Le64(0x01D0000000000002) // access
           + Le64(0x01D0000000000003) // write
           + Le32(4000000)            // target size
           + Le32(0)                  // icon index
           + Le32(1)                  // show normal
           + Le16(0)                  // hot key
           + QByteArray(10, '\0');
}

// A link as the original platform writes one for E:\Music\<a-umlaut>.mp3 on the removable
// volume "MUSIC": target ID list, ANSI LinkInfo, ANSI strings.
struct AnsiLink {
    // Where LinkInfo starts: after the header, the 2-byte size of the ID list and the 6 bytes of
    // the list, which makes 0x54. The tests that patch single fields count from here, so a change
    // to id_list must be made here too.
    static constexpr int kLinkInfoAt = 0x4C + 2 + 6;
    QByteArray bytes;
    AnsiLink() {
        // The item's size of 4 includes its own two size bytes, leaving two bytes of data.
        const QByteArray id_list = Le16(4) + "\x1f\x50" + Le16(0); // one item, then the terminator
        // The size is the 0x10 bytes of fixed fields plus 6 for "MUSIC" and its NUL, 22 in all;
        // the label starts right after the fixed fields, at 0x10.
        const QByteArray volume = Le32(0x10 + 6) + Le32(2) + Le32(0x1234ABCD) + Le32(0x10) + AnsiZ("MUSIC");
        const QByteArray base = AnsiZ("E:\\Music\\\xe4.mp3");
        const QByteArray suffix = AnsiZ("");
        // 28 + 22 + 15 + 1 = 66 (0x42) bytes. The empty suffix still takes its NUL.
        const quint32 size = 0x1C + volume.size() + base.size() + suffix.size();
        const QByteArray info = Le32(size) + Le32(0x1C) + Le32(0x1) // VolumeIDAndLocalBasePath
                                + Le32(0x1C)                        // VolumeID
                                + Le32(0x1C + volume.size())        // LocalBasePath
                                + Le32(0)                           // no network link
                                + Le32(0x1C + volume.size() + base.size()) // CommonPathSuffix
                                + volume + base + suffix;
        // The flags announce the ID list, LinkInfo, relative path and working directory, in the
        // order they are appended. Bit 0x80 is not set, so the strings are ANSI. They carry a
        // count of characters, 14 and 8 here, and no NUL.
        bytes = Header(0x01 | 0x02 | 0x08 | 0x10) + Le16(id_list.size()) + id_list + info
                + Le16(14) + "..\\Music\\\xe4.mp3" // relative path
                + Le16(8) + "E:\\Music";            // working dir
    }
};

// The fields not set here are compared at their defaults. The single ANSI byte 0xE4 in the link
// has to come back as "ä".
ShellLink ExpectedAnsiLink() {
    ShellLink l;
    l.file_attributes = 0x20;
    l.creation_time = 0x01D0000000000001;
    l.access_time = 0x01D0000000000002;
    l.write_time = 0x01D0000000000003;
    l.file_size = 4000000;
    l.has_volume = true;
    l.volume_drive_type = DriveType::Removable;
    l.volume_serial = 0x1234ABCD;
    l.volume_label = "MUSIC";
    l.local_base_path = QString::fromUtf8("E:\\Music\\ä.mp3");
    l.relative_path = QString::fromUtf8("..\\Music\\ä.mp3");
    l.working_dir = "E:\\Music";
    return l;
}

// Unicode LinkInfo (header 0x24), a Unicode volume label and Unicode strings.
QByteArray UnicodeLinkBytes() {
    const QString label = QString::fromUtf8("Müsik €");
    const QString path = QString::fromUtf8("E:\\Lieder\\Лето €.mp3");
    // A label offset of 0x14 says that the label is Unicode and that its real offset is in the
    // extra field that follows, which also makes the fixed part 4 bytes longer. "Müsik €" has 7
    // units, so with its NUL it takes 16 bytes and the whole block 36.
    const QByteArray volume = Le32(0x14 + 2 * (label.size() + 1)) + Le32(3) + Le32(0xCAFE0001) + Le32(0x14)
                              + Le32(0x14) + WideZ(label);
    const QByteArray ansi_base = AnsiZ("E:\\Lieder\\???? \x80.mp3"); // what ANSI cannot hold is lost
    const QByteArray ansi_suffix = AnsiZ("");
    const QByteArray wide_base = WideZ(path);
    const QByteArray wide_suffix = WideZ("");
    // Offsets count from the start of LinkInfo, and each is the one before plus the length of that
    // block: the volume is at 36 and takes 36 bytes, so the ANSI base path is at 72.
    const quint32 volume_at = 0x24;
    const quint32 base_at = volume_at + volume.size();
    const quint32 suffix_at = base_at + ansi_base.size();
    const quint32 wide_base_at = suffix_at + ansi_suffix.size();
    const quint32 wide_suffix_at = wide_base_at + wide_base.size();
    const quint32 size = wide_suffix_at + wide_suffix.size();
    // The header size of 0x24, against 0x1C in the ANSI link, makes room for two more 4-byte
    // offsets, those of the Unicode base path and suffix.
    const QByteArray info = Le32(size) + Le32(0x24) + Le32(0x1) + Le32(volume_at) + Le32(base_at) + Le32(0)
                            + Le32(suffix_at) + Le32(wide_base_at) + Le32(wide_suffix_at) + volume + ansi_base
                            + ansi_suffix + wide_base + wide_suffix;
    const QString name = QString::fromUtf8("Tänze €");
    const QString relative = QString::fromUtf8(".\\Tänze €.mp3");
    // There is no ID list, so LinkInfo follows the header directly. Bit 0x80 makes the strings
    // UTF-16, and their counts are in units, not bytes: 7 for "Tänze €", which takes 14 bytes.
    return Header(0x02 | 0x04 | 0x08 | 0x80) + info + Le16(name.size()) + Wide(name) + Le16(relative.size())
           + Wide(relative);
}

// A link to a file on a share, with the drive letter it was mapped to.
QByteArray NetworkLinkBytes() {
    // After 0x14 bytes of fixed fields come the share name, 11 characters and a NUL, and then the
    // device name "Z:" with its NUL at offset 0x14 + 12.
    const QByteArray net = Le32(0x14 + 12 + 3) + Le32(0x1) // ValidDevice
                           + Le32(0x14) + Le32(0x14 + 12) + Le32(0x00020000) + AnsiZ("\\\\SRV\\MUSIC")
                           + AnsiZ("Z:");
    const QByteArray suffix = AnsiZ("Rock\\a.mp3");
    const quint32 size = 0x1C + net.size() + suffix.size();
    // Flag 0x2 says that there is a network block and no volume, so the offsets of volume and base
    // path are 0.
    const QByteArray info = Le32(size) + Le32(0x1C) + Le32(0x2) + Le32(0) + Le32(0) + Le32(0x1C)
                            + Le32(0x1C + net.size()) + net + suffix;
    return Header(0x02) + info;
}

TEST(ShellLinkRead, LinkOfTheOriginalPlatform) {
    const ShellLink link = ShellLink::Parse(AnsiLink().bytes);
    EXPECT_EQ(link, ExpectedAnsiLink());
    EXPECT_EQ(link.StoredPath(), QString::fromUtf8("E:\\Music\\ä.mp3"));
}

TEST(ShellLinkRead, UnicodeFormsWin) {
    const ShellLink link = ShellLink::Parse(UnicodeLinkBytes());
    EXPECT_TRUE(link.has_volume);
    EXPECT_EQ(link.volume_drive_type, DriveType::Fixed);
    EXPECT_EQ(link.volume_serial, 0xCAFE0001u);
    EXPECT_EQ(link.volume_label, QString::fromUtf8("Müsik €"));
    // The ANSI copy of this path holds question marks, so the right letters can only come from the
    // Unicode one.
    EXPECT_EQ(link.StoredPath(), QString::fromUtf8("E:\\Lieder\\Лето €.mp3"));
    EXPECT_EQ(link.name, QString::fromUtf8("Tänze €"));
    EXPECT_EQ(link.relative_path, QString::fromUtf8(".\\Tänze €.mp3"));
}

TEST(ShellLinkRead, NetworkLink) {
    const ShellLink link = ShellLink::Parse(NetworkLinkBytes());
    EXPECT_FALSE(link.has_volume);
    EXPECT_EQ(link.net_name, "\\\\SRV\\MUSIC");
    EXPECT_EQ(link.device_name, "Z:");
    // The stored path of a network link is the share name and the suffix joined by a backslash.
    EXPECT_EQ(link.StoredPath(), "\\\\SRV\\MUSIC\\Rock\\a.mp3");
}

// Gives values to fields that the handmade links leave at zero or out, among them a negative icon
// index, and uses a local path with slashes that must come back unchanged.
ShellLink FullLink() {
    ShellLink l = ExpectedAnsiLink();
    l.icon_index = -3;
    l.show_command = 7;
    l.hot_key = 0x0241;
    l.volume_label = QString::fromUtf8("Müsik €");
    l.local_base_path = QString::fromUtf8("/media/müsik/Tänze €.mp3");
    l.name = "A name";
    l.arguments = "--x";
    l.icon_location = "C:\\icon.ico";
    return l;
}

ShellLink NetworkLink() {
    ShellLink l;
    l.net_name = QString::fromUtf8("\\\\SRV\\Müsik");
    l.device_name = "Z:";
    l.common_path_suffix = "Rock\\a.mp3";
    l.relative_path = "..\\a.mp3";
    return l;
}

TEST(ShellLinkWrite, RoundTrip) {
    // The default ShellLink shows that a link with neither volume nor share nor strings can also
    // be written and read back.
    const ShellLink cases[] = {FullLink(), NetworkLink(), ShellLink()};
    for (const ShellLink& link : cases) {
        SCOPED_TRACE(link.StoredPath().toStdString());
        EXPECT_EQ(ShellLink::Parse(link.Serialize()), link);
    }
}

TEST(ShellLinkRead, EveryTruncationIsAnError) {
    struct Case {
        const char* name;
        QByteArray bytes;
        qsizetype end; // bytes the reader needs (a written link ends in a 4-byte terminal block it skips)
    } cases[] = {
        {"ansi", AnsiLink().bytes, AnsiLink().bytes.size()},
        {"unicode", UnicodeLinkBytes(), UnicodeLinkBytes().size()},
        {"network", NetworkLinkBytes(), NetworkLinkBytes().size()},
        {"written", FullLink().Serialize(), FullLink().Serialize().size() - 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The full length has to parse first; otherwise the cut versions might fail for some other
        // reason and the loop would prove nothing.
        ASSERT_NO_THROW(ShellLink::Parse(c.bytes.left(c.end)));
        for (qsizetype length = 0; length < c.end; ++length) {
            SCOPED_TRACE(length);
            EXPECT_THROW(ShellLink::Parse(c.bytes.left(length)), ShellLinkError);
        }
    }
}

TEST(ShellLinkRead, BadSizesAndOffsetsAreErrors) {
    constexpr int info = AnsiLink::kLinkInfoAt;
    constexpr int volume = info + 0x1C;
    // Each case spoils one field of the ANSI link. The base path offset, for one, is 28 + 22 + 15
    // + 1 = 66, exactly the size of LinkInfo and so one past its last byte. The string count at
    // info + 0x42 is the first thing after LinkInfo, the length of the relative path.
    struct Case {
        const char* name;
        int at;
        QByteArray value;
    } cases[] = {
        {"header size", 0, Le32(0x4D)},
        {"class id", 4, "\x02"},
        {"ID list beyond the file", 0x4C, Le16(0xFFFF)},
        {"LinkInfo size beyond the file", info, Le32(0xFFFFFFFF)},
        {"LinkInfo size below its header", info, Le32(0x10)},
        {"LinkInfo header beyond LinkInfo", info + 4, Le32(0x1000)},
        {"VolumeID offset far out", info + 0x0C, Le32(0xFFFFFFF0)},
        {"VolumeID beyond LinkInfo", volume, Le32(0x400)},
        {"VolumeID too small", volume, Le32(0x0C)},
        {"label offset out of VolumeID", volume + 12, Le32(0x7FFFFFFF)},
        {"base path offset at the end", info + 0x10, Le32(0x1C + 0x16 + 15 + 1)},
        {"string count beyond the file", info + 0x42, Le16(0x7FFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = AnsiLink().bytes;
        // Overwrites as many bytes as the value has, so the other fields stay where they are.
        bytes.replace(c.at, c.value.size(), c.value);
        EXPECT_THROW(ShellLink::Parse(bytes), ShellLinkError);
    }
}

TEST(ShellLinkRead, LoadNamesTheFileInItsError) {
    ScratchDir scratch;
    // A file that cannot be opened gives FileError, while one with the wrong content gives
    // ShellLinkError, and the latter must name the path too.
    EXPECT_THROW(ShellLink::Load(scratch.file("missing.lnk")), FileError);
    const QString bad = scratch.write("bad.lnk", "not a link at all, only text");
    try {
        ShellLink::Load(bad);
        FAIL() << "no error";
    } catch (const ShellLinkError& error) {
        EXPECT_NE(std::string(error.what()).find(bad.toStdString()), std::string::npos) << error.what();
    }
}

TEST(ShellLinkTarget, StoredPathMappedThroughTheDriveTable) {
    FakeDriveTable table;
    // This drive has no label and serial 0, just like a link that knows nothing of its volume; the
    // two must not be taken for a match.
    table.Add("/", DriveType::Fixed, "", 0);
    table.Add("/media/stick", DriveType::Removable, "MUSIC", 0x1234ABCD);
    table.Add("/media/other", DriveType::Removable, "OTHER", 0x99);
    DriveInfo share;
    share.mount_point = "/mnt/share";
    share.type = DriveType::Network;
    // Compared with the link's \\SRV\music regardless of case and of the direction of the slashes.
    share.device = "//srv/Music";
    share.ready = true;
    table.Add(share);
    ScopedDriveTable scoped(table);

    // The serial is tried first, then the label, without regard to case or a space at the end. On
    // a match the mount point takes the place of the drive letter, so E:\Music\a.mp3 becomes
    // /media/stick/Music/a.mp3, and a bare E: gives the mount point with no slash added. Without a
    // match, or without a volume, the stored path comes back as it was, and so does a path that
    // already starts with a slash.
    struct Case {
        const char* stored;
        bool has_volume;
        const char* label;
        quint32 serial;
        const char* mapped;
    } cases[] = {
        {"E:\\Music\\a.mp3", true, "MUSIC", 0x1234ABCD, "/media/stick/Music/a.mp3"},
        {"E:\\Music\\a.mp3", true, "MUSIC", 0x99, "/media/other/Music/a.mp3"}, // the serial decides
        {"E:\\Music\\a.mp3", true, "music ", 0x5, "/media/stick/Music/a.mp3"},
        {"e:\\", true, "MUSIC", 0, "/media/stick"},
        {"E:", true, "MUSIC", 0, "/media/stick"},
        {"E:\\Music\\a.mp3", true, "NONE", 0x5, "E:\\Music\\a.mp3"},
        {"E:\\Music\\a.mp3", true, "", 0, "E:\\Music\\a.mp3"}, // serial 0 matches no drive
        {"E:\\Music\\a.mp3", false, "", 0, "E:\\Music\\a.mp3"},
        {"\\\\SRV\\music\\Rock\\a.mp3", false, "", 0, "/mnt/share/Rock/a.mp3"},
        {"\\\\elsewhere\\music\\a.mp3", false, "", 0, "\\\\elsewhere\\music\\a.mp3"},
        {"/media/stick/a.mp3", true, "OTHER", 0x99, "/media/stick/a.mp3"},
        {"", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ShellLink link;
        if (QString(c.stored).startsWith("\\\\")) {
            // The two leading backslashes give two empty parts, so \\SRV\music\Rock\a.mp3 splits
            // into "", "", "SRV", "music", "Rock", "a.mp3". The first four joined again are the
            // share, the rest is the suffix.
            const QStringList parts = QString(c.stored).split('\\');
            link.net_name = parts.mid(0, 4).join('\\');
            link.common_path_suffix = parts.mid(4).join('\\');
        } else {
            link.local_base_path = c.stored;
        }
        link.has_volume = c.has_volume;
        link.volume_label = c.label;
        link.volume_serial = c.serial;
        EXPECT_EQ(link.MappedStoredPath(), QString(c.mapped));
    }
}

TEST(ShellLinkTarget, RelativePathFirstThenStoredPath) {
    ScratchDir scratch;
    FakeDriveTable table;
    table.Add(scratch.path(), DriveType::Removable, "MUSIC", 0x1234ABCD);
    ScopedDriveTable scoped(table);
    const QString link_path = scratch.file("Links/a.mp3.lnk");
    ShellLink link;
    link.has_volume = true;
    link.volume_serial = 0x1234ABCD;
    link.local_base_path = "E:\\Stored\\a.mp3";
    link.relative_path = "..\\Moved\\a.mp3";

    // The path is worked out from the link's folder alone; the file does not exist yet.
    EXPECT_EQ(link.RelativeTarget(link_path), scratch.file("Moved/a.mp3"));
    // Falls back to the stored path, mapped by serial to the scratch folder, although no file
    // exists there either.
    EXPECT_EQ(link.TargetPath(link_path), scratch.file("Stored/a.mp3")) << "relative target missing";
    scratch.write("Moved/a.mp3", "x");
    EXPECT_EQ(link.TargetPath(link_path), scratch.file("Moved/a.mp3"));

    // Paths with a drive letter or a leading slash or backslash are not relative, and neither is
    // an empty one; all give an empty result.
    for (const char* not_relative : {"C:\\x.mp3", "\\x.mp3", "/x.mp3", ""}) {
        link.relative_path = not_relative;
        EXPECT_EQ(link.RelativeTarget(link_path), QString()) << not_relative;
    }
}

TEST(ShellLinkTarget, SetTargetWritesVolumeAndRelativePath) {
    ScratchDir scratch;
    FakeDriveTable table;
    table.Add(scratch.path(), DriveType::Removable, "MUSIC", 0x1234ABCD);
    ScopedDriveTable scoped(table);
    // A target in the link's own folder is written with a leading ".\", one elsewhere climbs with
    // "..\" first.
    struct Case {
        const char* target;
        const char* relative;
    } cases[] = {
        {"Links/a.mp3", ".\\a.mp3"},
        {"Music/Rock/a.mp3", "..\\Music\\Rock\\a.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const QString link_path = scratch.file("Links/a.mp3.lnk");
        // Starts from a link that already has other fields filled, to show that SetTarget leaves
        // those alone.
        ShellLink link = ShellLink::Parse(AnsiLink().bytes);
        link.SetTarget(link_path, scratch.file(c.target));
        // Brings the Links folder into being, so that Save has somewhere to write.
        scratch.write("Links/.keep", "");
        link.Save(link_path);

        const ShellLink back = ShellLink::Load(link_path);
        EXPECT_EQ(back.StoredPath(), scratch.file(c.target));
        EXPECT_EQ(back.relative_path, QString(c.relative));
        EXPECT_EQ(back.RelativeTarget(link_path), scratch.file(c.target));
        EXPECT_EQ(back.volume_label, "MUSIC");
        EXPECT_EQ(back.volume_serial, 0x1234ABCDu);
        EXPECT_EQ(back.volume_drive_type, DriveType::Removable);
        EXPECT_EQ(back.working_dir, "E:\\Music") << "other fields are kept";
    }
}

TEST(ShellLink, IsShortcutFile) {
    // Only the last extension counts, in any case: "a.lnk.mp3" is no shortcut, nor is a file
    // merely called "lnk", which has no dot.
    struct Case {
        const char* path;
        bool shortcut;
    } cases[] = {
        {"/m/a.mp3.lnk", true}, {"/m/A.MP3.LNK", true}, {"a.Lnk", true}, {"/m/a.mp3", false},
        {"/m/lnk", false},      {"/m/a.lnk.mp3", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsShortcutFile(c.path), c.shortcut);
    }
}

} // namespace
