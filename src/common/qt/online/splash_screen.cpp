#include "common/qt/online/splash_screen.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QHttpMultiPart>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QScreen>

#include <cmath>

#include "common/core/paths.h"
#include "common/core/regular_file.h"
#include "common/qt/dialogs/dialog_pictures.h"
#include "network/crypto.h"
#include "network/http_text_part.h"
#include "network/service_address.h"
#include "network/service_config.h"
#include "settings/application_info.h"
#include "settings/settings.h"

namespace {

QPoint rounded(QPointF const& point)
{
    return QPoint(int(std::lround(point.x())), int(std::lround(point.y())));
}

// The cached picture's name is made here, never taken from the address:
// a name from the server could climb out of the folder.
QString cache_file_name(QString const& url, QByteArray const& format)
{
    Crypto::Hash<CryptoPP::SHA512> hash;
    hash.FromString(url.toStdString());
    std::string const hex = Crypto::Encoder<CryptoPP::HexEncoder>::ToString(hash.GetDigest().data(), 8);
    return "splash_" + QString::fromStdString(hex).toLower() + (format == "png" ? ".png" : ".jpg");
}

// The format of a picture that may be cached: PNG or JPEG, decodable, of a
// bounded size; empty for anything else.
QByteArray checked_picture_format(QByteArray const& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QByteArray const format = reader.format();
    if (format != "png" && format != "jpeg")
        return QByteArray();
    QSize const size = reader.size();
    if (!size.isValid() || size.width() > SplashDefinition::kPictureMaxSide
        || size.height() > SplashDefinition::kPictureMaxSide)
        return QByteArray();
    return reader.read().isNull() ? QByteArray() : format;
}

} // namespace

QString SplashScreen::CacheFolder()
{
    return get_data_location() + "/Data/Splash";
}

SplashScreen::SplashScreen(QWidget* parent) : QWidget(parent)
{
    init_dialog_pictures();
    if (objectName().isEmpty())
        setObjectName("SplashScreen");
    setWindowTitle(tr("Form"));

    Settings settings;
    settings.BeginGroup("splash");
    bool timeoutOk = false;
    float const timeout = settings.GetValue("timeout", QString()).toFloat(&timeoutOk);
    mTimeout = timeoutOk ? SplashDefinition::ClampTimeout(timeout) : 1.0f;
    QString const cached = settings.GetValue("path", QString()).toString();
    if (is_regular_file(cached)) {
        mPicturePath = cached;
        mTargets = settings.GetValue("targets", QString()).toString().trimmed().split('|', Qt::SkipEmptyParts);
        for (QString const& spot :
             settings.GetValue("spots", QString()).toString().trimmed().split('|', Qt::SkipEmptyParts))
            mSpots.push_back(SplashDefinition::ParseSpot(spot));
    }
    mpPicture = std::make_unique<QPixmap>();
    if (!mPicturePath.isEmpty() && (!mpPicture->load(mPicturePath) || mpPicture->isNull())) {
        // An unreadable cache would otherwise stay: forget its version so the
        // next start downloads the splash again.
        settings.remove("version");
        mPicturePath.clear();
        mSpots.clear();
        mTargets.clear();
    }
    settings.endGroup();
    if (mPicturePath.isEmpty()) {
        mPicturePath = Singleton<detail::ApplicationInfo>::GetInstance().GetLogoResource();
        mpPicture->load(mPicturePath);
    }

    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, mpPicture->hasAlphaChannel());
    setFixedSize(mpPicture->size());
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    resize(mpPicture->size());
    if (QScreen const* const screen = QGuiApplication::primaryScreen()) {
        QRect const area = screen->geometry();
        move((area.left() + area.right()) / 2 - (mpPicture->width() - 1) / 2,
             (area.top() + area.bottom()) / 2 - (mpPicture->height() - 1) / 2);
    }
    mCloseTimer.setSingleShot(true);
    connect(&mCloseTimer, &QTimer::timeout, this, &SplashScreen::Close);
    QTimer::singleShot(0, this, &SplashScreen::Download);
}

SplashScreen::~SplashScreen() = default;

void SplashScreen::StartCloseTimer()
{
    mCloseTimer.start(SplashDefinition::TimeoutMs(mTimeout));
}

int SplashScreen::HitTest(int x, int y) const
{
    for (std::size_t i = 0; i < mSpots.size(); ++i)
        if (mSpots[i].Contains(x, y))
            return int(i);
    return -1;
}

void SplashScreen::Download()
{
    // The service expects its fields enciphered; without the deployment's
    // key there is nothing to ask it.
    if (!ServiceConfig::HasCipher())
        return;
    using ServiceConfig::Line;
    QString const payload =
        ServiceConfig::InfoText({{Line::VersionNumber, QString::number(ApplicationInfoBase::GetVersionNumber())},
                                 {Line::Platform, QString::number(ApplicationInfoBase::GetPlatform())},
                                 {Line::Distribution, QString::number(ApplicationInfoBase::GetDistribution())}});
    auto* const form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(create_http_text_part("version", QString::number(ApplicationInfoBase::GetVersionNumber())));
    form->append(create_http_text_part("data", ServiceConfig::EncipherToBase64(payload)));
    mRemote.SetBodyCap(SplashDefinition::kReplyCap);
    mRemote.Post(Singleton<detail::ApplicationInfo>::GetInstance().GetSplashUrl(), form,
                 [this](QByteArray const& body) { OnDefinition(body); }, [](int, int) {});
}

void SplashScreen::OnDefinition(QByteArray const& body)
{
    SplashDefinition const definition = SplashDefinition::Parse(body);
    mTimeout = definition.timeout;
    Settings settings;
    settings.BeginGroup("splash");
    QString const cachedVersion = settings.GetValue("version", "0").toString();
    settings.endGroup();
    if (cachedVersion == definition.version)
        return;
    // The picture only from the service's own host: a reply naming a local
    // file or another server would have it copied into the cache.
    QUrl const url = RemoteData::ParseUrl(definition.url);
    if (!is_service_address(url, ApplicationInfoBase::GetWebUrl()))
        return;
    mRemote.SetBodyCap(SplashDefinition::kPictureCap);
    mRemote.Get(url.toString(QUrl::FullyEncoded),
                [this, definition](QByteArray const& bytes) { OnPicture(bytes, definition); }, [](int, int) {});
}

void SplashScreen::OnPicture(QByteArray const& bytes, SplashDefinition const& definition)
{
    QByteArray const format = checked_picture_format(bytes);
    if (format.isEmpty())
        return;
    QString const folder = CacheFolder();
    if (!QDir().mkpath(folder))
        return;
    QString const path = folder + "/" + cache_file_name(definition.url, format);
    // Written aside and renamed over: a failed write keeps the picture the
    // settings still name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return;
    Settings settings;
    settings.BeginGroup("splash");
    settings.setValue("version", definition.version);
    settings.setValue("path", path);
    settings.setValue("timeout", QString::number(double(mTimeout), 'g', 6));
    settings.setValue("spots", definition.spots.join('|'));
    settings.setValue("targets", definition.targets.join('|'));
    settings.endGroup();
}

void SplashScreen::Close()
{
    hide();
    TellClosed();
}

void SplashScreen::TellClosed()
{
    // A click closes it before its timer runs out: the window hears it once.
    mCloseTimer.stop();
    if (mCloseTold)
        return;
    mCloseTold = true;
    emit OnClose();
}

void SplashScreen::mouseMoveEvent(QMouseEvent* event)
{
    QPoint const point = rounded(event->localPos());
    setCursor(HitTest(point.x(), point.y()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SplashScreen::mousePressEvent(QMouseEvent* event)
{
    QPoint const point = rounded(event->localPos());
    int const spot = rect().contains(point) ? HitTest(point.x(), point.y()) : -1;
    if (spot < 0) {
        close();
        return;
    }
    // A spot the service gave no target does nothing.
    if (spot >= mTargets.size())
        return;
    // Only web addresses: a file or another scheme could start a program.
    QUrl const target(mTargets[spot], QUrl::TolerantMode);
    if (is_web_address(target))
        QDesktopServices::openUrl(target);
}

void SplashScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, *mpPicture);
}

void SplashScreen::closeEvent(QCloseEvent* event)
{
    TellClosed();
    QWidget::closeEvent(event);
}
