#pragma once

#include <QString>

#include <functional>

class ArtworkLayerCreator;
class PainterInterface;
class QImage;

// The one safety copy of the artwork, taken before an artwork resize and
// offered at the next start when the program did not end normally. It is an
// ordinary artwork document at GetFilePath.
class AutoSaver
{
public:
    static AutoSaver& GetInstance();

    // Writes the artwork to GetFilePath with the painter paused, replacing an
    // earlier copy only once the new one is complete. Nothing without a
    // painter; a failure is dropped silently.
    void Save();
    bool Exists() const;
    // Deletes the copy, then the AutoSave folder when that is empty; folders
    // above it are left alone.
    void Remove();

    // The user data folder + "/AutoSave", and the copy in it, "AutoSave.vel".
    QString GetFolder() const;
    QString GetFilePath() const;

    // Not owned; set by the main window once the painter core exists.
    PainterInterface* mpPainter = nullptr;
    // The painter's save image (the scratch image of the artwork writer);
    // while it is unset or gives null, a save makes one of the canvas size.
    std::function<QImage*()> mSaveImage;

    AutoSaver() = default;
    // Removes the copy: the program ended normally.
    ~AutoSaver();

    AutoSaver(AutoSaver const&) = delete;
    AutoSaver& operator=(AutoSaver const&) = delete;
};
