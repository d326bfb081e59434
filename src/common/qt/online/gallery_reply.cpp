#include "common/qt/online/gallery_reply.h"

#include <QRegularExpression>

#include "common/core/messages.h"

void show_service_message(QString const& text)
{
    QRegularExpressionMatch const prefix = QRegularExpression("^(\\*{2,4})").match(text);
    int const stars = prefix.hasMatch() ? prefix.capturedLength(1) : 0;
    QString const message = text.mid(stars).trimmed();
    if (stars == 2)
        show_error(message);
    else if (stars == 3)
        show_warning(message);
    else
        show_info(message);
}
