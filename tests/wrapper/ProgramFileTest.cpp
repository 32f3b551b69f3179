/*
 * Tests the wrapper program at two levels. The first tests call the functions directly: finding
 * the payload between two marker texts behind the executable image, copying it into a new private
 * folder, and wording the message for a damaged file. The WrapperRun tests append a shell script
 * to the built program, run the result as a real process with its own temporary folder, and judge
 * it by exit code, error output and what appears in that folder.
 */
#include "wrapper/ProgramFile.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <sys/stat.h>

#include <system_error>

#include "support/ScratchDir.h"

namespace {

// The span borrows the array's memory, so the array must outlive it and stay unchanged while the
// span is in use.
std::span<const std::uint8_t> Span(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

QByteArray FromSpan(std::span<const std::uint8_t> bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

TEST(LocatePayload, SearchesBehindTheImageOnly) {
    const QByteArray image = "code ProgramStartMarker ProgramEndMarker data";  // the image's own texts
    const QByteArray start = "ProgramStartMarker";
    const QByteArray end = "ProgramEndMarker";
    // The end marker counts only as the very last bytes of the file, so a cut of one byte or an
    // added newline gives no payload. The start marker must begin at or after image_end: moving
    // that 5 bytes into the marker hides it.
    const struct {
        const char* name;
        QByteArray file;
        qsizetype image_end;
        std::optional<QByteArray> payload;
    } cases[] = {
        {"complete", image + start + "MZ setup" + end, image.size(), "MZ setup"},
        {"empty payload", image + start + end, image.size(), ""},
        {"first marker wins", image + start + "a" + start + "b" + end, image.size(), "a" + start + "b"},
        {"marker across the image end", image + "ProgramStart" + "Marker" + "x" + end, image.size() + 5, std::nullopt},
        {"only the image's markers", image + "setup" + end, image.size(), std::nullopt},
        {"cut by one byte", image + start + "MZ setup" + end.chopped(1), image.size(), std::nullopt},
        {"bytes after the end marker", image + start + "MZ setup" + end + "\n", image.size(), std::nullopt},
        {"image end beyond the file", image + start + end, image.size() + 100, std::nullopt},
        {"end marker alone", end, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto payload = LocatePayload(Span(c.file), std::uint64_t(c.image_end));
        // Presence is compared first and a mismatch ends the test, so the dereference of c.payload
        // below is reached only when it holds a value.
        ASSERT_EQ(payload.has_value(), c.payload.has_value());
        if (payload) {
            EXPECT_EQ(FromSpan(*payload), *c.payload);
        }
    }
}

TEST(ExtractInstaller, PrivateFolderAndExactCopy) {
    ScratchDir temp;
    QByteArray payload(100000, 'x');
    payload.prepend("MZ");
    const QString first = QString::fromStdString(ExtractInstaller(Span(payload), temp.path().toStdString()));
    const QString second = QString::fromStdString(ExtractInstaller(Span(payload), temp.path().toStdString()));

    // Both calls get the same payload and the same parent folder, so differing paths can only come
    // from a new folder for each call.
    EXPECT_NE(QFileInfo(first).absolutePath(), QFileInfo(second).absolutePath()) << "a folder per run";
    for (const QString& path : {first, second}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(QFileInfo(path).fileName(), "YouMayDeleteMe.exe");
        EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), payload);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask drops the file type bits that st_mode also carries. What remains must be
        // exactly owner read, write and execute, for the file and then for its folder.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }

    // The parent folder must already exist; a failure is reported by exception, not by an empty
    // path.
    EXPECT_THROW(ExtractInstaller(Span(payload), temp.file("missing").toStdString()), std::system_error);
}

// The built velinstall with a payload appended: a script that reports its
// own path in $TMPDIR/ran.
class WrapperRun : public ::testing::Test {
protected:
    // EXPECT is used because ASSERT returns without a value and so does not compile in a function
    // that returns one. After a failed open the test therefore runs on.
    static QByteArray Wrapper() {
        QFile file(VELINSTALL_PATH);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << VELINSTALL_PATH;
        return file.readAll();
    }
    // The script writes its path to ran.part and then renames it, so whoever waits for "ran" never
    // reads a half-written path. printf adds no newline, which keeps the text usable as a path.
    static QByteArray Payload() {
        return "#!/bin/sh\n"
               "printf '%s' \"$0\" > \"$TMPDIR/ran.part\" && mv \"$TMPDIR/ran.part\" \"$TMPDIR/ran\"\n";
    }

    // Runs the file from its own folder with TMPDIR set to temp_.
    int Run(const QByteArray& file) {
        const QString path = program_.write("velinstall", file);
        // The file needs the execute bit before QProcess can start it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The rest of the environment is passed on unchanged; TMPDIR leads both the wrapper's
        // extraction and the script's report into temp_.
        env.insert("TMPDIR", temp_.path());
        process.setProcessEnvironment(env);
        process.start(path, {});
        EXPECT_TRUE(process.waitForFinished(60000));
        stderr_ = process.readAllStandardError();
        return process.exitCode();
    }

    ScratchDir program_;
    ScratchDir temp_;
    QByteArray stderr_;
};

TEST_F(WrapperRun, ExtractsAndStartsTheInstaller) {
    const QByteArray wrapper = Wrapper();
    ASSERT_TRUE(wrapper.contains("ProgramStartMarker") && wrapper.contains("ProgramEndMarker"))
        << "the image holds the marker texts, which the search must pass over";

    EXPECT_EQ(Run(wrapper + "ProgramStartMarker" + Payload() + "ProgramEndMarker"), kExitStarted) << stderr_.toStdString();

    // The installer runs on after the wrapper has ended.
    const QString ran = temp_.file("ran");
    // Polls every 10 ms for up to 30 seconds, since the wrapper's exit says nothing about how far
    // the script has got.
    QDeadlineTimer deadline(30000);
    while (!QFile::exists(ran) && !deadline.hasExpired()) QThread::msleep(10);
    ASSERT_TRUE(QFile::exists(ran)) << "installer not started";
    const QString copy = QString::fromUtf8(temp_.read("ran"));
    EXPECT_EQ(QFileInfo(copy).fileName(), "YouMayDeleteMe.exe");
    // The added slash demands a path inside the folder; without it a sibling whose name merely
    // starts with the same text would pass.
    EXPECT_TRUE(copy.startsWith(temp_.path() + "/"));
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), Payload());
}

TEST_F(WrapperRun, DamagedDownloadGetsTheMessageAndWritesNothing) {
    const QByteArray wrapper = Wrapper();
    const QByteArray complete = wrapper + "ProgramStartMarker" + Payload() + "ProgramEndMarker";
    // The start marker is 18 bytes long, so keeping 30 bytes behind the wrapper leaves 12 bytes of
    // script and no end marker, while keeping 18 leaves the marker alone.
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"last byte missing", complete.chopped(1)},
        {"cut inside the payload", complete.left(wrapper.size() + 30)},
        {"cut right after the start marker", complete.left(wrapper.size() + 18)},
        {"no start marker behind the image", wrapper + Payload() + "ProgramEndMarker"},
        {"the bare wrapper", wrapper},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.file), kExitDamagedDownload);
        EXPECT_EQ(stderr_.toStdString(), CorruptDownloadMessage());
        // The cases share one temp_, so it has to be empty after each run. Hidden entries are
        // listed too, so a leftover dot file also fails the test.
        EXPECT_TRUE(QDir(temp_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }
}

TEST(CorruptDownloadMessage, LinesAsWorded) {
    const std::string text = CorruptDownloadMessage();
    // Splits the text before its last line that starts with four spaces; the + 1 leaves the
    // preceding newline in the first part. If there is no such line, npos + 1 wraps to 0 and the
    // comparison fails on an empty string.
    EXPECT_EQ(text.substr(0, text.rfind("\n    ") + 1),
              "This downloaded file is either incomplete or corrupted so\n"
              "installation cannot continue. You should try downloading\n"
              "the file again.\n"
              "\n"
              "If the problem persists, try using the Velorand Downloader\n"
              "which is available from :\n"
              "\n");
    const std::string last = text.substr(text.rfind("\n    ") + 1);
    EXPECT_EQ(last.substr(0, 4), "    ");
    // Four leading spaces and the closing space and newline make 6 characters, so a longer line
    // has something between them. What that is stays open here.
    EXPECT_GT(last.size(), 4u + 2u);
    EXPECT_EQ(last.substr(last.size() - 2), " \n");
}

}  // namespace
