#pragma once
// The program's ScanServices: the library's own volume, file-information and
// genre functions. User-interface thread only (the readers are shared).
#include "library/LibraryVolumes.h"
#include "library/ScanHost.h"
#include "library/audioinfo/FileInfoParser.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

class FileInfoAhead;

class LibraryScanServices : public ScanServices {
public:
    // Both must outlive this object; category_names is read at each call, so
    // a category renamed during the program's run counts.
    explicit LibraryScanServices(LibraryVolumes& volumes, const QStringList& category_names);
    ~LibraryScanServices() override;

    QString GetVolumeName(const QString& mount_point) override;
    QString MyGetDriveType(const QString& mount_point) override;
    // Rebuilds the volume list from the records (the scan's ones included),
    // then updates the online state and moves the paths of volumes found
    // under another mount point.
    bool UpdateDBVolumeStatus() override;
    bool ReadFileInfo(const QString& path, TMyMpegInfo& info) override;
    // The WAV files that count by length; the scan's rule unless set.
    void SetWavLength(WavLength wav_length) { wav_length_ = wav_length; }
    void ReadFilesAhead(const QStringList& paths) override;
    QString MapID3ToVLGenre(const QString& genre) override;

private:
    LibraryVolumes& volumes_;
    const QStringList& category_names_;
    // The genre keys of the names they were made from.
    QStringList keyed_names_;
    QStringList category_keys_;
    // The masks of the genres met, for the category keys above.
    static constexpr qsizetype kMostGenreMasks = 4096;
    QHash<QString, QString> genre_masks_;
    // The genre last asked for, and its mask.
    std::optional<std::pair<QString, QString>> last_genre_;
    std::unique_ptr<FileInfoAhead> ahead_;
    WavLength wav_length_ = WavLength::ScanMinimum;
};
