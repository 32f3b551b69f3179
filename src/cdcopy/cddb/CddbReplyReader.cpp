/*
 * Collects the bytes of a reply in one buffer and decides when the reply is finished or too long.
 * Feed appends a piece, ScanLines walks over the lines closed so far and sets the status, and Feed
 * then checks the line still open. Reset has to run before the next reply, because Feed takes
 * nothing once the status has left Incomplete.
 */
#include "cdcopy/cddb/CddbReplyReader.h"

#include "cdcopy/cddb/CddbParse.h"

CddbReplyReader::Status CddbReplyReader::Feed(QByteArrayView bytes) {
    if (status_ != Status::Incomplete)
        return status_;
    // Take no more than the limit could ever accept, so a flood is never copied whole.
    const qsizetype room = kCddbMaxReplyBytes + 1 - buffer_.size();
    // room is at least 1 here: a buffer above the limit has already turned the status Overlong, so
    // first() gets no negative count.
    buffer_.append(bytes.first(qMin(bytes.size(), room)));
    ScanLines();
    if (status_ == Status::Incomplete
        // The line still open may hold its CR already.
        && (buffer_.size() - line_start_ > kCddbMaxLineBytes + 1 || buffer_.size() > kCddbMaxReplyBytes))
        status_ = Status::Overlong;
    return status_;
}

void CddbReplyReader::ScanLines() {
    while (status_ == Status::Incomplete) {
        const qsizetype end = buffer_.indexOf('\n', line_start_);
        if (end < 0)
            return;
        qsizetype content_end = end;
        if (content_end > line_start_ && buffer_[content_end - 1] == '\r')
            --content_end;
        if (content_end - line_start_ > kCddbMaxLineBytes) {
            status_ = Status::Overlong;
            return;
        }
        const QByteArrayView line(buffer_.constData() + line_start_, content_end - line_start_);
        const bool was_first = !first_line_done_;
        // Moves on before the status is set, so that truncate below cuts right behind the final
        // line end.
        line_start_ = end + 1;
        if (was_first) {
            first_line_done_ = true;
            const int code = CddbReplyCode(QString::fromLatin1(line.first(qMin<qsizetype>(3, line.size()))));
            multi_line_ = code == 210 || code == 211;
            if (!multi_line_)
                status_ = Status::Complete;
        } else if (line == ".") {
            status_ = Status::Complete;
        }
    }
    if (status_ == Status::Complete)
        buffer_.truncate(line_start_);
}

void CddbReplyReader::Reset() {
    buffer_.clear();
    line_start_ = 0;
    first_line_done_ = false;
    multi_line_ = false;
    status_ = Status::Incomplete;
}
