/*
 * Tests for the ID3v1 trailer by seeking from the stream's current position, not its start; a
 * failure throws with HasTag already false.
 */
#include "library/audioinfo/ID3v1Tag.h"

#include "library/audioinfo/AudioFileError.h"

void TID3v1Tag::ReadFromStream(QIODevice& stream, qint64 remaining) {
    HasTag = false;
    if (remaining < 128)
        return;
    char block[3];
    if (!stream.seek(stream.pos() + remaining - 128) || stream.read(block, 3) != 3)
        throw AudioFileError("cannot read the ID3v1 block");
    HasTag = block[0] == 'T' && block[1] == 'A' && block[2] == 'G';
}
