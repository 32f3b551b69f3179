#pragma once
// The disc's identity and the texts of its table: the CD player disc id that names the
// disc's section of "CDPlayer.ini", and the times and sizes the track list shows.
#include "platform/CdReader.h"

#include <QString>

#include <cstdint>

// The sum over every track of its start's minutes * 65536 + seconds * 256 + frames; a disc
// of fewer than four tracks adds the last track's start plus its length plus 1 (frames).
// 0 for a table without tracks.
uint32_t CDPlayerDiscId(const CdToc& toc);
// Upper-case hexadecimal without leading zeros ("0" for the id 0).
QString DiscSectionName(uint32_t disc_id);

// "h:mm:ss" of frames at 75 a second; with_frames adds "." and the remaining frames as two
// digits. 150 gives 0:00:02, with frames 0:00:02.00.
QString FramesToTimeStr(int frames, bool with_frames);
// The file size of a track's audio, "%.2f MB" of 2352 bytes a frame.
QString TrackFileSizeText(int frames);
