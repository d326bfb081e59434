#pragma once

#include <QProxyStyle>

// The program's style over its base style. The base is "plastique" where Qt
// still has it and "Fusion" otherwise.
class GeneralStyle : public QProxyStyle
{
    Q_OBJECT
public:
    GeneralStyle();

    // The name of the style GeneralStyle wraps here.
    static QString BaseStyleName();
};
