#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// What the program shares with the maker's services and does not keep in
// its sources: the cipher key and vector of the enciphered fields and the
// names of the lines of the application information. Each comes from the
// environment ("VELLORA_SERVICE_KEY", "VELLORA_SERVICE_IV" as hexadecimal,
// "VELLORA_SERVICE_LINES" as "role=name" pairs joined by ",") or else from
// the settings ("service_key", "service_iv", "service_lines" in "general").
// None of it is ever written to a log.
namespace ServiceConfig {

enum class Line
{
    VersionNumber,
    VersionText,
    HomeFolder,
    Platform,
    Distribution,
    Language,
};

// Empty unless the configured text is 32 (key) or 16 (vector) bytes.
QByteArray GetKey();
QByteArray GetIv();
bool HasCipher();

// The configured name of the line; without one, the role's own word.
QString LineName(Line line);

// The lines "name=value\n" in the given order.
QString InfoText(std::vector<std::pair<Line, QString>> const& values);

// The name of the user's home folder, which says who the user is: sent
// only when "send_home_folder" in "general" is on, else empty.
QString HomeFolderValue();

// Base64 (with padding, no line breaks) of the enciphered UTF-8 text; empty
// without a configured cipher.
QString EncipherToBase64(QString const& text);

// Every byte but letters, digits and "-._~" as "%" and two upper-case digits.
QString PercentEncode(QString const& text);

} // namespace ServiceConfig
