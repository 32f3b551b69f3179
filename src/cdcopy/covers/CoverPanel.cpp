/*
 * Gets a CD cover picture, lets the user trim it and writes it to the target folder. Scanner,
 * clipboard and file all end in SetPreview, and preview_ is what the editor starts from and what
 * Save writes; the Internet list only opens web pages. The editor works on its own
 * editor_picture_, which reaches the preview only through Done. Scanning runs on a worker thread
 * that posts its result back, so widgets and members are changed on the window's thread alone. The
 * owner is reached through hooks, and a step whose hook is unset is skipped.
 */
#include "cdcopy/covers/CoverPanel.h"

#include "library/EventLog.h"
#include "platform/FileError.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QUrl>

#include <utility>

namespace {

// The editor's picture at 15, 30 in the window, 450 pixels square.
constexpr int kEditLeft = 15;
constexpr int kEditTop = 30;

QPushButton* PanelButton(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    return button;
}

// Gives a null picture both when there is no clipboard and when it holds no image, so callers need
// just one test.
QImage ClipboardPicture() {
    const QClipboard* clipboard = QApplication::clipboard();
    return clipboard ? clipboard->image() : QImage();
}

}  // namespace

CoverPanel::CoverPanel(QWidget* page, QWidget* form, CoverPanelHooks hooks) : hooks_(std::move(hooks)) {
    CDCoverPnl_ = new QWidget(page);
    CDCoverPnl_->setObjectName(QStringLiteral("CDCoverPnl"));
    CDCoverPnl_->setGeometry(408, 8, 199, 404);
    auto* title = new QLabel(QStringLiteral("CD Cover"), CDCoverPnl_);
    title->move(4, 0);
    ScanImage_ = new QLabel(CDCoverPnl_);
    ScanImage_->setObjectName(QStringLiteral("ScanImage"));
    ScanImage_->setGeometry(11, 18, 176, 176);
    ScanImage_->setScaledContents(true);
    ScanImage_->setFrameShape(QFrame::Box);
    const struct {
        const char* name;
        const char* caption;
        void (CoverPanel::*click)();
    } buttons[] = {{"ScanCoverBtn", "Scanner", &CoverPanel::ScanCoverBtnClick},
                   {"PasteCoverBtn", "Paste", &CoverPanel::PasteCoverBtnClick},
                   {"InternetCoverBtn", "Internet", &CoverPanel::InternetCoverBtnClick},
                   {"FromFileCoverBtn", "File", &CoverPanel::FromFileCoverBtnClick},
                   {"EditCoverBtn", "Edit", &CoverPanel::EditCoverBtnClick},
                   {"SaveCoverBtn", "Save", &CoverPanel::SaveCoverBtnClick}};
    // Two columns, three rows: button 3 ("File") lands at x = 11 + 90 = 101, y = 200 + 28 = 228.
    // The tests for 0 and 5 below rely on the table's order, so moving an entry means changing
    // them too.
    for (int i = 0; i < 6; ++i) {
        QPushButton* button = PanelButton(CDCoverPnl_, buttons[i].name, QString::fromLatin1(buttons[i].caption),
                                          QRect(11 + i % 2 * 90, 200 + i / 2 * 28, 86, 24));
        connect(button, &QPushButton::clicked, this, buttons[i].click);
        if (i == 0)
            ScanCoverBtn_ = button;
        if (i == 5)
            SaveCoverBtn_ = button;
    }
    // Stays off until tsVLDatabaseShow finds an existing target folder.
    SaveCoverBtn_->setEnabled(false);
    auto* scanner_note = new QLabel(QStringLiteral("Selected Scanner"), CDCoverPnl_);
    scanner_note->move(11, 288);
    SelectedScanner_ = new QLineEdit(CDCoverPnl_);
    SelectedScanner_->setObjectName(QStringLiteral("SelectedScanner"));
    SelectedScanner_->setReadOnly(true);
    SelectedScanner_->setGeometry(11, 304, 176, 22);
    CoverDestNote_ = new QLabel(QStringLiteral("Cover File Destination Folder"), CDCoverPnl_);
    CoverDestNote_->move(11, 334);
    CoverDestNote_->setCursor(Qt::PointingHandCursor);
    // A label has no click signal, so presses on it and on the folder field are caught in
    // eventFilter.
    CoverDestNote_->installEventFilter(this);
    CoverDest_ = new QLineEdit(CDCoverPnl_);
    CoverDest_->setObjectName(QStringLiteral("CoverDest"));
    CoverDest_->setReadOnly(true);
    CoverDest_->setGeometry(11, 350, 176, 22);
    CoverDest_->installEventFilter(this);

    CDCoverUrlPnl_ = new QWidget(page);
    CDCoverUrlPnl_->setObjectName(QStringLiteral("CDCoverUrlPnl"));
    CDCoverUrlPnl_->setGeometry(8, 8, 599, 404);
    CDCoverUrlPnl_->setAutoFillBackground(true);
    auto* pages_note = new QLabel(QStringLiteral("CD Covers from Internet"), CDCoverUrlPnl_);
    pages_note->move(4, 0);
    lvCDCovers_ = new QListWidget(CDCoverUrlPnl_);
    lvCDCovers_->setObjectName(QStringLiteral("lvCDCovers"));
    lvCDCovers_->setGeometry(4, 18, 369, 340);
    connect(lvCDCovers_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { lvCDCoversSelectItem(lvCDCovers_->row(item)); });
    connect(PanelButton(CDCoverUrlPnl_, "CloseInternetBtn", QStringLiteral("Close"), QRect(4, 366, 80, 24)),
            &QPushButton::clicked, this, &CoverPanel::CloseInternetBtnClick);
    CDCoverUrlPnl_->hide();

    MakeEditor(form);
}

// Stops a running scan and waits for it (the worker's last reads).
CoverPanel::~CoverPanel() = default;

// Builds the editor as a hidden sheet that covers the form at the size the form has now. The index
// order left, right, top, bottom is shared by the name tables, slides_, blade_lines_ and
// positions_, and by ResetSlides and SlidesChanged; indexes below 2 are the horizontal slides.
void CoverPanel::MakeEditor(QWidget* form) {
    CoverEditPnl_ = new QWidget(form);
    CoverEditPnl_->setObjectName(QStringLiteral("CoverEditPnl"));
    CoverEditPnl_->setGeometry(form->rect());
    CoverEditPnl_->setAutoFillBackground(true);
    CoverEditImage_ = new QLabel(CoverEditPnl_);
    CoverEditImage_->setObjectName(QStringLiteral("CoverEditImage"));
    CoverEditImage_->setGeometry(kEditLeft, kEditTop, CoverPixels, CoverPixels);
    CoverEditImage_->setScaledContents(true);
    const char* const blade_names[] = {"BladeL", "BladeR", "BladeT", "BladeB"};
    const char* const slide_names[] = {"SlideL", "SlideR", "SlideT", "SlideB"};
    const char* const position_names[] = {"LPos", "RPos", "TPos", "BPos"};
    const QRect slide_places[] = {{5, 4, 234, 22}, {241, 4, 234, 22}, {470, 20, 22, 234}, {470, 256, 22, 234}};
    for (int i = 0; i < 4; ++i) {
        blade_lines_[i] = new QFrame(CoverEditPnl_);
        blade_lines_[i]->setObjectName(QString::fromLatin1(blade_names[i]));
        blade_lines_[i]->setStyleSheet(i < 2 ? QStringLiteral("border-left: 1px dotted red")
                                             : QStringLiteral("border-top: 1px dotted red"));
        slides_[i] = new QSlider(i < 2 ? Qt::Horizontal : Qt::Vertical, CoverEditPnl_);
        slides_[i]->setObjectName(QString::fromLatin1(slide_names[i]));
        slides_[i]->setGeometry(slide_places[i]);
        // A vertical QSlider has its maximum at the top. The range from minus BladeSlideRange to 0
        // therefore puts 0 at the top, and the value falls as the handle moves down.
        if (i < 2)
            slides_[i]->setRange(0, BladeSlideRange);
        else
            slides_[i]->setRange(-BladeSlideRange, 0);
        connect(slides_[i], &QSlider::valueChanged, this, &CoverPanel::SlidesChanged);
        positions_[i] = new QLabel(CoverEditPnl_);
        positions_[i]->setObjectName(QString::fromLatin1(position_names[i]));
        positions_[i]->setGeometry(505 + i % 2 * 50, 30 + i / 2 * 26, 45, 22);
        positions_[i]->setFrameShape(QFrame::Box);
    }
    const struct {
        const char* name;
        const char* caption;
        void (CoverPanel::*click)();
    } buttons[] = {{"TrimBtn", "Trim", &CoverPanel::TrimBtnClick},
                   {"Button1", "Copy to", &CoverPanel::Button1Click},
                   {"Button2", "Paste from", &CoverPanel::Button2Click},
                   {"DoneEditBtn", "Done", &CoverPanel::DoneEditBtnClick},
                   {"CancelEditBtn", "Cancel", &CoverPanel::CancelEditBtnClick}};
    for (int i = 0; i < 5; ++i)
        connect(PanelButton(CoverEditPnl_, buttons[i].name, QString::fromLatin1(buttons[i].caption),
                            QRect(505, 100 + i * 30, 95, 24)),
                &QPushButton::clicked, this, buttons[i].click);
    // ResetSlides sends no signals, so SlidesChanged is called by hand to fill blades_, the lines
    // and the position texts for the first time.
    ResetSlides();
    SlidesChanged();
    CoverEditPnl_->hide();
}

bool CoverPanel::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == CoverDest_ || watched == CoverDestNote_) && event->type() == QEvent::MouseButtonPress) {
        if (hooks_.show_target_page)
            hooks_.show_target_page();
        // The press is consumed, so the read-only field does not handle it as well.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void CoverPanel::tsVLDatabaseShow() {
    // Listing the scanners may probe the machine: once per window.
    if (!devices_listed_ && hooks_.scanner_devices && !scanning_) {
        devices_ = hooks_.scanner_devices();
        devices_listed_ = true;
    }
    // During a scan the field keeps the name of the source in use.
    if (!scanning_)
        SelectedScanner_->setText(devices_.isEmpty() ? QStringLiteral("No TWAIN driver installed") : QString());
    const QString folder = hooks_.target_folder ? hooks_.target_folder() : QString();
    CoverDest_->setText(folder);
    SaveCoverBtn_->setEnabled(!folder.isEmpty() && QDir(folder).exists());
}

// Keeps the picture itself in preview_, while the label only shows it scaled to its own square;
// editing and saving thus work on the full picture. A null picture empties both.
void CoverPanel::SetPreview(const QImage& picture) {
    preview_ = picture;
    ScanImage_->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

void CoverPanel::SetEditorPicture(const QImage& picture) {
    editor_picture_ = picture;
    CoverEditImage_->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

// --- Scanner ---

void CoverPanel::ScanCoverBtnClick() {
    if (scanning_)
        return;
    // The saved mark is dropped on the press itself, before a source is chosen, so the owner hears
    // of it even when no scan follows.
    cover_saved_ = 0;
    if (hooks_.saved_changed)
        hooks_.saved_changed();
    // A source chosen once is used again without asking.
    if (!source_name_.isEmpty()) {
        StartScan();
        return;
    }
    if (hooks_.scanner_devices) {
        // Until a source has been chosen, each press lists the devices afresh, so a scanner added
        // since the page was shown is found.
        devices_ = hooks_.scanner_devices();
        devices_listed_ = true;
    }
    if (devices_.isEmpty() || !hooks_.scan) {
        SelectedScanner_->setText(QStringLiteral("No Scanner selected"));
        return;
    }
    // The source choice, without blocking the window.
    if (!source_dialog_) {
        // Made once and kept, so its signals are connected a single time and one choice starts one
        // scan. The entries are set again at each opening, from the list just read.
        source_dialog_ = new QInputDialog(CDCoverPnl_->window());
        source_dialog_->setObjectName(QStringLiteral("ScannerSourceDialog"));
        source_dialog_->setWindowTitle(QStringLiteral("Select Source"));
        source_dialog_->setLabelText(QStringLiteral("Sources"));
        source_dialog_->setOption(QInputDialog::UseListViewForComboBoxItems);
        connect(source_dialog_, &QInputDialog::textValueSelected, this, [this](const QString& name) {
            if (name.isEmpty()) {
                SelectedScanner_->setText(QStringLiteral("No Scanner selected"));
                return;
            }
            source_name_ = name;
            StartScan();
        });
        connect(source_dialog_, &QDialog::rejected, this,
                [this] { SelectedScanner_->setText(QStringLiteral("No Scanner selected")); });
    }
    source_dialog_->setComboBoxItems(devices_);
    source_dialog_->setTextValue(devices_.front());
    source_dialog_->open();
}

// Starts the worker for source_name_. The caller must have made sure that no scan is running and
// that hooks_.scan is set. The preview is emptied first, so a failed or cancelled scan does not
// leave the old cover looking like its result.
void CoverPanel::StartScan() {
    SelectedScanner_->setText(source_name_ + QStringLiteral(" selected"));
    SetPreview({});
    scanning_ = true;
    ScanCoverBtn_->setEnabled(false);
    // The hook and the source name are copied into the worker, which then reads no members that
    // the window's thread may change. Assigning to scan_worker_ also joins the previous thread;
    // that one has already posted its result, since scanning_ was reset by it, so the wait is
    // short.
    scan_worker_ = std::jthread([this, scan = hooks_.scan, source = source_name_](std::stop_token stop) {
        ScanOutcome outcome = scan(source, ScanDotsPerInch, stop);
        // After a stop request nobody wants the result, so nothing is posted.
        if (stop.stop_requested())
            return;
        // The frame is converted here, off the window's thread. A null picture stands for an
        // error, a cancel or a frame that gives no image.
        QImage picture = outcome.error.isEmpty() && !outcome.cancelled ? ScanFrameImage(outcome.frame) : QImage();
        // Queued to the panel's own thread, because pixmaps and widgets may be used only there.
        // With the panel as context object, a call still queued when it is destroyed is dropped.
        QMetaObject::invokeMethod(
            this,
            [this, picture = std::move(picture), cancelled = outcome.cancelled, error = outcome.error] {
                scanning_ = false;
                ScanCoverBtn_->setEnabled(true);
                // Cancel is tested first: its picture is null too and would otherwise be reported
                // as unreadable.
                if (cancelled)
                    TwainCaptureCancel();
                else if (!error.isEmpty() || picture.isNull())
                    TwainCaptureFailure(error.isEmpty() ? QStringLiteral("The scanned picture cannot be read") : error);
                else
                    TwainCapture(picture);
            },
            Qt::QueuedConnection);
    });
}

void CoverPanel::TwainCapture(const QImage& picture) { SetPreview(picture); }

// Nothing to undo, as StartScan has already emptied the preview, and a cancel by the user needs no
// message.
void CoverPanel::TwainCaptureCancel() {}

void CoverPanel::TwainCaptureFailure(const QString& error) {
    if (hooks_.message)
        hooks_.message(error);
}

// --- Clipboard, file, web pages ---

void CoverPanel::PasteCoverBtnClick() {
    const QImage picture = ClipboardPicture();
    // A clipboard without a picture leaves the present cover alone.
    if (!picture.isNull())
        SetPreview(picture);
}

void CoverPanel::FromFileCoverBtnClick() {
    if (!file_dialog_) {
        file_dialog_ = new QFileDialog(CDCoverPnl_->window());
        file_dialog_->setObjectName(QStringLiteral("CoverFileDialog"));
        file_dialog_->setOption(QFileDialog::DontUseNativeDialog);
        file_dialog_->setFileMode(QFileDialog::ExistingFile);
        file_dialog_->setNameFilter(QStringLiteral("Image Files (*.bmp, *.jpg) (*.bmp *.BMP *.jpg *.JPG)"));
        connect(file_dialog_, &QFileDialog::fileSelected, this, &CoverPanel::LoadCoverFile);
    }
    file_dialog_->open();
}

// Loads a bitmap directly and a JPEG by way of the clipboard, replacing what the clipboard held.
// The preview is emptied first because the test at the end takes a null preview as the sign of a
// failed read.
void CoverPanel::LoadCoverFile(const QString& path) {
    SetPreview({});
    switch (PictureFileKindOf(path)) {
    case PictureFileKind::Bitmap: SetPreview(LoadPictureFile(path, PictureFileKind::Bitmap)); break;
    case PictureFileKind::Jpeg: {
        // Through the clipboard, which keeps the picture.
        const QImage picture = LoadPictureFile(path, PictureFileKind::Jpeg);
        if (!picture.isNull()) {
            if (QClipboard* clipboard = QApplication::clipboard())
                clipboard->setImage(picture);
            PasteCoverBtnClick();
        }
        break;
    }
    case PictureFileKind::None: break;
    }
    // A file of neither kind ends with an empty preview and no message; only a bitmap or JPEG that
    // gave no picture is reported.
    if (preview_.isNull() && PictureFileKindOf(path) != PictureFileKind::None && hooks_.message)
        hooks_.message(QStringLiteral("Cannot read the picture file ") + path);
}

void CoverPanel::InternetCoverBtnClick() {
    try {
        if (QFileInfo::exists(hooks_.url_list_path)) {
            // Cleared before reading: if the read throws, the list is shown empty and the error
            // goes to the event log. When the file does not exist, the entries from the last
            // opening stay.
            lvCDCovers_->clear();
            lvCDCovers_->addItems(ReadCoverUrls(hooks_.url_list_path));
        }
    } catch (const FileError& error) {
        WriteEventLog(QString::fromLocal8Bit(error.what()));
    }
    CDCoverUrlPnl_->show();
    // The panel spans x = 8 to 607 on the page and so lies over the cover panel, which starts at
    // 408.
    CDCoverUrlPnl_->raise();
}

void CoverPanel::lvCDCoversSelectItem(int row) {
    const QListWidgetItem* item = lvCDCovers_->item(row);
    if (!item)
        return;
    QUrl page;
    // A refused address leaves the list open for another choice. An accepted one closes it, even
    // when the page could not be opened.
    if (!CoverPageAddress(item->text(), page)) {
        if (hooks_.message)
            hooks_.message(QStringLiteral("Only web pages (http or https) can be opened: ") + item->text());
        return;
    }
    if (hooks_.open_page && !hooks_.open_page(page) && hooks_.message)
        hooks_.message(QStringLiteral("Cannot open the web page ") + page.toString());
    CDCoverUrlPnl_->hide();
}

void CoverPanel::CloseInternetBtnClick() { CDCoverUrlPnl_->hide(); }

// --- The editor ---

void CoverPanel::EditCoverBtnClick() {
    // The editor gets its own picture, so Cancel can drop every change without touching the
    // preview.
    SetEditorPicture(preview_);
    CoverEditPnl_->show();
    CoverEditPnl_->raise();
}

void CoverPanel::ResetSlides() {
    // The outermost positions, in the order left, right, top, bottom; the bottom one is negative
    // because the vertical slides count down from 0.
    const int starts[] = {0, BladeSlideRange, 0, -BladeSlideRange};
    for (int i = 0; i < 4; ++i) {
        // Without the block, each setValue that changes a slide would run SlidesChanged with some
        // slides still at their old places. Callers run it once afterwards.
        const QSignalBlocker block(slides_[i]);
        slides_[i]->setValue(starts[i]);
    }
}

// Turns the four slide values into blades_, which TrimBtnClick cuts by, and redraws lines and
// numbers from it. Blade positions count from the picture's corner, so the offsets are added for
// drawing only: a left blade at 100 is drawn at x = 115 and shown as "100".
void CoverPanel::SlidesChanged() {
    blades_ = {LeftBladePosition(slides_[0]->value()), RightBladePosition(slides_[1]->value()),
               TopBladePosition(slides_[2]->value()), BottomBladePosition(slides_[3]->value())};
    blade_lines_[0]->setGeometry(kEditLeft + blades_.left, kEditTop, 1, CoverPixels);
    blade_lines_[1]->setGeometry(kEditLeft + blades_.right, kEditTop, 1, CoverPixels);
    blade_lines_[2]->setGeometry(kEditLeft, kEditTop + blades_.top, CoverPixels, 1);
    blade_lines_[3]->setGeometry(kEditLeft, kEditTop + blades_.bottom, CoverPixels, 1);
    const int places[] = {blades_.left, blades_.right, blades_.top, blades_.bottom};
    for (int i = 0; i < 4; ++i) {
        positions_[i]->setText(QString::number(places[i]));
        blade_lines_[i]->raise();
    }
}

void CoverPanel::TrimBtnClick() {
    // The cut must come before the reset, since it needs the blades as the user set them.
    // Afterwards they go back to the edges, because the old positions belong to the picture before
    // the cut.
    SetEditorPicture(TrimPicture(editor_picture_, blades_));
    ResetSlides();
    SlidesChanged();
}

void CoverPanel::Button1Click() {
    if (QClipboard* clipboard = QApplication::clipboard(); clipboard && !editor_picture_.isNull())
        clipboard->setImage(editor_picture_);
}

void CoverPanel::Button2Click() {
    const QImage picture = ClipboardPicture();
    if (!picture.isNull())
        SetEditorPicture(picture);
}

void CoverPanel::DoneEditBtnClick() {
    // The picture must be handed over first; CancelEditBtnClick empties editor_picture_.
    SetPreview(editor_picture_);
    CancelEditBtnClick();
}

void CoverPanel::CancelEditBtnClick() {
    SetEditorPicture({});
    CoverEditPnl_->hide();
}

// --- Saving ---

void CoverPanel::SaveCoverBtnClick() {
    // Asked again at each save, as the target may have changed since the page was last shown.
    const QString folder = hooks_.target_folder ? hooks_.target_folder() : QString();
    if (folder.isEmpty()) {
        if (hooks_.message)
            hooks_.message(QStringLiteral("No target location has been selected !"));
        if (hooks_.show_target_page)
            hooks_.show_target_page();
        return;
    }
    // An empty preview would replace a cover already there with a blank one.
    if (preview_.isNull()) {
        if (hooks_.message)
            hooks_.message(QStringLiteral("There is no cover picture to save"));
        return;
    }
    if (!QDir().mkpath(folder))
        return;
    const QImage cover = CoverBitmap(preview_);
    // The preview takes the converted picture, so it shows what goes into the file. This happens
    // before writing and stays so even if the write fails.
    SetPreview(cover);
    try {
        WriteCoverFile(folder, cover);
    } catch (const FileError& error) {
        // Not marked saved: the checklist keeps showing it.
        if (hooks_.message)
            hooks_.message(QString::fromLocal8Bit(error.what()));
        return;
    }
    // Reached only after a write without an error; the owner is told after the mark is set, so it
    // can read the new value.
    cover_saved_ = 1;
    if (hooks_.saved_changed)
        hooks_.saved_changed();
}
