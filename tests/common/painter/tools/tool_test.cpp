#include <gtest/gtest.h>

#include "common/painter/tools/tool.h"

namespace {

TEST(Tool, NamesByIdIncludingUnknownIds)
{
    struct Row
    {
        int id;
        char const* idName;
        char const* name;
    };
    Row const rows[] = {
        {0, "NONE", "None"},
        {1, "ERASER", "Eraser"},
        {2, "TINDRA", "Tindra"},
        {3, "FILL", "Fill"},
        {4, "CORONA", "Lumora"},
        {5, "SIMPLE", "Simple"},
        {6, "PICK_COLOR", "Pick Color"},
        {7, "AQUARELLE_PAINT_WATERCOLOR", "Watercolor"},
        {8, "AQUARELLE_PAINT_ACRYLIC", "Acrylic"},
        {9, "AQUARELLE_PAINT_INK", "Ink Pen"},
        {10, "AQUARELLE_PAINT_PENCIL", "Pencil"},
        {11, "AQUARELLE_PAINT_PASTEL", "Pastel"},
        {12, "AQUARELLE_PAINT_MARKER", "Marker"},
        {13, "AQUARELLE_PAINT_AIRBRUSH", "Airbrush"},
        {14, "AQUARELLE_SMUDGE", "Smudge"},
        {15, "AQUARELLE_ERASER", "Eraser"},
        {16, "AQUARELLE_BLEND", "Blend"},
        {17, "AQUARELLE_BLOW", "Blow"},
        {18, "AQUARELLE_WET", "Water"},
        {19, "AQUARELLE_DRY", "Dry"},
        {20, "TRANSFORM", "Transform"},
        {21, "", ""},
        {-1, "", ""},
        {1000, "", ""},
    };
    for (Row const& r : rows) {
        Tool const tool{ToolId::Enum(r.id)};
        EXPECT_EQ(tool.mToolId, r.id);
        EXPECT_EQ(tool.GetIdName().toStdString(), r.idName) << r.id;
        EXPECT_EQ(tool.GetName().toStdString(), r.name) << r.id;
        EXPECT_EQ(is_aquarelle_paint_tool(ToolId::Enum(r.id)), r.id >= 7 && r.id <= 13) << r.id;
    }
}

TEST(Tool, HasNoParentAndTranslatesInItsOwnContext)
{
    Tool const tool(ToolId::FILL);
    EXPECT_EQ(tool.parent(), nullptr);
    EXPECT_STREQ(tool.metaObject()->className(), "Tool");
}

} // namespace
