/*
 * Keeps a row of clickable labels over the columns of the play list view and sorts the list when
 * one is clicked. Placing the labels and colouring the LED are done by one method, which runs on a
 * change of columns, a model reset and a change of data.
 */
#include "player/ui/PlayListHeaderBar.h"

#include "player/PlayList.h"
#include "player/PlayListSort.h"
#include "player/ui/HeaderLabel.h"
#include "player/ui/PlayListModel.h"
#include "player/ui/PlayListView.h"

// The view must already have its PlayListModel: the model connections are made to the one found
// here, and the casts to PlayListModel are not checked at run time.
PlayListHeaderBar::PlayListHeaderBar(PlayListView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("PlayListHdrPnl"));
    setFixedHeight(18);
    seq_no_ = new HeaderLabel(QStringLiteral("PHSeqNo"), QStringLiteral("Seq #"), this);
    artist_ = new HeaderLabel(QStringLiteral("PHArtist"), QStringLiteral("Artist"), this);
    album_ = new HeaderLabel(QStringLiteral("PHAlbum"), QStringLiteral("Album"), this);
    track_ = new HeaderLabel(QStringLiteral("PHTrack"), QStringLiteral("Track"), this);
    time_ = new HeaderLabel(QStringLiteral("PHTime"), QStringLiteral("Time"), this);
    led_ = new HeaderLabel(QStringLiteral("PLStatusLED"), QString(), this);
    // Without text the LED has nothing to take a size from.
    led_->setFixedSize(10, 10);
    const auto sort_by = [this](PlayListHeader header) {
        auto& model = static_cast<PlayListModel&>(*view_.model());
        // The selected lines are read before the sort, and the lines that SortPlayList returns are
        // selected after it.
        view_.SelectLines(SortPlayList(model.List(), header, view_.SelectedLines()));
    };
    seq_no_->SetClick([sort_by] { sort_by(PlayListHeader::SeqNo); });
    artist_->SetClick([sort_by] { sort_by(PlayListHeader::Artist); });
    album_->SetClick([sort_by] { sort_by(PlayListHeader::Album); });
    track_->SetClick([sort_by] { sort_by(PlayListHeader::Track); });
    time_->SetClick([sort_by] { sort_by(PlayListHeader::Time); });
    led_->SetClick([sort_by] { sort_by(PlayListHeader::StatusLED); });
    connect(&view_, &PlayListView::ColumnsChanged, this, [this] { PlayListHdrPnlResize(); });
    // The LED follows the lines' icons.
    connect(view_.model(), &QAbstractItemModel::modelReset, this, [this] { PlayListHdrPnlResize(); });
    connect(view_.model(), &QAbstractItemModel::dataChanged, this, [this] { PlayListHdrPnlResize(); });
    PlayListHdrPnlResize();
}

// Finds a label by its object name, such as "PHArtist"; null when there is none of that name.
HeaderLabel* PlayListHeaderBar::Label(const QString& object_name) const {
    return findChild<HeaderLabel*>(object_name);
}

void PlayListHeaderBar::PlayListHdrPnlResize() {
    const PlayListColumns& c = view_.Columns();
    const struct {
        HeaderLabel* label;
        int left;
        int width;
    } places[] = {{seq_no_, c.seq_no_left, c.seq_no}, {artist_, c.artist_left, c.artist}, {album_, c.album_left, c.album},
                  {track_, c.track_left, c.track},    {time_, c.time_left, c.time}};
    for (const auto& place : places) {
        place.label->move(place.left, 1);
        // A column of width 0 hides its label. Otherwise the width is not used, and the label
        // keeps the size of its text.
        place.label->setVisible(place.width > 0);
    }
    // In the bar's height of 18, a top of 4 centres the LED of 10.
    led_->move(c.led_left, 4);
    auto& model = static_cast<PlayListModel&>(*view_.model());
    led_->setStyleSheet(QStringLiteral("background-color: %1").arg(QColor(model.List().StatusLED()).name()));
}
