#pragma once
// Shortcut resolution for the files the library and the player open.
#include <QString>

// The file a path stands for. A path that is not a shortcut (IsShortcutFile) comes back
// as it is. A shortcut gives its target: the file its relative path names when that is
// available, else its stored path mapped through the drive table. When neither is
// available (FileAvailable), a file of the target's name in the shortcut's own folder is
// taken. When the file found is not the stored target, the shortcut is rewritten to point
// at it, with its modification time kept (the time is part of the record key); a
// shortcut whose stored target is available is never rewritten.
// Never fails: a shortcut that cannot be read gives its own path, one whose target is
// found nowhere gives the stale target (or its own path when it stores none) and is left
// untouched; a failed rewrite still gives the file found.
// User-interface thread: reads and may write the shortcut file.
QString Dereference(const QString& path);
