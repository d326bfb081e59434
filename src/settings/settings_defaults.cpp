#include "settings/settings_defaults.h"

#include <QSize>
#include <utility>
#include <vector>

#include "common/core/paths.h"
#include "parameters/singleton.h"
#include "settings/application_info.h"

namespace {

// Tablet pressure: every listed parameter gets "wacom/checked_<name>" = "1" and
// "wacom/val_<name>" = the value given here.
constexpr std::pair<char const*, char const*> kPressureRows[] = {
    {"BrushTindraParameterIds::OPACITY", "100"},
    {"StringsParameterIds::PART_NUM", "0"},
    {"StringsParameterIds::VEL_INF", "0"},
    {"StringsParameterIds::SLOW_1", "0"},
    {"StringsParameterIds::MASS_1", "70"},
    {"StringsParameterIds::MASS_2", "70"},
    {"StringsParameterIds::DIST_Z", "100"},
    {"StringsParameterIds::RANDD", "100"},
    {"BrushSimpleParameterIds::OPACITY", "0"},
    {"BrushSimpleParameterIds::SIZE", "100"},
    {"BrushSimpleParameterIds::HARDNESS", "0"},
    {"BrushSimpleParameterIds::STEP", "0"},
    {"BrushEraserParameterIds::OPACITY", "0"},
    {"BrushEraserParameterIds::SIZE", "100"},
    {"BrushEraserParameterIds::HARDNESS", "0"},
    {"BrushEraserParameterIds::STEP", "0"},
    {"BrushAquarellePaintParameterIds::PRESSURE", "100"},
    {"BrushAquarelleEraserParameterIds::PRESSURE", "100"},
    {"BrushAquarelleSmudgeParameterIds::PRESSURE", "100"},
    {"BrushAquarelleBlendParameterIds::PRESSURE", "100"},
};

} // namespace

SettingsDefaults& SettingsDefaults::GetInstance()
{
    static SettingsDefaults instance;
    return instance;
}

SettingsDefaults::SettingsDefaults()
{
    QSize const canvas = Singleton<detail::ApplicationInfo>::GetInstance().GetDefaultCanvasSize();
    QString const pictures = get_pictures_location();

    std::pair<char const*, QString> const rows[] = {
        {"general/dpi_multiplier", "1"},
        {"general/zoom_at_cursor", "0"},
        {"general/show_new_artwork", "1"},
        {"general/jpeg_quality", "99"},
        {"general/spinbox_mouse_sensitivity", "82"},
        {"general/spinbox_tablet_sensitivity", "89"},
        {"general/languages_auto_update", "1"},

        {"mainwindow/maximized", "1"},
        {"mainwindow/fullscreen", "0"},

        {"new/canvas_width", QString::number(canvas.width())},
        {"new/canvas_height", QString::number(canvas.height())},
        {"new/dpi", "72"},
        {"new/units", "0"},
        {"new/custom_bg_color", "#ff9900"},
        {"new/background_index", "0"},
        {"new/bg_paper_filename", ":images/vellora/paper_1.png"},
        {"new/bg_paper_color", "#FFFFFF"},
        {"new/paper_texture_strength", "1.0"},
        {"new/paper_scale", "1.0"},

        {"tools/automatic_brush_selection", "1"},
        {"tools/auto_show_water", "1"},
        {"tools/lazy_mouse_strength", "1"},
        {"tools/selected_tool_id", QString::number(7)}, // the watercolour paint tool

        {"palette/tracing_size", "1"},
        {"palette/mixmode_sensitivity", QString::number(31)},
        {"palette/button_color_order", "0"},
        {"palette/button_rgb_hsl", "0"},
        {"palette/radio_button_mode", "0"},
        {"palette/splitter_size_0", "0"},
        {"palette/splitter_size_1", "0"},
        {"palette/picture_file_path", pictures},
        {"palette/adjust_color_sensitivity", "5"},

        {"safe_boundary/size_percent", "10"},
        {"safe_boundary/visible", "1"},
        {"safe_boundary/color", "#666666"},
        {"safe_boundary/opacity", "20"},

        {"leap/enabled", "1"},
        {"leap/mouse_press", "0"},

        {"wacom/use_pressure", "1"},

        // The pen's own position: the canvas and the preferences read this one.
        {"tablet/high_precision", "1"},

        {"dialog_info/show_dialog_id_0", "1"},
        {"shortcut/filename", "active"},
        {"fluid/bg_paper_filename", ":images/vellora/paper_1.png"},
        {"fluid/bg_paper_color", "#FFFFFF"},
        {"fluid/paper_texture_strength", "1.0"},
        {"fluid/paper_scale", "1.0"},
        {"animation/memory", "104857600"},
        {"guidelines/horizontal", "3"},
        {"guidelines/vertical", "3"},
        {"final_render/ext", "name.#.format"},
        {"final_render/filename", "anim"},
        {"final_render/format", "png"},
        {"final_render/iterations", "5000"},
        {"final_render/padding", "5"},
        {"final_render/path", pictures + "/anim"},
        {"final_render/tmp_dir", "temp-lumora-c86f16ad3"},
    };

    for (auto const& row : rows)
        mDefaults.emplace(row.first, row.second.toStdString());
    for (auto const& row : kPressureRows) {
        mDefaults.emplace(std::string("wacom/checked_") + row.first, "1");
        mDefaults.emplace(std::string("wacom/val_") + row.first, row.second);
    }
}

QString SettingsDefaults::GetDefault(QString const& groupPath, QString const& key) const
{
    auto const found = mDefaults.find((groupPath + "/" + key).toStdString());
    return found == mDefaults.end() ? QString() : QString::fromStdString(found->second);
}
