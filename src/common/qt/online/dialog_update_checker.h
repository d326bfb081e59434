#pragma once

#include <QDialog>
#include <QMetaType>
#include <QString>

#include "network/remote_data.h"

class QAbstractButton;
class QDialogButtonBox;
class QLabel;
class QVBoxLayout;

namespace DialogUpdateCheckerMode {
enum Enum
{
    Update = 0,
};
// "update": the settings group and the verb of the rejection message.
QString ToStringId(Enum mode);
} // namespace DialogUpdateCheckerMode
Q_DECLARE_METATYPE(DialogUpdateCheckerMode::Enum)

// Once a start asks the maker's service whether a newer release exists,
// keeps what it announces in the settings group "update" and tells the main
// window (GotUpdate), which offers it in the Help menu and pops it up until
// the user has seen it. OK opens the download address with the application
// information, enciphered, in its query.
class DialogUpdateChecker : public QDialog
{
    Q_OBJECT
public:
    explicit DialogUpdateChecker(QWidget* parent);
    ~DialogUpdateChecker() override;

    // Tells of a stored newer announcement at once, then asks the service.
    void Check();

    bool IsPopupDue(DialogUpdateCheckerMode::Enum mode) const;
    // The Help menu's entry text; empty when none is wanted.
    QString GetMenuItem(DialogUpdateCheckerMode::Enum mode) const;

    // The address OK opens, as the last fill built it.
    QString const& GetUrl() const { return mUrl; }
    QLabel* GetLabel() const { return mpLabel; }
    QDialogButtonBox* GetButtonBox() const { return mpButtonBox; }
    RemoteData& GetRemoteData() { return mRemote; }

signals:
    void GotUpdate(DialogUpdateCheckerMode::Enum mode);

public slots:
    void Exec(DialogUpdateCheckerMode::Enum mode);
    void ExecUpdate() { Exec(DialogUpdateCheckerMode::Update); }
    void OpenUrl(DialogUpdateCheckerMode::Enum mode);
    void OpenUrlUpdate() { OpenUrl(DialogUpdateCheckerMode::Update); }

private slots:
    void on_buttonBox_clicked(QAbstractButton* button);
    void OnRejected();

private:
    struct Announcement;
    void OnCheckReply(QByteArray const& body);
    void Store(Announcement const& announcement, QByteArray const& page);
    void FillFromSettings(DialogUpdateCheckerMode::Enum mode);

    QVBoxLayout* mpLayout = nullptr;
    QLabel* mpLabel = nullptr;
    QDialogButtonBox* mpButtonBox = nullptr;
    RemoteData mRemote;
    QString mUrl;
    DialogUpdateCheckerMode::Enum mMode = DialogUpdateCheckerMode::Update;
};
