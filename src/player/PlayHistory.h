#pragma once
// The most recently loaded record keys, newest last, and the position of a walk
// back through them (Previous). User-interface thread only.
#include <QString>
#include <array>

inline constexpr int PlayHistorySize = 11;
// The history position that means "not going back".
inline constexpr int HistoryNotGoingBack = 11;

struct PlayHistory {
    // Slot 10 is the newest; empty slots are empty texts.
    std::array<QString, PlayHistorySize> Slots;
    // 0 to 11; 10 or below while walking back.
    int Position = HistoryNotGoingBack;

    // 11 empty slots, position 11.
    void ClearPlayHistory() {
        Slots.fill(QString());
        Position = HistoryNotGoingBack;
    }
    // A loaded track: unless going back or already newest, the slots move down
    // by one (slot 0 dropped) and the key becomes the newest.
    void AddLoadedKey(const QString& key) {
        if (Position <= 10 || Slots[PlayHistorySize - 1] == key) return;
        for (int i = 0; i + 1 < PlayHistorySize; ++i)
            Slots[i] = Slots[i + 1];
        Slots[PlayHistorySize - 1] = key;
    }
};
