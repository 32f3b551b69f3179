#pragma once
// Small texts the play list and its files share.
#include "library/TextHelpers.h"
#include "player/PlayList.h"

#include <QString>

inline QString Quoted(const QString& name) { return '"' + name + '"'; }

inline QString FlagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// A state image as read from a file; anything unknown is not played.
inline int ParseState(const QString& text) {
    const auto value = ParseInt(text);
    if (value && (*value == PlayedState || *value == PlayingState)) return *value;
    return NotPlayedState;
}
