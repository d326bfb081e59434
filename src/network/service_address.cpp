#include "network/service_address.h"

bool is_web_address(QUrl const& url)
{
    QString const scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

bool is_service_address(QUrl const& url, QString const& serviceBase)
{
    QUrl const base(serviceBase);
    if (!is_web_address(url) || !is_web_address(base))
        return false;
    if (url.host().compare(base.host(), Qt::CaseInsensitive) != 0 || url.port(-1) != base.port(-1))
        return false;
    return url.scheme().toLower() == "https" || base.scheme().toLower() == "http";
}
