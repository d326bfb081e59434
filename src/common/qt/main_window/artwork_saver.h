#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class ArtworkFileNames;
class Painter;
class QFileDialog;

// Writes the picture to path in the given format through a temporary file
// beside it that replaces path only once complete, so a failed write keeps
// the old file. JPEG files get the quality; beforeReplace, when given, is
// asked last and false fails the write. Throws std::runtime_error with the
// file's or the writer's reason when the picture cannot be written (an empty
// message for a refusal of beforeReplace).
void write_picture_file(QImage const& picture, QString const& path, QByteArray const& format, int quality,
                        std::function<bool(QString const&)> const& beforeReplace = {});

// Dots per metre of pictures written at the resolution dpi.
int dots_per_meter(float dpi);

// Save, Save as and iterative save of the open artwork. The commands run on
// the GUI thread; the writing runs on the painter thread, as the artwork
// format when the name ends in the artwork extension, otherwise as one
// flattened picture in the format the suffix names. Success marks the
// painter saved and, unless a picture would take the place of a file that
// keeps the whole artwork, makes the written file the current one.
class ArtworkSaver : public QObject
{
    Q_OBJECT
public:
    // Neither is owned. The Save as dialog of names, when it exists, asks
    // for the names.
    ArtworkSaver(Painter* painter, ArtworkFileNames* names, QObject* parent = nullptr);

    // Stops the animation playback before a save (the timeline's, when
    // there is one).
    void SetStopPlayback(std::function<void()> stop) { mStopPlayback = std::move(stop); }
    // Asked with the target before a picture replaces it; false fails the
    // write. For tests of failing writes.
    void SetBeforeReplace(std::function<bool(QString const&)> check) { mBeforeReplace = std::move(check); }

    // Whether the lower-cased suffix keeps the whole artwork as it is now.
    bool IsLosslessFormat(QString const& suffix) const;

    void SaveFile(std::function<void()> onSaved);
    void SaveFileIterative(std::function<void()> onSaved);
    void SaveFileAs(std::function<void()> onSaved);
    void SaveFile(QString const& name, std::function<void()> onSaved = {}, bool iterative = false);
    void SaveFileOrAsk(std::function<void()> onSaved, bool iterative);
    // A save-type dialog was accepted: completes a missing suffix from the
    // chosen filter, remembers the folder under folderKey, saves.
    void SaveDialogAccepted(QFileDialog* dialog, QString const& folderKey, std::function<void()> onSaved = {});

    // The writing, painter thread. onSaved runs only after a success.
    void SaveFile_Process(QString name, std::function<void()> onSaved, bool iterative);

public slots:
    void SaveFile();
    void SaveFileIterative();
    void SaveFileAs();

signals:
    void ProcessingStart(QString title, QString text, QString doneText);
    void ProcessingEnd();

private:
    void StopPlayback();
    void WritePicture(QString const& name, QString const& suffix);

    Painter* mpPainter;
    QPointer<ArtworkFileNames> mpNames;
    std::function<void()> mPendingOnSaved;
    std::function<void()> mStopPlayback;
    std::function<bool(QString const&)> mBeforeReplace;
};
