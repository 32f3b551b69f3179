#pragma once
// What a disc-title lookup asks of the CD copy window: the disc's fields, the track list's
// rows and the window's message line. The CD copy window implements it.
#include <QString>
#include <QStringList>

class FreeDBTitleTarget {
public:
    virtual ~FreeDBTitleTarget() = default;
    virtual int TrackRowCount() const = 0;
    virtual void SetAlbumArtist(const QString& artist) = 0;
    virtual void SetAlbumTitle(const QString& album) = 0;
    // The genre box: its entries in order, and the selected one (-1 for none).
    virtual QStringList GenreNames() const = 0;
    virtual int SelectedGenre() const = 0;
    virtual void SelectGenre(int index) = 0;
    virtual void SetTrackTitle(int row, const QString& title) = 0;
    virtual void SetTrackArtist(int row, const QString& artist) = 0;
    virtual void SetTitlesEdited() = 0;
    // Status bar, message list and event log.
    virtual void DisplayDAEMessage(const QString& text) = 0;
};
