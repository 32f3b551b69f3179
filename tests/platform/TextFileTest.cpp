/*
 * Checks the path from bytes on disk to lines of text and back: decoding with a fallback for each
 * line, splitting, escaping for the log, writing, and reading in pieces. The large reading tests
 * take their expected value from SplitTextLines(DecodeText(bytes)), so the piecewise reader is
 * held to the simple in-memory route, while DecodeText itself is held to tables and a reference
 * decoder. ReadLooking adds a second check to a read, that the look passed along was shown the
 * very lines returned.
 */
#include "platform/FileError.h"
#include "platform/ParallelParts.h"
#include "platform/TextFile.h"
#include "support/ScratchDir.h"

#include <QFile>
#include <QStringDecoder>

#include <gtest/gtest.h>
#include <algorithm>
#include <limits>
#include <random>
#include <vector>
#include <sys/stat.h>

namespace {

// Keeps what a reading's look was shown of each line, and how often.
class RecordingLook final : public TextLineLook {
public:
    // May be called again as more lines turn up, but the count must not shrink; resizing keeps
    // what was recorded for earlier lines.
    void Prepare(qsizetype count) override {
        EXPECT_GE(count, qsizetype(seen.size()));
        seen.resize(count);
        looks.resize(size_t(count), 0);
    }
    // Needs a Prepare that covers index first, since neither container grows here. The count is
    // raised rather than set, so a line shown twice is noticed.
    void Look(qsizetype index, const QString& line) override {
        seen[index] = line;
        ++looks[size_t(index)];
    }
    // Every line of the result looked at once, as the result holds it.
    void ExpectEveryLineOnce(const QStringList& lines) const {
        // Comparing the texts alone is not enough: a blank line that was never looked at still
        // equals its empty slot in seen. Counting the entries that are exactly 1 catches both
        // skipped and repeated looks.
        EXPECT_EQ(seen, lines);
        EXPECT_EQ(std::count(looks.begin(), looks.end(), 1), lines.size());
    }

    QStringList seen;
    std::vector<int> looks;
};

// ReadTextLines, with a look that must see every line it gives.
QStringList ReadLooking(const QString& path, qsizetype max_line_bytes = std::numeric_limits<qsizetype>::max()) {
    RecordingLook look;
    QStringList lines = ReadTextLines(path, max_line_bytes, {}, &look);
    look.ExpectEveryLineOnce(lines);
    return lines;
}

TEST(TextFileTest, DecodeTextPicksUtf8OrWindows1252) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    // The fallback shows in single bytes: E9 cannot stand alone in UTF-8 and so reads as é, and a
    // C3 with nothing after it reads as Ã. A leading mark is dropped even when the bytes after it
    // need the fallback.
    const Case cases[] = {
        {"ascii", "Abba\tGold", "Abba\tGold"},
        {"utf8", "Caf\xC3\xA9 \xE2\x82\xAC", QString::fromUtf8("Café €")},
        {"utf8 with mark", "\xEF\xBB\xBFSide A", "Side A"},
        {"mark alone", "\xEF\xBB\xBF", ""},
        {"latin byte", "Caf\xE9", QString::fromUtf8("Café")},
        {"1252 quotes and euro", "\x93Hi\x94 \x80", QString::fromUtf8("“Hi” €")},
        {"cut utf8 sequence", "ab\xC3", QString::fromUtf8("abÃ")},
        {"mark then bad byte", "\xEF\xBB\xBF\xE9", QString::fromUtf8("é")},
        {"empty", "", ""},
        // One line that is not UTF-8 leaves the others as they are, line ends untouched.
        {"one bad line among good ones", "M\xC3\xBAsica\r\nCaf\xE9\n\xE2\x82\xAC\r",
         QString::fromUtf8("Música\r\nCafé\n€\r")},
        {"a letter cut at the end", "Caf\xC3\xA9\r\nCaf\xC3", QString::fromUtf8("Café\r\nCafÃ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeText(c.bytes), c.text);
    }
}

TEST(TextFileTest, DecodeTextMatchesStrictDecodingOnRandomBytes) {
    // The plain rule: an optional mark dropped, then each line strict UTF-8, else Windows-1252.
    auto reference = [](const QByteArray& bytes) {
        QByteArray rest = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
        QString text;
        QByteArray line;
        // Decodes the line gathered so far and empties it. Stateless makes a sequence cut at the
        // line's end an error instead of holding it for a next call, and ConvertInitialBom keeps a
        // mark at the start of a line as a character, because the only mark to drop was removed
        // above.
        auto flush = [&] {
            QStringDecoder decoder(QStringConverter::Utf8,
                                   QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
            const QString decoded = decoder.decode(line);
            text += decoder.hasError() ? DecodeWindows1252(line) : decoded;
            line.clear();
        };
        // Line ends go straight into the text and never into a line, so a bad byte affects just
        // its own line. CR LF flushes twice, the second time with an empty line that adds nothing.
        for (const char c : rest) {
            if (c == '\r' || c == '\n') {
                flush();
                text += QLatin1Char(c);
            } else {
                line += c;
            }
        }
        // The last line may have no line end, so it has to be flushed here or its text would be
        // lost.
        flush();
        return text;
    };
    // Pieces that make valid, cut and bad sequences when strung together at random.
    const QByteArray pieces[] = {
        "a", "Abba Gold\t", "\r\n", QByteArray(1, '\0'), "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
        "\xEF\xBB\xBF", "\xC3", "\x80", "\xE9", "\xFF", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80",
    };
    // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> pick(0, int(std::size(pieces)) - 1);
    std::uniform_int_distribution<int> length(0, 12);
    for (int round = 0; round < 5000; ++round) {
        QByteArray bytes;
        // Most rounds keep to the valid pieces, so that valid UTF-8 is common too.
        const int last = round % 2 ? int(std::size(pieces)) - 1 : 6;
        // With last at 6 the index wraps into the first seven pieces, which are valid: a pick of
        // 12 gives 12 % 7 = 5, the euro sign. With last at 14 the modulo changes nothing and all
        // 15 pieces can come up.
        for (int n = length(random); n > 0; --n)
            bytes += pieces[pick(random) % (last + 1)];
        SCOPED_TRACE(bytes.toHex().toStdString());
        ASSERT_EQ(DecodeText(bytes), reference(bytes));
    }
}

TEST(TextFileTest, Windows1252RoundTripsEveryByte) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = DecodeWindows1252(all);
    // Has to stop the test on failure, because the table below indexes the text by byte value up
    // to 0xFF.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(EncodeWindows1252(text), all);

    struct Case {
        unsigned char byte;
        char16_t character;
    };
    // Bytes such as 0x81 and 0x8D, which have no printable character in Windows-1252, decode to
    // the control character of the same number. Without that they could not survive the round trip
    // above.
    const Case table[] = {{0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F},
                          {0x90, 0x0090}, {0x96, 0x2013}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0},
                          {0xE9, 0x00E9}, {0xFF, 0x00FF}};
    for (const Case& c : table) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(text[c.byte].unicode(), c.character);
    }
}

TEST(TextFileTest, EncodeWindows1252ReplacesWhatItCannotHold) {
    // U+0080 is a C1 control that Windows-1252 has no byte for; the emoji is one code point.
    const QString text = QString::fromUtf8("a\xC2\x80") + QString::fromUtf8("Ω😀b");
    // The replacement is made for each code point, not each UTF-16 unit: the emoji takes two units
    // in the QString yet leaves one question mark.
    EXPECT_EQ(EncodeWindows1252(text), QByteArray("a???b"));
    EXPECT_EQ(EncodeWindows1252(QString::fromUtf8("Ω"), '_'), QByteArray("_"));
}

TEST(TextFileTest, SplitTextLinesAcceptsEveryLineEnd) {
    struct Case {
        const char* name;
        QString text;
        QStringList lines;
    };
    // A line end closes a line and does not open another, so "a\r\nb\r\n" gives two lines and a
    // lone CR LF gives one blank line. CR followed by LF counts once; in "a\r\r\nb" the first CR
    // ends "a" and the CR LF ends a blank line.
    const Case cases[] = {
        {"empty", "", {}},
        {"no end", "a", {"a"}},
        {"final crlf", "a\r\nb\r\n", {"a", "b"}},
        {"lf and cr", "a\nb\rc", {"a", "b", "c"}},
        {"blank lines kept", "a\r\n\r\n\nb", {"a", "", "", "b"}},
        {"cr cr lf", "a\r\r\nb", {"a", "", "b"}},
        {"lf cr is two ends", "a\n\rb", {"a", "", "b"}},
        {"lone end", "\r\n", {""}},
        {"tabs stay", "x\t\ty\t\r\n", {"x\t\ty\t"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitTextLines(c.text), c.lines);
    }
}

TEST(TextFileTest, EscapedLogTextShowsOnlyPrintableUtf8) {
    struct Row {
        QByteArray bytes;
        qsizetype max_chars;
        const char* shown;  // UTF-8
    };
    // The limit counts characters of the input, not of the escaped output: four control bytes with
    // a limit of 2 show two whole escapes, eight characters, before the dots. The row with a zero
    // byte passes its length, 6, because a plain literal would end at that byte.
    const Row rows[] = {
        {"VOL 5", 40, "VOL 5"},
        {"caf\xc3\xa9 \xe2\x82\xac", 40, "caf\xc3\xa9 \xe2\x82\xac"},
        {QByteArray("a\0b\tc\x7f", 6), 40, "a\\x00b\\x09c\\x7f"},
        {"\xe9t\xe9", 40, "\\xe9t\\xe9"},                       // Windows-1252, not UTF-8
        {"\xc2\x85|\xed\xa0\x80|\xe0\x80\xaf", 40, "\\xc2\\x85|\\xed\\xa0\\x80|\\xe0\\x80\\xaf"},  // C1, surrogate, overlong
        {"\xf0\x9f\x8e\xb5 cut \xe2\x82", 40, "\xf0\x9f\x8e\xb5 cut \\xe2\\x82"},
        {"abcdef", 3, "abc..."},
        {"\x01\x02\x03\x04", 2, "\\x01\\x02..."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(EscapedLogText(row.bytes, row.max_chars), QString::fromUtf8(row.shown));
    }
}

TEST(TextFileTest, WriteThenReadKeepsLinesAsUtf8WithCrLf) {
    ScratchDir dir;
    const QString path = dir.file("list.txt");
    // The blank middle line must come out as a bare CR LF, and the last line gets an end too, so
    // reading gives back exactly three lines.
    const QStringList lines = {QString::fromUtf8("Björk\tPost\t"), "", "last"};
    WriteTextLines(path, lines);
    EXPECT_EQ(dir.read("list.txt"), QByteArray("Bj\xC3\xB6rk\tPost\t\r\n\r\nlast\r\n"));
    EXPECT_EQ(ReadTextLines(path), lines);

    // No lines means a file of zero bytes, not one blank line, and the earlier content is gone.
    WriteTextLines(path, {});
    EXPECT_EQ(dir.read("list.txt"), QByteArray());
}

TEST(TextFileTest, ReadTextLinesReadsAnOldWindowsFile) {
    ScratchDir dir;
    // The literal is split after \x93 because A, c and e are hex digits and would otherwise be
    // taken into the escape.
    const QString path = dir.write("old.txt", "Mot\xF6rhead\r\n\x93" "Ace\x94\r\n");
    EXPECT_EQ(ReadTextLines(path), (QStringList{QString::fromUtf8("Motörhead"), QString::fromUtf8("“Ace”")}));
}

TEST(TextFileTest, ReadTextLinesReadsInPiecesAsTheWholeDecodes) {
    // The file is read a piece at a time: a line, a CR LF or a letter may straddle a piece.
    constexpr qsizetype kPiece = kTextReadPiece;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // One byte short of a piece, so whatever follows starts on the piece's last byte: the CR falls
    // in the first piece and its LF in the second. The letter case does the same with C3 and A9.
    const QByteArray filler(kPiece - 1, 'a');
    const Case cases[] = {
        {"CR LF across the piece end", filler + "\r\nnext\r\n"},
        {"lone CR at the piece end", filler + "\rnext"},
        {"a letter across the piece end", QByteArray(kPiece - 1, 'b') + "\xC3\xA9\r\n\xE9"},
        {"a line of two pieces", QByteArray(2 * kPiece + 5, 'c') + "\nend"},
        {"mark, bad line, good line", "\xEF\xBB\xBF\xE9t\xE9\r\nM\xC3\xBAsica"},
        {"empty", ""},
        {"line ends alone", "\r\n\n\r"},
        {"a mark alone", "\xEF\xBB\xBF"},
        {"a mark and a line end", "\xEF\xBB\xBF\r\n"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.write("text.txt", c.bytes);
        EXPECT_EQ(ReadLooking(path), SplitTextLines(DecodeText(c.bytes)));
    }
}

TEST(TextFileTest, ManyLinesDecodedInPartsReadAsOneByOne) {
    // Enough lines of every kind for a piece's lines to be decoded in parts,
    // and a piece end among them.
    const QByteArray kinds[] = {"plain ascii", "M\xC3\xBAsica", "\xE9t\xE9", "", "tab\tfield",
                                "\xF0\x9F\x98\x80", "cut \xC3", "\xEF\xBB\xBFmark inside"};
    const QByteArray ends[] = {"\r\n", "\n", "\r"};
    std::mt19937 random(3);
    // The run of p ends 40000 bytes before the piece end and the loop goes on until 40000 past it,
    // so the short lines lie on both sides of the boundary.
    QByteArray bytes(kTextReadPiece - 40000, 'p');
    while (bytes.size() < kTextReadPiece + 40000) {
        // The number makes neighbouring lines differ, so parts joined in the wrong order would
        // show. It also follows the cut C3 with a digit, which is no continuation byte, forcing
        // that line into the fallback.
        bytes += kinds[random() % std::size(kinds)] + QByteArray::number(qulonglong(random() % 1000));
        bytes += ends[random() % std::size(ends)];
    }
    ScratchDir dir;
    const QString path = dir.write("text.txt", bytes);
    const QStringList expected = SplitTextLines(DecodeText(bytes));
    // The result must not depend on how the work is divided, so one expected list serves each
    // setting.
    for (const int parts : {1, 3, 8}) {
        SCOPED_TRACE(parts);
        SetMostParts(parts);
        EXPECT_EQ(ReadLooking(path), expected);
    }
    // The setting outlasts the loop, and without this the 8 would carry over into later tests.
    SetMostParts(0);
}

TEST(TextFileTest, AnOverlongLineIsLeftOutAndReportedWithItsHead) {
    ScratchDir dir;
    // "é" is two bytes: the head keeps whole letters, so it still reads as UTF-8.
    const QByteArray long_line = "\xC3\xA9" + QByteArray(300, 'x');
    // With a limit of 8 bytes, "12345678" just fits and "123456789" is one too long, which pins
    // the limit as inclusive. The last line also has no line end, so it must be judged at the end
    // of the file.
    const QString path = dir.write("text.txt", "short\r\n" + long_line + "\r\n12345678\r\n" +
                                                   QByteArray(5000, 'y') + "\r\n" + "123456789");
    QList<OverlongTextLine> reported;
    const QStringList lines = ReadTextLines(path, 8, [&](const OverlongTextLine& line) { reported.append(line); });
    EXPECT_EQ(lines, (QStringList{"short", "12345678"}));
    ASSERT_EQ(reported.size(), 3);
    // Line numbers count from 0 and include lines left out: the run of y is 3 although just two
    // lines before it were kept.
    EXPECT_EQ(reported[0].line, 1);
    // The size is that of the whole line without its CR LF, here 2 + 300 = 302 bytes.
    EXPECT_EQ(reported[0].bytes, long_line.size());
    // The head is cut at 200 characters, not 200 bytes: é and 199 x take 201 bytes.
    EXPECT_EQ(reported[0].head, QString::fromUtf8("é") + QString(199, 'x'));
    EXPECT_EQ(reported[1].line, 3);
    EXPECT_EQ(reported[1].head, QString(200, 'y'));
    EXPECT_EQ(reported[2].line, 4);
    EXPECT_EQ(reported[2].head, "123456789");
    // Without a receiver the lines just go; a look sees only the lines kept.
    EXPECT_EQ(ReadTextLines(path, 8, {}), lines);
    EXPECT_EQ(ReadLooking(path, 8), lines);
}

TEST(TextFileTest, ReadTextLinesRefusesWhatIsNoRegularFile) {
    ScratchDir dir;
    // A FIFO with no writer: opening it to read would wait for ever.
    const QString fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_THROW(ReadTextLines(fifo), FileError);
    EXPECT_THROW(ReadTextLines(dir.path()), FileError);
}

TEST(TextFileTest, ReadTextLinesThrowsNamingTheFile) {
    ScratchDir dir;
    const QString missing = dir.file("missing.txt");
    // Caught by hand rather than with EXPECT_THROW, because the path and message of the error are
    // checked as well.
    try {
        ReadTextLines(missing);
        FAIL() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), missing);
        EXPECT_TRUE(QString::fromStdString(error.what()).contains(missing));
    }
}

}  // namespace
