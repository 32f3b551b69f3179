#include "library/LibraryScanServices.h"

#include "library/audioinfo/FileInfoAhead.h"
#include "library/audioinfo/ReadFileInfo.h"
#include "library/id3v1/GenreLists.h"
#include "platform/VolumeName.h"

LibraryScanServices::LibraryScanServices(LibraryVolumes& volumes, const QStringList& category_names)
    : volumes_(volumes), category_names_(category_names) {}

LibraryScanServices::~LibraryScanServices() = default;

QString LibraryScanServices::GetVolumeName(const QString& mount_point) {
    return ::GetVolumeName(mount_point);
}

QString LibraryScanServices::MyGetDriveType(const QString& mount_point) {
    return ::MyGetDriveType(mount_point);
}

bool LibraryScanServices::UpdateDBVolumeStatus() {
    // The volume list first learns the scan's records and their mount points,
    // so a volume found under a new mount point takes all its records along.
    volumes_.MakeVolumeList();
    return volumes_.UpdateDBVolumeStatus();
}

bool LibraryScanServices::ReadFileInfo(const QString& path, TMyMpegInfo& info) {
    return ::ReadFileInfo(path, info, ahead_.get(), wav_length_);
}

void LibraryScanServices::ReadFilesAhead(const QStringList& paths) {
    ahead_.reset();
    if (!paths.isEmpty())
        ahead_ = std::make_unique<FileInfoAhead>(paths, AudioInfoReader().ScanLimit);
}

QString LibraryScanServices::MapID3ToVLGenre(const QString& genre) {
    if (category_keys_.isEmpty() || keyed_names_ != category_names_) {
        keyed_names_ = category_names_;
        category_keys_ = GenreCategoryKeys(category_names_);
        genre_masks_.clear();
        last_genre_.reset();
    }
    // The files of an album, which a scan takes one after another, share their genre.
    if (last_genre_ && last_genre_->first == genre)
        return last_genre_->second;
    // A library holds few genres, each on many files.
    const auto known = genre_masks_.constFind(genre);
    QString mask = known != genre_masks_.constEnd() ? *known : MapID3ToVLGenreByKeys(genre, category_keys_);
    if (known == genre_masks_.constEnd() && genre_masks_.size() < kMostGenreMasks)
        genre_masks_.insert(genre, mask);
    last_genre_.emplace(genre, mask);
    return mask;
}
