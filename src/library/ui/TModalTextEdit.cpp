/*
 * Shows a one-line edit box at a given screen place and returns the changed text. EditCaption
 * fills the Edit fields and runs the dialog, whose showEvent applies them through FormShow. Keys,
 * right clicks and wheel turns on the edit box are caught by the event filter, and just a
 * confirming Enter fills result_text_.
 */
#include "library/ui/TModalTextEdit.h"

#include "library/TextHelpers.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

constexpr int EditorHeight = 15;

} // namespace

TModalTextEdit::TModalTextEdit(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("ModalTextEdit");
    setModal(true);
    TextEdit = new QLineEdit(this);
    TextEdit->setObjectName("TextEdit");
    TextEdit->setFrame(false);
    TextEdit->setMaxLength(CaptionMaxLength);
    TextEdit->setContextMenuPolicy(Qt::NoContextMenu);
    TextEdit->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; }"));
    TextEdit->installEventFilter(this);
    setFixedHeight(EditorHeight);
}

void TModalTextEdit::FormShow() {
    move(EditLeft, EditTop);
    setFixedWidth(EditWidth);
    TextEdit->setFont(EditFont);
    // The caption's font may need more than the box's usual height.
    const int height = std::max(EditorHeight, TextEdit->minimumSizeHint().height());
    setFixedHeight(height);
    TextEdit->setGeometry(0, 0, EditWidth, height);
    TextEdit->setText(EditText);
    TextEdit->selectAll();
    TextEdit->setFocus();
}

// Enter counts only without modifiers, whereas Escape and F2 cancel with any. The text is stored
// before accept, since ResultText is read once the dialog has closed.
bool TModalTextEdit::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && shift == Qt::NoModifier) {
        result_text_ = TextEdit->text();
        accept();
        return true;
    }
    if (key == Qt::Key_Escape || key == Qt::Key_F2) {
        reject();
        return true;
    }
    return false;
}

bool TModalTextEdit::TextEditMouseDown(Qt::MouseButton button) {
    if (button != Qt::RightButton)
        return false;
    reject();
    return true;
}

void TModalTextEdit::FormMouseWheel(int wheel_delta) {
    if (wheel_handler_)
        wheel_handler_(this, Qt::NoModifier, wheel_delta, QPoint(0, 0));
}

void TModalTextEdit::showEvent(QShowEvent* event) {
    // Clears the text of the previous renaming, as the same editor is used again, and places the
    // box before the base class handles the event.
    result_text_.clear();
    FormShow();
    QDialog::showEvent(event);
}

void TModalTextEdit::keyPressEvent(QKeyEvent* event) {
    if (!FormKeyDown(event->key(), event->modifiers()))
        QDialog::keyPressEvent(event);
}

bool TModalTextEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TextEdit) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            return FormKeyDown(key->key(), key->modifiers());
        }
        case QEvent::MouseButtonPress:
            return TextEditMouseDown(static_cast<QMouseEvent*>(event)->button());
        case QEvent::Wheel:
            // The turn is consumed here, so the edit box does not see it.
            FormMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TModalTextEdit::wheelEvent(QWheelEvent* event) {
    FormMouseWheel(event->angleDelta().y());
    event->accept();
}

QString EditCaption(TModalTextEdit& editor, int left, int width, int top, const QFont& font,
                    const QString& text, bool locked) {
    if (locked)
        return {};
    // These fields must be set before exec, because showing the editor reads them. The text "R&&B"
    // is edited as "R&B" and goes back as "R&&B".
    editor.EditLeft = left;
    editor.EditTop = top;
    editor.EditWidth = width;
    editor.EditFont = font;
    editor.EditText = UnescapeAmpersands(text);
    if (editor.exec() != QDialog::Accepted)
        return {};
    // The box cuts a longer caption to what it takes: unchanged, the caption stays whole.
    const QString edited = editor.ResultText();
    // With a caption of 30 characters the box holds the first 25. If those come back unchanged,
    // all 30 are returned; after an edit, just the edited text is. A box emptied by the user
    // returns empty text, which callers take as no change.
    if (edited == editor.EditText.left(CaptionMaxLength))
        return EscapeAmpersands(editor.EditText);
    return EscapeAmpersands(edited);
}
