#include "common/qt/toolkit/style_no_focus_rect.h"

StyleNoFocusRect::StyleNoFocusRect(QStyle* base) : mBaseStyle(base) {}

void StyleNoFocusRect::drawPrimitive(PrimitiveElement element, QStyleOption const* option, QPainter* painter,
                                     QWidget const* widget) const
{
    if (element == QStyle::PE_FrameFocusRect)
        return;
    mBaseStyle->drawPrimitive(element, option, painter, widget);
}
