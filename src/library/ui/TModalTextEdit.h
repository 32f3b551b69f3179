#pragma once
// The caption editor: a borderless one-line edit box laid exactly over a caption
// (a view button, a view or category check box) so the user renames it in place.
// Made once at start and shown modally for each renaming. User-interface thread only.
#include <QDialog>
#include <QFont>
#include <QPoint>
#include <functional>

class QLineEdit;

// The longest caption the editor takes, in characters.
inline constexpr int CaptionMaxLength = 25;

class TModalTextEdit : public QDialog {
public:
    // The main window's wheel handler: sender, shift state, wheel delta and
    // pointer position in screen coordinates.
    using WheelHandler = std::function<void(QWidget* sender, Qt::KeyboardModifiers shift, int wheel_delta,
                                            const QPoint& position)>;

    explicit TModalTextEdit(QWidget* parent = nullptr);

    QLineEdit* TextEdit;

    // Kept by EditCaption for the next showing: screen position, width in
    // pixels, font and text.
    int EditLeft = 0;
    int EditTop = 0;
    int EditWidth = 100;
    QFont EditFont;
    QString EditText;

    // The edit box's text when Enter closed the editor with OK.
    const QString& ResultText() const { return result_text_; }

    void SetWheelHandler(WheelHandler handler) { wheel_handler_ = std::move(handler); }

    // Moves to the kept place, takes the kept width, text and font, selects the text.
    void FormShow();
    // Enter keeps the text and closes with OK; Escape or F2 closes with Cancel.
    // Returns whether the key was taken; other keys go on to the edit box.
    bool FormKeyDown(int key, Qt::KeyboardModifiers shift);
    // The right button closes with Cancel; returns whether the press was taken.
    bool TextEditMouseDown(Qt::MouseButton button);
    // Passes the turn to the wheel handler, with no shift keys and position (0, 0).
    void FormMouseWheel(int wheel_delta);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QString result_text_;
    WheelHandler wheel_handler_;
};

// Lets the user rename a caption in place: the editor shows text with "&&" as
// "&" at left/top (screen pixels), width pixels wide, in font. Returns the new
// text with every "&" doubled when Enter confirmed it, or an empty text for no
// change (Escape, F2, the right button, or locked: caption editing is switched
// off by the lock-down strings, and nothing shows). A caption longer than the
// editor takes comes back whole when it is confirmed unchanged.
QString EditCaption(TModalTextEdit& editor, int left, int width, int top, const QFont& font,
                    const QString& text, bool locked = false);
