// Reads the ID3v2 tags of 10,000 small generated files, as the music scan does
// (six text frames and the comment), and prints the files read per second.
#include "library/id3v2/Tid3v2tag.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Splits n into four bytes of seven bits each, highest first, as an ID3v2 header stores the tag
// size: 700 becomes 00 00 05 3C, since 5 * 128 + 60 = 700. Bits above the 28th are dropped.
QByteArray Synchsafe(uint32_t n) {
    QByteArray out;
    for (int shift = 21; shift >= 0; shift -= 7)
        out.append(static_cast<char>((n >> shift) & 0x7F));
    return out;
}

// Lays out a version 2.3 frame: the id, the data's size, two zero flag bytes, the data. Unlike the
// tag header's, this size uses all eight bits of each byte. The id must have four characters.
QByteArray Frame(const char* id, const QByteArray& data) {
    QByteArray out(id);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(static_cast<char>((data.size() >> shift) & 0xFF));
    return out.append(2, '\0').append(data);
}

// A text frame's data in ISO-8859-1.
QByteArray Latin1(const QByteArray& text) { return QByteArray(1, '\0') + text; }

QByteArray SampleFile(int n) {
    const QByteArray number = QByteArray::number(n);
    // The comment's data holds zero bytes, so its length is given: encoding 1, language 3, end of
    // the empty description 1, text 9, together 14.
    QByteArray body = Frame("TIT2", Latin1("Title " + number)) + Frame("TPE1", Latin1("Artist " + number)) +
                      Frame("TALB", Latin1("Album")) + Frame("TYER", Latin1("2001")) + Frame("TCON", Latin1("Rock")) +
                      Frame("TRCK", Latin1(QByteArray::number(n % 20))) +
                      Frame("COMM", QByteArray("\0eng\0A comment", 14));
    // This padding is part of the body, so the header's size counts it; the 2048 filler bytes
    // after the tag are not counted.
    body.append(QByteArray(512, '\0'));
    return QByteArray("ID3\x03\x00\x00", 6) + Synchsafe(static_cast<uint32_t>(body.size())) + body +
           QByteArray(2048, '\xAA');
}

}  // namespace

int main() {
    constexpr int kFiles = 10000;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "id3v2 bench: cannot make a temporary folder\n");
        return 1;
    }
    for (int n = 0; n < kFiles; ++n) {
        QFile file(dir.filePath(QString("track%1.mp3").arg(n)));
        if (!file.open(QIODevice::WriteOnly) || file.write(SampleFile(n)) < 0) {
            std::fprintf(stderr, "id3v2 bench: cannot write the sample files\n");
            return 1;
        }
    }

    Tid3v2tag tag;
    int read = 0;
    QElapsedTimer timer;
    // The clock starts once all files are written, so making them does not count.
    timer.start();
    for (int n = 0; n < kFiles; ++n) {
        // A result above 255 is taken as a failed load: the file is left out of the count, though
        // its time stays in the total.
        if (tag.LoadFromFile(dir.filePath(QString("track%1.mp3").arg(n)), 0) > 255)
            continue;
        QString text;
        for (const char* id : {"TIT2", "TPE1", "TALB", "TYER", "TCON", "TRCK"})
            tag.GetTextFrame(id, text);
        COMM comment;
        tag.GetComment(comment, "", "None");
        ++read;
    }
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    std::printf("id3v2: %d of %d tags read in %.3f s: %.0f files per second\n", read, kFiles, seconds,
                seconds > 0 ? read / seconds : 0.0);
    return 0;
}
