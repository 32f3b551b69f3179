#pragma once
// The "CD Cover" panel of the "Database Settings" page: the preview taken from a scanner,
// the clipboard, a picture file or (by the user, through the browser) a web page, the
// crop editor over the whole window, and "Save" as "Cover.jpg" of the album folder.
// User-interface thread; a scan runs on a worker and hands its picture back queued.
#include "cdcopy/covers/CoverPicture.h"
#include "platform/SaneScanner.h"

#include <QImage>
#include <QObject>

#include <functional>
#include <stop_token>
#include <thread>

class QCheckBox;
class QFileDialog;
class QFrame;
class QInputDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QUrl;
class QWidget;

struct CoverPanelHooks {
    std::function<QString()> target_folder;             // the path field's text
    std::function<void(const QString& text)> message;   // DisplayDAEMessage
    std::function<void()> show_target_page;              // the "Target Location" page
    std::function<void()> saved_changed;                 // the checklist shows the mark
    std::function<bool(const QUrl& page)> open_page;     // through the desktop's browser
    QString url_list_path;                               // "CDCoverURLs.txt"
    // The scanner library: null when there is none.
    std::function<QStringList()> scanner_devices;
    std::function<ScanOutcome(const QString& device, int dpi, std::stop_token stop)> scan;
};

class CoverPanel : public QObject {
public:
    CoverPanel(QWidget* page, QWidget* form, CoverPanelHooks hooks);
    ~CoverPanel() override;

    void tsVLDatabaseShow();
    void ScanCoverBtnClick();
    void PasteCoverBtnClick();
    void FromFileCoverBtnClick();
    // The file chosen in the file dialog.
    void LoadCoverFile(const QString& path);
    void InternetCoverBtnClick();
    void lvCDCoversSelectItem(int row);
    void CloseInternetBtnClick();
    void EditCoverBtnClick();
    void SlidesChanged();
    void TrimBtnClick();
    void Button1Click();  // "Copy to"
    void Button2Click();  // "Paste from"
    void DoneEditBtnClick();
    void CancelEditBtnClick();
    void SaveCoverBtnClick();

    const QImage& Preview() const { return preview_; }
    const QImage& EditorPicture() const { return editor_picture_; }
    CropBlades Blades() const { return blades_; }
    // 1 when the preview was saved as the cover, 0 after a scan starts.
    int CoverSaved() const { return cover_saved_; }
    bool Scanning() const { return scanning_; }
    const QString& SourceName() const { return source_name_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeEditor(QWidget* form);
    void SetPreview(const QImage& picture);
    void SetEditorPicture(const QImage& picture);
    void StartScan();
    void TwainCapture(const QImage& picture);
    void TwainCaptureCancel();
    void TwainCaptureFailure(const QString& error);
    void ResetSlides();

    CoverPanelHooks hooks_;
    QImage preview_;
    QImage editor_picture_;
    CropBlades blades_;
    int cover_saved_ = 0;
    bool scanning_ = false;
    bool devices_listed_ = false;
    QStringList devices_;
    QString source_name_;

    QWidget* CDCoverPnl_ = nullptr;
    QLabel* ScanImage_ = nullptr;
    QPushButton* ScanCoverBtn_ = nullptr;
    QPushButton* SaveCoverBtn_ = nullptr;
    QLineEdit* SelectedScanner_ = nullptr;
    QLineEdit* CoverDest_ = nullptr;
    QLabel* CoverDestNote_ = nullptr;
    QWidget* CDCoverUrlPnl_ = nullptr;
    QListWidget* lvCDCovers_ = nullptr;
    QFileDialog* file_dialog_ = nullptr;
    QInputDialog* source_dialog_ = nullptr;
    QWidget* CoverEditPnl_ = nullptr;
    QLabel* CoverEditImage_ = nullptr;
    QFrame* blade_lines_[4] = {};  // BladeL, BladeR, BladeT, BladeB
    QSlider* slides_[4] = {};      // SlideL, SlideR, SlideT, SlideB
    QLabel* positions_[4] = {};    // LPos, RPos, TPos, BPos
    // Last member: stopped and joined before the rest goes.
    std::jthread scan_worker_;
};
