#pragma once
// The splash window shown while the main window is made: borderless, centred, with the
// version label and "Loading Velorand ......". Showing it makes the program's version text.
#include <QWidget>

class QLabel;

class TSplashForm : public QWidget {
public:
    TSplashForm();

    // FormShow: VersionText from the version block's "FileVersion", shown on the label
    // with "Build " before the build number; the window repainted.
    void FormShow();
    QLabel* VLVerLbl() const { return version_; }
    QLabel* LoadingLbl() const { return loading_; }

private:
    QLabel* version_ = nullptr;
    QLabel* loading_ = nullptr;
};
