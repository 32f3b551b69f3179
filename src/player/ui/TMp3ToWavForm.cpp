/*
 * Lets the user pick a folder and a naming option and writes both straight into the caller's
 * settings as they are picked, so leaving by Close or Esc keeps them too. A show event fills the
 * controls from those settings; after that the tree's current-item signal and the checkbox's click
 * carry changes the other way. tree_event_ keeps the two directions apart while the controls are
 * being filled. No file is converted here: the dialog just ends with Accepted or Rejected.
 */
#include "player/ui/TMp3ToWavForm.h"

#include "library/ui/WidgetHelpers.h"
#include "library/ui/WindowPlacement.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

TMp3ToWavForm::TMp3ToWavForm(MainSettings::MP3ToWaveKeys& settings, std::function<int()> play_list_lines,
                             QWidget* main_window)
    : QDialog(main_window), settings_(settings), play_list_lines_(std::move(play_list_lines)),
      main_window_(main_window) {
    setWindowTitle(QStringLiteral("MP3 To WAV File Converter"));

    auto* intro = new QLabel(QStringLiteral(
        "This utility converts MP3 files in the current Playlist to WAV files for recording to Audio CD's. Files "
        "will incorporate all presets and equal- izer audio settings and will be numbered in Playlist sequence."));
    intro->setWordWrap(true);
    auto* hint = new QLabel(QStringLiteral("Select destination for WAV files. Ensure that the destination drive has "
                                           "at least 650MB of free space per full 74 minute CD recording."));
    hint->setWordWrap(true);

    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders_->setRootPath(QDir::rootPath());
    WaveDirectory = new QTreeView;
    WaveDirectory->setObjectName(QStringLiteral("WaveDirectory"));
    WaveDirectory->setModel(folders_);
    // Column 0 holds the folder name and stays; the model's further columns are hidden, which
    // leaves a plain folder tree.
    for (int column = 1; column < folders_->columnCount(); ++column)
        WaveDirectory->hideColumn(column);
    WaveDirectory->header()->hide();

    WavDest = new QLabel;
    WavDest->setObjectName(QStringLiteral("WavDest"));
    FreeSpaceLbl = new QLabel;
    FreeSpaceLbl->setObjectName(QStringLiteral("FreeSpaceLbl"));
    PrefixWavCB = new QCheckBox(QStringLiteral("Prefix WAV file names with Playlist sequence number."));
    PrefixWavCB->setObjectName(QStringLiteral("PrefixWavCB"));
    MakeWavBtn = new QPushButton(QStringLiteral("Make WAV Files"));
    MakeWavBtn->setObjectName(QStringLiteral("MakeWavBtn"));
    ConverterCloseBtn = new QPushButton(QStringLiteral("Close"));
    ConverterCloseBtn->setObjectName(QStringLiteral("ConverterCloseBtn"));

    // The rows and widgets are made without a parent. Adding them to the layout that belongs to
    // this dialog gives them one, so the dialog deletes them.
    auto* dest_row = new QHBoxLayout;
    dest_row->addWidget(new QLabel(QStringLiteral("Destination :")));
    dest_row->addWidget(WavDest, 1);
    auto* free_row = new QHBoxLayout;
    free_row->addWidget(new QLabel(QStringLiteral("Free Space :")));
    free_row->addWidget(FreeSpaceLbl, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(MakeWavBtn);
    buttons->addWidget(ConverterCloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(hint);
    layout->addWidget(WaveDirectory, 1);
    layout->addLayout(dest_row);
    layout->addLayout(free_row);
    layout->addWidget(PrefixWavCB);
    layout->addLayout(buttons);

    // clicked comes from the user only, not from setChecked, so filling the box in FormShow does
    // not write the setting back.
    connect(PrefixWavCB, &QCheckBox::clicked, this, &TMp3ToWavForm::PrefixWavCBClick);
    connect(MakeWavBtn, &QPushButton::clicked, this, &TMp3ToWavForm::MakeWavBtnClick);
    connect(ConverterCloseBtn, &QPushButton::clicked, this, &TMp3ToWavForm::ConverterCloseBtnClick);
    // The selection model exists only once setModel has run, so this connection must come after
    // it. The flag is false until the first FormShow ends, so earlier changes of the current item
    // leave the settings alone.
    connect(WaveDirectory->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (tree_event_)
            WaveDirectoryChange();
    });
    FitWindow(*this, QSize(345, 345));
}

// The division drops the remainder: 734,003,200 bytes give "734 MBytes", and anything under
// 1,000,000 gives "0 MBytes". Resetting the number options makes sure the group separators are not
// left out.
QString TMp3ToWavForm::FreeSpaceText(qint64 bytes) {
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(bytes / 1000000) + QStringLiteral(" MBytes");
}

void TMp3ToWavForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TMp3ToWavForm::FormShow() {
    if (main_window_)
        CentreOnWindow(*this, *main_window_);
    PrefixWavCB->setChecked(settings_.PrefixWave);
    // With the flag off, setCurrentIndex does not run WaveDirectoryChange through the signal. The
    // direct call below runs it once instead, which also fills the labels when the folder was
    // current already and no signal comes.
    tree_event_ = false;
    const QModelIndex index = folders_->index(settings_.WavePath);
    if (index.isValid()) {
        WaveDirectory->setCurrentIndex(index);
        WaveDirectory->scrollTo(index);
    }
    WaveDirectoryChange();
    tree_event_ = true;
}

// Takes the tree's current folder as the destination. Without a current item it returns early, so
// a saved path that the tree could not find stays in the settings and MakeWavBtnClick tests it
// later.
void TMp3ToWavForm::WaveDirectoryChange() {
    const QModelIndex index = WaveDirectory->currentIndex();
    if (!index.isValid())
        return;
    const QString path = QDir::toNativeSeparators(folders_->filePath(index));
    FreeSpaceLbl->setText(FreeSpaceText(QStorageInfo(path).bytesAvailable()));
    settings_.WavePath = path;
    WavDest->setText(settings_.WavePath);
}

void TMp3ToWavForm::PrefixWavCBClick() { settings_.PrefixWave = PrefixWavCB->isChecked(); }

// A missing line counter counts as an empty play list, and both end the dialog as Rejected. A
// missing folder only warns and keeps the dialog open for another choice.
void TMp3ToWavForm::MakeWavBtnClick() {
    if (!play_list_lines_ || play_list_lines_() <= 0) {
        reject();
        return;
    }
    // A saved or default folder that is gone would stop the program at the first track.
    if (!QFileInfo(QDir::fromNativeSeparators(settings_.WavePath)).isDir()) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("The destination folder \"%1\" does not exist. Select a folder for the WAV files.")
                                 .arg(settings_.WavePath));
        return;
    }
    accept();
}

void TMp3ToWavForm::ConverterCloseBtnClick() { reject(); }

// Esc is tested first, so a hot key cannot take it over. Keys that the handler does not take, or
// all others when no handler is set, get the usual dialog handling.
void TMp3ToWavForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (!hot_keys_ || !hot_keys_(event))
        QDialog::keyPressEvent(event);
}
