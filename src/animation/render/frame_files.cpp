#include "animation/render/frame_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "animation/animation_manager.h"

FrameFiles::FrameFiles(RenderParameters const& parameters)
    : mParameters(parameters)
    , mOutputFolder(QDir::cleanPath(parameters.mPath))
    , mDigits(parameters.IsVideo() ? 10 : parameters.mPadding)
{
    QString const format = parameters.IsVideo() ? QStringLiteral("png") : parameters.mFormat;
    mPattern = parameters.mExt;
    mPattern.replace("format", format);
    mPattern.replace("name", parameters.mFilename);
    if (parameters.IsVideo())
        mParameters.mFormat = format;
}

std::unique_ptr<FrameFiles> FrameFiles::Open(RenderParameters const& parameters, QString const& home, QString* error)
{
    QString const refused = parameters.Validate(home);
    if (!refused.isEmpty()) {
        *error = refused;
        return nullptr;
    }
    auto files = std::make_unique<FrameFiles>(parameters);
    if (!files->Begin()) {
        *error = files->Error();
        return nullptr;
    }
    return files;
}

FrameFiles::~FrameFiles()
{
    RemoveFrameFolder();
}

bool FrameFiles::Begin()
{
    if (!QDir().mkpath(mOutputFolder)) {
        mError = QStringLiteral("Can't create folder %1").arg(mOutputFolder);
        return false;
    }
    if (!mParameters.IsVideo())
        return true;
    QTemporaryDir folder(mOutputFolder + "/" + mParameters.mTmpDir + "-XXXXXX");
    if (!folder.isValid()) {
        mError = QStringLiteral("Can't create folder %1").arg(mOutputFolder + "/" + mParameters.mTmpDir);
        return false;
    }
    folder.setAutoRemove(false);
    mFrameFolder = folder.path();
    return true;
}

QString FrameFiles::FrameFolder() const
{
    return mParameters.IsVideo() ? mFrameFolder : mOutputFolder;
}

QString FrameFiles::FramePath(int frame) const
{
    QString name = mPattern;
    name.replace("#", QStringLiteral("%1").arg(frame, mDigits, 10, QChar('0')));
    return FrameFolder() + "/" + name;
}

QString FrameFiles::InputPattern() const
{
    QString name = mPattern;
    name.replace("#", "%0" + QString::number(mDigits) + "d");
    return FrameFolder() + "/" + name;
}

QString FrameFiles::PassLogPrefix() const
{
    return FrameFolder() + "/" + kPassLogName;
}

QString FrameFiles::VideoPath() const
{
    return mOutputFolder + "/" + mParameters.mFilename + "." + mParameters.mContainer;
}

bool FrameFiles::Write(QImage const& image, int frame)
{
    if (Failed())
        return false;
    QString const path = FramePath(frame);
    if (!image.save(path, mParameters.mFormat.toLatin1().constData(), 100)) {
        mError = QStringLiteral("Can't save image %1").arg(path);
        return false;
    }
    if (!mFrameFolder.isEmpty())
        mWritten << path;
    return true;
}

void FrameFiles::RemoveFrameFolder()
{
    if (mFrameFolder.isEmpty())
        return;
    for (QString const& path : mWritten)
        QFile::remove(path);
    mWritten.clear();
    // The encoder's two-pass logs, named by the prefix it was given.
    QDir const folder(mFrameFolder);
    for (QString const& name : folder.entryList({QString(kPassLogName) + "*"}, QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
    QDir().rmdir(mFrameFolder);
    mFrameFolder.clear();
}

std::vector<std::pair<int, int>> still_frames(AnimationManager const& animation, int current)
{
    std::vector<std::pair<int, int>> ranges;
    if (animation.GetFirstRenderFrame() == current && animation.GetFirstKeyframeFrame(0) == current
        && animation.mMinFrame < current)
        ranges.emplace_back(animation.mMinFrame, current - 1);
    if (current == animation.GetLastKeyframeFrame() && current < animation.mMaxFrame)
        ranges.emplace_back(current + 1, animation.mMaxFrame);
    return ranges;
}
