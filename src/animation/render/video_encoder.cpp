#include "animation/render/video_encoder.h"

#include <QRegularExpression>

#include <algorithm>

VideoEncoder::VideoEncoder(QObject* parent) : QObject(parent)
{
}

VideoEncoder::~VideoEncoder()
{
    Stop();
}

bool VideoEncoder::Start(QString const& program, QList<QStringList> const& passes, int frameCount)
{
    Stop();
    mCancelled = false;
    mLog.clear();
    mPass = 0;
    mFrameCount = frameCount;
    mProgram = program;
    mPasses = passes;
    if (program.isEmpty() || passes.isEmpty()) {
        emit Failed(tr("Failed to run FFmpeg"));
        return false;
    }
    StartPass();
    return true;
}

void VideoEncoder::StartPass()
{
    ++mPass;
    QStringList const arguments = mPasses.takeFirst();
    mpProcess = new QProcess(this);
    mpProcess->setProcessChannelMode(QProcess::SeparateChannels);
    mpProcess->setStandardInputFile(QProcess::nullDevice());
    connect(mpProcess, &QProcess::readyReadStandardError, this, &VideoEncoder::OnOutput);
    connect(mpProcess, &QProcess::errorOccurred, this, &VideoEncoder::OnError);
    connect(mpProcess, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &VideoEncoder::OnFinished);
    mpProcess->start(mProgram, arguments, QIODevice::ReadOnly);
}

int VideoEncoder::LastReportedFrame(QString const& log)
{
    // Progress lines end in a carriage return and may share one read; at
    // 10,000 frames and more the number follows "frame=" without a blank.
    static QRegularExpression const frame("frame=\\s*(\\d+)");
    int last = -1;
    for (auto it = frame.globalMatch(log); it.hasNext();) {
        bool ok = false;
        int const n = it.next().captured(1).toInt(&ok);
        if (ok)
            last = n;
    }
    return last;
}

void VideoEncoder::OnOutput()
{
    if (!mpProcess)
        return;
    QByteArray bytes = mpProcess->readAllStandardError();
    int const nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    // What came in now with the few characters before it, where a line that
    // two reads split began: a read can end in a summary longer than any
    // fixed tail of the log.
    int const from = std::max(0, mLog.size() - 32);
    mLog += QString::fromLatin1(bytes);
    int const n = LastReportedFrame(mLog.mid(from));
    if (n >= 0)
        emit Progress(n, mPass);
}

void VideoEncoder::OnFinished(int exitCode, QProcess::ExitStatus status)
{
    if (mCancelled || !mpProcess)
        return;
    OnOutput();
    mpProcess->deleteLater();
    mpProcess = nullptr;
    // Success is the encoder's own word; the frame count is only a check
    // that it read every frame.
    bool const ok = status == QProcess::NormalExit && exitCode == 0
        && (mFrameCount <= 0 || LastReportedFrame(mLog) == mFrameCount);
    if (!ok) {
        mPasses.clear();
        emit Finished(false, tr("Encoding failed"), mLog);
        return;
    }
    if (!mPasses.isEmpty()) {
        StartPass();
        return;
    }
    emit Finished(true, QString(), mLog);
}

void VideoEncoder::OnError(QProcess::ProcessError error)
{
    if (mCancelled)
        return;
    // A crash is followed by the finish, which ends the run; a program
    // that never started has nothing to follow.
    if (error == QProcess::FailedToStart && mpProcess) {
        mpProcess->deleteLater();
        mpProcess = nullptr;
        mPasses.clear();
    }
    emit Failed(tr("Failed to run FFmpeg"));
}

void VideoEncoder::Cancel()
{
    Stop();
}

void VideoEncoder::Stop()
{
    mCancelled = true;
    mPasses.clear();
    if (!mpProcess)
        return;
    QProcess* const process = mpProcess;
    mpProcess = nullptr;
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(mTerminateWaitMs)) {
            process->kill();
            process->waitForFinished(-1);
        }
    }
    delete process;
}

bool VideoEncoder::IsRunning() const
{
    return mpProcess && mpProcess->state() != QProcess::NotRunning;
}

qint64 VideoEncoder::ProcessId() const
{
    return mpProcess ? mpProcess->processId() : 0;
}
