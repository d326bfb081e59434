#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

#include "animation/render/render_parameters.h"

class AnimationManager;

// The files of one final render: names built from the render's settings,
// the output folder, and for a video a folder of frames made afresh for
// this render inside it (never one named by a setting, so no earlier
// render's frames reach the encoder and nothing else is ever removed).
class FrameFiles
{
public:
    explicit FrameFiles(RenderParameters const& parameters);
    // The files of a render whose settings pass the checks, its folders
    // made; null with the message in error otherwise, nothing made then.
    static std::unique_ptr<FrameFiles> Open(RenderParameters const& parameters, QString const& home, QString* error);
    // Removes the frame folder this render made, if any.
    ~FrameFiles();
    FrameFiles(FrameFiles const&) = delete;
    FrameFiles& operator=(FrameFiles const&) = delete;

    // Makes the output folder and, for a video, a new frame folder; false
    // with the message in Error() when that fails.
    bool Begin();
    // The file of a frame.
    QString FramePath(int frame) const;
    // Writes a frame; after the first failure it writes nothing more and
    // keeps that one message, "Can't save image %1".
    bool Write(QImage const& image, int frame);
    bool Failed() const { return !mError.isEmpty(); }
    QString Error() const { return mError; }

    QString OutputFolder() const { return mOutputFolder; }
    // Where the frames go: the frame folder of a video, else the output folder.
    QString FrameFolder() const;
    // The encoder's input: the frame file name with the number as "%0Nd".
    QString InputPattern() const;
    // Where a two-pass encoder keeps its logs: in the frame folder, so that
    // they go with it.
    QString PassLogPrefix() const;
    // The video file written by the encoder.
    QString VideoPath() const;
    // Removes the files this render wrote into its frame folder, then the
    // folder; nothing for an image sequence.
    void RemoveFrameFolder();

private:
    static constexpr char const* kPassLogName = "encoder-pass";

    RenderParameters mParameters;
    QString mPattern;
    QString mOutputFolder;
    QString mFrameFolder;
    int mDigits;
    QStringList mWritten;
    QString mError;
};

// The frames a finished frame is also written as, first and last of each
// range: the still frames of the playback range before the first keyframe
// (when the render starts on it) and after the last keyframe.
std::vector<std::pair<int, int>> still_frames(AnimationManager const& animation, int current);
