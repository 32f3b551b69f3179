#pragma once
// The "Enable / Disable" page the settings window holds: a row per lock-down position
// with its "Disabled" and "Hidden" boxes, the five lock boxes and "Clear", "Cancel" and
// "Save". Each box applies at once; the boxes are filled from the strings the first time
// the page shows and by "Cancel". The rows are made when first shown or asked for: the
// window starts without them. User-interface thread only.
#include <QWidget>

#include <map>

class LockDownPage;
class QCheckBox;

class EnableDisablePage : public QWidget {
    Q_OBJECT
public:
    // page must outlive the widget.
    explicit EnableDisablePage(LockDownPage& page, QWidget* parent = nullptr);

    // The rows, boxes and buttons, once; showing the page or asking for a box makes them.
    void MakeRows();
    // ShowDisableHide: the boxes from the strings.
    void ShowDisableHide();
    // The box of position n (61 to 65: the lock boxes); null when the page has none.
    QCheckBox* DisabledBox(int n);
    QCheckBox* HiddenBox(int n);
    void ClearClick();
    void CancelClick();
    void SaveClick();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Filling(bool on) { filling_ = on; }

    LockDownPage& page_;
    std::map<int, QCheckBox*> disabled_;
    std::map<int, QCheckBox*> hidden_;
    bool built_ = false;
    bool filled_ = false;
    bool filling_ = false;
};
