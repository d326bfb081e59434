#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

#include "network/remote_data.h"

class PainterInterface;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Publishes the current artwork to the maker's online gallery: name,
// description and tags, the terms accepted, and the picture shrunk to the
// gallery's limits as JPEG, posted with the account's identity and the
// request hash. Without an account the account dialog comes first.
class DialogPublish : public QDialog
{
    Q_OBJECT
public:
    // What the painter thread makes of the picture.
    struct Prepared
    {
        QByteArray jpeg;
        QSize size;
        QString error; // shown instead of sending when not empty
    };
    using PictureSource = std::function<QImage()>;

    DialogPublish(PainterInterface* painter, QWidget* parent);
    ~DialogPublish() override;

    static bool IsAccountSet();
    // The picture fitted within the limits (never enlarged) and encoded.
    static Prepared Prepare(QImage const& picture, int maxWidth, int maxHeight, int quality);

    // Where the picture comes from; the painter's canvas unless a test
    // gives its own.
    void SetPictureSource(PictureSource const& source) { mPictureSource = source; }
    // The request's inactivity limit; 0 is the default.
    void SetTimeoutMs(int timeoutMs) { mTimeoutMs = timeoutMs; }

    QLineEdit* GetNameEdit() const { return mpEditName; }
    QPlainTextEdit* GetDescriptionEdit() const { return mpEditDescription; }
    QLineEdit* GetTagsEdit() const { return mpEditTags; }
    QCheckBox* GetAcceptBox() const { return mpCheckboxAccept; }
    QPushButton* GetPublishButton() const { return mpButtonPublish; }
    QLabel* GetInstructions() const { return mpLabelInstructions; }
    bool IsPublishing() const { return mPublishing; }

public slots:
    int exec() override;

private slots:
    void on_buttonGallery_clicked();
    void on_buttonHowToPublish_clicked();
    void on_buttonTermsOfUse_clicked();
    void on_buttonPublish_clicked();
    void Publish();
    void OnPublishBegin();
    void OnPublishEnd();
    void on_checkboxAccept_toggled(bool checked);

private:
    struct Request
    {
        QString name;
        QString description;
        QString tags;
    };

    bool EnsureAccount();
    // On the painter thread: the picture captured, fitted and encoded.
    void Publish_Process(Request const& request);
    void Send(Request const& request, Prepared const& prepared);
    void OnFailure(int error, int status);
    QImage CaptureCanvas() const;
    void OpenPage(char const* path);

    PainterInterface* mpPainter;
    std::unique_ptr<RemoteData> mpRemote;
    QString mPictureWord;
    PictureSource mPictureSource;
    int mTimeoutMs = 0;
    bool mPublishing = false;

    QLabel* mpLabelArtworkName = nullptr;
    QLineEdit* mpEditName = nullptr;
    QPlainTextEdit* mpEditDescription = nullptr;
    QLineEdit* mpEditTags = nullptr;
    QLabel* mpLabelInstructions = nullptr;
    QCheckBox* mpCheckboxAccept = nullptr;
    QPushButton* mpButtonPublish = nullptr;
    QLabel* mpLabelMovieProcessing = nullptr;
};
