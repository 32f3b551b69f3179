/*
 * Assembles the 128-byte blocks that the tag tests put at the end of their files, an EXT block
 * directly in front of the TAG block it continues. ID3v1Block cuts texts to their field widths,
 * while ExtBlock copies them whole and relies on short input.
 */
#pragma once
// Byte-by-byte builders of ID3v1 and EXT blocks.
#include <QByteArray>

namespace fixtures {

struct ID3v1Fields {
    QByteArray title, artist, album, year, comment;
    int b124 = 0, b125 = 0, b126 = 0; // the last comment byte, then the ID3v1.1 track bytes
    int genre = 255;
};

inline QByteArray ID3v1Block(const ID3v1Fields& f) {
    QByteArray block(128, '\0');
    block.replace(0, 3, "TAG");
    // Replacing as many bytes as are inserted keeps the block at 128 bytes and leaves zeros behind
    // a short text.
    block.replace(3, f.title.left(30).size(), f.title.left(30));
    block.replace(33, f.artist.left(30).size(), f.artist.left(30));
    block.replace(63, f.album.left(30).size(), f.album.left(30));
    block.replace(93, f.year.left(4).size(), f.year.left(4));
    block.replace(97, f.comment.left(28).size(), f.comment.left(28));
    // The comment covers bytes 97 to 124, so a zero b124 must not wipe the last character of a
    // 28-character comment.
    if (f.b124)
        block[124] = char(f.b124);
    block[125] = char(f.b125);
    block[126] = char(f.b126);
    block[127] = char(f.genre);
    return block;
}

inline QByteArray ExtBlock(const QByteArray& title, const QByteArray& artist, const QByteArray& album,
                           const QByteArray& comment) {
    QByteArray block(128, '\0');
    block.replace(0, 3, "EXT");
    block.replace(3, title.size(), title);
    block.replace(33, artist.size(), artist);
    block.replace(63, album.size(), album);
    block.replace(97, comment.size(), comment);
    return block;
}

} // namespace fixtures
