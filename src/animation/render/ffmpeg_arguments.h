#pragma once

#include <QString>
#include <QStringList>

struct RenderParameters;

// One run of the encoder: its arguments, each one list entry, so that no
// text of a setting is ever read by a shell or split into words.
struct EncoderInput
{
    // The frame files with the number as "%0Nd", from startNumber on.
    QString pattern;
    int startNumber = 1;
    int frameCount = 0;
    QString output;
    // Where a two-pass encoder keeps its logs.
    QString passLogPrefix;
};

// The arguments of each pass: one list, or two for a two-pass encode (the
// first writes no video). The parameters must have passed Validate.
QList<QStringList> ffmpeg_passes(RenderParameters const& parameters, EncoderInput const& input);

// The encoder to run: the configured one, else "ffmpeg" beside the program,
// else the one on PATH; empty when there is none.
QString ffmpeg_program(QString const& configured);
