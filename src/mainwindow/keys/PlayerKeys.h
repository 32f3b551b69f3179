#pragma once
// What the secondary windows hand on to the main window's maps: the keys they do not use
// (the player's hot keys) and their wheel turns. User-interface thread only.
#include <QPoint>
#include <Qt>

// Who passes a wheel turn on. The screen saver, the filter window and the track editor
// always move the volume; the others are routed by the control under the pointer.
enum class WheelSender { MainWindow, ScreenSaver, FilterWindow, TrackEditor, CaptionEditor, ArtistAlbumEditor, ExportWindow };

class PlayerKeys {
public:
    // The key through the player's hot keys; true when it was consumed.
    virtual bool PlayerKeyDown(int qt_key, Qt::KeyboardModifiers modifiers) = 0;
    // The turn through the main window's wheel map (position in screen coordinates); true
    // when it was handled.
    virtual bool MouseWheel(WheelSender sender, Qt::KeyboardModifiers modifiers, int wheel_delta,
                            QPoint screen_position) = 0;

protected:
    ~PlayerKeys() = default;
};
