// fuzz-links: velorand_cddb
// fuzz-max-len: 16384
// CDDB server replies may hold anything: the reply reader must take them in any pieces
// alike and stay bounded, and the parsers must answer every text without reading past it.
#include "cdcopy/cddb/CddbParse.h"
#include "cdcopy/cddb/CddbReplyReader.h"
#include "platform/TextFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Looks for ten characters, the dot among them, and one hit is enough: "AC/DC" gives true, an
// empty text false.
bool HasUnsafe(const QString& text) {
    for (const QChar c : QStringLiteral("\"*./:<>?\\|")) {
        if (text.contains(c))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    CddbReplyReader whole;
    whole.Feed(bytes);
    CddbReplyReader pieces;
    // The piece length runs from 1 to 7 with the input size: 16 bytes give 16 % 7 + 1 = 3, so five
    // pieces of 3 and a last one of 1, which qMin cuts short.
    const qsizetype step = qsizetype(size % 7) + 1;
    for (qsizetype at = 0; at < bytes.size(); at += step)
        pieces.Feed(QByteArrayView(bytes).sliced(at, qMin(step, bytes.size() - at)));
    if (whole.CurrentStatus() != pieces.CurrentStatus())
        std::abort();
    // Replies are compared only once complete; a complete one must be an unchanged start of the
    // input that ends with a line feed.
    if (whole.CurrentStatus() == CddbReplyReader::Status::Complete
        && (whole.Reply() != pieces.Reply() || !whole.Reply().endsWith('\n') || !bytes.startsWith(whole.Reply())))
        std::abort();
    // Checked in every status, so an unfinished reply is bounded as well.
    if (whole.Reply().size() > kCddbMaxReplyBytes + 1)
        std::abort();

    const QString text = DecodeText(bytes);
    (void)CddbReplyCode(text);
    (void)ParseCddbExactMatch(text);
    for (const CddbMatch& match : ParseCddbMatches(text)) {
        // CDDB separates the category and disc id by spaces, so a space inside either means the
        // line was split in the wrong place.
        if (match.category.contains(QLatin1Char(' ')) || match.disc_id.contains(QLatin1Char(' ')))
            std::abort();
    }
    const CddbEntry entry = ParseCddbEntry(text);
    // An audio CD has at most 99 tracks.
    if (entry.track_titles.size() > 99 || entry.ext_track_data.size() > 99)
        std::abort();
    if (HasUnsafe(entry.disc_artist) || HasUnsafe(entry.disc_album))
        std::abort();
    for (const QString& title : entry.track_titles) {
        if (HasUnsafe(title))
            std::abort();
    }
    (void)CddbEntrySummary(entry);
    return 0;
}
