#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// The colours and lengths of a list's tiles, set by the application style
// sheet through the object name ("ListViewItemProperties#brushPresets {
// qproperty-margin: 1px; ... }"). Never shown. The lengths arrive as the
// sheet's text, already scaled for the DPI.
class ListViewItemProperties : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString margin MEMBER mMargin)
    Q_PROPERTY(QColor borderColor MEMBER mBorderColor)
    Q_PROPERTY(QColor borderColorSelected MEMBER mBorderColorSelected)
    Q_PROPERTY(QColor backgroundColor MEMBER mBackgroundColor)
    Q_PROPERTY(QColor backgroundColorHover MEMBER mBackgroundColorHover)
    Q_PROPERTY(QString borderWidth MEMBER mBorderWidth)
    Q_PROPERTY(QString borderXRadius MEMBER mBorderXRadius)
    Q_PROPERTY(QString borderYRadius MEMBER mBorderYRadius)
    Q_PROPERTY(QString backgroundMargin MEMBER mBackgroundMargin)

public:
    explicit ListViewItemProperties(QString const& name = QString());

    // "12px" or "12" gives 12; anything else 0.
    static int ToPixels(QString const& length);

    QString mMargin = QStringLiteral("1px");
    QColor mBorderColor = QColor(0x10, 0x10, 0x10);
    QColor mBorderColorSelected = QColor(0x33, 0x8a, 0xcd);
    QColor mBackgroundColor = QColor(0x40, 0x40, 0x40);
    QColor mBackgroundColorHover = QColor(0x60, 0x60, 0x60);
    QString mBorderWidth = QStringLiteral("1px");
    QString mBorderXRadius = QStringLiteral("2px");
    QString mBorderYRadius = QStringLiteral("2px");
    QString mBackgroundMargin = QStringLiteral("1px");
    // False: the tile keeps two more pixels of margin.
    bool mTightFrame = true;
};
