#pragma once
// The artist/album editor window: the group's names, swap flag, 32 views, 32 categories,
// tempo, loudness and year, with mixed positions greyed, over ArtistAlbumEdit. Modal,
// freed when closed. User-interface thread only.
#include "library/ArtistAlbumEdit.h"

#include <QDialog>
#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

class TAAEditForm : public QDialog {
public:
    struct Hooks {
        // The 32 view names (caption form) and the category lines.
        std::function<QStringList()> ViewNames;
        std::function<QStringList()> CategoryNames;
        std::function<bool()> TrackArtistMode;
        // Selects a tree node after a step.
        std::function<void(int node)> SelectTreeNode;
        // Writes a record's values into its file's tag.
        std::function<bool(int row)> WriteRecordToTag;
        // Opens the file manager on a file's folder.
        std::function<void(const QString& file)> Explore;
        // The main window's wheel handler (the wheel delta).
        std::function<void(int delta)> MouseWheel;
        // The caption editor at a screen place; returns the text it closed with.
        std::function<QString(int left, int width, int top, const QFont& font, const QString& text)> EditCaption;
        // The 32 view names (caption form) after a rename: stored, the view buttons refreshed.
        std::function<void(const QStringList& names)> ViewsRenamed;
        // The 32 category lines after a rename: stored and sorted.
        std::function<void(const QStringList& lines)> CategoriesRenamed;
    };

    TAAEditForm(ArtistAlbumEdit& edit, MessageDialog& dialog, Hooks hooks, QWidget* parent = nullptr);

    // Captions of a panel's 32 check boxes from the view names (trimmed; empty: 12 blanks)
    // and from the category lines (without the index; "&" doubled; empty or free: 12 blanks).
    static void LoadViewCaptions(const QList<QCheckBox*>& boxes, const QStringList& view_names);
    static void LoadCategCaptions(const QList<QCheckBox*>& boxes, const QStringList& category_lines);

    void LoadFormData();
    // Builds EditedSummary from the controls and applies it.
    bool UpdateAAInfo(bool ask);
    void DoNextItem(int step);
    void UpdateTags();
    AASummary EditedSummary() const;

    QLineEdit* ArtEdit() const { return art_edit_; }
    QLineEdit* AArtEdit() const { return a_art_edit_; }
    QLineEdit* AAlbEdit() const { return a_alb_edit_; }
    QLineEdit* YearEdit() const { return year_edit_; }
    QCheckBox* SwapChkBox() const { return swap_box_; }
    // View box i (0..31) and category box i.
    QCheckBox* ViewBox(int i) const { return view_boxes_[size_t(i)]; }
    QCheckBox* CategoryBox(int i) const { return category_boxes_[size_t(i)]; }
    // Tempo buttons 0..2 (Slow, Moderate, Fast) and loudness buttons 0..2 (Soft, Moderate, Loud).
    QRadioButton* TempoButton(int i) const { return tempo_[size_t(i)]; }
    QRadioButton* LoudButton(int i) const { return loud_[size_t(i)]; }
    QLabel* GreyDot(int i) const { return dots_[size_t(i)]; }
    QLabel* AAMessages() const { return messages_; }
    QPushButton* Button(const QString& caption) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetTristateBox(QCheckBox* box, QChar state);
    void SetButtons(int group, const QString& pattern);
    // A button of the group was chosen: it leaves the mixed state.
    void ButtonsChosen(int group);
    QString ButtonPattern(int group) const;
    void ClearMessage();
    // Right click or F2 on a view or category box.
    void RenameBox(QCheckBox* box);

    ArtistAlbumEdit& edit_;
    MessageDialog& dialog_;
    Hooks hooks_;
    QStackedWidget* header_ = nullptr;
    QLineEdit* art_edit_ = nullptr;
    QLineEdit* a_art_edit_ = nullptr;
    QLineEdit* a_alb_edit_ = nullptr;
    QLabel* title_lbl_ = nullptr;
    QLabel* ap_lbl_ = nullptr;
    QCheckBox* swap_box_ = nullptr;
    QLineEdit* year_edit_ = nullptr;
    std::array<QCheckBox*, 32> view_boxes_{};
    std::array<QCheckBox*, 32> category_boxes_{};
    std::array<QRadioButton*, 3> tempo_{};
    std::array<QRadioButton*, 3> loud_{};
    std::array<QButtonGroup*, 2> groups_{};
    // The buttons' states 0 (off), 1 (on), 2 (mixed): tempo 0..2, loudness 3..5.
    std::array<int, 6> tags_{};
    std::array<QLabel*, 6> dots_{};
    QLabel* messages_ = nullptr;
    QList<QPushButton*> buttons_;
};
