#pragma once

#include "common/painter/layers/layer_bitmap.h"

class BoundingBoxEditor;
class EditorPath;
class Mouse;
class Viewport;

// A bitmap layer whose picture is drawn from one editable vector stroke; it
// keeps the stroke and the two box editors that move, scale and rotate the
// whole stroke or its string part. Rendering the stroke is the editor's and
// the painter's business.
class LayerEditable : public LayerBitmap
{
    Q_OBJECT

public:
    LayerEditable(int width, int height, int id, Mouse* mouse, Viewport* viewport);
    ~LayerEditable() override;

    void SetDirty(bool dirty) { mStrokeChanged = dirty; }
    bool IsDirty() const { return mStrokeChanged; }

    void Resize(int width, int height, bool scale, int oldBorder, int newBorder) override;
    void CopyFrom(Layer* other) override;
    LayerType::Enum GetType() const override;
    void Clear() override;
    void UpdateThumbnail() override;

    EditorPath* mpPath = nullptr;
    BoundingBoxEditor* mpPathBoxEditor = nullptr;
    BoundingBoxEditor* mpStringBoxEditor = nullptr;
    bool mHq = false;
    bool mStrokeChanged = false;

private:
    void Init(Mouse* mouse, Viewport* viewport);
    void DeleteEditors();
};
