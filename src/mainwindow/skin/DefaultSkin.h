#pragma once
// The built-in skin: its bitmap list (made by scripts/make-default-skin.py and
// built into the program) and the numbers of its bitmaps. User-interface thread.
class TMMBitmapList;

namespace SkinBitmapNo {
inline constexpr int PlayerPnl = 0;
inline constexpr int PlayerLeftPnl = 1;
inline constexpr int PlayerRightNarrow = 2;
inline constexpr int LibraryHdrPnl = 3;
inline constexpr int PlayListHdrPnl = 4;
inline constexpr int LibHdrRtEdgePnl = 5;
inline constexpr int ListSliderTrack = 6;
inline constexpr int ListSliderThumb = 7;
inline constexpr int ScrollUp = 8;
inline constexpr int ScrollDown = 9;
inline constexpr int MinimiseBtn = 10;
inline constexpr int ToggleSizeBtn = 11;
inline constexpr int VisualPanel = 12;
inline constexpr int PlayerDisplayPnl = 13;
inline constexpr int SliderEndTop = 14;
inline constexpr int SliderEndBottom = 15;
inline constexpr int PlaySelectedBtn = 16;
inline constexpr int PromoteBtn = 17;
inline constexpr int DemoteBtn = 18;
inline constexpr int DeleteTrackBtn = 19;
inline constexpr int ClearPlayListBtn = 20;
inline constexpr int NoDupsBtn = 21;
inline constexpr int LibraryBtn = 22;
inline constexpr int PlaylistBtn = 23;
inline constexpr int SaveBtn = 24;
inline constexpr int LoadBtn = 25;
inline constexpr int AddToBtn = 26;
inline constexpr int DeleteBtn = 27;
inline constexpr int PrevBtn = 28;
inline constexpr int StopBtn = 29;
inline constexpr int PauseBtn = 30;
inline constexpr int PlayBtn = 31;
inline constexpr int NextBtn = 32;
inline constexpr int PowerBtn = 33;
inline constexpr int OpenMaintPanelBtn = 34;
inline constexpr int PlayerRight800 = 84;
inline constexpr int Count = 86;
}  // namespace SkinBitmapNo

// Replaces the list by the built-in skin's bitmaps. Throws BitmapListStreamError
// when the built-in stream does not read (a broken build).
void LoadDefaultSkin(TMMBitmapList& list);
