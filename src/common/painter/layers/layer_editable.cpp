#include "common/painter/layers/layer_editable.h"

#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/editors/editor_path.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/qimage_conversions.h"

#include <QImage>

#include <memory>

namespace {

Image const* hq_badge()
{
    static std::unique_ptr<Image const> badge([] {
        QImage const picture(QStringLiteral(":/icons/8x8/hq.png"));
        auto* image = new Image(picture.isNull() ? 0 : picture.width(), picture.isNull() ? 0 : picture.height());
        if (!picture.isNull())
            qimage_to_image(&picture, image, BoundingBox<int>(), Coord2d<int>(0, 0));
        return image;
    }());
    return badge.get();
}

} // namespace

LayerEditable::LayerEditable(int width, int height, int id, Mouse* mouse, Viewport* viewport)
    : LayerBitmap(width, height, id)
{
    try {
        Init(mouse, viewport);
    } catch (...) {
        DeleteEditors();
        throw;
    }
}

LayerEditable::~LayerEditable()
{
    DeleteEditors();
}

void LayerEditable::DeleteEditors()
{
    delete mpStringBoxEditor;
    delete mpPathBoxEditor;
    delete mpPath;
    mpStringBoxEditor = mpPathBoxEditor = nullptr;
    mpPath = nullptr;
}

void LayerEditable::Init(Mouse* mouse, Viewport* viewport)
{
    mHq = false;
    mStrokeChanged = false;

    auto path = std::make_unique<EditorPath>();
    delete mpPath;
    mpPath = path.release();
    mpPath->AddOnChangeCallback(thread(), [this] {
        if (!mpPath->silent_changes)
            mStrokeChanged = true;
    }, false);

    auto makeEditor = [&](BoundingBoxEditor*& slot, BoundingBoxEditableObject* object) {
        auto editor = std::make_unique<BoundingBoxEditor>(mouse, viewport);
        editor->SetSnapHandler(std::make_shared<BboxEditorSnapHandler>(viewport, editor.get()));
        editor->mpObject = object;
        delete slot;
        slot = editor.release();
    };
    makeEditor(mpPathBoxEditor, mpPath);
    makeEditor(mpStringBoxEditor, &mpPath->first_frame_string);
    hq_badge();
}

void LayerEditable::Resize(int width, int height, bool scale, int oldBorder, int newBorder)
{
    mpPath->Resize(mpImage->mWidth, mpImage->mHeight, width, height, scale, oldBorder, newBorder);
    mpPathBoxEditor->UpdateFromObject();
    mpStringBoxEditor->UpdateFromObject();
    LayerBitmap::Resize(width, height, scale, oldBorder, newBorder);
}

void LayerEditable::CopyFrom(Layer* other)
{
    LayerBitmap::CopyFrom(other);
    auto* const source = dynamic_cast<LayerEditable*>(other);
    if (source && source != this) {
        *mpPath = *source->mpPath;
        *mpPathBoxEditor = *source->mpPathBoxEditor;
        mpPathBoxEditor->mpObject = mpPath;
        *mpStringBoxEditor = *source->mpStringBoxEditor;
        mpStringBoxEditor->mpObject = &mpPath->first_frame_string;
        mHq = source->mHq;
    }
    UpdateThumbnail();
}

LayerType::Enum LayerEditable::GetType() const
{
    return LayerType::EDITABLE;
}

void LayerEditable::Clear()
{
    LayerBitmap::Clear();
    mpPath->Clear();
    mpPathBoxEditor->UpdateFromObject();
    mpStringBoxEditor->UpdateFromObject();
    mHq = false;
}

void LayerEditable::UpdateThumbnail()
{
    LayerBitmap::UpdateThumbnail();
    if (!mHq)
        return;
    {
        QMutexLocker lock(&mThumbnailMutex);
        DrawBadge(mpThumbnail, hq_badge());
    }
    mpThumbnail->Update(BoundingBox<int>(0, 0, mpThumbnail->mWidth - 1, mpThumbnail->mHeight - 1));
}
