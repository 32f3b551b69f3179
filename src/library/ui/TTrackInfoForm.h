#pragma once
// The track editor's window: shows a TrackEditor's boxes and forwards the user's edits,
// clicks and keys to it. User-interface thread only.
#include "library/TrackEditor.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QWheelEvent;
class QComboBox;
class QFont;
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
        // The caption editor over a box: its result, empty for no change.
        std::function<QString(int left, int width, int top, const QFont& font, const QString& text)> EditCaption;
        std::function<void(const QStringList& names)> ViewsRenamed;
        // The category lines renamed: the program sorts them and moves the records along.
        std::function<void(const QStringList& lines)> CategoriesRenamed;
        std::function<void(int index)> RecordShown;       // the batch command loaded a record
    };

    // view_names and category_names are the program's lists and must outlive the window.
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

    // The commands of the edit boxes' pop-up menu and Ctrl keys.
    enum class BoxCommand { Case, Select, Cut, Copy, Paste };
    void RunBoxCommand(EditBox box, BoxCommand command, CaseCommand case_command = CaseCommand::Clear);
    // Renames the view (view) or category box i through the caption editor.
    void RenameBox(bool view, int i);
    // The database values written into every track's tag (Ctrl+Shift+Q).
    void WriteAllTags();
    QCheckBox* ViewBox(int i) const { return views_[size_t(i)]; }
    QCheckBox* CategoryBox(int i) const { return categories_[size_t(i)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void BuildControls(const QStringList& view_names, const QStringList& category_names);
    bool FormKey(QKeyEvent* event);
    bool LeaveFocused();
    EditBox FocusedBox() const;
    // A key typed into a box: true when the box's own rules consumed or dropped it.
    bool BoxKey(EditBox box, QKeyEvent* event);
    void ShowBoxMenu(EditBox box, const QPoint& at);
    void CaptionBoxes();

    TrackEditor& editor_;
    const QStringList& view_names_;
    const QStringList& category_names_;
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
    QGroupBox* tag_band_ = nullptr;
    bool refreshing_ = false;
    bool leaving_ = false;
    EditBox current_ = EditBox::Count;  // the box being edited
};
