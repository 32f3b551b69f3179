/*
 * Runs the small text, number, file-name, file-size and launching helpers over tables of inputs
 * and expected results. Most tests loop over such a table with SCOPED_TRACE naming the row,
 * because a failed EXPECT_EQ does not stop the loop. Helpers that map one text to another share
 * ExpectEach; tests with more columns unpack pairs or tuples themselves. The file tests work in a
 * ScratchDir of their own. Two tests change process-wide state, the current directory and the
 * current launcher, and must reset it before they end.
 */
#include "common/LastChars.h"
#include "library/TextHelpers.h"
#include "QtPrinters.h"
#include "platform/Launcher.h"
#include "support/ScratchDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <limits>

namespace {

// One row: the text given to a helper and the exact text expected. QString compares
// case-sensitively, so a row pins letter case too.
struct TextCase {
    QString in;
    QString out;
};

// Takes a plain function pointer, so a helper fits only with a single const QString& parameter and
// a QString result. ZeroPad, with its extra width, needs its own loop.
void ExpectEach(QString (*function)(const QString&), std::initializer_list<TextCase> cases) {
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(function(c.in), c.out);
    }
}

// The minus may stand once, in front, with at least one digit after it; leading zeros are fine.
// The Arabic-Indic digit would slip through a check built on QChar::isDigit, which accepts any
// Unicode decimal digit.
TEST(IsNumber, DigitsWithAnOptionalLeadingMinus) {
    const std::pair<QString, bool> cases[] = {
        {"0", true},   {"0123", true}, {"-5", true},  {"", false},     {"-", false}, {"--5", false},
        {"5-", false}, {" 5", false},  {"+5", false}, {"1.5", false}, {"\u0663", false},  // Arabic-Indic 3
    };
    for (const auto& [text, number] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(IsNumber(text), number);
    }
}

// The form alone is not enough here: 2147483648 is one above the int maximum and must give
// nullopt, not a wrapped value. The optional also keeps a parsed 0, as from "-0", apart from no
// number at all.
TEST(ParseInt, RefusesWhatDoesNotFit) {
    const std::pair<QString, std::optional<int>> cases[] = {
        {"42", 42},
        {"-0", 0},
        {"007", 7},
        {"2147483647", std::numeric_limits<int>::max()},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"12a", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(ParseInt(text), value);
    }
    // The same edges for 64 bits. 2147483648, which ParseInt refuses, fits here.
    EXPECT_EQ(ParseInt64("9223372036854775807"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(ParseInt64("-9223372036854775808"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(ParseInt64("9223372036854775808"), std::nullopt);
    EXPECT_EQ(ParseInt64("2147483648"), 2147483648LL);
}

// The number is a minimum width, so "123" with 2 stays whole. Text that is no number, including
// the empty text and a lone minus, comes back unchanged.
TEST(ZeroPad, PadsOnlyNumbers) {
    const std::tuple<QString, int, QString> cases[] = {
        {"7", 2, "07"}, {"123", 2, "123"}, {"ab", 5, "ab"}, {"", 2, ""}, {"-", 3, "-"}, {"5", 0, "5"},
    };
    for (const auto& [text, n, padded] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(ZeroPad(text, n), padded);
    }
}

TEST(IntOrEmpty, ZeroIsEmpty) {
    EXPECT_EQ(IntOrEmpty(0), "");
    EXPECT_EQ(IntOrEmpty(-12), "-12");
    // Five thousand million does not fit 32 bits, so this row fails if the value is narrowed to
    // int on the way.
    EXPECT_EQ(IntOrEmpty(5000000000LL), "5000000000");
}

TEST(DropAndLastChars, CutAtTheEnd) {
    // 1500 characters, to reach the 999-character limit of LastChars. For n = 1200 the tail is 200
    // a's and 1000 b's, of which the first 999 are returned: 200 a's and 799 b's. DropLastChars
    // has no such limit and leaves 1500 - 1200 = 300 a's.
    const QString long_text = QString(500, 'a') + QString(1000, 'b');
    const std::tuple<QString, int, QString, QString> cases[] = {
        // text, n, DropLastChars, LastChars
        {"abcdef", 2, "abcd", "ef"},
        {"abc", 5, "", "abc"},
        {"abc", 3, "", "abc"},
        {"abc", 0, "abc", ""},
        {"abc", -1, "abc", ""},
        {"", 2, "", ""},
        {long_text, 1200, QString(300, 'a'), QString(200, 'a') + QString(799, 'b')},
        {long_text, 999, long_text.left(501), QString(999, 'b')},
    };
    for (const auto& [text, n, dropped, last] : cases) {
        // Ten characters keep the trace short. The two long rows look alike there, so n tells them
        // apart.
        SCOPED_TRACE(testing::Message() << text.left(10).toStdString() << " " << n);
        EXPECT_EQ(DropLastChars(text, n), dropped);
        EXPECT_EQ(LastChars(text, n), last);
    }
}

// Only blanks are collapsed inside the text: the tab in "a\t b" stays, while tabs and line ends at
// either end are trimmed.
TEST(TidySpaces, OneBlankBetweenWordsNoneBeforeStops) {
    ExpectEach(TidySpaces, {
                               {"one   two .", "one two."},
                               {"  a , b  ", "a, b"},
                               {"a     ,", "a,"},
                               {"\tTitle\r\n", "Title"},
                               {"a\t b", "a\t b"},
                               {"   ", ""},
                           });
}

// The remaining letters are lowered, as "SELF-CONTROL" shows. A digit uses up the start of a word,
// so "1st" keeps its small s, and an accented first letter stays as it is.
TEST(CapitaliseWords, CapitalAfterBlanksAndPunctuationButNotApostrophes) {
    ExpectEach(CapitaliseWords, {
                                    {"the rolling stones", "The Rolling Stones"},
                                    {"SELF-CONTROL", "Self-Control"},
                                    {"don't stop", "Don't Stop"},
                                    {"(live) at rock.fm", "(Live) At Rock.Fm"},
                                    {"1st time", "1st Time"},
                                    {QString::fromUtf8("\u00e9t\u00e9 ok"), QString::fromUtf8("\u00e9t\u00e9 Ok")},
                                    {"", ""},
                                });
}

// Each forbidden character becomes one dash. Dots are replaced only in a name made of nothing
// else, since "." and ".." mean folders; in "../etc" losing the slash is enough. The zero
// character is joined on separately because a plain literal would end there.
TEST(SafeFileName, NameCannotReachAnotherFolder) {
    ExpectEach(SafeFileName, {
                                 {"AC/DC: Back in Black?", "AC-DC- Back in Black-"},
                                 {"a\\b*c\"d<e>f|g", "a-b-c-d-e-f-g"},
                                 {"..", "--"},
                                 {".", "-"},
                                 {"...", "---"},
                                 {"../etc", "..-etc"},
                                 {"Vol. 2", "Vol. 2"},
                                 {QString("a") + QChar(0) + "b", "a-b"},
                                 {"", ""},
                             });
    // A single character says nothing about the rest of the name, so the dot passes here and
    // SafeFileName has to catch the names made of dots.
    EXPECT_EQ(SafeFileNameChar('/'), '-');
    EXPECT_EQ(SafeFileNameChar('.'), '.');
}

TEST(Ampersands, EscapeAndUnescapeAreInverse) {
    const TextCase cases[] = {{"Simon & Garfunkel", "Simon && Garfunkel"}, {"&&", "&&&&"}, {"none", "none"}};
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(EscapeAmpersands(c.in), c.out);
        EXPECT_EQ(UnescapeAmpersands(c.out), c.in);
    }
    // An odd run: the first pair becomes one ampersand and the single one left over stays, giving
    // two.
    EXPECT_EQ(UnescapeAmpersands("a &&& b"), "a && b");
}

// Pairs are taken from the left. In "&&&" the first two show one ampersand and the third is a
// marker that vanishes, whereas UnescapeAmpersands would keep it.
TEST(CaptionShownText, TheMarkerShowsNothingAndADoubledOneIsOneAmpersand) {
    const TextCase cases[] = {
        {"&File", "File"},
        {"E&xit", "Exit"},
        {"Save && Close", "Save & Close"},
        {"File && ID3 Tag", "File & ID3 Tag"},
        {"Rock &&& Roll", "Rock & Roll"},
        {"Trailing &", "Trailing "},
        {"&&", "&"},
        {"&", ""},
        {"plain", "plain"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(CaptionShownText(c.in), c.out);
    }
}

// Leading digits count as a track number only if no letter or apostrophe follows directly: "05
// 'Til" splits at the blank, "10's" stays whole. The four digits of "1984 Remix" stay in the title
// as well. Both helpers must agree on the split, or digits would be lost or shown twice.
TEST(FileNameParts, TitleAndTrackNumber) {
    const std::tuple<QString, QString, QString> cases[] = {
        // file name, title, track number
        {"01 - Yesterday", "Yesterday", "01"},
        {"07.Help", "Help", "07"},
        {"12 (Live) Help", "(Live) Help", "12"},
        {"03 \"Heroes\"", "\"Heroes\"", "03"},
        {"05 'Til Tuesday", "'Til Tuesday", "05"},
        {"99Luftballons", "99Luftballons", ""},
        {"10's Song", "10's Song", ""},
        {"1984 Remix", "1984 Remix", ""},
        {"-- Intro --", "Intro --", ""},
        {"01 ", "", ""},
        {"ab - Title", "ab - Title", ""},
        {"-5 Minus", "Minus", "-5"},
        {"\t Title\r", "Title", ""},
        {"", "", ""},
    };
    for (const auto& [name, title, track] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(TitleFromFileName(name), title);
        EXPECT_EQ(TrackNoFromFileName(name), track);
    }
}

// Text that gives no number counts as 0, so "x" equals "" and a number too large to parse equals
// "0".
TEST(NumTextEqual, ComparesAsIntegers) {
    const std::tuple<QString, QString, bool> cases[] = {
        {"5", "05", true},     {"5", "6", false}, {"", "0", true},          {"x", "", true},
        {"x", "1", false},     {"-0", "0", true}, {"99999999999999999999", "0", true},
    };
    for (const auto& [a, b, equal] : cases) {
        SCOPED_TRACE(a.toStdString() + " / " + b.toStdString());
        EXPECT_EQ(NumTextEqual(a, b), equal);
    }
}

// The minimum length counts colons too. 59 seconds is "00:00:59" in full: length 8 keeps all of
// it, length 2 leaves "59". Hours are not capped, and a negative time shows as zero.
TEST(SecsToTimeStr, DropsLeadingZerosDownToTheMinimum) {
    const std::tuple<qint64, int, QString> cases[] = {
        {0, 4, "0:00"},      {125, 4, "2:05"},        {3725, 4, "1:02:05"}, {59, 2, "59"},
        {59, 8, "00:00:59"}, {36000, 4, "10:00:00"},  {5, 2, "05"},         {600, 5, "10:00"},
        {3599, 7, "0:59:59"}, {36000000, 4, "10000:00:00"}, {-5, 4, "0:00"},
    };
    for (const auto& [seconds, min_length, text] : cases) {
        SCOPED_TRACE(testing::Message() << seconds << " / " << min_length);
        EXPECT_EQ(SecsToTimeStr(seconds, min_length), text);
    }
}

TEST(FileSizes, FilesFoldersWildcardsAndMissingNames) {
    ScratchDir scratch;
    scratch.write("Song [Live].mp3", QByteArray(10, 'x'));
    scratch.write("b.mp3", QByteArray(20, 'x'));
    scratch.write("c.MP3", QByteArray(30, 'x'));
    QDir(scratch.path()).mkdir("Folder");
    // A folder has size 0 and a missing name -1. The brackets in "Song [Live].mp3" would be a
    // character set in a wildcard match, so an existing name must be taken literally. "*.mp3"
    // finds that file first because a capital S sorts before a small b.
    const std::pair<QString, qint64> cases[] = {
        {"Song [Live].mp3", 10},
        {"b.mp3", 20},
        {"Folder", 0},
        {"missing.mp3", -1},
        {"*.mp3", 10},  // first in name order
        {"?.mp3", 20},
        {"c.mp?", 30},  // wildcards ignore case
        {"*.wav", -1},
        {"Fold*", 0},
        {"nofolder/*.mp3", -1},
    };
    for (const auto& [name, size] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(GetFileSize(scratch.file(name)), size);
    }
    const QString old_current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(scratch.path()));
    EXPECT_EQ(QueryFileSize("b.mp3"), 20);
    EXPECT_EQ(QueryFileSize("missing"), -1);
    // The current directory belongs to the whole process; left like this, later tests would
    // resolve relative names in the scratch folder.
    QDir::setCurrent(old_current);
}

TEST(IsReadOnlyFile, ReadOnlyPermissionOrMissing) {
    ScratchDir scratch;
    const QString writable = scratch.write("w.mp3", "x");
    const QString read_only = scratch.write("r.mp3", "x");
    // setPermissions replaces the whole set, so naming only read rights takes the write right
    // away.
    ASSERT_TRUE(QFile::setPermissions(read_only, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    EXPECT_FALSE(IsReadOnlyFile(writable));
    EXPECT_TRUE(IsReadOnlyFile(read_only));
    EXPECT_TRUE(IsReadOnlyFile(scratch.file("missing.mp3")));
}

TEST(LaunchFile, ProgramsGetAnArgumentVectorDocumentsTheDesktop) {
    ScratchDir scratch;
    const QString program = scratch.write("tool", "#!/bin/sh\n");
    // The execute bit is what separates this file from notes.txt below, which goes to the desktop
    // instead.
    ASSERT_TRUE(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
    const QString document = scratch.write("notes.txt", "x");
    const QString long_name = QString(300, 'n');
    FakeLauncher launcher;
    SetCurrentLauncher(&launcher);

    // No shell is involved: the quotes keep "two words" together, and the semicolon arrives as an
    // ordinary argument.
    EXPECT_TRUE(LaunchFile(program, "-a \"two words\" ; rm x", "/work folder", ShowMode::Hidden));
    EXPECT_TRUE(LaunchFile("lame", "--preset " + long_name, "", ShowMode::Normal));
    EXPECT_TRUE(LaunchFile(document, "ignored", scratch.path(), ShowMode::Normal));
    EXPECT_TRUE(LaunchFile(scratch.path(), "", "", ShowMode::Normal));
    // The call is still recorded, but LaunchFile must pass the launcher's failure on.
    launcher.start_result = false;
    EXPECT_FALSE(LaunchFile("missing-program", "", "", ShowMode::Normal));
    // The launcher is a local object, so the global pointer must be cleared before this function
    // returns.
    SetCurrentLauncher(nullptr);

    const QList<FakeLauncher::StartCall> starts = {
        {program, {"-a", "two words", ";", "rm", "x"}, "/work folder", true},
        {"lame", {"--preset", long_name}, "", false},
        {"missing-program", {}, "", false},
    };
    EXPECT_EQ(launcher.starts, starts);
    EXPECT_EQ(launcher.opened_documents, QStringList({document, scratch.path()}));
}

}  // namespace
