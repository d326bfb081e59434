#pragma once

#include <QDialog>

#include <memory>

#include "common/core/dpi_manager.h"
#include "network/remote_data.h"

class QAbstractButton;
class QButtonGroup;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Praise, an idea or a bug report with an e-mail address for the answer,
// sent to the maker's feedback service with the application information,
// enciphered. Its fields keep their contents between openings.
class DialogFeedback : public QDialog
{
    Q_OBJECT
public:
    explicit DialogFeedback(QWidget* parent);
    ~DialogFeedback() override;

    QLineEdit* GetEmailEdit() const { return mpEditEmail; }
    QPlainTextEdit* GetMessageEdit() const { return mpEditMessage; }
    QPushButton* GetTypeButton(int index) const; // 0 bravo, 1 idea, 2 bug
    QDialogButtonBox* GetButtonBox() const { return mpButtonBox; }
    bool IsSending() const;
    // The inactivity time-out of the requests sent from now on; 0 the default.
    void SetTimeoutMs(int ms) { mTimeoutMs = ms; }

private slots:
    void Send();
    void OnSendBegin();
    void OnSendEnd();
    void on_buttonBox_clicked(QAbstractButton* button);

private:
    void OnReply(QByteArray const& body);
    void OnFailure(int error, int status);

    std::unique_ptr<RemoteData> mpRemote;
    QPushButton* mpButtonBravo = nullptr;
    QPushButton* mpButtonIdea = nullptr;
    QPushButton* mpButtonBug = nullptr;
    QButtonGroup* mpTypes = nullptr;
    QLineEdit* mpEditEmail = nullptr;
    QPlainTextEdit* mpEditMessage = nullptr;
    QLabel* mpLabelProcessing = nullptr;
    QDialogButtonBox* mpButtonBox = nullptr;
    DpiManager::Listener mDpiListener;
    int mTimeoutMs = 0;
};
