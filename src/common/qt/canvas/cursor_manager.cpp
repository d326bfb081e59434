#include "common/qt/canvas/cursor_manager.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <mutex>

// A resource compiled into a static library is linked in only when named.
static void register_canvas_resources()
{
    Q_INIT_RESOURCE(canvas_resources);
}

void init_canvas_resources()
{
    static std::once_flag once;
    std::call_once(once, register_canvas_resources);
}

namespace {

struct CursorPicture
{
    CursorType::Enum type;
    char const* path;
    // (-1, -1): the centre of the picture.
    int hotX;
    int hotY;
};

constexpr int kCentre = -1;

CursorPicture const kPictures[] = {
    {CursorType::TRANSPARENT, ":/cursors/transparent.png", 0, 0},
    {CursorType::BRUSH, ":/cursors/brush.png", 5, 5},
    {CursorType::BASIC, ":/cursors/basic.png", 1, 1},
    {CursorType::BASIC_DISABLED, ":/cursors/basic_disabled.png", 1, 1},
    {CursorType::BASIC_EDIT, ":/cursors/basic_edit.png", 1, 1},
    {CursorType::BASIC_EDIT_SOFT, ":/cursors/basic_edit_soft.png", 1, 1},
    {CursorType::BASIC_ADD_REMOVE, ":/cursors/basic_add_remove.png", 1, 1},
    {CursorType::BASIC_TRANS_CURVE, ":/cursors/basic_trans_curve.png", 1, 1},
    {CursorType::BASIC_TRANS_STRING, ":/cursors/basic_trans_string.png", 1, 1},
    {CursorType::BASIC_EDIT1, ":/cursors/basic_edit1.png", 1, 1},
    {CursorType::BASIC_EDIT2, ":/cursors/basic_edit2.png", 1, 1},
    {CursorType::MOVE, ":/cursors/move1.png", kCentre, kCentre},
    {CursorType::ROTATE, ":/cursors/rotate1.png", kCentre, kCentre},
    {CursorType::SCALE_VERT, ":/cursors/scale_vert.png", kCentre, kCentre},
    {CursorType::SCALE_HORIZ, ":/cursors/scale_horiz.png", kCentre, kCentre},
    {CursorType::SCALE_CROSS1, ":/cursors/scale_cross1.png", kCentre, kCentre},
    {CursorType::SCALE_CROSS2, ":/cursors/scale_cross2.png", kCentre, kCentre},
    {CursorType::ROTATE_2, ":/cursors/rotate1.png", kCentre, kCentre},
    {CursorType::BASIC_PLUS, ":/cursors/basic_plus.png", 1, 1},
    {CursorType::BASIC_MINUS, ":/cursors/basic_minus.png", 1, 1},
    {CursorType::LAYER_HIDDEN, ":/icons/final/hires/vel-eye-invisible-shadow.png", kCentre, kCentre},
    {CursorType::LAYER_HIDDEN_2, ":/icons/final/hires/vel-eye-invisible-shadow.png", kCentre, kCentre},
    {CursorType::LAYER_LOCKED, ":/icons/final/hires/layer-locked-shadow.png", kCentre, kCentre},
    {CursorType::LAYER_LOCKED_2, ":/icons/final/hires/layer-locked-shadow.png", kCentre, kCentre},
    {CursorType::BUCKET, ":/cursors/bucket.png", kCentre, kCentre},
    {CursorType::DROPPER, ":/cursors/dropper.png", 1, 31},
    {CursorType::COLOR_PICKER, ":/cursors/color_picker.png", 1, 31},
    {CursorType::COLOR_PICKER_MIX, ":/cursors/color_picker_mix.png", 1, 31},
    {CursorType::CROSS, ":/cursors/cross.png", 15, 15},
};

CursorPicture const& picture_of(CursorType::Enum type)
{
    for (CursorPicture const& picture : kPictures)
        if (picture.type == type)
            return picture;
    return kPictures[0];
}

QCursor cursor_from(QPixmap const& pixmap, int hotX, int hotY)
{
    if (hotX == kCentre)
        return QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
    return QCursor(pixmap, hotX, hotY);
}

} // namespace

CursorManager& CursorManager::GetInstance()
{
    static CursorManager instance;
    return instance;
}

CursorManager::CursorManager()
{
    init_canvas_resources();
    for (CursorPicture const& picture : kPictures)
        mCursors.insert(picture.type, cursor_from(QPixmap(picture.path), picture.hotX, picture.hotY));
    mCursors.insert(CursorType::WAIT, QCursor(Qt::WaitCursor));
    mCursors.insert(CursorType::ARROW, QCursor());
}

void CursorManager::RebuildResizeCursors()
{
    ++mRebuildCount;
    for (CursorType::Enum type :
         {CursorType::SCALE_VERT, CursorType::SCALE_HORIZ, CursorType::SCALE_CROSS1, CursorType::SCALE_CROSS2}) {
        QPixmap const turned = QPixmap(picture_of(type).path).transformed(mTransform, Qt::SmoothTransformation);
        mCursors.insert(type, cursor_from(turned, kCentre, kCentre));
    }
}

void CursorManager::SetCursor(CursorType::Enum type, QWidget* widget, QTransform const& transform)
{
    if (transform != mTransform) {
        mTransform = transform;
        RebuildResizeCursors();
    }
    if (!widget)
        widget = mpDefaultWidget;
    if (!widget || QApplication::widgetAt(QCursor::pos()) != widget)
        return;
    auto const found = mCursors.constFind(type);
    if (found != mCursors.constEnd())
        widget->setCursor(*found);
}
