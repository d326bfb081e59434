#pragma once

class EditorPath;
class LayerEditable;

// The editable-layer stroke editor as the painter and the canvas widget use
// it: the path being edited (none here), the editing mode (0 while no point
// is edited), the editable layer it works on with its stroke count (none
// here) and the pointer gesture it follows at the canvas widget's pointer.
// The stroke editor proper takes this class's place.
class Editor
{
public:
    virtual ~Editor() = default;

    virtual EditorPath* GetPath() const { return nullptr; }
    virtual int GetMode() const { return 0; }
    virtual void SetMode(int mode) {}
    virtual LayerEditable* GetLayer() const { return nullptr; }
    virtual int GetStrokeCount() const { return 0; }
    virtual void MousePress() {}
    virtual void MouseMove() {}
    virtual void MouseRelease() {}
};
