#pragma once

#include <QString>

#include <iosfwd>
#include <vector>

#include "common/painter/editors/affine_transform.h"
#include "common/painter/tools/mouse.h"

// The painter's pointer recorder: one pointer state per main-loop pass while
// recording, kept in memory, saved to and loaded from a text file, and fed
// back one state per pass while replaying. Painter thread only.
//
// The file: a header line "width height 0 angle sx sy fx fy tx ty", then one
// line per sample "x y prevX prevY pressX pressY moved buttons"; numbers in
// the stream's default notation (6 significant digits), one blank between
// fields, every line ended by a line feed.
class MouseRecorder
{
public:
    enum State : int
    {
        IDLE = 0,
        RECORDING = 1,
        REPLAYING = 2,
    };

    // Limits a recording file must keep to: a canvas side, the length of
    // one line and the number of samples.
    static constexpr int kMaxCanvasSide = 32768;
    static constexpr int kMaxLineLength = 1024;
    static constexpr int kMaxSamples = 4000000;

    void Write(std::ostream& os) const;
    // False, with the reason in error, when the file cannot be written.
    bool Save(QString const& path, QString* error) const;

    // Replaces the samples, size and transform with the stream's. A bad
    // header, a bad token, a line too long or too many samples refuse the
    // whole input (false, nothing kept, the reason in error). A last line
    // cut short is dropped with a note in error, and the rest is kept.
    bool Read(std::istream& is, QString* error);
    bool Load(QString const& path, QString* error);

    std::vector<Mouse> mSamples;
    int mReplayIndex = 0;
    int mWidth = 0;
    int mHeight = 0;
    AffineTransformParams mTransform;
    State mState = IDLE;
};
