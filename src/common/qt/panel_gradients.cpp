#include "common/qt/panel_gradients.h"

#include <QColorDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "common/painter/images/palette.h"
#include "common/painter/painter_qt_interface.h"
#include "common/qt/toolkit/color_button.h"
#include "common/core/color_qt.h"

PanelGradients::PanelGradients(QWidget* parent)
    : QWidget(parent)
    , mpColorButton(new ColorButton(this))
    , mpGradientView(new QLabel(this))
{
    setObjectName("PanelGradients");
    mpColorButton->setObjectName("buttonBasicColor");
    mpColorButton->setToolTip(tr("Color"));
    mpColorButton->setMinimumHeight(32);
    mpGradientView->setObjectName("labelGradient");
    mpGradientView->setMinimumHeight(16);
    mpGradientView->setScaledContents(true);
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mpColorButton);
    layout->addWidget(mpGradientView);
    layout->addStretch(1);
    connect(mpColorButton, &QPushButton::clicked, this, &PanelGradients::ChooseColor);
    ShowGradient();
}

void PanelGradients::SetPainter(PainterQtInterface* painter, QWidget* colorsPanel)
{
    mpPainter = painter;
    mpColorsPanel = colorsPanel;
}

void PanelGradients::PainterInitializationFinished()
{
    if (Palette* const palette = mpPainter ? mpPainter->GetPalette() : nullptr)
        SetBasicColor(color_to_qcolor(palette->GetRequestedBasicColor()));
}

Gradient PanelGradients::GetGradient() const
{
    QMutexLocker lock(&mGradientMutex);
    return mGradient;
}

void PanelGradients::SetGradient(Gradient const& gradient)
{
    {
        QMutexLocker lock(&mGradientMutex);
        mGradient.Set(gradient);
        mGradient.mName = gradient.mName;
    }
    ShowGradient();
    emit ParametersChanged();
}

QColor PanelGradients::GetBasicColor() const
{
    return mpColorButton->GetColor();
}

void PanelGradients::SetBasicColor(QColor const& colour)
{
    mpColorButton->SetColor(colour);
}

void PanelGradients::ApplyBasicColor(QColor const& colour)
{
    if (!colour.isValid())
        return;
    if (mpPainter)
        mpPainter->SetBasicColor(colour);
    else
        SetBasicColor(colour);
    emit ParametersChanged();
}

void PanelGradients::OnStrokeStarted()
{
    if (mpColorsPanel)
        QMetaObject::invokeMethod(mpColorsPanel, "AddCurrentColorToRecent");
}

void PanelGradients::ChooseColor()
{
    QColor const colour = QColorDialog::getColor(GetBasicColor(), this, tr("Color"));
    ApplyBasicColor(colour);
}

void PanelGradients::ShowGradient()
{
    QPixmap const pixmap = GetGradient().GetPixmap(QSize(180, 16));
    mpGradientView->setPixmap(pixmap);
}
