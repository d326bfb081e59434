#pragma once

#include <qnamespace.h>

// Keys the swatch and gradient lists leave to the panel around them, so
// arrows and paging never move the selection behind the user's back.
inline bool is_view_navigation_key(int key)
{
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}
