#pragma once
// The colour editor of the settings window without its widgets: one row per line of a
// scheme's section in file order (row N belongs to the N-th key), each with its caption
// and swatch colour, one swatch selected, and "Save" enabled by a change. Qt Core only.
#include "mainwindow/skin/ColourScheme.h"

#include <QString>
#include <QStringList>
#include <vector>

struct ColourEditorRow {
    QString key;
    QString caption;  // "  " and the key's caption
    TColor colour = 0;
};

class ColourEditor {
public:
    // Built once from the section's "key=value" lines; the first swatch is selected.
    void Build(const QStringList& key_value_lines);
    bool Built() const { return built_; }
    const std::vector<ColourEditorRow>& Rows() const { return rows_; }
    int Selected() const { return selected_; }
    void Select(int row);
    // A colour chosen for the selected swatch: true when it differs (the swatch takes it
    // and "Save" is enabled).
    bool Choose(TColor colour);
    // The scheme of the swatches: key N of the section with the colour of swatch N.
    QStringList SchemeLines() const;
    // "Reset" and "Original": swatch N takes the value of line N.
    void ShowLines(const QStringList& key_value_lines);
    bool SaveEnabled = false;

private:
    std::vector<ColourEditorRow> rows_;
    int selected_ = -1;
    bool built_ = false;
};
