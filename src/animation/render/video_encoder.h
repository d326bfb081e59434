#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs the encoder over the frames of a render, one pass after another.
// The process belongs to the encoder object: cancelling or destroying it
// ends the process (asked first, then killed) and waits for it, so no
// encoder outlives the render and no second pass follows a cancel.
class VideoEncoder : public QObject
{
    Q_OBJECT

public:
    explicit VideoEncoder(QObject* parent = nullptr);
    ~VideoEncoder() override;

    // Starts the first pass; the next one starts only after a pass exited
    // normally with code 0. False, with Failed emitted, when the program
    // is empty.
    bool Start(QString const& program, QList<QStringList> const& passes, int frameCount);
    // Ends the running pass and drops the rest; Finished is not emitted.
    void Cancel();
    bool IsRunning() const;
    // The id of the running pass's process, 0 when none runs.
    qint64 ProcessId() const;

    // The last frame count the encoder reported in its log, -1 before any.
    static int LastReportedFrame(QString const& log);

    QString Log() const { return mLog; }
    int Pass() const { return mPass; }

    // How long a process asked to end may take before it is killed.
    int mTerminateWaitMs = 3000;

signals:
    // Frame n of the pass (1 or 2) is encoded.
    void Progress(int frame, int pass);
    // Every pass ended, or one failed ("Encoding failed", the log as details).
    void Finished(bool ok, QString const& message, QString const& log);
    // The program could not be run, or crashed ("Failed to run FFmpeg").
    void Failed(QString const& message);

private:
    void StartPass();
    void OnOutput();
    void OnFinished(int exitCode, QProcess::ExitStatus status);
    void OnError(QProcess::ProcessError error);
    void Stop();

    QProcess* mpProcess = nullptr;
    QString mProgram;
    QList<QStringList> mPasses;
    int mPass = 0;
    int mFrameCount = 0;
    QString mLog;
    bool mCancelled = false;
};
