#pragma once
// A small builder of ID3v2 tags (id3v2.3.0 by default; v2.2 and v2.4 on request):
// text frames, comments and frames of raw bytes.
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
    // A frame holding data as it is; the id has three characters for v2.2.
    ID3v2Builder& Frame(const char* id, const QByteArray& data) {
        frames_.append({QByteArray(id), data});
        return *this;
    }
    // padding: zero bytes behind the frames, counted in the tag size. flags: the
    // header's flag byte.
    QByteArray Build(int padding = 0, int version = 3, int flags = 0) const {
        QByteArray body;
        for (const auto& [id, data] : frames_) {
            body += id;
            const quint32 size = quint32(data.size());
            if (version == 2) {
                for (int shift = 16; shift >= 0; shift -= 8)
                    body.append(char((size >> shift) & 0xFF));
            } else {
                for (int shift = version == 4 ? 21 : 24; shift >= 0; shift -= version == 4 ? 7 : 8)
                    body.append(char((size >> shift) & (version == 4 ? 0x7F : 0xFF)));
                body.append(char(0)).append(char(0)); // flags
            }
            body += data;
        }
        body += QByteArray(padding, '\0');
        QByteArray tag("ID3");
        tag.append(char(version)).append(char(0)).append(char(flags));
        const quint32 size = quint32(body.size());
        for (int shift = 21; shift >= 0; shift -= 7)
            tag.append(char((size >> shift) & 0x7F)); // synchsafe
        return tag + body;
    }

private:
    QList<QPair<QByteArray, QByteArray>> frames_;
};

} // namespace fixtures
