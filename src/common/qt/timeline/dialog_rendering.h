#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress of a final render: what is being done, how far it got, the
// time spent and the time still expected, and a button that opens the
// output folder. Only the program closes it; the user cancels (the Cancel
// button or Esc), which the owner hears as Canceled. GUI thread.
class DialogRendering : public QDialog
{
    Q_OBJECT

public:
    explicit DialogRendering(QWidget* parent = nullptr);

    // Shows text with the progress at its minimum, restarts the clocks and
    // runs the dialog modally until the program closes it; while it runs
    // already, only the text, progress and clocks are reset.
    void Run(QString const& text);
    void SetText(QString const& text);
    void SetProgress(int value);
    void SetProgressRange(int min, int max);
    // The milliseconds still needed, asked once a second.
    void SetTimeEstimate(std::function<float()> estimate) { mEstimate = std::move(estimate); }
    // The folder the output-folder button opens.
    void SetOutputFolder(QString const& folder) { mOutputFolder = folder; }

    QString GetText() const;
    int GetProgress() const;
    QString GetEstimatedText() const;
    QString GetTotalText() const;
    bool IsRunning() const { return mRunning; }

    // h:mm:ss of a duration in milliseconds, hours in two digits at least.
    static QString FormatTime(qint64 milliseconds);

public slots:
    // Closes the dialog, as only the program may.
    bool close();

signals:
    void Canceled();
    void WindowStateChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void changeEvent(QEvent* event) override;

private:
    void RefreshTimes();

    QLabel* mpText = nullptr;
    QProgressBar* mpProgress = nullptr;
    QLabel* mpEstimated = nullptr;
    QLabel* mpTotal = nullptr;
    QPushButton* mpOpenFolder = nullptr;
    QTimer mClock;
    QElapsedTimer mElapsed;
    std::function<float()> mEstimate;
    QString mOutputFolder;
    bool mClosedByProgram = false;
    bool mRunning = false;
};
