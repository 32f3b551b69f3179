#pragma once
// The track editor's window: shows a TrackEditor's boxes and forwards the user's edits,
// clicks and keys to it. User-interface thread only.
#include "library/TrackEditor.h"

#include <QDialog>
#include <QString>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QWheelEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TTrackInfoForm : public QDialog {
    Q_OBJECT
public:
    // What the window asks of its opener; each may be empty.
    struct Hooks {
        std::function<void(int step)> NextTrack;      // stepping (after saving)
        std::function<void()> TestPlay;               // the track plays 20 seconds in
        std::function<void(const QString& path)> Explore;
        std::function<bool(QKeyEvent* event)> PlayerKey;  // true when the player handled it
        std::function<void(int wheel_delta)> MouseWheel;  // a turn no control of the window took
    };

    TTrackInfoForm(TrackEditor& editor, const QStringList& view_names, const QStringList& category_names,
                   QWidget* parent = nullptr);
    void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    // The caller box: "Tracklist", "Playlist" or "Player", and the row number text.
    void SetCaller(const QString& caller, const QString& number);

    // The editor's state into every control.
    void Refresh();
    QLineEdit* Edit(EditBox box) const { return edits_[size_t(box)]; }

    void CloseBtnClick();
    void NextTrack(int step);
    void TestPlayBtnClick();
    void SaveChanges(bool ask);
    // A focused file-name box is left first; false when its name check failed.
    bool CheckFileNameEdit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void BuildControls(const QStringList& view_names, const QStringList& category_names);
    bool FormKey(QKeyEvent* event);
    bool LeaveFocused();
    EditBox FocusedBox() const;

    TrackEditor& editor_;
    Hooks hooks_;
    std::array<QLineEdit*, EditBoxCount> edits_{};
    QComboBox* genre_ = nullptr;
    std::array<QCheckBox*, 32> views_{};
    std::array<QCheckBox*, 32> categories_{};
    QCheckBox* swap_ = nullptr;
    std::array<QRadioButton*, 3> tempo_{};
    std::array<QRadioButton*, 3> loudness_{};
    QLabel* message_ = nullptr;
    QLabel* facts_ = nullptr;
    QLabel* caller_ = nullptr;
    QLabel* track_index_ = nullptr;
    QLabel* genre_number_ = nullptr;
    std::array<QLabel*, 4> dots_{};  // views, categories, database, file
    QPushButton* save_ = nullptr;
    QPushButton* undo_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* to_tag_ = nullptr;
    QPushButton* to_db_ = nullptr;
    bool refreshing_ = false;
    bool leaving_ = false;
    EditBox current_ = EditBox::Count;  // the box being edited
};
