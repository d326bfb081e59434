#include "network/gallery_account.h"

#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>

#include "settings/settings.h"

namespace GalleryAccount {

namespace {

QMutex gPasswordMutex;
QString gPassword;

QString gallery_setting(char const* key)
{
    Settings settings;
    settings.BeginGroup("gallery");
    QString const value = settings.GetValue(key, QString()).toString();
    settings.endGroup();
    return value;
}

} // namespace

QString GetAuthor() { return gallery_setting("author"); }
QString GetEmail() { return gallery_setting("email"); }
QString GetWebsite() { return gallery_setting("website"); }

QString GetPassword()
{
    QMutexLocker const lock(&gPasswordMutex);
    return gPassword;
}

bool IsSet() { return !GetAuthor().isEmpty() && !GetEmail().isEmpty() && !GetPassword().isEmpty(); }

void Store(QString const& author, QString const& email, QString const& website, QString const& password)
{
    {
        Settings settings;
        settings.BeginGroup("gallery");
        settings.setValue("author", author);
        settings.setValue("email", email);
        settings.setValue("website", website);
        settings.remove("password");
        settings.endGroup();
    }
    QMutexLocker const lock(&gPasswordMutex);
    gPassword = password;
}

bool MaySendPasswordTo(QUrl const& url)
{
    QString const scheme = url.scheme().toLower();
    if (scheme == "https")
        return !url.host().isEmpty();
    if (scheme != "http")
        return false;
    QString const host = url.host().toLower();
    return host == "localhost" || QHostAddress(host).isLoopback();
}

} // namespace GalleryAccount
