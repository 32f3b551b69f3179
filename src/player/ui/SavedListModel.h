#pragma once
// The saved play lists as a table for the pane's list: caption, tracks, time.
// User-interface thread only.
#include <QAbstractTableModel>

class SavedPlayLists;

class SavedListModel : public QAbstractTableModel {
public:
    enum Column { NameColumn, TracksColumn, TimeColumn, ColumnCount };

    // saved must outlive the model.
    explicit SavedListModel(SavedPlayLists& saved, QObject* parent = nullptr);
    // The lines changed: the view reads them again.
    void Reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    SavedPlayLists& saved_;
};
