#include "animation/render/render_parameters.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <functional>

#include "settings/settings.h"

namespace {

using Check = std::function<bool(QString const&)>;

Check matching(QString const& pattern)
{
    QRegularExpression const re("\\A(?:" + pattern + ")\\z");
    return [re](QString const& text) { return re.match(text).hasMatch(); };
}

Check one_of(QStringList const& values)
{
    return [values](QString const& text) { return values.contains(text); };
}

Check whole_number(int min, int max)
{
    return [min, max](QString const& text) {
        bool ok = false;
        int const value = text.toInt(&ok);
        return ok && value >= min && value <= max;
    };
}

// Names that become one component of a path: no separator, no leading dot.
Check const kFileName = matching("[A-Za-z0-9_][A-Za-z0-9_.-]{0,63}");

struct Rule
{
    char const* key;
    Check check;
};

std::vector<Rule> const& rules()
{
    static std::vector<Rule> const table = {
        {"bitrate", whole_number(1, 1000)},
        {"bitrate_max", whole_number(1, 1000)},
        // An encoder name is one word; none starts with a dash.
        {"codec", matching("[A-Za-z0-9][A-Za-z0-9_.-]{0,31}")},
        {"crf",
         [](QString const& text) {
             bool ok = false;
             float const value = text.toFloat(&ok);
             return ok && value >= 0.0f && value <= 51.0f;
         }},
        // A pattern for one file name holding the frame number.
        {"ext", [](QString const& text) { return matching("[A-Za-z0-9_#][A-Za-z0-9_.#-]{0,63}")(text) && text.contains('#'); }},
        {"filename", kFileName},
        {"tmp_dir", kFileName},
        {"format", one_of({"png", "jpg", "jpeg", "bmp", "tif", "tiff"})},
        {"fps",
         [](QString const& text) {
             bool ok = false;
             double const value = text.toDouble(&ok);
             return matching("\\d{1,3}(?:\\.\\d{1,3})?")(text) && ok && value >= 1.0 && value <= 240.0;
         }},
        {"iterations", whole_number(1, 999999)},
        {"padding", whole_number(1, 10)},
        {"type", one_of({"image", "video"})},
        {"bitrate_type", one_of({"VBR", "CBR"})},
        {"level_h264", one_of({"1", "1b", "1.1", "1.2", "1.3", "2", "2.1", "2.2", "3", "3.1", "3.2", "4", "4.1", "4.2",
                               "5", "5.1", "5.2", "6", "6.1", "6.2"})},
        {"profile_h264", one_of({"baseline", "main", "high", "high10", "high422", "high444"})},
        {"keyframes", whole_number(1, 1000)},
        {"container", one_of({"mp4", "mov", "mkv", "avi"})},
        {"ffmpeg",
         [](QString const& text) {
             return text.isEmpty() || (QDir::isAbsolutePath(text) && !text.contains(QRegularExpression("[\\x00-\\x1f]")));
         }},
    };
    return table;
}

bool inside(QString const& folder, QString const& home)
{
    // The nearest existing ancestor is resolved, so a link cannot lead out.
    QString existing = QDir::cleanPath(folder);
    QString rest;
    while (!QFileInfo::exists(existing) && existing != QDir::rootPath() && !existing.isEmpty()) {
        rest = QFileInfo(existing).fileName() + (rest.isEmpty() ? "" : "/" + rest);
        existing = QFileInfo(existing).path();
    }
    QString const real = QFileInfo(existing).canonicalFilePath();
    QString const root = QFileInfo(home).canonicalFilePath();
    if (real.isEmpty() || root.isEmpty() || rest.split('/').contains(".."))
        return false;
    QString const full = rest.isEmpty() ? real : real + "/" + rest;
    return full == root || full.startsWith(root == "/" ? root : root + "/");
}

} // namespace

bool RenderParameters::Accepts(QString const& key, QString const& value)
{
    for (Rule const& rule : rules())
        if (key == rule.key)
            return rule.check(value);
    return true;
}

RenderParameters RenderParameters::FromSettings(Settings& settings)
{
    RenderParameters p;
    settings.BeginGroup("final_render");
    auto const text = [&settings](char const* key, QString const& fallback) {
        return settings.GetValue(key, fallback).toString();
    };
    auto const number = [&settings](char const* key, int fallback) { return settings.GetValue(key, fallback).toInt(); };
    auto const flag = [&settings](char const* key, bool fallback) {
        QVariant const v = settings.GetValue(key, fallback);
        return v.type() == QVariant::String ? v.toString() == "1" || v.toString() == "true" : v.toBool();
    };
    p.mPath = text("path", p.mPath);
    p.mFilename = text("filename", p.mFilename);
    p.mExt = text("ext", p.mExt);
    p.mFormat = text("format", p.mFormat);
    p.mPadding = number("padding", p.mPadding);
    p.mType = text("type", p.mType);
    p.mTmpDir = text("tmp_dir", p.mTmpDir);
    p.mIterations = number("iterations", p.mIterations);
    p.mCodec = text("codec", p.mCodec);
    p.mFps = text("fps", p.mFps);
    p.mTwoPass = flag("two-pass", p.mTwoPass);
    p.mBitrateType = text("bitrate_type", p.mBitrateType);
    p.mBitrate = number("bitrate", p.mBitrate);
    p.mBitrateMax = number("bitrate_max", p.mBitrateMax);
    p.mProfile = text("profile_h264", p.mProfile);
    p.mLevel = text("level_h264", p.mLevel);
    p.mForceKeyframes = flag("force_keyframes", p.mForceKeyframes);
    p.mKeyframes = number("keyframes", p.mKeyframes);
    p.mLossless = flag("lossless", p.mLossless);
    p.mContainer = text("container", p.mContainer);
    p.mFfmpeg = text("ffmpeg", p.mFfmpeg);
    settings.endGroup();
    return p;
}

QString RenderParameters::Validate(QString const& home) const
{
    struct Value
    {
        char const* key;
        QString text;
    } const values[] = {
        {"filename", mFilename},
        {"ext", mExt},
        {"format", mFormat},
        {"padding", QString::number(mPadding)},
        {"type", mType},
        {"tmp_dir", mTmpDir},
        {"iterations", QString::number(mIterations)},
        {"codec", mCodec},
        {"fps", mFps},
        {"bitrate_type", mBitrateType},
        {"bitrate", QString::number(mBitrate)},
        {"bitrate_max", QString::number(mBitrateMax)},
        {"profile_h264", mProfile},
        {"level_h264", mLevel},
        {"keyframes", QString::number(mKeyframes)},
        {"container", mContainer},
        {"ffmpeg", mFfmpeg},
    };
    QString const refused = QStringLiteral("The render setting \"%1\" can't be used: \"%2\"");
    for (Value const& v : values)
        if (!Accepts(v.key, v.text))
            return refused.arg(v.key, v.text);
    if (mPath.isEmpty() || !QDir::isAbsolutePath(mPath) || !inside(mPath, home))
        return refused.arg("path", mPath);
    return QString();
}
