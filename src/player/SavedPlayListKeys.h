#pragma once
// Record keys inside the saved play lists (".vll" files). User-interface thread only.
#include <QString>

// Every ".vll" file (any case) in folder and all its subfolders is read as lines, each line
// equal to old_key becomes new_key, and the file is written again. A file that cannot be
// read or written is logged and left as it was.
void RekeySavedPlayListFiles(const QString& folder, const QString& old_key, const QString& new_key);
