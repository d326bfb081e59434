#pragma once

#include <QString>

// The number part of a spin box's text: its prefix and suffix taken off,
// spaces around it too.
inline QString spin_box_number_text(QString text, QString const& prefix, QString const& suffix)
{
    if (!prefix.isEmpty() && text.startsWith(prefix))
        text.remove(0, prefix.size());
    if (!suffix.isEmpty() && text.endsWith(suffix))
        text.chop(suffix.size());
    return text.trimmed();
}
