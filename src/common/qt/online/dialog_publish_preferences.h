#pragma once

#include <QDialog>

#include <memory>

#include "network/remote_data.h"

class QAbstractButton;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

// The user's gallery account: author, e-mail (the identity there),
// password and website. OK asks the gallery service, and only an account it
// confirmed or created is kept. A check's answer that comes after Cancel is
// dropped, and OK waits while a check runs.
class DialogPublishPreferences : public QDialog
{
    Q_OBJECT
public:
    explicit DialogPublishPreferences(QWidget* parent);
    ~DialogPublishPreferences() override;

    QLineEdit* GetAuthorEdit() const { return mpEditAuthor; }
    QLineEdit* GetEmailEdit() const { return mpEditEmail; }
    QLineEdit* GetPasswordEdit() const { return mpEditPassword; }
    QLineEdit* GetWebsiteEdit() const { return mpEditWebsite; }
    QDialogButtonBox* GetButtonBox() const { return mpButtonBox; }
    bool IsChecking() const { return mChecking; }

public slots:
    int exec() override;
    void reject() override;

protected slots:
    void on_buttonbox_clicked(QAbstractButton* button);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Check();
    void EndCheck();

    std::unique_ptr<RemoteData> mpRemote;
    QLineEdit* mpEditAuthor = nullptr;
    QLineEdit* mpEditEmail = nullptr;
    QLineEdit* mpEditPassword = nullptr;
    QLineEdit* mpEditWebsite = nullptr;
    QLabel* mpLabelRequired = nullptr;
    QDialogButtonBox* mpButtonBox = nullptr;
    bool mChecking = false;
    // Counts the checks and cancels: a reply for an older one is stale.
    int mCheck = 0;
};
