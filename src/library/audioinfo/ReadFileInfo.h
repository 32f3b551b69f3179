#pragma once
// Everything the library needs to know of one music file, gathered into a TMyMpegInfo.
// User-interface thread only: the readers are shared.
#include "library/audioinfo/AudioInfo.h"
#include "library/audioinfo/FileInfoParser.h"
#include "library/audioinfo/MyMpegInfo.h"
#include "library/audioinfo/WAVFile.h"

#include <QString>

class FileInfoAhead;

// The one MPEG reader and the one WAV-header reader of the program.
TAudioInfo& AudioInfoReader();
TWAVFile& WavHeaderReader();

// Fills info from the file the path names (a shortcut is followed): audio values for
// MPEG audio (the own frame reader, else libmpg123) and for WAV files of at least
// 10 seconds (any length with WavLength::Any) and 22050 Hz, tag values of MPEG files, and the file's size, date and
// time. True when the file was understood as MPEG audio or an accepted WAV file.
// info is reset first, but for HasID3v1, and for SizeText, DateText and TimeText,
// which keep their values when the file cannot be reached. Never throws.
// A failed MPEG read is logged; the ID3v2 tag object is left holding the file's tag.
// ahead: files read in advance, of which the file is taken when it is among them
// (then the thread's own tag object held its tag, and info got the values read
// into a fresh one, but for the kept texts above).
bool ReadFileInfo(const QString& path, TMyMpegInfo& info, FileInfoAhead* ahead = nullptr,
                  WavLength wav_length = WavLength::ScanMinimum);

// Whether two file infos hold the same tag values and play time: album artist, artist,
// album, title, comment, genre, year and play time as texts, track numbers as numbers.
bool SameFileInfo(const TMyMpegInfo& a, const TMyMpegInfo& b);
