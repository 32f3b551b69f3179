#pragma once
#include <QString>

// The user's home folder without a trailing slash: HOME when it is an absolute path, else
// the password entry's home folder; empty when neither is one.
QString UserHomeFolder();
