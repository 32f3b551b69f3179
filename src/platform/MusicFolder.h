#pragma once
// The user's music folder, where copied music goes unless the user chose another.
#include <QString>

// What `xdg_user_dir MUSIC` prints (an absolute path), started with an argument vector,
// never a shell; else home + "/Music" (also when the program is empty, fails or takes
// more than two seconds).
QString UserMusicFolder(const QString& xdg_user_dir, const QString& home);
// The same with the desktop's "xdg-user-dir" from PATH (when there is one) and the
// user's home folder.
QString UserMusicFolder();
