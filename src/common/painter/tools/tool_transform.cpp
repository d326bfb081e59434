#include "common/painter/tools/tool_transform.h"

ToolTransform::ToolTransform(TransformToolWidget* widget)
    : Tool(ToolId::TRANSFORM)
    , mpGLWidget(widget)
{
}

void ToolTransform::StartMovingLayer()
{
    if (mpGLWidget && !mpGLWidget->IsTransformOverlayVisible())
        mpGLWidget->StartMovingLayer();
}

void ToolTransform::ConfirmTransform()
{
    if (mpGLWidget && mpGLWidget->IsTransformOverlayVisible())
        mpGLWidget->ConfirmTransform();
}
