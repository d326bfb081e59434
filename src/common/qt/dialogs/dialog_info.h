#pragma once

#include <QDialog>

class QAbstractButton;
class QCheckBox;
class QDialogButtonBox;
class QLabel;

// A notice with "Dont show this message again", remembered per dialog id in
// the settings ("dialog_info/show_dialog_id_<id>"). Once the box was ticked
// and the notice confirmed, exec answers with that confirmation at once and
// shows nothing. Built for one request and destroyed after it. GUI thread.
class DialogInfo : public QDialog
{
    Q_OBJECT
public:
    // The answer of a dialog that has no setting at all: it is not shown,
    // and the answer is neither accepted nor rejected.
    static constexpr int kNotShown = 5;

    DialogInfo(int id, QWidget* parent);

    QLabel* mpLabel;
    QCheckBox* mpCheckboxDontShowAgain;
    QDialogButtonBox* mpButtonbox;

public slots:
    int exec() override;

private slots:
    void on_buttonbox_clicked(QAbstractButton* button);

private:
    QString SettingKey() const;

    int mId;
};
