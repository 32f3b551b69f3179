// Tags we write, read by an outside ID3v2 reader (Debian's python3-mutagen).
#include "library/id3v2/Mutagen.h"
#include "library/id3v2/Tid3v2tag.h"

#include "support/ScratchDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Prints one JSON object. A missing frame becomes null, and of several comments only the first is
// reported; tag.version[1] is 3 for a v2.3 tag.
const char* kDump = R"(
import json, sys
from mutagen.id3 import ID3
tag = ID3(sys.argv[1])
out = {"version": tag.version[1]}
for key in ("TIT2", "TPE1", "TALB", "TRCK"):
    out[key] = str(tag[key].text[0]) if key in tag else None
comms = tag.getall("COMM")
out["COMM"] = [comms[0].lang, comms[0].desc, str(comms[0].text[0])] if comms else None
print(json.dumps(out))
)";


TEST(Id3v2OutsideReaderTest, MutagenReadsWhatWeWrite) {
    const QString python = fixtures::MutagenPython();
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with mutagen is not installed";
    const QString title = QString::fromLatin1("T\xEDtulo \xFF mix");
    // Cyrillic letters and the euro sign do not fit Latin-1, so this text survives only in a
    // Unicode encoding, while the title would fit Latin-1.
    const QString artist = QString::fromUtf8("\xD0\x90\xD1\x80\xD1\x82\xD0\xB8\xD1\x81\xD1\x82 \xE2\x82\xAC");
    const QString comment = QString::fromUtf8("Caf\xC3\xA9 \xE2\x99\xAB");
    struct Case {
        int version;
        bool unsync;
        bool compressed;
    } cases[] = {{3, false, false}, {3, true, true}, {4, false, false}, {4, true, true}, {4, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "v2." << c.version << (c.unsync ? " unsync" : "")
                                        << (c.compressed ? " compressed" : ""));
        ScratchDir dir;
        const QString path = dir.write("song.mp3", QByteArray("\xFF\xFB\x90\x64", 4).repeated(500));
        Tid3v2tag tag;
        // The 2000 bytes hold no tag, which loading reports as 0x1000.
        ASSERT_EQ(tag.LoadFromFile(path, 0), 0x1000);
        // The version is set after loading, because a load that finds no tag puts it back to 3.
        tag.MajorVersion = static_cast<uint8_t>(c.version);
        tag.SetUnsynchronisation(c.unsync);
        tag.SetTextFrame("TIT2", title);
        tag.SetTextFrame("TPE1", artist);
        // In Latin-1 this run of U+00FF needs a stuffed zero between neighbours. The closing
        // exclamation mark keeps the text from ending in U+00FF, which DecodeText refuses in
        // Latin-1.
        tag.SetTextFrame("TALB", QString(300, QChar(0xFF)) + "!");
        tag.SetTextFrame("TRCK", "7");
        ASSERT_EQ(tag.SetComment(COMM{0, "eng", "", comment}, "", "None"), 0);
        if (c.compressed) {
            // Frames count from 1. 0x08 is the compression bit of the v2.4 layout, which the flags
            // use for v2.3 tags as well.
            for (int i = 1; i <= static_cast<int>(tag.Frames.Count()); ++i)
                tag.Frames.SetFlags(i, 2, 0x08);
        }
        ASSERT_EQ(tag.SaveToFile("="), 0);

        QProcess reader;
        reader.start(python, {"-c", kDump, path});
        // The exit code and the output are complete only once the process has ended.
        ASSERT_TRUE(reader.waitForFinished(60000));
        ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        const QJsonObject out = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
        EXPECT_EQ(out["version"].toInt(), c.version);
        EXPECT_EQ(out["TIT2"].toString(), title);
        EXPECT_EQ(out["TPE1"].toString(), artist);
        EXPECT_EQ(out["TALB"].toString(), QString(300, QChar(0xFF)) + "!");
        EXPECT_EQ(out["TRCK"].toString(), "7");
        const QJsonArray comm = out["COMM"].toArray();
        // A null COMM turns into an empty array and stops here, before its elements are read.
        ASSERT_EQ(comm.size(), 3);
        EXPECT_EQ(comm[0].toString(), "eng");
        EXPECT_EQ(comm[1].toString(), "");
        EXPECT_EQ(comm[2].toString(), comment);
    }
}

}  // namespace
