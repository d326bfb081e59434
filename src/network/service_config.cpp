#include "network/service_config.h"

#include <QDir>
#include <QUrl>

#include "common/core/paths.h"
#include "network/crypto.h"
#include "settings/settings.h"

namespace ServiceConfig {

namespace {

QString configured(char const* variable, QString const& key)
{
    QString const fromEnvironment = qEnvironmentVariable(variable);
    if (!fromEnvironment.trimmed().isEmpty())
        return fromEnvironment.trimmed();
    Settings settings;
    settings.BeginGroup("general");
    QString const fromSettings = settings.GetValue(key, QString()).toString().trimmed();
    settings.endGroup();
    return fromSettings;
}

QByteArray hex_bytes(QString const& text, int size)
{
    QByteArray const bytes = QByteArray::fromHex(text.toLatin1());
    // fromHex skips what is no digit: a malformed text gives no cipher.
    if (bytes.size() != size || text.size() != 2 * size)
        return QByteArray();
    return bytes;
}

char const* role_word(Line line)
{
    switch (line) {
    case Line::VersionNumber: return "version_number";
    case Line::VersionText: return "version";
    case Line::HomeFolder: return "home";
    case Line::Platform: return "platform";
    case Line::Distribution: return "distribution";
    case Line::Language: return "language";
    }
    return "";
}

} // namespace

QByteArray GetKey() { return hex_bytes(configured("VELLORA_SERVICE_KEY", "service_key"), Crypto::kAesKeyBytes); }
QByteArray GetIv() { return hex_bytes(configured("VELLORA_SERVICE_IV", "service_iv"), Crypto::kAesIvBytes); }
bool HasCipher() { return !GetKey().isEmpty() && !GetIv().isEmpty(); }

QString LineName(Line line)
{
    QString const role = role_word(line);
    for (QString const& pair : configured("VELLORA_SERVICE_LINES", "service_lines").split(',', Qt::SkipEmptyParts)) {
        int const equals = pair.indexOf('=');
        if (equals > 0 && pair.left(equals).trimmed() == role) {
            QString const name = pair.mid(equals + 1).trimmed();
            // A name that would break the line form is refused.
            if (!name.isEmpty() && !name.contains('=') && !name.contains('\n'))
                return name;
        }
    }
    return role;
}

QString InfoText(std::vector<std::pair<Line, QString>> const& values)
{
    QString text;
    for (auto const& [line, value] : values)
        text += LineName(line) + "=" + value + "\n";
    return text;
}

QString HomeFolderValue()
{
    Settings settings;
    settings.BeginGroup("general");
    bool const send = settings.GetValue("send_home_folder", false).toBool();
    settings.endGroup();
    return send ? QDir(get_home_location()).dirName() : QString();
}

QString EncipherToBase64(QString const& text)
{
    QByteArray const key = GetKey();
    QByteArray const iv = GetIv();
    if (key.isEmpty() || iv.isEmpty())
        return QString();
    return QString::fromLatin1(Crypto::aes_cfb_encrypt(key, iv, text.toUtf8()).toBase64());
}

QString PercentEncode(QString const& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace ServiceConfig
