#pragma once
// The library filter window "Library Filter": words sought in chosen fields,
// categories, tempo, loudness, a year, online tracks only, the scope and the
// overrides, turned into the filter settings by "Filter View" (FilterBoxes.h).
// Borderless, moved by dragging its panels and labels; made for one showing, modal,
// freed when it closes. User-interface thread only.
#include "library/FilterBoxes.h"
#include "library/MessageDialog.h"

#include <QDialog>
#include <QFont>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFilterForm : public QDialog {
public:
    struct Hooks {
        // The main window's filter switch (needed): it switches the filter on and reloads the view.
        std::function<void()> FilterOnOffBtnClick;
        // The caption editor at left/top (screen pixels), width wide, in font; the new
        // caption with "&" doubled, or empty for no change (needed).
        std::function<QString(int left, int width, int top, const QFont& font, const QString& text)> EditCaption;
        // Sorts the category lines after a rename (SortCategories on the library);
        // for each new place the old one. May throw.
        std::function<QList<int>()> SortCategories;
        // The player's hot keys; true when the key was taken. Unset: none.
        std::function<bool(int key, Qt::KeyboardModifiers modifiers)> PlayerKeyDown;
        // The main window's wheel handler for this window. Unset: the wheel does nothing.
        std::function<void(int wheel_delta, const QPoint& position)> MouseWheel;
    };

    // All given must outlive the window: the run's filter settings, what the window
    // keeps between its openings, the category lines and the message dialog.
    TFilterForm(LibraryFilterSettings& filter, FilterWindowMemory& memory, QStringList& category_names,
                MessageDialog& dialog, Hooks hooks, QWidget* parent = nullptr);

    FilterBoxes Boxes() const;
    void SetBoxes(const FilterBoxes& boxes);

    // "Filter View": stores the settings, closes, switches the filter on.
    void FilterViewBtnClick();
    // The question before "Replace View" and "Add To View"; true for Yes.
    bool ChangeView();
    void ClearFilterBtnClick();
    // Renames category box i through the caption editor.
    void RenameCategory(int i);

    QLineEdit* Words = nullptr;
    QLineEdit* Year = nullptr;
    QCheckBox* YearCB = nullptr;
    QCheckBox* Artists = nullptr;
    QCheckBox* Albums = nullptr;
    QCheckBox* Tracks = nullptr;
    QCheckBox* Comments = nullptr;
    QCheckBox* OnlineCB = nullptr;
    QCheckBox* SelectAllCB = nullptr;
    QCheckBox* SelectNoneCB = nullptr;
    QRadioButton* CurrentViewRB = nullptr;
    QRadioButton* EntireLibraryRB = nullptr;
    QWidget* CatPnl = nullptr;
    std::array<QCheckBox*, CategoryCount> CategoryBoxes{};
    std::array<QCheckBox*, 3> TempoBoxes{};
    std::array<QCheckBox*, 3> LoudnessBoxes{};
    QPushButton* CloseBtn = nullptr;
    QPushButton* ClearBtn = nullptr;
    QPushButton* ReplaceViewBtn = nullptr;
    QPushButton* AddToViewBtn = nullptr;
    QPushButton* FilterViewBtn = nullptr;

    // Closing keeps the words as typed; the result is always OK.
    void done(int result) override;
    void reject() override { done(QDialog::Accepted); }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void CaptionCategories();
    bool HandleKey(QKeyEvent* event);

    LibraryFilterSettings& filter_;
    FilterWindowMemory& memory_;
    QStringList& category_names_;
    MessageDialog& dialog_;
    Hooks hooks_;
    bool set_up_ = false;
    bool moving_ = false;
    QPoint move_offset_;
};
