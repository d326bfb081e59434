#pragma once

#include <QCommonStyle>

// The style list views install so that their items are drawn without a focus
// frame; every other primitive comes from the style the view had before.
class StyleNoFocusRect : public QCommonStyle
{
    Q_OBJECT
public:
    explicit StyleNoFocusRect(QStyle* base);

    void drawPrimitive(PrimitiveElement element, QStyleOption const* option, QPainter* painter,
                       QWidget const* widget = nullptr) const override;

private:
    QStyle* mBaseStyle; // not owned
};
