#include "platform/TextFile.h"

#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "platform/LargeBuffer.h"
#include "platform/ParallelParts.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Characters of the bytes 0x80 to 0x9F; an undefined byte maps to the code point of its value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

namespace {

bool IsAscii(QByteArrayView bytes) {
    const char* it = bytes.data();
    const char* const end = it + bytes.size();
    // Eight bytes at a time: most library files are all ASCII.
    for (; end - it >= 8; it += 8) {
        quint64 word;
        std::memcpy(&word, it, sizeof word);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; it != end; ++it)
        if (static_cast<unsigned char>(*it) >= 0x80)
            return false;
    return true;
}

// The first CR or LF from it on, or end.
const char* FindLineEnd(const char* it, const char* const end) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (; end - it >= 16; it += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(it));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)));
        if (mask != 0)
            return it + std::countr_zero(unsigned(mask));
    }
#endif
    while (it != end && *it != '\r' && *it != '\n')
        ++it;
    return it;
}

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

}  // namespace

QString DecodeTextLine(QByteArrayView line) {
    // ASCII is valid UTF-8 and decodes byte for byte.
    if (IsAscii(line))
        return QString::fromLatin1(line);
    // Stateless: a sequence cut off at the end is an error, not pending input.
    // ConvertInitialBom: a mark inside the text stays text instead of being eaten silently.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(line);
    if (!decoder.hasError())
        return text;
    return DecodeWindows1252(line.toByteArray());
}

QString DecodeText(const QByteArray& bytes) {
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes);
    QByteArrayView rest(bytes);
    if (rest.startsWith(kByteOrderMark))
        rest = rest.sliced(kByteOrderMark.size());
    // CR and LF never occur inside a UTF-8 sequence, so splitting there first is safe.
    QString text;
    text.reserve(rest.size());
    const char* const end = rest.data() + rest.size();
    const char* start = rest.data();
    while (true) {
        const char* const line_end = FindLineEnd(start, end);
        text += DecodeTextLine(QByteArrayView(start, line_end - start));
        if (line_end == end)
            break;
        text += QLatin1Char(*line_end);
        start = line_end + 1;
    }
    return text;
}

QByteArray EncodeText(const QString& text) { return text.toUtf8(); }

QString DecodeWindows1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : char16_t(byte);
    }
    return text;
}

QByteArray EncodeWindows1252(const QString& text, char replacement) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const char32_t code : text.toUcs4()) {
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            bytes.append(static_cast<char>(code));
            continue;
        }
        char out = replacement;
        for (std::size_t i = 0; i < kHighControls.size(); ++i) {
            if (kHighControls[i] == code) {
                out = static_cast<char>(0x80 + i);
                break;
            }
        }
        bytes.append(out);
    }
    return bytes;
}

QStringList SplitTextLines(const QString& text) {
    const QChar* const data = text.constData();
    const qsizetype size = text.size();
    // Count first so that the list is allocated once (an upper bound: CR LF counts twice).
    qsizetype ends = 0;
    for (qsizetype i = 0; i < size; ++i)
        ends += data[i] == u'\r' || data[i] == u'\n';
    QStringList lines;
    lines.reserve(ends + 1);
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = data[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(QString(data + start, i - start));
        if (c == u'\r' && i + 1 < size && data[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(QString(data + start, size - start));
    return lines;
}

namespace {

QString SystemReason(const char* what, int error_number) {
    return QString::fromLatin1(what) + " (" + QString::fromLocal8Bit(std::strerror(error_number)) + ")";
}

// An open file descriptor, closed on every way out.
class ReadFd {
public:
    explicit ReadFd(const QString& path) {
        // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
        do
            fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0)
            throw FileError(path, SystemReason("Cannot open the file for reading", errno));
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            throw FileError(path, SystemReason("Cannot examine the file", errno));
        if (!S_ISREG(st.st_mode))
            throw FileError(path, QStringLiteral("Not a regular file"));
        size_ = st.st_size;
    }
    ~ReadFd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ReadFd(const ReadFd&) = delete;
    ReadFd& operator=(const ReadFd&) = delete;
    int fd() const { return fd_; }
    qint64 size() const { return size_; }
    // Hands the descriptor over; the caller closes it.
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
    qint64 size_ = 0;
};

// The longest start of bytes that ends on a whole UTF-8 sequence, decoded: the head of a
// line cut short must not turn into Windows-1252 for the letter the cut split.
QString DecodeHead(QByteArrayView bytes) {
    for (int drop = 0; drop < 4 && drop < bytes.size(); ++drop) {
        const QByteArrayView part = bytes.first(bytes.size() - drop);
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                           QStringConverter::Flag::ConvertInitialBom);
        QString text = decoder.decode(part);
        if (!decoder.hasError())
            return text;
    }
    return DecodeWindows1252(bytes.toByteArray());
}

QString DecodeLineWithRoom(QByteArrayView line) {
    if (!IsAscii(line))
        return DecodeTextLine(line);
    QString text;
    text.reserve(line.size() + kTextLineRoom);
    text.append(QLatin1StringView(line));
    return text;
}

// Collects lines from pieces of a file. A line longer than the limit is kept only as far
// as its head needs.
class LineCollector {
public:
    LineCollector(qsizetype max_line_bytes, const std::function<void(const OverlongTextLine&)>& overlong,
                  TextLineLook* look)
        : max_(max_line_bytes), overlong_(overlong), look_(look) {}

    // The bytes must stay as they are until Add returns: its whole lines are
    // decoded at the end, in parts at once.
    void Add(const char* it, const char* const end) {
        if (skip_lf_ && it != end) {
            skip_lf_ = false;
            if (*it == '\n')
                ++it;
        }
        while (it != end) {
            const char* const line_end = FindLineEnd(it, end);
            if (line_end == end) {
                Keep(it, end);
                break;
            }
            if (partial_bytes_ == 0)
                Finish(QByteArrayView(it, line_end - it), line_end - it, Decode::Later);
            else {
                Keep(it, line_end);
                Finish(partial_, partial_bytes_, Decode::Now);
            }
            partial_.clear();
            partial_bytes_ = 0;
            it = line_end + 1;
            if (*line_end == '\r') {
                if (it == end)
                    skip_lf_ = true;
                else if (*it == '\n')
                    ++it;
            }
        }
        DecodeWaiting();
    }

    QStringList Take() {
        // A file that holds nothing but the mark holds no line.
        const bool mark_alone = line_count_ == 0 && partial_.size() == 3 && partial_.startsWith(kByteOrderMark);
        if (partial_bytes_ > 0 && !mark_alone)
            Finish(partial_, partial_bytes_, Decode::Now);
        partial_.clear();
        partial_bytes_ = 0;
        return std::move(lines_);
    }

private:
    // Enough bytes for the head of an overlong line (four bytes a character at most, and a mark).
    static constexpr qsizetype kHeadBytes = kOverlongLineHeadChars * 4 + 3;

    void Keep(const char* it, const char* end) {
        const qsizetype size = end - it;
        const qsizetype room = (partial_bytes_ + size > max_ ? kHeadBytes : max_) - partial_.size();
        if (partial_bytes_ + size > max_ && partial_.size() > kHeadBytes)
            partial_.truncate(kHeadBytes);  // just became overlong: the rest is not needed
        if (room > 0)
            partial_.append(it, std::min(size, room));
        partial_bytes_ += size;
    }

    enum class Decode { Now, Later };
    void Finish(QByteArrayView line, qint64 bytes, Decode when) {
        const qsizetype index = line_count_++;
        if (index == 0 && line.startsWith(kByteOrderMark)) {
            line = line.sliced(kByteOrderMark.size());
            bytes -= kByteOrderMark.size();
        }
        if (bytes <= max_) {
            if (when == Decode::Now) {
                lines_.append(DecodeLineWithRoom(line));
                if (look_) {
                    look_->Prepare(lines_.size());
                    look_->Look(lines_.size() - 1, lines_.back());
                }
            } else {
                waiting_.push_back({lines_.size(), line});
                lines_.emplace_back();
            }
            return;
        }
        if (!overlong_)
            return;
        QString head = DecodeHead(line.first(std::min<qsizetype>(line.size(), kHeadBytes - 3)));
        if (head.size() > kOverlongLineHeadChars)
            head.truncate(head[kOverlongLineHeadChars - 1].isHighSurrogate() ? kOverlongLineHeadChars - 1
                                                                             : kOverlongLineHeadChars);
        overlong_(OverlongTextLine{index, bytes, head});
    }

    void DecodeWaiting() {
        // The blocks are made here, one after another in the heap the
        // caller may have made room in (HeapRoom); only their text is
        // written in parts. Decoded, a line has no more characters than bytes.
        QString* const lines = lines_.data();
        // Each block is cut from the heap behind the one before: the memory a
        // few blocks ahead is fetched while this one is made, so that making
        // it does not wait on memory.
        quintptr ahead = 0;
        for (const WaitingLine& line : waiting_) {
            QString& text = lines[line.index];
            text.reserve(line.bytes.size() + kTextLineRoom);
            const quintptr end = quintptr(text.constData() + text.capacity());
            if (ahead < end || ahead > end + 2 * kFetchAheadBytes)
                ahead = end & ~quintptr(kCacheLine - 1);
            for (; ahead < end + kFetchAheadBytes; ahead += kCacheLine)
                __builtin_prefetch(reinterpret_cast<const void*>(ahead), 1);
        }
        if (look_ && !waiting_.empty())
            look_->Prepare(lines_.size());
        RunInParts(qsizetype(waiting_.size()), kDecodePart, [&](int, qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i) {
                const WaitingLine& line = waiting_[size_t(i)];
                if (IsAscii(line.bytes))
                    lines[line.index].append(QLatin1StringView(line.bytes));
                else
                    lines[line.index] = DecodeTextLine(line.bytes);
                if (look_)
                    look_->Look(line.index, lines[line.index]);
            }
        });
        waiting_.clear();
    }

    static constexpr quintptr kFetchAheadBytes = 16 << 10, kCacheLine = 64;
    // Lines per part when a piece's lines are decoded on several cores.
    static constexpr qsizetype kDecodePart = 2048;
    struct WaitingLine {
        qsizetype index;  // in lines_
        QByteArrayView bytes;
    };

    const qsizetype max_;
    const std::function<void(const OverlongTextLine&)>& overlong_;
    TextLineLook* const look_;
    QStringList lines_;
    std::vector<WaitingLine> waiting_;  // lines of the piece Add is given, decoded at its end
    QByteArray partial_;        // the start of a line the last piece ended in
    qint64 partial_bytes_ = 0;  // that line's full length so far
    qsizetype line_count_ = 0;
    bool skip_lf_ = false;      // the last piece ended in a CR
};

}  // namespace

QStringList ReadTextLines(const QString& path) {
    return ReadTextLines(path, std::numeric_limits<qsizetype>::max(), {});
}

bool OpenRegularFile(QFile& file, const QString& path, QString* reason) {
    int fd = -1;
    try {
        fd = ReadFd(path).Release();
    } catch (const FileError& error) {
        if (reason)
            *reason = error.reason();
        return false;
    }
    // Regular files ignore O_NONBLOCK; cleared so that nothing later depends on that.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

namespace {

// The length of the valid UTF-8 sequence at the start of bytes, 0 when there is none.
qsizetype Utf8SequenceLength(QByteArrayView bytes) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    qsizetype length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    if (bytes.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

}  // namespace

QString EscapedLogText(QByteArrayView bytes, qsizetype max_chars) {
    QString text;
    qsizetype shown = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        if (shown >= max_chars)
            return text + QStringLiteral("...");
        const qsizetype length = Utf8SequenceLength(bytes.sliced(at));
        const QString letter = length > 0 ? QString::fromUtf8(bytes.sliced(at, length)) : QString();
        const char32_t code = length > 0 ? letter.toUcs4().value(0) : 0;
        if (length == 0 || code < 0x20 || (code >= 0x7F && code < 0xA0)) {
            const qsizetype escaped = std::max<qsizetype>(length, 1);
            for (qsizetype i = 0; i < escaped; ++i)
                text += QStringLiteral("\\x%1").arg(static_cast<unsigned char>(bytes[at + i]), 2, 16, QLatin1Char('0'));
            at += escaped;
        } else {
            text += letter;
            at += length;
        }
        ++shown;
    }
    return text;
}

namespace {

// Reads up to size bytes at offset; fewer only at the end of the file.
qsizetype ReadAt(int fd, const QString& path, char* out, qsizetype size, qint64 offset) {
    qsizetype done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, out + done, size_t(size - done), off_t(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(path, SystemReason("Cannot read the file", errno));
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// Bytes per part when a piece is read on several cores: copying out of the
// file cache goes faster on several.
constexpr qsizetype kReadPart = qsizetype(1) << 20;

// ReadAt with the piece's parts read at once; the bytes up to the end of the
// first part that came short (the end of the file).
qsizetype ReadPieceAt(int fd, const QString& path, char* out, qsizetype size, qint64 offset) {
    std::vector<std::pair<qsizetype, qsizetype>> parts(size_t(PartCount(size, kReadPart)));  // asked, got
    RunInParts(size, kReadPart, [&](int part, qsizetype begin, qsizetype end) {
        parts[size_t(part)] = {end - begin, ReadAt(fd, path, out + begin, end - begin, offset + begin)};
    });
    qsizetype total = 0;
    for (const auto& [asked, got] : parts) {
        total += got;
        if (got < asked)
            break;
    }
    return total;
}

}  // namespace

QStringList ReadTextLines(const QString& path, qsizetype max_line_bytes,
                          const std::function<void(const OverlongTextLine&)>& overlong, TextLineLook* look) {
    const ReadFd file(path);
    QByteArray piece = MakeLargeBuffer(static_cast<qsizetype>(std::clamp<qint64>(file.size(), 1, kTextReadPiece)));
    LineCollector lines(max_line_bytes, overlong, look);
    qint64 offset = 0;
    while (true) {
        const qsizetype got = ReadPieceAt(file.fd(), path, piece.data(), piece.size(), offset);
        if (got == 0)
            break;
        offset += got;
        lines.Add(piece.constData(), piece.constData() + got);
        if (got == piece.size() && piece.size() < kTextReadPiece)
            piece.resize(kTextReadPiece);  // the file grew since it was measured
    }
    return lines.Take();
}

void WriteTextLines(const QString& path, const QStringList& lines) {
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString& line : lines) {
        text += line;
        text += u"\r\n";
    }
    WriteFileAtomically(path, EncodeText(text));
}
