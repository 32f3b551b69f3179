/*
 * Shows the event log in a read-only text view under a row of buttons. RefreshView does the
 * central work: it flushes the log, reads the file again and replaces the whole text, and showing
 * the window, the refresh button and the marker button all lead to it. Saving takes the text on
 * display, not the file. Key presses on the buttons, the view or the window itself meet in
 * FormKeyDown, which handles Escape and offers the rest to the player's handler.
 */
#include "mainwindow/TLogDisplayForm.h"

#include "library/EventLog.h"
#include "library/ui/WindowPlacement.h"
#include "mainwindow/RunFolders.h"
#include "platform/FileError.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

TLogDisplayForm::TLogDisplayForm(QWidget* parent, KeyHandler player_keys)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), player_keys_(std::move(player_keys)) {
    // FormCreate
    setObjectName(QStringLiteral("LogDisplayForm"));
    setToolTip(QStringLiteral("|LogDisplayForm"));
    setWindowTitle(QStringLiteral("Velorand Event Log"));
    // close() now also deletes the window, so it must be created with new, and a pointer kept
    // elsewhere dangles after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(700, 388);
    setMinimumSize(700, 200);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    auto* header = new QWidget(this);
    header->setFixedHeight(55);
    auto* row = new QHBoxLayout(header);
    row->addStretch();
    const auto button = [this, header, row](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), header);
        b->setObjectName(QString::fromLatin1(name));
        // A focused child gets a key press before the window does; the filter lets FormKeyDown see
        // it first.
        b->installEventFilter(this);
        row->addWidget(b);
        return b;
    };
    save_ = button("LogSaveBtn", "Save Event Log as VLLog.txt on Desktop");
    refresh_ = button("LogRefreshBtn", "Refresh Display");
    marker_ = button("MarkerBtn", "Insert Marker");
    quit_ = button("LogQuit", "Close");
    column->addWidget(header);
    display_ = new QPlainTextEdit(this);
    display_->setObjectName(QStringLiteral("EventLogDisplay"));
    display_->setReadOnly(true);
    display_->setLineWrapMode(QPlainTextEdit::NoWrap);
    display_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    display_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    display_->setStyleSheet(QStringLiteral("background: white; color: black"));
    display_->installEventFilter(this);
    column->addWidget(display_, 1);
    connect(save_, &QPushButton::clicked, this, [this] { LogSaveBtnClick(); });
    connect(refresh_, &QPushButton::clicked, this, [this] { LogRefreshBtnClick(); });
    connect(marker_, &QPushButton::clicked, this, [this] { MarkerBtnClick(); });
    connect(quit_, &QPushButton::clicked, this, [this] { LogQuitClick(); });
    if (parent)
        CentreOnWindow(*this, *parent);
}

void TLogDisplayForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    RefreshView();
}

void TLogDisplayForm::RefreshView() {
    QStringList lines;
    // Lines still waiting to be written must reach the file before it is read, or the newest ones
    // would be absent from the view.
    FlushEventLog();
    try {
        lines = ReadTextLines(EventLogPath);
    } catch (const FileError&) {
        // A missing log shows an empty view.
    }
    display_->setUpdatesEnabled(false);
    display_->setPlainText(lines.join(QLatin1Char('\n')));
    display_->setUpdatesEnabled(true);
    display_->setFocus();
    // The caret at the start of the newest line keeps the date column in view.
    display_->moveCursor(QTextCursor::End);
    display_->moveCursor(QTextCursor::StartOfBlock);
    display_->ensureCursorVisible();
    display_->horizontalScrollBar()->setValue(0);
}

void TLogDisplayForm::MarkerBtnClick() {
    WriteEventLog(QStringLiteral("<<"), false);
    RefreshView();
}

// Lines logged since the last refresh are not in the copy. Success returns silently from inside
// the try; a folder that cannot be made and a failed write both fall through to the one warning,
// each with its own reason.
void TLogDisplayForm::LogSaveBtnClick() {
    const QString path = QDir(DesktopFolder).filePath(QString::fromLatin1(DesktopLogName));
    QString reason;
    // A desktop folder the user folders name may not exist yet.
    if (!QDir().mkpath(DesktopFolder)) {
        reason = QStringLiteral("The desktop folder cannot be made");
    } else {
        try {
            WriteTextLines(path, display_->toPlainText().split(QLatin1Char('\n')));
            return;
        } catch (const FileError& error) {
            reason = error.reason();
        }
    }
    QMessageBox::warning(this, windowTitle(), QStringLiteral("The event log was not saved as %1\n%2.").arg(path, reason));
}

bool TLogDisplayForm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Escape) {
        // The deletion that follows close() is deferred to the event loop, so returning through
        // this object is still valid here.
        close();
        return true;
    }
    // An empty handler counts as "not handled", and the key keeps its normal meaning.
    return player_keys_ && player_keys_(key, modifiers);
}

void TLogDisplayForm::keyPressEvent(QKeyEvent* event) {
    if (!FormKeyDown(event->key(), event->modifiers()))
        QWidget::keyPressEvent(event);
}

// Returning true swallows the key, so a hot key such as Space would not also press the focused
// button. A key that FormKeyDown declines goes on to the child, and if the child ignores it, it
// arrives at keyPressEvent and is offered once more.
bool TLogDisplayForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (FormKeyDown(key->key(), key->modifiers()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
