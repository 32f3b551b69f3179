#pragma once
// The "Database Settings" page of the CD copy window: the library views and categories
// the copied tracks' records get (renamed in place as in the library's editors), tempo,
// loudness, and the album cover panel. User-interface thread only.
#include "cdcopy/CopiedTrackRecords.h"
#include "cdcopy/covers/CoverPanel.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QFont;
class QRadioButton;
class QWidget;

struct DatabasePageHooks {
    QStringList view_names;  // captions of the view boxes when the page is made
    // The running library's category lines ("name<TAB>NN"), read again after a rename.
    std::function<QStringList()> category_names;
    // The caption editor at a screen place; an empty text: no change.
    std::function<QString(int left, int width, int top, const QFont& font, const QString& text)> edit_caption;
    // The 32 view names after a rename: stored and the view buttons refreshed.
    std::function<void(const QStringList& names)> views_renamed;
    // The 32 category lines after a rename: stored and sorted; returns for each new place
    // the category's place before the sort.
    std::function<QList<int>(const QStringList& lines)> categories_renamed;
};

class VLDatabasePage : public QObject {
public:
    VLDatabasePage(QWidget* page, QWidget* form, DatabasePageHooks hooks, CoverPanelHooks cover_hooks);
    ~VLDatabasePage() override;

    // The page's settings as each record of the run takes them (the disc id is the window's).
    CopyRecordSettings RecordSettings() const;
    bool AnyViewTicked() const;
    QCheckBox* FirstViewBox() const { return view_boxes_.front(); }
    QCheckBox* ViewBox(int i) const { return view_boxes_[size_t(i)]; }
    QCheckBox* CategoryBox(int i) const { return category_boxes_[size_t(i)]; }
    CoverPanel& Cover() { return *cover_; }
    const CoverPanel& Cover() const { return *cover_; }

    // tsVLDatabaseShow
    void Show() { cover_->tsVLDatabaseShow(); }
    // CheckBox33MouseDown (right button) and CheckBox33KeyDown (F2) of all 64 boxes.
    void RenameBox(QCheckBox* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RenameCategory(const QString& caption);

    DatabasePageHooks hooks_;
    std::vector<QCheckBox*> view_boxes_;
    std::vector<QCheckBox*> category_boxes_;
    QRadioButton* TempoSRB_ = nullptr;
    QRadioButton* TempoFRB_ = nullptr;
    QRadioButton* LoudSRB_ = nullptr;
    QRadioButton* LoudLRB_ = nullptr;
    std::unique_ptr<CoverPanel> cover_;
};
