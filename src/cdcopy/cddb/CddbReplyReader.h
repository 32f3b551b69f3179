#pragma once
// Gathers the bytes of one CDDB reply as they arrive, in pieces of any size.
// A reply is single-line and complete at its first line end, unless its code says a
// list or an entry follows (210, 211): then it is complete at its "." line. Lines end
// with LF; a CR before it belongs to the line end. Every line and the whole reply are
// bounded, so a server can never make the client buffer without end.
#include <QByteArray>
#include <QByteArrayView>

inline constexpr qsizetype kCddbMaxLineBytes = 4096;
inline constexpr qsizetype kCddbMaxReplyBytes = 1024 * 1024;

class CddbReplyReader {
public:
    enum class Status { Incomplete, Complete, Overlong };

    // Takes the next piece. Once Complete or Overlong, further bytes are ignored until
    // Reset. Bytes behind the end of a complete reply are dropped.
    Status Feed(QByteArrayView bytes);
    Status CurrentStatus() const { return status_; }
    // The complete reply, line ends included.
    const QByteArray& Reply() const { return buffer_; }
    void Reset();

private:
    void ScanLines();

    QByteArray buffer_;
    qsizetype line_start_ = 0;
    bool first_line_done_ = false;
    bool multi_line_ = false;
    Status status_ = Status::Incomplete;
};
