#pragma once
// The play list as a table for a view: one row per line, the columns of the
// list (icons, sequence number, artist, album, title, time, key). Follows the play list's
// change notices and passes its selection requests on to the views.
// User-interface thread only.
#include <QAbstractTableModel>
#include <QColor>

class PlayList;

class PlayListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { IconColumn, SeqNoColumn, ArtistColumn, AlbumColumn, TitleColumn, TimeColumn, KeyColumn, ColumnCount };
    // The line's availability icon number and its state image (-1, 1 or 2).
    static constexpr int IconRole = Qt::UserRole + 1;
    static constexpr int StateRole = Qt::UserRole + 2;
    static constexpr int KeyRole = Qt::UserRole + 3;

    // Takes over the play list's change notices and selection requests; list must outlive the model.
    explicit PlayListModel(PlayList& list, QObject* parent = nullptr);
    ~PlayListModel() override;

    PlayList& List() { return list_; }
    // The text colour of the playing line; an invalid colour leaves the view's own.
    void SetPlayingColour(const QColor& colour);
    QColor PlayingColour() const { return playing_colour_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The play list asks its views to scroll to a line and select it, or to select none.
    void ShowLineRequested(int line);
    void ClearSelectionRequested();

private:
    PlayList& list_;
    QColor playing_colour_;
};
