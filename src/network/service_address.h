#pragma once

#include <QString>
#include <QUrl>

// Addresses that came from a service's reply are only followed when they
// are web addresses: http or https with a host. Pictures and pages are
// further fetched only from the service's own host, over https unless the
// service itself is reached over http.
bool is_web_address(QUrl const& url);
bool is_service_address(QUrl const& url, QString const& serviceBase);
