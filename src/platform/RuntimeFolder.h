#pragma once
// The per-user runtime folder that holds the named mutexes and the window sockets.
// Only its owner may open it (mode 0700), which is what keeps other users from taking
// a mutex or posting a message to one of our windows.
#include <QString>
#include <stdexcept>

class RuntimeFolderError : public std::runtime_error {
public:
    // what() reads "<reason>: <path>".
    RuntimeFolderError(const QString& path, const QString& reason)
        : std::runtime_error((reason + ": " + path).toStdString()), path_(path), reason_(reason) {}
    const QString& path() const noexcept { return path_; }
    const QString& reason() const noexcept { return reason_; }

private:
    QString path_;
    QString reason_;
};

// The folder's path, without a trailing slash: the override when one is set, else
// "$XDG_RUNTIME_DIR/velorand" (when XDG_RUNTIME_DIR is an absolute path), else
// "$HOME/.velorand-runtime-<host name>" (the password entry's home folder when HOME is not
// an absolute path; RuntimeFileName of the host name). A test that starts another of our programs isolates it by giving
// it its own XDG_RUNTIME_DIR.
// The folder is created (mode 0700, its parent must exist) when missing. Throws
// RuntimeFolderError when it cannot be created, or when what is there is not a folder (a
// symbolic link counts as not one), is owned by another user, or gives the group or others
// any access: such a folder is never used. Checked on every call; any thread.
QString RuntimeFolder();

// Replaces the folder's path for this process (tests); an empty path restores the default.
// Set it from one thread while no other thread asks for the folder.
void SetRuntimeFolderOverride(const QString& path);

// A text as a file name for the runtime folder: ASCII letters, digits, '-' and '_' stay,
// every other byte of its UTF-8 form becomes "%XX" (upper-case hex), so no text can leave
// the folder and distinct texts give distinct names.
QString RuntimeFileName(const QString& text);
