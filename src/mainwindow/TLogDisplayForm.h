#pragma once
// The event-log viewer: the log as it stands when shown or refreshed, a marker line for
// the moment before a problem is reproduced, and a copy "VLLog.txt" on the desktop.
// Escape closes it; other keys go to the player's hot keys. User-interface thread only.
#include <QWidget>

#include <functional>

class QPlainTextEdit;
class QPushButton;

class TLogDisplayForm : public QWidget {
public:
    // The player's hot keys: true when they acted on the key.
    using KeyHandler = std::function<bool(int key, Qt::KeyboardModifiers modifiers)>;

    // The window stays on top of parent and frees itself when closed.
    TLogDisplayForm(QWidget* parent, KeyHandler player_keys);

    void RefreshView();
    void LogRefreshBtnClick() { RefreshView(); }
    void MarkerBtnClick();
    void LogSaveBtnClick();
    void LogQuitClick() { close(); }

    QPlainTextEdit* EventLogDisplay() const { return display_; }
    QPushButton* LogSaveBtn() const { return save_; }
    QPushButton* LogRefreshBtn() const { return refresh_; }
    QPushButton* MarkerBtn() const { return marker_; }
    QPushButton* LogQuit() const { return quit_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

    KeyHandler player_keys_;
    QPlainTextEdit* display_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* marker_ = nullptr;
    QPushButton* quit_ = nullptr;
};

// The name of the desktop copy.
inline constexpr char DesktopLogName[] = "VLLog.txt";
