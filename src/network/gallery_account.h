#pragma once

#include <QString>
#include <QUrl>

// The user's gallery account. Author, e-mail (the user's identity there)
// and website live in the settings group "gallery"; the password is never
// written anywhere: it is kept for the run only, so a new run asks for it
// again.
namespace GalleryAccount {

QString GetAuthor();
QString GetEmail();
QString GetWebsite();
QString GetPassword();

// Author, e-mail and password all known.
bool IsSet();

// Stores the account the service confirmed; a password some older version
// left in the settings goes.
void Store(QString const& author, QString const& email, QString const& website, QString const& password);

// Whether a password may travel to the address: https, or plain http to
// this machine only, where it never crosses a network.
bool MaySendPasswordTo(QUrl const& url);

} // namespace GalleryAccount
