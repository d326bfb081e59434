#include "common/qt/online/dialog_publish.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHttpMultiPart>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

#include <new>

#include "animation/animation_manager.h"
#include "common/core/memory_retry.h"
#include "common/core/messages.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/qimage_conversions.h"
#include "common/painter/tools/painter_interface.h"
#include "common/qt/online/dialog_publish_preferences.h"
#include "common/qt/online/service_messages.h"
#include "network/gallery_account.h"
#include "network/gallery_config.h"
#include "network/http_text_part.h"
#include "network/parser_simple.h"
#include "parameters/exec_in_thread.h"
#include "settings/application_info.h"
#include "undo/memory_manager.h"

namespace {

bool free_memory() { return MemoryManager::GetInstance()->FreeMemory(); }

} // namespace

DialogPublish::DialogPublish(PainterInterface* painter, QWidget* parent)
    : QDialog(parent), mpPainter(painter), mpRemote(std::make_unique<RemoteData>())
{
    setObjectName("DialogPublish");
    resize(493, 305);
    setWindowTitle(tr("Publish Image to online Gallery"));
    mPictureWord = tr("Picture");

    auto* const outer = new QVBoxLayout(this);
    auto* const grid = new QGridLayout;
    grid->setObjectName("gridLayout");
    auto* const nameRow = new QHBoxLayout;
    nameRow->setObjectName("horizontalLayout_3");
    nameRow->setSpacing(0);
    mpLabelArtworkName = new QLabel(tr("Artwork Name:"), this);
    mpLabelArtworkName->setObjectName("labelArtworkName");
    nameRow->addWidget(mpLabelArtworkName);
    grid->addLayout(nameRow, 0, 0);
    mpEditName = new QLineEdit(this);
    mpEditName->setObjectName("editName");
    grid->addWidget(mpEditName, 0, 1);
    auto* const descriptionLabel = new QLabel(tr("Description:"), this);
    descriptionLabel->setObjectName("label_2");
    descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(descriptionLabel, 2, 0);
    mpEditDescription = new QPlainTextEdit(this);
    mpEditDescription->setObjectName("editDescription");
    grid->addWidget(mpEditDescription, 2, 1);
    auto* const tagsLabel = new QLabel(tr("Tags:"), this);
    tagsLabel->setObjectName("label_3");
    grid->addWidget(tagsLabel, 3, 0);
    mpEditTags = new QLineEdit(this);
    mpEditTags->setObjectName("editTags");
    grid->addWidget(mpEditTags, 3, 1);
    mpLabelInstructions = new QLabel(this);
    mpLabelInstructions->setObjectName("labelInstructions");
    // Its lines are broken where they are written: the box grows to them.
    grid->addWidget(mpLabelInstructions, 4, 1);
    outer->addLayout(grid);

    auto* const links = new QHBoxLayout;
    auto const link = [this, links](char const* name, QString const& text) {
        auto* const button = new QPushButton(text, this);
        button->setObjectName(name);
        links->addWidget(button);
        return button;
    };
    QPushButton* const gallery = link("buttonGallery", tr("Gallery"));
    QPushButton* const howTo = link("buttonHowToPublish", tr("How to Publish"));
    QPushButton* const terms = link("buttonTermsOfUse", tr("Terms of Use"));
    outer->addLayout(links);

    auto* const bottom = new QHBoxLayout;
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mpCheckboxAccept = new QCheckBox(tr("I accept the Terms of Use"), this);
    mpCheckboxAccept->setObjectName("checkboxAccept");
    bottom->addWidget(mpCheckboxAccept);
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mpButtonPublish = new QPushButton(tr("Publish"), this);
    mpButtonPublish->setObjectName("buttonPublish");
    mpButtonPublish->setMinimumWidth(90);
    mpButtonPublish->setDefault(true);
    bottom->addWidget(mpButtonPublish);
    mpLabelMovieProcessing = new QLabel(this);
    mpLabelMovieProcessing->setObjectName("labelMovieProcessing");
    mpLabelMovieProcessing->setFixedWidth(20);
    bottom->addWidget(mpLabelMovieProcessing);
    outer->addLayout(bottom);

    setTabOrder(mpEditName, mpEditDescription);
    setTabOrder(mpEditDescription, mpEditTags);
    setTabOrder(mpEditTags, gallery);
    setTabOrder(gallery, howTo);
    setTabOrder(howTo, terms);
    setTabOrder(terms, mpCheckboxAccept);
    setTabOrder(mpCheckboxAccept, mpButtonPublish);
    QMetaObject::connectSlotsByName(this);
    mpEditName->setFocus();

    GalleryConfig const& config = GalleryConfig::GetInstance();
    mpLabelInstructions->setText(
        tr("Tags separate with commas, e.g.: abstract, portrait, blue, ...\n%3 will be resized to maximum %1x%2 pixels.")
            .arg(config.GetPicMaxWidth())
            .arg(config.GetPicMaxHeight())
            .arg(mPictureWord)
        + "\n* " + tr("Required"));
    mpLabelMovieProcessing->hide();
    mpCheckboxAccept->setChecked(false);
    mpButtonPublish->setEnabled(false);
    mpLabelArtworkName->setText(mpLabelArtworkName->text() + " *");
}

DialogPublish::~DialogPublish() = default;

bool DialogPublish::IsAccountSet() { return GalleryAccount::IsSet(); }

bool DialogPublish::EnsureAccount()
{
    if (IsAccountSet())
        return true;
    DialogPublishPreferences preferences(parentWidget());
    return preferences.exec() == QDialog::Accepted && IsAccountSet();
}

int DialogPublish::exec()
{
    if (!EnsureAccount())
        return QDialog::Rejected;
    return QDialog::exec();
}

void DialogPublish::on_checkboxAccept_toggled(bool checked) { mpButtonPublish->setEnabled(checked && !mPublishing); }

void DialogPublish::on_buttonPublish_clicked() { Publish(); }

void DialogPublish::OpenPage(char const* path)
{
    QString const base = ApplicationInfoBase::GetWebUrl();
    if (!base.isEmpty())
        QDesktopServices::openUrl(QUrl(base + path));
}

void DialogPublish::on_buttonGallery_clicked() { OpenPage("/gallery/index.php"); }
void DialogPublish::on_buttonHowToPublish_clicked() { OpenPage("/gallery/how-to-publish-link.php"); }
void DialogPublish::on_buttonTermsOfUse_clicked() { OpenPage("/gallery/terms-of-use-link.php"); }

void DialogPublish::Publish()
{
    if (mPublishing || !EnsureAccount())
        return;
    if (mpEditName->text().isEmpty()) {
        show_info(tr("Please fill out the artwork name."));
        mpEditName->setFocus();
        return;
    }
    Request const request{mpEditName->text(), mpEditDescription->toPlainText(), mpEditTags->text()};
    OnPublishBegin();
    QPointer<DialogPublish> const self(this);
    auto const process = [self, request] {
        if (self)
            self->Publish_Process(request);
    };
    if (mpPainter && !mPictureSource)
        mpPainter->ExecBeforeMainLoop(process, false);
    else
        process();
}

void DialogPublish::OnPublishBegin()
{
    mPublishing = true;
    mpLabelMovieProcessing->setText(QString::fromUtf8("\u2026"));
    mpLabelMovieProcessing->show();
    mpButtonPublish->setEnabled(false);
}

void DialogPublish::OnPublishEnd()
{
    mPublishing = false;
    mpLabelMovieProcessing->hide();
    mpLabelMovieProcessing->clear();
    mpButtonPublish->setEnabled(mpCheckboxAccept->isChecked());
}

QImage DialogPublish::CaptureCanvas() const
{
    // Copies only: the painter goes on with its buffers once this returns.
    Canvas* const canvas = mpPainter ? mpPainter->GetCanvas() : nullptr;
    if (!canvas || !canvas->GetImage())
        return QImage();
    Image* const image = canvas->GetImage();
    QImage picture;
    AnimationManager* const animation = AnimationManager::GetInstance();
    if (animation && animation->IsFrameCached(-1)) {
        picture = animation->GetCurrentFrameImage();
    } else {
        BoundingBox<int> const inner = canvas->GetBorderBox();
        picture = image_to_new_qimage(image);
        if (!inner.IsEmpty())
            picture = picture.copy(inner.x0, inner.y0, inner.x1 - inner.x0 + 1, inner.y1 - inner.y0 + 1);
    }
    if (picture.isNull())
        throw std::bad_alloc();
    if (canvas->mSampleFactor != 1.0f) {
        picture = picture.scaled(image->mFullWidth, image->mFullHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (picture.isNull())
            throw std::bad_alloc();
    }
    return picture;
}

DialogPublish::Prepared DialogPublish::Prepare(QImage const& source, int maxWidth, int maxHeight, int quality)
{
    Prepared prepared;
    QString const conversionFailed =
        tr("Unable to publish to Gallery, %1 conversion failed.").arg(tr("Picture").toLower());
    if (source.isNull() || maxWidth < 1 || maxHeight < 1) {
        prepared.error = conversionFailed;
        return prepared;
    }
    QImage picture = source;
    if (picture.width() > maxWidth || picture.height() > maxHeight) {
        QImage scaled;
        bool const done = retry_on_bad_alloc(
            [&] { scaled = source.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation); },
            free_memory);
        if (!done) {
            prepared.error = tr("Not enough memory for scaling your artwork.");
            return prepared;
        }
        // A null scale is no memory shortage: dropping undo steps for it
        // would help nothing.
        if (scaled.isNull()) {
            prepared.error = conversionFailed;
            return prepared;
        }
        picture = scaled;
    }
    QBuffer buffer(&prepared.jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPG");
    writer.setQuality(quality);
    if (!writer.write(picture.hasAlphaChannel() ? picture.convertToFormat(QImage::Format_RGB32) : picture)) {
        prepared.jpeg.clear();
        prepared.error = conversionFailed;
        return prepared;
    }
    prepared.size = picture.size();
    return prepared;
}

void DialogPublish::Publish_Process(Request const& request)
{
    Prepared prepared;
    QImage picture;
    bool const captured = retry_on_bad_alloc(
        [&] { picture = mPictureSource ? mPictureSource() : CaptureCanvas(); }, free_memory);
    if (!captured) {
        prepared.error = tr("Not enough memory for scaling your artwork.");
    } else {
        GalleryConfig const& config = GalleryConfig::GetInstance();
        prepared = Prepare(picture, config.GetPicMaxWidth(), config.GetPicMaxHeight(), config.GetPicCompression());
    }
    QPointer<DialogPublish> const self(this);
    exec_in_gui_thread([self, request, prepared] {
        if (self)
            self->Send(request, prepared);
    }, "");
}

void DialogPublish::Send(Request const& request, Prepared const& prepared)
{
    if (!prepared.error.isEmpty()) {
        OnPublishEnd();
        show_error(prepared.error);
        return;
    }
    QString const email = GalleryAccount::GetEmail();
    QString const hash = GalleryConfig::RequestHash(email, request.name);
    // Without the deployment's proof texts the gallery takes nothing.
    if (hash.isEmpty()) {
        OnPublishEnd();
        show_error(service_not_configured_text());
        return;
    }
    auto* const form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(create_http_text_part("app", ApplicationInfoBase::GetProductId().toLower()));
    form->append(create_http_text_part("fileName", request.name + ".jpg"));
    form->append(create_http_text_part("width", QString::number(prepared.size.width())));
    form->append(create_http_text_part("height", QString::number(prepared.size.height())));
    form->append(create_http_text_part("userName", GalleryAccount::GetAuthor()));
    form->append(create_http_text_part("web", GalleryAccount::GetWebsite()));
    form->append(create_http_text_part("description", request.description));
    form->append(create_http_text_part("keyWords", request.tags));
    form->append(create_http_text_part("hash", hash));
    form->append(create_http_text_part("email", email));
    form->append(create_http_text_part("tpversion", QString::number(ApplicationInfoBase::GetVersionNumber())));
    form->append(create_http_text_part(
        "store", ApplicationInfoBase::DistributionToString(ApplicationInfoBase::GetDistribution())));
    QHttpPart image;
    image.setHeader(QNetworkRequest::ContentTypeHeader, "image/jpeg");
    image.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"image\"; filename=\"image.jpg\"");
    image.setBody(prepared.jpeg);
    form->append(image);
    auto const onReply = [this](QByteArray const& body) {
        OnPublishEnd();
        QString const text = service_reply_text(body);
        if (text.isEmpty()) {
            show_info(tr("Your artwork was successfully published."));
            accept();
            return;
        }
        show_service_message(OnlineService::Gallery, text);
    };
    mpRemote->SetBodyCap(kServiceReplyCap);
    if (!mpRemote->Post(GalleryConfig::GetPublishUrl(), form, onReply,
                        [this](int error, int status) { OnFailure(error, status); }, mTimeoutMs))
        OnPublishEnd();
}

void DialogPublish::OnFailure(int error, int status)
{
    OnPublishEnd();
    show_error(service_failure_text(OnlineService::Gallery, error, status));
}
