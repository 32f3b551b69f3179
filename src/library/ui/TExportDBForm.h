#pragma once
// The export window "Export DB": the available fields, the chosen fields and the export of
// every record into a tab-separated text file, over DBExport. Modal, freed when closed.
// User-interface thread only.
#include "library/DBExport.h"
#include "library/MessageDialog.h"

#include <QDialog>
#include <functional>

class QKeyEvent;
class QListWidget;
class QPushButton;

class TExportDBForm : public QDialog {
public:
    struct Hooks {
        // The records to export (all of LibraryRecords).
        std::function<QStringList()> Records;
        // Keys go here first; true when handled.
        std::function<bool(QKeyEvent*)> PassKey;
        // The main window's wheel handler (the wheel delta).
        std::function<void(int delta)> MouseWheel;
    };

    TExportDBForm(const QString& user_folder, const QString& desktop_folder, MessageDialog& dialog, Hooks hooks,
                  QWidget* parent = nullptr);

    QListWidget* AvailableFields() const { return available_; }
    QListWidget* ExportFields() const { return exported_; }
    QPushButton* Button(const QString& caption) const;
    const QList<ExportField>& Choice() const { return choice_; }

    // Writes the export to path; false when it could not be written (reported).
    bool ExportTo(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ShowChoice(int selected);
    // EDBExportBtnClick.
    void ExportClick();

    QString user_folder_;
    QString desktop_folder_;
    MessageDialog& dialog_;
    Hooks hooks_;
    QList<ExportField> choice_;
    QListWidget* available_ = nullptr;
    QListWidget* exported_ = nullptr;
    QList<QPushButton*> buttons_;
};
