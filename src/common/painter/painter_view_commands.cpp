#include "common/painter/painter.h"

#include <QThreadPool>

#include "common/painter/tools/tool_manager.h"
#include "common/painter/tools/wacom_controller.h"
#include "common/painter/viewport/viewport.h"
#include "parameters/exec_in_thread.h"

void Painter::PreferencesChanged()
{
    exec_in_thread(thread(), [this] {
        if (mpViewport)
            mpViewport->PreferencesChanged();
        if (mpWacomController)
            mpWacomController->LoadSettings();
    }, true, "");
}

void Painter::StartMovingViewport()
{
    if (mpViewport && !mpViewport->mIsMoving)
        mpViewport->MovingStart();
    if (mpBrushManager)
        mpBrushManager->mShowCursor = false;
}

void Painter::EndMovingViewport()
{
    if (mpViewport && mpViewport->mIsMoving)
        mpViewport->MovingEnd();
}

void Painter::ZoomIn()
{
    if (mpViewport)
        mpViewport->ZoomIn();
}

void Painter::ZoomOut()
{
    if (mpViewport)
        mpViewport->ZoomOut();
}

void Painter::Zoom100()
{
    if (mpViewport)
        mpViewport->Zoom100();
}

void Painter::SwitchRepaintingWholeCanvas()
{
    Exec([this] { mRepaintWholeCanvas = !mRepaintWholeCanvas; }, "");
}

// What these would switch for the string rendering is not settled; they
// only pass through the painter thread.
void Painter::SwitchDrawStrings() { Exec([] {}, ""); }

void Painter::ReinitStrings() { Exec([] {}, ""); }

void Painter::OnAboutToQuit() { QThreadPool::globalInstance()->waitForDone(2000); }
