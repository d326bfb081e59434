#pragma once

class CoronaFieldEditor;
class Editor;
class GLWidget;
class Mouse;
class NewBrushIconCapture;
class Renderer;
class TransformOverlay;
class TransformToolWidget;

// What the canvas widget hands its painter: the objects of its own that the
// painter's passes and commands reach. The widget binds them once, as it is
// made; the editors, made once the core is set up, follow on the painter
// thread. None is owned by the painter.
struct CanvasLinks
{
    Renderer* mpRenderer = nullptr;
    // The widget's own pointer state, read on the GUI thread.
    Mouse const* mpMouseGui = nullptr;
    NewBrushIconCapture* mpGuiNewBrushIcon = nullptr;
    // The widget's side of the transform tool.
    TransformToolWidget* mpTransformToolWidget = nullptr;
    TransformOverlay* mpTransformOverlay = nullptr;
    GLWidget* mpGLWidget = nullptr;
    Editor* mpEditor = nullptr;
    CoronaFieldEditor* mpCoronaFieldEditor = nullptr;
};
