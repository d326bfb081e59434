#pragma once

#include <QString>

class Settings;

// The "final_render" settings of one render, read once and checked in one
// place: the same checks refuse a bad value from an artwork file and from
// the settings store, before anything is rendered, written or run.
struct RenderParameters
{
    // Reads the group "final_render" (the table's defaults for missing keys).
    static RenderParameters FromSettings(Settings& settings);

    // Whether a value is acceptable for a "final_render" key; keys that are
    // not checked accept anything.
    static bool Accepts(QString const& key, QString const& value);

    // Empty when every setting may be used; else the message naming the
    // first one refused. The output folder must lie inside home.
    QString Validate(QString const& home) const;

    bool IsVideo() const { return mType == "video"; }

    QString mPath;
    QString mFilename = "anim";
    QString mExt = "name.#.format";
    QString mFormat = "png";
    int mPadding = 5;
    QString mType = "image";
    QString mTmpDir = "temp-lumora-c86f16ad3";
    int mIterations = 5000;

    // Video: passed to the encoder as separate arguments, never as a line.
    QString mCodec = "libx264";
    QString mFps = "25";
    bool mTwoPass = true;
    QString mBitrateType = "VBR";
    int mBitrate = 8;
    int mBitrateMax = 8;
    QString mProfile = "high";
    QString mLevel = "4.2";
    bool mForceKeyframes = false;
    int mKeyframes = 50;
    bool mLossless = false;
    QString mContainer = "mp4";
    // The encoder to run; empty for the one beside the program or on PATH.
    QString mFfmpeg;
};
