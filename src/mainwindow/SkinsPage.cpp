/*
 * Builds the skins page and passes its buttons on to WindowSkins, which does the work. In return
 * the page lends WindowSkins its file dialogs through the AskSkinPath callback, for as long as the
 * page exists.
 */
#include "mainwindow/SkinsPage.h"

#include "mainwindow/WindowSkins.h"
#include "player/MainSettings.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SkinsPage::SkinsPage(WindowSkins& skins, MainSettings& settings, QWidget* parent)
    : QWidget(parent), skins_(skins), settings_(settings) {
    setObjectName(QStringLiteral("SkinsTS"));
    auto* column = new QVBoxLayout(this);
    // Creates a button and adds it to the column at once, so the order of the calls is the order
    // on the page.
    const auto button = [this, column](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        column->addWidget(b);
        return b;
    };
    connect(button("MakeComponentsBtn", "Make Component Files"), &QPushButton::clicked, this,
            [this] { MakeComponentsBtnClick(); });
    overwrite_ = new QCheckBox(QStringLiteral("Overwrite existing files in .../Velorand/Bitmaps folder"), this);
    overwrite_->setObjectName(QStringLiteral("OverwriteBitmaps"));
    column->addWidget(overwrite_);
    connect(button("CompileSkinBtn", "Compile Skin"), &QPushButton::clicked, this, [this] { CompileSkinBtnClick(); });
    load_status_ = new QLabel(this);
    load_status_->setObjectName(QStringLiteral("LoadStatus"));
    column->addWidget(load_status_);
    connect(button("SaveSkinBtn", "Save Skin"), &QPushButton::clicked, this, [this] { skins_.SaveSkinBtnClick(); });
    connect(button("LoadSkinBtn", "Load Skin"), &QPushButton::clicked, this, [this] { skins_.LoadSkinBtnClick(); });
    load_skin_cb_ = new QCheckBox(QStringLiteral("Load current skin file each time Velorand starts up."), this);
    load_skin_cb_->setObjectName(QStringLiteral("LoadSkinCB"));
    column->addWidget(load_skin_cb_);
    // clicked, unlike toggled, is not emitted by setChecked, so ticking the box in showEvent does
    // not run LoadSkinCBClick.
    connect(load_skin_cb_, &QCheckBox::clicked, this, [this](bool on) { skins_.LoadSkinCBClick(on); });
    // The stretch takes up the spare height and keeps the controls together at the top.
    column->addStretch(1);
    // The callback captures this, as parent for the dialogs. It returns an empty string when the
    // user cancels.
    skins_.AskSkinPath = [this](bool save, const QString& folder, const QString& file_name) {
        const QString start = QDir(folder).filePath(file_name);
        return save ? QFileDialog::getSaveFileName(this, QStringLiteral("Save Velorand Skin"), start,
                                                   QStringLiteral("Velorand Skins (*.skn)"))
                    : QFileDialog::getOpenFileName(this, QStringLiteral("Load Velorand Skin"), start,
                                                   QStringLiteral("Velorand Skin (*.skn)"));
    };
}

// The callback must not outlive the page whose pointer it holds. For the same reason skins_ has to
// be still alive when the page is destroyed.
SkinsPage::~SkinsPage() { skins_.AskSkinPath = nullptr; }

void SkinsPage::MakeComponentsBtnClick() {
    skins_.MakeComponentFiles(overwrite_->isChecked());
    // The permission to overwrite holds for one run; the user has to tick the box again for the
    // next.
    overwrite_->setChecked(false);
}

void SkinsPage::CompileSkinBtnClick() {
    skins_.CompileSkin();
    // The status is read after the compile, so the label shows the text as that run left it.
    load_status_->setText(skins_.LoadStatus());
}

// Brings the box in line with the stored setting when the page is shown, as LoadSkins may have
// been switched on since the page was built.
void SkinsPage::showEvent(QShowEvent* event) {
    if (settings_.Skins.LoadSkins)
        load_skin_cb_->setChecked(true);
    QWidget::showEvent(event);
}
