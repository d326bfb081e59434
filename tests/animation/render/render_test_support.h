#pragma once

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "animation/render/render_parameters.h"

// Settings of a render into folder, a video or an image sequence.
inline RenderParameters render_into(QString const& folder, bool video)
{
    RenderParameters p;
    p.mPath = folder;
    p.mType = video ? "video" : "image";
    return p;
}

// A frame of one colour, told apart by its number.
inline QImage numbered_frame(int frame, int width = 64, int height = 48)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor::fromRgb((frame * 37) % 256, (frame * 91) % 256, 200));
    return image;
}

// What ffprobe counts in a video: "width,height,frames".
inline QString probe_video(QString const& path)
{
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                            "stream=nb_read_frames,width,height", "-of", "csv=p=0", path});
    probe.waitForFinished(60000);
    return QString::fromLatin1(probe.readAllStandardOutput()).trimmed();
}
