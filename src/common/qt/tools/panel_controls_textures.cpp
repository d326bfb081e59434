// The brush texture lists of the tool options panel: the pictures of the
// user's "Brushes" folder as tiles, the standard textures only for the tools
// they suit, and the choice handed to the brush on the painter thread.

#include "common/qt/tools/panel_controls.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>

#include <set>

#include "brushes/brush_aquarelle.h"
#include "common/core/image_file.h"
#include "common/core/paths.h"
#include "common/painter/painter_qt_interface.h"
#include "common/painter/tools/tool_manager.h"
#include "parameters/exec_in_thread.h"
#include "parameters/parameter_string.h"

namespace {

QStringList const& standard_textures()
{
    static QStringList const names = {
        "brush_texture_01.png", "brush_texture_02.png", "brush_texture_03.png", "brush_texture_04.png",
        "brush_texture_05.png", "brush_texture_06.png", "brush_texture_07.png",
    };
    return names;
}

// The standard textures a tool shows, by their numbers.
std::set<int> standard_textures_of(ToolId::Enum tool)
{
    switch (tool) {
    case ToolId::AQUARELLE_PAINT_WATERCOLOR:
    case ToolId::AQUARELLE_PAINT_ACRYLIC:
        return {1, 2, 3, 6};
    case ToolId::AQUARELLE_PAINT_INK:
    case ToolId::AQUARELLE_PAINT_PENCIL:
    case ToolId::AQUARELLE_PAINT_PASTEL:
    case ToolId::AQUARELLE_PAINT_MARKER:
        return {7};
    case ToolId::AQUARELLE_PAINT_AIRBRUSH:
        return {7, 4, 5, 2, 3};
    case ToolId::AQUARELLE_SMUDGE:
    case ToolId::AQUARELLE_BLEND:
        return {1, 2, 3, 4, 5, 6, 7};
    case ToolId::AQUARELLE_ERASER:
        return {1, 3, 4, 7};
    default:
        return {};
    }
}

// The top-left corner of the picture at the tile's size, unscaled. Only
// that corner is decoded: every list of every tool makes its tiles while the
// program starts.
QPixmap tile_of(QString const& path, QSize const& size)
{
    return QPixmap::fromImage(read_image_corner(path, size));
}

} // namespace

QString PanelControls::GetBrushTexturesFolder()
{
    return get_data_location() + "/Brushes";
}

QListWidget* PanelControls::GetTextureList(ToolId::Enum tool) const
{
    QWidget* const frame = GetFrame(tool);
    return frame ? frame->findChild<QListWidget*>("listBrushPresets") : nullptr;
}

void PanelControls::RefreshBrushTextures(ToolId::Enum tool)
{
    if (!mpPainter)
        return;
    QPointer<PanelControls> self(this);
    exec_in_thread(QApplication::instance()->thread(), [self, tool] {
        if (!self)
            return;
        QListWidget* const list = self->GetTextureList(tool);
        if (!list)
            return;
        QString const current = self->mTexturePaths[tool];
        list->clear();
        int const side = DpiManager::GetInstance().GetScaledPixels(40, 72);
        list->setIconSize(QSize(side, side));
        int row = -1;
        QDir const folder(GetBrushTexturesFolder());
        if (folder.exists()) {
            std::set<int> const shown = standard_textures_of(tool);
            QFileInfoList const files =
                folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
            for (QFileInfo const& file : files) {
                int const standard = standard_textures().indexOf(file.fileName());
                if (standard >= 0 && !shown.count(standard + 1))
                    continue;
                auto* const item = new QListWidgetItem(QIcon(tile_of(file.absoluteFilePath(), list->iconSize())),
                                                       QString());
                item->setData(Qt::UserRole, file.absoluteFilePath());
                list->addItem(item);
                if (row < 0 && file.absoluteFilePath() == current)
                    row = list->count() - 1;
            }
        }
        list->setCurrentRow(row < 0 ? 0 : row);
    }, true, "");
}

void PanelControls::OnListBrushPresetsCurrentRowChanged(int row)
{
    if (!mPainterReady)
        return;
    auto* const list = qobject_cast<QListWidget*>(sender());
    if (!list)
        return;
    ToolId::Enum tool = mCurrentTool;
    for (auto const& entry : mFrames)
        if (entry.second == list->parentWidget())
            tool = entry.first;
    QListWidgetItem* const item = list->item(row);
    if (!item)
        return;
    ApplyTexture(tool, item->data(Qt::UserRole).toString());
}

void PanelControls::ApplyTexture(ToolId::Enum tool, QString const& path)
{
    mTexturePaths[tool] = path;
    ToolManager* const tools = mpPainter ? mpPainter->GetBrushManager() : nullptr;
    auto* const brush = tools ? dynamic_cast<BrushAquarelle*>(tools->GetBrush(tool)) : nullptr;
    if (!brush)
        return;
    ++mTexturePending[tool];
    QPointer<PanelControls> self(this);
    QThread* const gui = thread();
    // The brush's texture is read by its steps: it changes between them.
    mpPainter->Exec([brush, path, self, gui, tool] {
        brush->LoadTexture(path);
        exec_in_thread(gui, [self, tool] {
            if (self)
                --self->mTexturePending[tool];
        }, false, "");
    }, "PanelControls::ApplyTexture");
}

void PanelControls::WatchTexturePaths()
{
    ToolManager* const tools = mpPainter ? mpPainter->GetBrushManager() : nullptr;
    if (!tools)
        return;
    QPointer<PanelControls> self(this);
    QThread* const gui = thread();
    for (auto const& entry : mFrames) {
        ToolId::Enum const tool = entry.first;
        auto* const brush = dynamic_cast<BrushAquarelle*>(tools->GetBrush(tool));
        if (!brush || !GetTextureList(tool))
            continue;
        // Only this panel sets the path, through the painter thread; nothing
        // has yet when the painter core is announced.
        mTexturePaths[tool] = QString::fromStdString(brush->GetTexturePath());
        // Set elsewhere later: the list follows, unless a choice made here
        // is still on its way (it is newer).
        brush->mpTexturePathParam->mOnChangeCallbacksTyped.Add(
            mpPainter->thread(), [self, gui, tool](ParameterString* parameter) {
                QString const path = QString::fromStdString(parameter->mValue);
                exec_in_thread(gui, [self, tool, path] {
                    if (!self || self->mTexturePending[tool] > 0 || self->mTexturePaths[tool] == path)
                        return;
                    self->mTexturePaths[tool] = path;
                    self->RefreshBrushTextures(tool);
                }, false, "");
            });
    }
}
