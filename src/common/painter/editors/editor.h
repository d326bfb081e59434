#pragma once

class EditorPath;

// The editable-layer stroke editor as the painter uses it: the path being
// edited (none here) and the editing mode (0 while no point is edited).
// The stroke editor proper takes this class's place.
class Editor
{
public:
    virtual ~Editor() = default;

    virtual EditorPath* GetPath() const { return nullptr; }
    virtual int GetMode() const { return 0; }
    virtual void SetMode(int mode) {}
};
