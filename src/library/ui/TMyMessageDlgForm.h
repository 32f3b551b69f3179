#pragma once
// The message dialog window: a message, up to three standard buttons and the
// optional "Don't show this message again" box. One is made for each question
// and freed when it closes (MyMessageDialog). User-interface thread only.
#include "library/MessageDialog.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRect;
class QWidget;

class TMyMessageDlgForm : public QDialog {
public:
    // Centred on main_window when given, else on the screen.
    explicit TMyMessageDlgForm(QWidget* main_window = nullptr);

    QLabel* DlgMsg;
    QWidget* BtnPnl;
    QPushButton* Btn1;
    QPushButton* Btn2;
    QPushButton* Btn3;
    QWidget* DontShowPnl;
    QCheckBox* DontShowCB;

    // Gives the next hidden button (Btn3, then Btn2, then Btn1) the kind of
    // button: its standard caption, picture and result. With all three shown,
    // nothing happens. Yes and Yes to all make a Yes button, No and No to all
    // a No button; Enter presses an OK or Yes button, Escape a Cancel or No
    // button; Help closes nothing.
    void AddDialogButton(DialogButton button);

    // "Warning", "Error", "Information", "Confirm" for types 0-3; empty otherwise.
    static QString DialogTitle(int type);

    // Whether DontShowCB was ticked when the dialog closed.
    bool DontShowAnswer() const { return dont_show_; }

    // Shows the visible buttons side by side, centred, and the window centred
    // on the main window, its size following the rows shown. The message label
    // keeps its 273 x 57 pixels unless the text needs more: it then grows to
    // the height of the wrapped lines, and widens to a word wider than it.
    void FormShow();
    // Records the check box's answer.
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Closing by the title bar answers Cancel.
    void reject() override;
    void done(int result) override;

private:
    // The label's width: ClientWidth, or the widest word of the text, at most
    // the width of area less the borders.
    int MessageWidth(const QRect& area) const;
    QPushButton* VisibleButtonOfResult(int result) const;

    QWidget* main_window_;
    bool dont_show_ = false;
};
