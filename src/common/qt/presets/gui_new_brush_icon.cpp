#include "common/qt/presets/gui_new_brush_icon.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "common/core/messages.h"
#include "common/painter/images/image.h"
#include "common/painter/images/image_one_frame_tindra.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/painter_qt_interface.h"
#include "common/painter/viewport/viewport.h"
#include "parameters/exec_in_thread.h"

namespace {

ColorA8 const kBlack(0, 0, 0, 255);

} // namespace

GuiNewBrushIcon::GuiNewBrushIcon(QWidget* parent, PainterQtInterface* painter)
    : QObject(parent),
      mpPainter(painter),
      mpCanvas(std::make_unique<Canvas>("", float(kSide), float(kSide))),
      mpImageOneFrame(
          std::make_unique<ImageOneFrameTindra>(kSide, kSide, painter ? painter->GetPalette() : nullptr))
{
    mpCanvas->GetImage()->Fill(kBlack);

    mpButtonSave = new QPushButton(QCoreApplication::translate("QObject", "Save"), parent);
    connect(mpButtonSave, &QPushButton::clicked, this, &GuiNewBrushIcon::Save);
    mpButtonCancel = new QPushButton(QCoreApplication::translate("QObject", "Cancel"), parent);
    connect(mpButtonCancel, &QPushButton::clicked, this, &GuiNewBrushIcon::Cancel);
    mpLineEdit = new QLineEdit("brush name", parent);
    mpLineEdit->setAutoFillBackground(false);
    QPalette palette = mpLineEdit->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(255, 0, 0, 255)));
    mpLineEdit->setPalette(palette);
    mpLineEdit->installEventFilter(this);

    auto* const layout = new QHBoxLayout;
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(mpLineEdit);
    layout->addWidget(mpButtonSave);
    layout->addWidget(mpButtonCancel);
    mpNewBrushControls = new QWidget(parent);
    mpNewBrushControls->setObjectName("mpNewBrushControls");
    mpNewBrushControls->setLayout(layout);
    mpNewBrushControls->setCursor(Qt::ArrowCursor);
    mpNewBrushControls->hide();
}

GuiNewBrushIcon::~GuiNewBrushIcon() = default;

void GuiNewBrushIcon::SetActive(bool active)
{
    mActive = active;
    if (active)
        ClearCanvas();
    QPointer<QWidget> const controls = mpNewBrushControls;
    exec_in_gui_thread(
        [controls, active] {
            if (controls)
                controls->setVisible(active);
        },
        "");
}

void GuiNewBrushIcon::ClearCanvas()
{
    Image* const image = mpCanvas->GetImage();
    image->Fill(image->mFillColor);
    image->Update(BoundingBox<int>(0, 0, image->mWidth - 1, image->mHeight - 1));
}

void GuiNewBrushIcon::SetViewSize(int width, int height)
{
    Image const* const image = mpCanvas->GetImageConst();
    mOffset = Coord2d<float>((float(width) - float(image->mWidth)) * 0.5f,
                             (float(height) - float(image->mHeight)) * 0.5f);
}

void GuiNewBrushIcon::Save()
{
    QString const name = mpLineEdit->text();
    if (name.isEmpty()) {
        show_warning(QCoreApplication::translate("QObject", "Please fill out the brush name."));
        return;
    }
    emit SaveRequested(name);
    if (!mpPainter)
        return;
    PainterQtInterface* const painter = mpPainter;
    painter->Exec(
        [painter] {
            if (Viewport* const viewport = painter->GetViewport())
                viewport->FitToWindow();
        },
        "");
}

void GuiNewBrushIcon::Cancel()
{
    if (!mpPainter)
        return;
    mpPainter->SetIsDrawingBrushIcon(false);
    if (Viewport* const viewport = mpPainter->GetViewport())
        viewport->FitToWindow();
}

bool GuiNewBrushIcon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != mpLineEdit)
        return false;
    if (event->type() == QEvent::FocusIn) {
        mSelectOnRelease = true;
    } else if (event->type() == QEvent::MouseButtonRelease && mSelectOnRelease) {
        mSelectOnRelease = false;
        mpLineEdit->selectAll();
    }
    return false;
}
