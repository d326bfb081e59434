#pragma once

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QProgressBar;
class QTimer;
class QVBoxLayout;

// The modal progress dialog of long painter operations. The user cannot close
// it while the work runs unless it was shown as cancelable; cancelling (the
// Cancel button or Esc, both only when cancelable) is only reported through
// Canceled().
class DialogProcessing : public QDialog
{
    Q_OBJECT
public:
    explicit DialogProcessing(QWidget* parent = nullptr);

    // Resets the bar and texts and runs the dialog modally until it closes.
    void Show(QString const& title, QString const& text, QString const& finishText, bool cancelable);
    void AddProgress(int delta);
    void SetMaximum(int maximum);
    void SetLabelText(int index, QString const& text);
    // Shows the finish text and closes the dialog a second later, unless a
    // Show comes first.
    void Finish();

    int GetProgress() const;
    QString GetLabelText(int index) const;
    bool IsCancelVisible() const;

signals:
    void Canceled();
    void WindowStateChanged();

public slots:
    bool close();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool mCanClose = false;
    bool mCancelable = false;
    QString mFinishText;
    QVBoxLayout* mpLabels;
    QProgressBar* mpProgress;
    QDialogButtonBox* mpButtons;
    // One for the dialog: a Show stops the close a Finish before it set off.
    QTimer* mpFinishTimer;
};
