#pragma once
// The header above the play list: "Seq #", "Artist", "Album", "Track", "Time" and
// the status LED, placed over their columns; a click sorts the play list by it.
// User-interface thread only.
#include <QWidget>

class HeaderLabel;
class PlayListView;

class PlayListHeaderBar : public QWidget {
public:
    // view must outlive the bar.
    PlayListHeaderBar(PlayListView& view, QWidget* parent);

    HeaderLabel* Label(const QString& object_name) const;
    // Places and shows the labels for the view's columns, and colours the LED.
    void PlayListHdrPnlResize();

private:
    PlayListView& view_;
    HeaderLabel* seq_no_;
    HeaderLabel* artist_;
    HeaderLabel* album_;
    HeaderLabel* track_;
    HeaderLabel* time_;
    HeaderLabel* led_;
};
