#pragma once
// A small builder of ID3v2.3 tags (id3v2.3.0): Latin-1 text frames and comments.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace fixtures {

class ID3v2Builder {
public:
    ID3v2Builder& Text(const char* id, const QString& text) {
        return Frame(id, QByteArray(1, '\0') + text.toLatin1());
    }
    ID3v2Builder& Comment(const QString& text, const char* language = "eng",
                          const QString& description = {}) {
        return Frame("COMM", QByteArray(1, '\0') + language + description.toLatin1() + QByteArray(1, '\0') +
                                 text.toLatin1());
    }
    // padding: zero bytes behind the frames, counted in the tag size.
    QByteArray Build(int padding = 0) const {
        QByteArray body = frames_ + QByteArray(padding, '\0');
        QByteArray tag("ID3");
        tag.append(char(3)).append(char(0)).append(char(0));
        const quint32 size = quint32(body.size());
        for (int shift = 21; shift >= 0; shift -= 7)
            tag.append(char((size >> shift) & 0x7F)); // synchsafe
        return tag + body;
    }

private:
    ID3v2Builder& Frame(const char* id, const QByteArray& data) {
        frames_ += id;
        const quint32 size = quint32(data.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            frames_.append(char((size >> shift) & 0xFF));
        frames_.append(char(0)).append(char(0)); // flags
        frames_ += data;
        return *this;
    }
    QByteArray frames_;
};

} // namespace fixtures
