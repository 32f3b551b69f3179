/*
 * Pins down how IniFile reads and rewrites a settings file, byte for byte. Reads go by section and
 * key without regard to case and return the caller's default when nothing usable is found. A write
 * outside a batch reaches the file at once and keeps the lines it has no business with, while
 * writes inside a Batch wait for the outermost Commit. Most tests put raw bytes into a scratch
 * folder, act through an IniFile and compare the bytes afterwards, so line ends and encoding count
 * as well as values.
 */
#include "platform/FileError.h"
#include "platform/IniFile.h"
#include "support/ScratchDir.h"

#include <QDir>

#include <gtest/gtest.h>
#include <random>

namespace {

// The odd lines each test one rule. "[Broken" lacks its closing bracket, so it opens no section
// and the After key below it still belongs to MainForm. "[ Buttons ]" loses its inner blanks and
// the text behind the bracket. The second "[mainform]" repeats a name in another case, and Colors
// is a section without keys.
const QByteArray kSample =
    "; settings of the player\r\n"
    "[MainForm]\r\n"
    "NormalLeft = 12 \r\n"
    "normalleft=99\r\n"
    "Caption=a = b \r\n"
    "Empty=\r\n"
    "no equals sign\r\n"
    "=no key\r\n"
    "[Broken\r\n"
    "After=still MainForm\r\n"
    "\r\n"
    "[ Buttons ]   trailing text\r\n"
    "RepeatOn=1\r\n"
    "; a comment=not a key\r\n"
    "[mainform]\r\n"
    "Second=never read\r\n"
    "[Colors]\r\n";

TEST(IniFileTest, ReadStringFollowsTheProfileRules) {
    ScratchDir dir;
    const IniFile ini(dir.write("Velorand.ini", kSample));
    struct Case {
        const char* section;
        const char* key;
        const char* value;  // nullptr: the default is returned
    };
    const Case cases[] = {
        {"MainForm", "NormalLeft", "12"},       // blanks trimmed, first of two keys
        {"MAINFORM", "NORMALLEFT", "12"},       // names ignore case
        {"MainForm", "Caption", "a = b"},       // text after the first "="
        {"MainForm", "Empty", ""},              // present and empty is not the default
        {"MainForm", "After", "still MainForm"},
        {"MainForm", "no equals sign", nullptr},
        {"MainForm", "Second", nullptr},        // a second section of the same name is not read
        {"Buttons", "RepeatOn", "1"},
        {"Buttons", "; a comment", nullptr},
        {"Broken", "After", nullptr},
        {"Colors", "Anything", nullptr},
        {"Missing", "NormalLeft", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // A null value expects both the default and a key that does not exist. An empty value, as
        // for the key Empty, expects an empty string and a key that does exist.
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.value ? QString(c.value) : QString("<default>"));
        EXPECT_EQ(ini.ValueExists(c.section, c.key), c.value != nullptr);
    }
    EXPECT_TRUE(ini.SectionExists("colors"));
    EXPECT_FALSE(ini.SectionExists("Broken"));
    // A repeated section name is listed once, in its first spelling. ReadSection below is
    // different: it lists both NormalLeft and normalleft, though ReadString can reach only the
    // first of them.
    EXPECT_EQ(ini.ReadSections(), (QStringList{"MainForm", "Buttons", "Colors"}));
    EXPECT_EQ(ini.ReadSection("mainForm"), (QStringList{"NormalLeft", "normalleft", "Caption", "Empty", "After"}));
    EXPECT_EQ(ini.ReadSectionValues("Buttons"), QStringList{"RepeatOn=1"});
    EXPECT_EQ(ini.ReadSection("Colors"), QStringList());
}

TEST(IniFileTest, IntegersAndFlagsFallBackToTheDefault) {
    struct Case {
        const char* text;  // nullptr: the key is missing
        int integer;       // read with default 7
        bool flag;         // read with default true
    };
    // A number is an optional minus and ASCII digits that fit in 32 bits. Whatever else the text
    // holds, the integer is the default 7 and the flag the default true. A flag is true for a
    // number other than 0, so -25 reads as true.
    const Case cases[] = {
        {"0", 0, false},
        {"1", 1, true},
        {"-25", -25, true},
        {"00042", 42, true},
        {"2147483647", 2147483647, true},
        {"-2147483648", -2147483648LL, true},
        {"2147483648", 7, true},       // out of range
        {"99999999999999999999", 7, true},
        {"-", 7, true},
        {"+5", 7, true},
        {"0x10", 7, true},
        {"12ab", 7, true},
        {"1 2", 7, true},
        {"", 7, true},
        {"yes", 7, true},
        {"\xD9\xA3", 7, true},         // a non-ASCII digit
        {nullptr, 7, true},
    };
    ScratchDir dir;
    IniFile ini(dir.file("a.ini"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "missing");
        // Each pass overwrites or removes the same key, so nothing is left over from the case
        // before.
        if (c.text)
            ini.WriteString("S", "K", QString::fromUtf8(c.text));
        else
            ini.DeleteKey("S", "K");
        EXPECT_EQ(ini.ReadInteger("S", "K", 7), c.integer);
        EXPECT_EQ(ini.ReadBool("S", "K", true), c.flag);
    }
    ini.WriteString("S", "K", "0");
    EXPECT_FALSE(ini.ReadBool("S", "K", true));
    // With a default of true, the table cannot tell whether bad text gives the default or simply
    // true. Reading "x" with a default of false settles it.
    ini.WriteString("S", "K", "x");
    EXPECT_FALSE(ini.ReadBool("S", "K", false));
}

TEST(IniFileTest, WritesKeepEveryOtherLine) {
    ScratchDir dir;
    // The last section ends its header with a bare line feed and its key with nothing. The
    // expected bytes show that a write gives every line CR LF, not just the line it changes.
    const QString path = dir.write("Velorand.ini",
                                   "; kept\r\n"
                                   "[Program]\r\n"
                                   "ShutDownOk = 1\r\n"
                                   "Unknown=x\r\n"
                                   "\r\n"
                                   "; end of Program\r\n"
                                   "[Buttons]\n"
                                   "RepeatOn=0");
    IniFile ini(path);
    ini.WriteBool("program", "SHUTDOWNOK", false);      // original spelling of the key stays
    ini.WriteString("PROGRAM", "Version", "4.1 313");  // after the last key, not after the comment
    ini.WriteInteger("Clock", "ClockStartTime", -5);   // a new section at the end
    ini.WriteBool("Buttons", "ShuffleOn", true);
    // CR and LF each become a blank, which explains the two blanks in "two  lines". Written as
    // they are, they would split the value, and its second half would be a line of its own.
    ini.WriteString("Clock", "Note", "two\r\nlines");
    EXPECT_EQ(dir.read("Velorand.ini"), QByteArray("; kept\r\n"
                                                   "[Program]\r\n"
                                                   "ShutDownOk=0\r\n"
                                                   "Unknown=x\r\n"
                                                   "Version=4.1 313\r\n"
                                                   "\r\n"
                                                   "; end of Program\r\n"
                                                   "[Buttons]\r\n"
                                                   "RepeatOn=0\r\n"
                                                   "ShuffleOn=1\r\n"
                                                   "\r\n"
                                                   "[Clock]\r\n"
                                                   "ClockStartTime=-5\r\n"
                                                   "Note=two  lines\r\n"));
    // Another object on the same file sees every write.
    const IniFile reader(path);
    EXPECT_EQ(reader.ReadInteger("clock", "clockstarttime", 0), -5);
    EXPECT_FALSE(reader.ReadBool("Program", "ShutDownOk", true));
}

TEST(IniFileTest, EraseSectionAndDeleteKey) {
    ScratchDir dir;
    // Skins and Back both occur twice, in different case, and all of them must go. Since a read
    // takes the first match, removing only the first would bring the second to light: Back would
    // turn from 0 to 1 instead of vanishing.
    const QString path = dir.write("Velorand.ini",
                                   "[Skins]\r\nLoadSkins=1\r\n; skin comment\r\n"
                                   "[Colors]\r\nBack=0\r\nBACK=1\r\nFront=2\r\n"
                                   "[skins]\r\nSkinFileName=a.skn\r\n"
                                   "[Plugin]\r\nLoadVIS=1\r\n");
    IniFile ini(path);
    ini.EraseSection("SKINS");
    ini.DeleteKey("colors", "back");
    EXPECT_EQ(dir.read("Velorand.ini"), QByteArray("[Colors]\r\nFront=2\r\n[Plugin]\r\nLoadVIS=1\r\n"));
    EXPECT_FALSE(ini.SectionExists("Skins"));
    EXPECT_EQ(ini.ReadSections(), (QStringList{"Colors", "Plugin"}));

    // Nothing to remove: the file is not rewritten, so its bytes and line ends stay.
    const QByteArray odd = "[A]\nk=v";
    dir.write("Velorand.ini", odd);
    ini.EraseSection("Missing");
    ini.DeleteKey("A", "missing");
    ini.DeleteKey("Missing", "k");
    // Writing the value that is already there counts as no change, even with the names in another
    // case.
    ini.WriteString("a", "K", "v");
    EXPECT_EQ(dir.read("Velorand.ini"), odd);
}

TEST(IniFileTest, ABatchWritesTheFileOnceAtCommit) {
    ScratchDir dir;
    const QByteArray before = "; kept\r\n[A]\r\nK=1\r\n";
    const QString path = dir.write("Velorand.ini", before);
    IniFile ini(path);
    {
        IniFile::Batch batch(ini);
        ini.WriteInteger("A", "K", 2);
        IniFile::Batch inner(ini);
        // Section B does not exist yet, so this erase does nothing, and the write after it has to
        // create the section within the batch.
        ini.EraseSection("B");
        ini.WriteString("B", "New", "x");
        inner.Commit();
        EXPECT_EQ(ini.ReadInteger("a", "k", 0), 2);  // reads see the batch
        EXPECT_EQ(dir.read("Velorand.ini"), before);   // the file waits for the outermost
        batch.Commit();
    }
    EXPECT_EQ(dir.read("Velorand.ini"), QByteArray("; kept\r\n[A]\r\nK=2\r\n\r\n[B]\r\nNew=x\r\n"));

    // Left without Commit (a throw on the way): nothing is written and the file is read again.
    const QByteArray committed = dir.read("Velorand.ini");
    {
        IniFile::Batch batch(ini);
        ini.WriteInteger("A", "K", 3);
    }
    EXPECT_EQ(dir.read("Velorand.ini"), committed);
    // The object itself must forget the 3 as well, or a later write would carry it into the file.
    EXPECT_EQ(ini.ReadInteger("A", "K", 0), 2);

    // A batch that changes nothing creates no file.
    IniFile fresh(dir.file("New.ini"));
    IniFile::Batch batch(fresh);
    // The write and the erase cancel out. A mere note that something had been written would make
    // Commit create the file, so what counts is the net change.
    fresh.WriteString("A", "K", "v");
    fresh.EraseSection("a");
    batch.Commit();
    EXPECT_FALSE(QFile::exists(dir.file("New.ini")));
}

TEST(IniFileTest, MissingFileReadsEmptyAndTheFirstWriteCreatesIt) {
    ScratchDir dir;
    const QString path = dir.file("New.ini");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "B", "d"), "d");
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    ini.EraseSection("A");
    ini.DeleteKey("A", "B");
    EXPECT_FALSE(QFile::exists(path));
    // The first section of a new file gets no empty line before it, unlike a section added after
    // others.
    ini.WriteString("A", "B", QString::fromUtf8("Motörhead"));
    EXPECT_EQ(dir.read("New.ini"), QByteArray("[A]\r\nB=Mot\xC3\xB6rhead\r\n"));
}

TEST(IniFileTest, OldWindowsFileReadsAndIsWrittenAsUtf8) {
    ScratchDir dir;
    // The byte E9 is é in Windows-1252, but followed by a dot it is not valid UTF-8. The write
    // below sets another key, yet this line is stored as UTF-8 too, with é as C3 A9.
    dir.write("Old.ini", "[Skins]\r\nSkinFileName=Caf\xE9.skn\r\n");
    IniFile ini(dir.file("Old.ini"));
    EXPECT_EQ(ini.ReadString("Skins", "SkinFileName", ""), QString::fromUtf8("Café.skn"));
    ini.WriteBool("Skins", "LoadSkins", true);
    EXPECT_EQ(dir.read("Old.ini"), QByteArray("[Skins]\r\nSkinFileName=Caf\xC3\xA9.skn\r\nLoadSkins=1\r\n"));
}

TEST(IniFileTest, OneOldLineLeavesTheUtf8LinesAsTheyAre) {
    // Once the whole file was read as Windows-1252 for its one old line, and the next write
    // doubled every UTF-8 letter ("Música" became "MÃºsica").
    ScratchDir dir;
    // The encoding has to be decided line by line: C3 BA is a valid UTF-8 ú, while the lone E9 in
    // the other section can only be read as Windows-1252.
    dir.write("Velorand.ini", "[MP3ToWave]\r\nWavePath=/home/u/M\xC3\xBAsica\r\n"
                              "[Skins]\r\nSkinFileName=Caf\xE9.skn\r\n");
    IniFile ini(dir.file("Velorand.ini"));
    EXPECT_EQ(ini.ReadString("MP3ToWave", "WavePath", ""), QString::fromUtf8("/home/u/Música"));
    EXPECT_EQ(ini.ReadString("Skins", "SkinFileName", ""), QString::fromUtf8("Café.skn"));
    ini.WriteBool("Skins", "LoadSkins", true);
    EXPECT_EQ(dir.read("Velorand.ini"),
              QByteArray("[MP3ToWave]\r\nWavePath=/home/u/M\xC3\xBAsica\r\n"
                         "[Skins]\r\nSkinFileName=Caf\xC3\xA9.skn\r\nLoadSkins=1\r\n"));
}

TEST(IniFileTest, SeesAFileReplacedByAnotherWriter) {
    ScratchDir dir;
    const QString path = dir.write("Velorand.ini", "[A]\r\nK=1\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("A", "K", 0), 1);
    // A second object changes the file behind the first one's back. The new text is as long as the
    // old, so the file's size alone would not give the change away.
    IniFile(path).WriteInteger("A", "K", 2);
    EXPECT_EQ(ini.ReadInteger("A", "K", 0), 2);
    // This write must start from the replaced file; starting from the first reading would put K
    // back to 1.
    ini.WriteInteger("A", "Other", 3);
    EXPECT_EQ(dir.read("Velorand.ini"), QByteArray("[A]\r\nK=2\r\nOther=3\r\n"));
}

TEST(IniFileTest, UnreadableFileReadsAsDefaultsAndRefusesWrites) {
    ScratchDir dir;
    // A folder in the file's place exists but cannot be read, which is not the same as a missing
    // file that a write may create.
    QDir(dir.path()).mkdir("Folder.ini");
    IniFile ini(dir.file("Folder.ini"));
    EXPECT_EQ(ini.ReadInteger("A", "K", 5), 5);
    EXPECT_THROW(ini.WriteInteger("A", "K", 1), FileError);
    // Erasing from a missing file quietly does nothing, but here it is unknown what the file
    // holds, so even an erase must throw.
    EXPECT_THROW(ini.EraseSection("A"), FileError);

    // Here the folder is missing too. A write does not make it, so it has to report the failure.
    IniFile missing_folder(dir.file("no/such/folder/a.ini"));
    EXPECT_THROW(missing_folder.WriteString("A", "K", "v"), FileError);
}

TEST(IniFileTest, GarbageNeverCrashes) {
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(20261216);
    ScratchDir dir;
    for (int round = 0; round < 50; ++round) {
        QByteArray bytes;
        const int size = int(random() % 400);
        for (int i = 0; i < size; ++i) {
            // About half of the bytes come from this list, so that sections, keys and line ends
            // really arise. The null inside the text is meant to be picked; the "- 1" leaves out
            // only the one that ends the literal.
            const char pick[] = "[]=;\r\n\0 aA\xC3\xFF";
            bytes.append(random() % 2 ? pick[random() % (sizeof(pick) - 1)] : char(random()));
        }
        IniFile ini(dir.write("garbage.ini", bytes));
        for (const QString& section : ini.ReadSections()) {
            ini.ReadSectionValues(section);
            for (const QString& key : ini.ReadSection(section))
                ini.ReadInteger(section, key, 0);
        }
        // Whatever the garbage was, an unclosed bracket or a last line without an end included,
        // the new key must be found again.
        ini.WriteString("New", "Key", "value");
        EXPECT_EQ(ini.ReadString("New", "Key", ""), "value");
    }
}

}  // namespace
