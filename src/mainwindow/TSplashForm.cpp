/*
 * Builds a fixed-size start-up window with two labels; FormShow then fills in the version, grows
 * the window around its labels and paints it before returning.
 */
#include "mainwindow/TSplashForm.h"

#include "library/EventLog.h"
#include "library/ui/WidgetHelpers.h"
#include "mainwindow/ProgramVersion.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

TSplashForm::TSplashForm() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("SplashForm"));
    setFixedSize(410, 151);
    version_ = new QLabel(this);
    version_->setObjectName(QStringLiteral("VLVerLbl"));
    version_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(17);
    font.setBold(true);
    font.setItalic(true);
    version_->setFont(font);
    version_->setStyleSheet(QStringLiteral("color: rgb(45, 67, 100)"));
    version_->setGeometry(10, 90, 390, 24);
    loading_ = new QLabel(QStringLiteral("Loading Velorand ......"), this);
    loading_->setObjectName(QStringLiteral("LoadingLbl"));
    loading_->setGeometry(10, 120, 390, 20);
    // Centre minus centre gives the top-left corner: a 1920 x 1080 screen at the origin has its
    // centre at (959, 539), this window at (204, 75), so it moves to (755, 464).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TSplashForm::FormShow() {
    VersionText = MakeVersionText(GetVersionValue(QStringLiteral("FileVersion")));
    version_->setText(VersionLabelText(VersionText));
    // Taller text than the designed rows were made for grows them, and the splash with them.
    GrowControlsToFit(*this);
    const QRect used = childrenRect();
    // right() is the last pixel inside, so 11 means one pixel plus a margin of 10: the designed
    // labels end at 399, giving 410. The size never shrinks.
    setFixedSize(size().expandedTo(QSize(used.right() + 11, used.bottom() + 11)));
    show();
    // Paints now, without waiting for the event loop, which may stay busy during start-up.
    repaint();
}
