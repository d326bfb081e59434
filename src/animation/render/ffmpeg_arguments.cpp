#include "animation/render/ffmpeg_arguments.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "animation/render/render_parameters.h"

QList<QStringList> ffmpeg_passes(RenderParameters const& p, EncoderInput const& input)
{
    // The encoder reads no keyboard: left to read standard input it would
    // take the render's own terminal, or stop when run in the background.
    QStringList const head = {"-nostdin", "-hide_banner", "-y"};
    QStringList const source = {"-framerate", p.mFps, "-start_number", QString::number(input.startNumber),
                                "-i", input.pattern, "-frames:v", QString::number(input.frameCount)};
    QStringList codec = {"-c:v", p.mCodec};
    if (p.mCodec == "libx264") {
        // Even sizes and 4:2:0 pixels: what every player of H.264 takes.
        codec << "-vf" << "pad=ceil(iw/2)*2:ceil(ih/2)*2" << "-pix_fmt" << "yuv420p";
        if (!p.mLossless)
            codec << "-profile:v" << p.mProfile << "-level" << p.mLevel;
    }
    if (p.mLossless) {
        codec << "-qp" << "0";
    } else {
        QString const rate = QString::number(p.mBitrate) + "M";
        codec << "-b:v" << rate;
        if (p.mBitrateType == "CBR")
            codec << "-minrate" << rate << "-maxrate" << rate << "-bufsize" << rate;
        else
            codec << "-maxrate" << QString::number(std::max(p.mBitrate, p.mBitrateMax)) + "M" << "-bufsize"
                  << QString::number(2 * std::max(p.mBitrate, p.mBitrateMax)) + "M";
    }
    codec << "-g" << QString::number(p.mKeyframes);
    if (p.mForceKeyframes)
        codec << "-keyint_min" << QString::number(p.mKeyframes) << "-sc_threshold" << "0";

    if (!p.mTwoPass || p.mLossless)
        return {head + source + codec + QStringList{input.output}};
    QStringList const log = {"-passlogfile", input.passLogPrefix};
    return {head + source + codec + log + QStringList{"-pass", "1", "-an", "-f", "null", "-"},
            head + source + codec + log + QStringList{"-pass", "2", input.output}};
}

QString ffmpeg_program(QString const& configured)
{
    if (!configured.isEmpty())
        return QFileInfo(configured).isExecutable() ? configured : QString();
    QString const beside = QDir(QCoreApplication::applicationDirPath()).filePath("ffmpeg");
    if (QCoreApplication::instance() && QFileInfo(beside).isExecutable() && QFileInfo(beside).isFile())
        return beside;
    return QStandardPaths::findExecutable("ffmpeg");
}
