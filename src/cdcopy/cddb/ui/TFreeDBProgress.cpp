/*
 * Shows the state of a running lookup and turns the user's clicks into calls on it: a selected row
 * becomes MatchSelected, "Abort" becomes btnCancelClick, and closing the window becomes FormClose.
 * The gauge measures no progress; its timer runs only between the show and hide events. The window
 * has two fixed heights, and SetClientHeight switches between them, showing or hiding the match
 * list along with the size.
 */
#include "cdcopy/cddb/ui/TFreeDBProgress.h"

#include "cdcopy/cddb/FreeDBLookup.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr int kClientWidth = 361;
constexpr int kGaugeStep = 5;
constexpr int kGaugeTickMs = 50;

} // namespace

TFreeDBProgress::TFreeDBProgress(QWidget* owner, FreeDBLookup& lookup)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                         | Qt::WindowStaysOnTopHint),
      lookup_(lookup) {
    setObjectName("FreeDBProgress");
    QFont form_font(QStringLiteral("MS Sans Serif"));
    form_font.setPixelSize(11);
    setFont(form_font);

    Gauge = new QProgressBar(this);
    Gauge->setObjectName("Gauge");
    Gauge->setGeometry(5, 4, 97, 20);
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    Gauge->setTextVisible(false);

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(112, 6, 161, 16);

    btnCancel = new QPushButton(QStringLiteral("Abort"), this);
    btnCancel->setObjectName("btnCancel");
    // Wider where this system's style needs it, toward the state text.
    const int cancel_width = std::max(75, btnCancel->minimumSizeHint().width());
    // The right edge stays at 281 + 75 = 356 and extra width grows to the left: a button 85 pixels
    // wide starts at 271.
    btnCancel->setGeometry(281 + 75 - cancel_width, 1, cancel_width, 25);
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &TFreeDBProgress::btnCancelClick);

    MoreThanOneLbl = new QLabel(
        QStringLiteral("More than one match was found. Please select the correct one from the list."), this);
    MoreThanOneLbl->setObjectName("MoreThanOneLbl");
    MoreThanOneLbl->move(2, 27);
    MoreThanOneLbl->adjustSize();

    lvFreeDBAlbums = new QTreeWidget(this);
    lvFreeDBAlbums->setObjectName("lvFreeDBAlbums");
    lvFreeDBAlbums->setGeometry(0, 44, kClientWidth, 111);
    lvFreeDBAlbums->setRootIsDecorated(false);
    lvFreeDBAlbums->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFreeDBAlbums->setSelectionMode(QAbstractItemView::SingleSelection);
    lvFreeDBAlbums->setHeaderLabels({QStringLiteral("Artist"), QStringLiteral("Album")});
    lvFreeDBAlbums->setColumnWidth(0, 120);
    lvFreeDBAlbums->setColumnWidth(1, 215);
    connect(lvFreeDBAlbums, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> selected = lvFreeDBAlbums->selectedItems();
        // The signal also comes when a selection is cleared, which is no choice. The row number
        // serves as the index into the matches, because ShowMatches adds the rows in their order.
        if (!selected.isEmpty())
            lookup_.MatchSelected(lvFreeDBAlbums->indexOfTopLevelItem(selected.first()));
    });

    Timer.setInterval(kGaugeTickMs);
    connect(&Timer, &QTimer::timeout, this, &TFreeDBProgress::TimerTimer);
    SetClientHeight(kFreeDBProgressRowHeight);
}

void TFreeDBProgress::FormCreate(const QString& caption) {
    setWindowTitle(caption);
}

void TFreeDBProgress::TimerTimer() {
    // The wrap to 0 and the next step happen in one tick, so 100 is followed by 5. A sweep takes
    // 20 ticks of 50 ms, about one second.
    if (Gauge->value() >= 100)
        Gauge->setValue(0);
    Gauge->setValue(Gauge->value() + kGaugeStep);
}

void TFreeDBProgress::btnCancelClick() {
    // The abort reaches the lookup before close(), whose closeEvent then calls FormClose.
    lookup_.btnCancelClick();
    close();
}

void TFreeDBProgress::ShowMatches(const CddbMatches& matches) {
    lvFreeDBAlbums->clear();
    for (const CddbMatch& match : matches)
        lvFreeDBAlbums->addTopLevelItem(new QTreeWidgetItem(QStringList{match.artist, match.album}));
    // No row may start out selected: selecting one is the answer to the lookup, and a row already
    // selected would send no change when clicked.
    lvFreeDBAlbums->clearSelection();
    lvFreeDBAlbums->setCurrentItem(nullptr);
    SetClientHeight(kFreeDBProgressListHeight);
}

void TFreeDBProgress::HideMatches() {
    SetClientHeight(kFreeDBProgressRowHeight);
}

void TFreeDBProgress::reject() {
    btnCancelClick();
}

void TFreeDBProgress::showEvent(QShowEvent* event) {
    Timer.start();
    QDialog::showEvent(event);
}

void TFreeDBProgress::hideEvent(QHideEvent* event) {
    Timer.stop();
    QDialog::hideEvent(event);
}

void TFreeDBProgress::closeEvent(QCloseEvent* event) {
    lookup_.FormClose();
    // Not the dialog's own close, which would reject and so press "Abort" once more.
    QWidget::closeEvent(event);
}

// Sets the whole layout for one of the two heights. The note starts at x = 2, so a note 400 pixels
// wide has its right edge at 401 and gives a window width of 404, leaving two pixels free on each
// side.
void TFreeDBProgress::SetClientHeight(int height) {
    // As wide as the list's note needs in this system's font.
    const int width = std::max(kClientWidth, MoreThanOneLbl->geometry().right() + 3);
    lvFreeDBAlbums->resize(width, lvFreeDBAlbums->height());
    // The list and its note show only in the window grown to hold them.
    const bool listing = height > kFreeDBProgressRowHeight;
    lvFreeDBAlbums->setVisible(listing);
    MoreThanOneLbl->setVisible(listing);
    setFixedSize(width, height);
}
