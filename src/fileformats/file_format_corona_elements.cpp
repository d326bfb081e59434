// The text of the Corona artwork document: writing "artwork.xml" and the
// reading steps that take its elements over.
#include "fileformats/file_format_corona.h"

#include "animation/render/render_parameters.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "animation/animation_manager.h"
#include "common/core/color_qt.h"
#include "common/core/text_utils.h"
#include "common/core/xml_document.h"
#include "common/painter/images/image.h"
#include "common/painter/images/image_one_frame.h"
#include "common/painter/images/palette.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/painter_interface.h"
#include "common/painter/viewport/viewport.h"
#include "fileformats/artwork_layer_creator.h"
#include "fileformats/palette_element.h"
#include "parameters/parameter_bool.h"
#include "parameters/parameter_color.h"
#include "parameters/parameter_coord.h"
#include "parameters/parameter_enum.h"
#include "parameters/parameter_number.h"
#include "settings/application_info.h"
#include "settings/settings.h"

namespace {

using CoronaDocumentFieldId = CoronaFieldsParameterIds::Enum;

QString corona_number(float value) { return QString::number(double(value), 'g', 6); }

QString corona_attribute(char const* name, QString const& value) { return QString(" %1='%2'").arg(name, value); }

QString corona_int(char const* name, int value) { return corona_attribute(name, QString::number(value)); }

QString corona_real(char const* name, float value) { return corona_attribute(name, corona_number(value)); }

QString corona_flag(char const* name, bool value) { return corona_attribute(name, value ? "1" : "0"); }

// A real attribute; fallback when missing, not a number or not finite.
float corona_float_of(QDomElement const& element, char const* name, float fallback)
{
    float const value = string_to_float(element.attribute(name), fallback);
    return std::isfinite(value) ? value : fallback;
}

// The enumeration words, value 0 first.
QStringList const& tint_direction_words()
{
    static QStringList const words{"UP", "DOWN", "LEFT", "RIGHT"};
    return words;
}

QStringList const& variations_type_words()
{
    static QStringList const words{"RANDOM", "UNIFORM"};
    return words;
}

QStringList const& wave_type_words()
{
    static QStringList const words{"NONE", "CIRCLE1", "SQUARE", "VERTICAL", "HORIZONTAL"};
    return words;
}

QString corona_word_of(QStringList const& words, int value)
{
    return value >= 0 && value < words.size() ? words[value] : words[0];
}

// Exact words; 0 for anything else.
int corona_value_of(QStringList const& words, QString const& word)
{
    int const index = words.indexOf(word);
    return index < 0 ? 0 : index;
}

struct KeyframeWord
{
    char const* word;
    CoronaDocumentFieldId id;
};

KeyframeWord const kKeyframeWords[] = {
    {"POS", CoronaFieldsParameterIds::FIELD_POS},
    {"MASS", CoronaFieldsParameterIds::FIELD_MASS},
    {"DIST_Z", CoronaFieldsParameterIds::FIELD_DIST_Z},
    {"DIST_LENGTH", CoronaFieldsParameterIds::FIELD_DIST_LENGTH},
};

QString keyframe_word_of(int id)
{
    for (KeyframeWord const& k : kKeyframeWords)
        if (int(k.id) == id)
            return k.word;
    return "POS";
}

CoronaDocumentFieldId keyframe_id_of(QString const& word)
{
    for (KeyframeWord const& k : kKeyframeWords)
        if (word == k.word)
            return k.id;
    return CoronaFieldsParameterIds::FIELD_POS;
}

// The slot order as it stands when it is a permutation of the slots, else
// slot i for position i.
std::vector<int> corona_slot_order(CoronaFields const& fields)
{
    std::vector<int> order(CoronaFields::FIELD_COUNT);
    std::vector<bool> seen(CoronaFields::FIELD_COUNT, false);
    bool permutation = true;
    for (int i = 0; i < CoronaFields::FIELD_COUNT; ++i) {
        int const slot = fields.mpFieldOrder[i];
        if (slot < 0 || slot >= CoronaFields::FIELD_COUNT || seen[std::size_t(slot)]) {
            permutation = false;
            break;
        }
        seen[std::size_t(slot)] = true;
        order[std::size_t(i)] = slot;
    }
    if (!permutation)
        for (int i = 0; i < CoronaFields::FIELD_COUNT; ++i)
            order[std::size_t(i)] = i;
    return order;
}

void write_keyframes(QString& text, CoronaField const& field)
{
    AnimationManager* const animation = AnimationManager::GetInstance();
    bool any = false;
    field.mpParameters->ForEachParameter([&](CoronaDocumentFieldId, Parameter* p) { any = any || !animation->CopyKeyframes(p).isEmpty(); });
    if (!any)
        return;
    text += "\t\t\t\t\t<keyframes>\n";
    field.mpParameters->ForEachParameter([&](CoronaDocumentFieldId id, Parameter* p) {
        text += "\t\t\t\t\t\t<param" + corona_attribute("id", keyframe_word_of(int(id))) + ">\n";
        AnimationManager::KeyframeMap const keys = animation->CopyKeyframes(p);
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            if (!it.value())
                continue;
            text += "\t\t\t\t\t\t\t<keyframe" + corona_int("id", it.key()) + ">\n\t\t\t\t\t\t\t\t<values>\n";
            for (float v : it.value()->mValues)
                text += "\t\t\t\t\t\t\t\t\t<val>" + corona_number(v) + "</val>\n";
            text += "\t\t\t\t\t\t\t\t</values>\n\t\t\t\t\t\t\t</keyframe>\n";
        }
        text += "\t\t\t\t\t\t</param>\n";
    });
    text += "\t\t\t\t\t</keyframes>\n";
}

void write_fields(QString& text, CoronaFields const& fields, Palette* palette)
{
    CoronaFields::SetParameters const& set = *fields.mpParameters;
    CoronaFields::BrushParameters const& brush = *fields.mpBrushParameters;
    using F = CoronaFieldsParameterIds::Enum;
    using B = CoronaBrushParameterIds::Enum;
    auto paletteValue = [palette](PaletteParameterIds::Enum id) {
        return palette ? palette->mParameters.GetFloat(id)->mValue : 0.0f;
    };
    text += "\t\t\t<fields" + corona_int("count", fields.mCount) + corona_real("opacity", set.GetFloat(F::OPACITY)->mValue)
            + corona_int("target_iterations", set.GetInt(F::TARGET_ITERATIONS)->mValue)
            + corona_flag("do_tint", set.GetBool(F::DO_TINT)->mValue)
            + corona_flag("do_glow", set.GetBool(F::DO_GLOW)->mValue)
            + corona_real("tint_strength", set.GetFloat(F::TINT_STRENGTH)->mValue)
            + corona_attribute("tint_color", color_to_qcolor(set.GetColor(F::TINT_COLOR)->mValue).name())
            + corona_attribute("tint_direction",
                               corona_word_of(tint_direction_words(), set.GetEnum(F::TINT_DIRECTION)->mValue))
            + corona_real("glow_strength", set.GetFloat(F::GLOW_STRENGTH)->mValue)
            + corona_real("glow_radius", set.GetFloat(F::GLOW_RADIUS)->mValue) + corona_int("seed", fields.mSeed)
            + corona_real("grad_coeff1", paletteValue(PaletteParameterIds::GRADIENT_EXP_COEFF1))
            + corona_real("grad_coeff2", paletteValue(PaletteParameterIds::GRADIENT_EXP_COEFF2))
            + corona_real("grad_norm_max", paletteValue(PaletteParameterIds::GRADIENT_NORM_MAX))
            + corona_attribute("variations_type",
                               corona_word_of(variations_type_words(), brush.GetEnum(B::VARIATIONS_TYPE)->mValue))
            + corona_int("variations_number", brush.GetInt(B::VARIATIONS_NUMBER)->mValue)
            + corona_real("variations_scale", brush.GetFloat(B::VARIATIONS_SCALE)->mValue)
            + corona_attribute("wave_type", corona_word_of(wave_type_words(), brush.GetEnum(B::WAVE_TYPE)->mValue))
            + corona_real("wave_length", brush.GetFloat(B::WAVE_LENGTH)->mValue)
            + corona_real("wave_amplitude", brush.GetFloat(B::WAVE_AMPLITUDE)->mValue) + ">\n";
    for (int slot : corona_slot_order(fields)) {
        CoronaField const& field = fields.mpFields[slot];
        CoronaField::FieldParameters const& p = *field.mpParameters;
        Coord2d<float> const pos = p.GetCoord2f(F::FIELD_POS)->mValue;
        text += "\t\t\t\t<field" + corona_real("x", pos.x) + corona_real("y", pos.y)
                + corona_real("mass", p.GetFloat(F::FIELD_MASS)->mValue)
                + corona_real("dist_z", p.GetFloat(F::FIELD_DIST_Z)->mValue)
                + corona_real("dist_leng", p.GetFloat(F::FIELD_DIST_LENGTH)->mValue) + ">\n";
        write_keyframes(text, field);
        text += "\t\t\t\t</field>\n";
    }
    text += "\t\t\t</fields>\n";
}

void write_paint_params(QString& text, PaletteSettings const& settings, Palette* palette)
{
    PaletteElement element;
    element.mUseGradient = settings.mUseGradient;
    element.mGradient = settings.mGradient;
    // The record keeps no basic colour; its middle shade carries the hue.
    if (settings.mGradient.mColors.size() > 4)
        element.mBasicColor = settings.mGradient.mColors[4];
    element.mTargetColor =
        palette ? palette->mParameters.GetEnum(PaletteParameterIds::GRADIENT_TARGET_COLOR)->mValue : 0;
    text += "\t\t\t<paint_params>\n";
    text += element.Lines(4, PaletteElement::Form::CORONA);
    text += "\t\t\t</paint_params>\n";
}

QString const kFinalRenderGroup = "final_render";

// The user's own places a render may go to.
bool corona_in_user_area(QString const& path, QString const& artworkFolder)
{
    QStringList areas{QDir::homePath()};
    if (!artworkFolder.isEmpty())
        areas << artworkFolder;
    for (auto location : {QStandardPaths::PicturesLocation, QStandardPaths::MoviesLocation,
                          QStandardPaths::DocumentsLocation, QStandardPaths::DesktopLocation,
                          QStandardPaths::DownloadLocation})
        areas << QStandardPaths::writableLocation(location);
    for (QString area : areas) {
        area = QDir::cleanPath(area);
        if (area.isEmpty() || area == "/")
            continue;
        if (path == area)
            return true;
        // Not into hidden folders, where programs keep their settings.
        if (path.startsWith(area + "/"))
            return !path.mid(area.size() + 1).split('/').filter(QRegularExpression("^\\.")).size();
    }
    return false;
}

bool corona_has_control_characters(QString const& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// A text setting: missing takes the default; a value the check refuses
// leaves the setting as it was.
void store_text(QDomElement const& e, char const* attribute, char const* key, QString const& fallback,
                std::function<bool(QString const&)> const& acceptable, Settings& settings)
{
    QString const value = e.hasAttribute(attribute) ? xml_unescape(e.attribute(attribute)) : fallback;
    if (acceptable(value))
        settings.setValue(key, value);
}

// An integer setting: missing or not a number takes the default; a number
// outside lo .. hi leaves the setting as it was.
void store_int(QDomElement const& e, char const* attribute, char const* key, int fallback, int lo, int hi,
               Settings& settings)
{
    int const value = string_to_int(e.attribute(attribute), fallback);
    if (value >= lo && value <= hi)
        settings.setValue(key, value);
}

void store_bool(QDomElement const& e, char const* attribute, char const* key, bool fallback, Settings& settings)
{
    settings.setValue(key, string_to_bool(e.attribute(attribute), fallback));
}

std::function<bool(QString const&)> matching(QString const& pattern)
{
    QRegularExpression const expression("\\A(?:" + pattern + ")\\z");
    return [expression](QString const& value) {
        return expression.match(value).hasMatch() && !value.contains("..");
    };
}

} // namespace

QByteArray FileFormatCorona::ArtworkXml(QString const& folder) const
{
    Canvas* const canvas = mpPainter ? mpPainter->GetCanvas() : nullptr;
    LayerManager* const manager = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    if (!canvas || !manager || !canvas->GetImage())
        throw std::runtime_error("There is no artwork.");
    Image const* const canvasImage = canvas->GetImage();
    Palette* const palette = mpPainter->GetPalette();
    ImageOneFrame* const frame = mpPainter->GetImageOneFrame();
    Viewport* const viewport = mpPainter->GetViewport();
    AnimationManager* const animation = AnimationManager::GetInstance();
    QString const version = QString::number(ApplicationInfoBase::GetVersionNumber());

    int vertical = 3, horizontal = 3;
    {
        Settings settings;
        settings.BeginGroup("guidelines");
        vertical = settings.GetValue("vertical", 3).toInt();
        horizontal = settings.GetValue("horizontal", 3).toInt();
        settings.endGroup();
    }
    ColorA8 const background = manager->GetBackgroundColor();
    // With its alpha, so that a see-through background comes back as it was.
    QString const backgroundText = background.a == 0 ? QString() : color_to_qcolor(background).name(QColor::HexArgb);

    QString text;
    text += "<?xml version='1.0' encoding='UTF-8'?>\n";
    text += "<corona_artwork" + corona_attribute("version", version) + ">\n";
    text += "\t<canvas" + corona_int("width", canvasImage->mFullWidth) + corona_int("height", canvasImage->mFullHeight)
            + corona_int("units", int(canvas->mUnits)) + corona_real("sampling", canvas->mSampleFactor)
            + corona_attribute("bg_color", backgroundText)
            + corona_flag("snap_to_grid", viewport && viewport->mShowGuides.load())
            + corona_int("grid_horizontal", horizontal) + corona_int("grid_vertical", vertical) + "/>\n";
    text += "\t<layers>\n";
    int const count = manager->GetLayersCount();
    for (int position = 0; position < count; ++position) {
        Layer* const layer = manager->GetLayerAt(position);
        if (!layer)
            continue;
        LayerType::Enum const type = layer->GetType();
        QString const common = corona_real("opacity", layer->GetOpacity()) + corona_flag("visibility", layer->IsVisible())
                               + corona_attribute("blending_mode", QString::fromStdString(
                                                                       ColorMixMode::ToString(layer->GetBlendingMode())));
        QString const name = corona_attribute("name", xml_escape(QString::fromStdString(layer->GetName())));
        // The picture entry's number: every layer counts, described or not.
        QString const file = corona_attribute("filename", QString("layer%1.png").arg(position));
        if (type == LayerType::BITMAP) {
            auto* const bitmap = dynamic_cast<LayerBitmap*>(layer);
            int const w = bitmap && bitmap->mpImage ? bitmap->mpImage->mWidth : 0;
            int const h = bitmap && bitmap->mpImage ? bitmap->mpImage->mHeight : 0;
            text += "\t\t<layer" + corona_attribute("corona_version", version) + " type='BITMAP'" + corona_int("width", w)
                    + corona_int("height", h) + common + file + name + "/>\n";
            continue;
        }
        auto* const corona = dynamic_cast<LayerCorona*>(layer);
        if (type != LayerType::CORONA || !corona || !corona->mpCoronaFields)
            continue;
        text += "\t\t<layer" + corona_attribute("corona_version", version) + " type='CORONA'" + common + name
                + corona_flag("tiling", frame && frame->mTiling) + file + ">\n";
        write_fields(text, *corona->mpCoronaFields, palette);
        write_paint_params(text, corona->mpCoronaFields->mPaletteSettings, palette);
        text += "\t\t</layer>\n";
    }
    text += "\t</layers>\n";
    text += "\t<timeline" + corona_int("currentFrame", animation->mCurrentFrame) + corona_int("totalMin", animation->mTotalMin)
            + corona_int("totalMax", animation->mTotalMax) + corona_int("min", animation->mMinFrame)
            + corona_int("max", animation->mMaxFrame) + corona_real("tight", animation->mTight) + "/>\n";

    Settings settings;
    settings.BeginGroup(kFinalRenderGroup);
    auto textOf = [&settings](char const* key, char const* fallback) {
        return xml_escape(settings.GetValue(key, fallback).toString());
    };
    auto intOf = [&settings](char const* key, int fallback) { return settings.GetValue(key, fallback).toInt(); };
    auto boolOf = [&settings](char const* key, bool fallback) { return settings.GetValue(key, fallback).toBool(); };
    QString path = settings.GetValue("path", "").toString();
    bool relative = false;
    if (!folder.isEmpty() && (path == folder || path.startsWith(folder + "/"))) {
        path = path.mid(std::min(path.size(), folder.size() + 1));
        relative = true;
    }
    text += "\t<final_render" + corona_flag("is_relative_path", relative) + corona_attribute("path", xml_escape(path))
            + corona_flag("basic", boolOf("basic", true)) + corona_int("bitrate", intOf("bitrate", 8))
            + corona_int("bitrate_max", intOf("bitrate_max", 8))
            + corona_attribute("cb_bitrate_string", textOf("cb_bitrate_string", ""))
            + corona_attribute("codec", textOf("codec", "libx264"))
            + corona_attribute("codec_string", textOf("codec_string", "H.264"))
            + corona_real("crf", settings.GetValue("crf", 23.0f).toFloat())
            + corona_attribute("ext", textOf("ext", "name.#.format"))
            + corona_attribute("filename", textOf("filename", "anim"))
            + corona_attribute("format", textOf("format", "png")) + corona_attribute("fps", textOf("fps", "25"))
            + corona_int("iterations", intOf("iterations", 5000)) + corona_int("padding", intOf("padding", 5))
            + corona_attribute("type", textOf("type", "image")) + corona_flag("two_pass", boolOf("two-pass", false))
            + corona_attribute("bitrate_type", textOf("bitrate_type", "VBR"))
            + corona_attribute("level_h264", textOf("level_h264", "4.2"))
            + corona_attribute("profile_h264", textOf("profile_h264", "high"))
            + corona_flag("force_keyframes", boolOf("force_keyframes", false))
            + corona_int("keyframes", intOf("keyframes", 50)) + corona_flag("lossless", boolOf("lossless", false))
            + "/>\n";
    settings.endGroup();
    text += "</corona_artwork>\n";
    return text.toUtf8();
}

namespace {

bool corona_parse(QString const& path, QDomDocument& document)
{
    QByteArray xml;
    if (!FileFormat::ReadEntry(path, "artwork.xml", xml))
        return false;
    return read_xml_document(FileFormat::XmlText(xml), document);
}

QString corona_folder_of(QString const& path)
{
    return QFileInfo(path).absoluteDir().canonicalPath();
}

} // namespace

bool FileFormatCorona::ReadDocument(QString const& path, QDomDocument& document) const
{
    if (!mHeldPath.isEmpty() && path == mHeldPath) {
        document = mHeldDocument;
        return true;
    }
    return corona_parse(path, document);
}

bool FileFormatCorona::LoadTimeline(QString const& path)
{
    QDomDocument document;
    if (!ReadDocument(path, document))
        return false;
    ApplyTimeline(document.documentElement());
    return true;
}

void FileFormatCorona::ApplyTimeline(QDomElement const& root)
{
    QDomElement const timeline = root.firstChildElement("timeline");
    auto frameOf = [&timeline](char const* name, QString const& fallback) {
        QString const text = timeline.hasAttribute(name) ? timeline.attribute(name) : fallback;
        bool ok = false;
        int const value = text.toInt(&ok, 10);
        return std::clamp(ok ? value : 0, -kMaxFrame, kMaxFrame);
    };
    AnimationManager* const animation = AnimationManager::GetInstance();
    int const totalMin = frameOf("totalMin", "1");
    int const totalMax = std::max(totalMin, frameOf("totalMax", "200"));
    int const min = std::clamp(frameOf("min", "1"), totalMin, totalMax);
    int const max = std::clamp(frameOf("max", "100"), min, totalMax);
    // A missing current frame follows the first frame as the document gives it.
    int const current = std::clamp(frameOf("currentFrame", QString::number(frameOf("min", "1"))), totalMin, totalMax);
    // The timeline, the navigator and the field editor follow the frames
    // through their listeners.
    animation->mTotalMin = totalMin;
    animation->mTotalMinCallbacks.Process("", totalMin);
    animation->mTotalMax = totalMax;
    animation->mTotalMaxCallbacks.Process("", totalMax);
    animation->mMinFrame = min;
    animation->mMinFrameCallbacks.Process("", min);
    animation->mMaxFrame = max;
    animation->mMaxFrameCallbacks.Process("", max);
    if (current != animation->mCurrentFrame) {
        animation->mCurrentFrame = current;
        animation->mCurrentFrameCallbacks.Process("", current);
    }
}

bool FileFormatCorona::LoadFinalRender(QString const& path)
{
    QDomDocument document;
    if (!ReadDocument(path, document))
        return false;
    QDomElement const element = document.documentElement().firstChildElement("final_render");
    if (element.isNull())
        return false;
    Settings settings;
    settings.BeginGroup(kFinalRenderGroup);
    ApplyFinalRender(element, corona_folder_of(path), settings);
    settings.endGroup();
    return true;
}

void FileFormatCorona::ApplyFinalRender(QDomElement const& e, QString const& folder, Settings& settings)
{
    bool const relative = string_to_bool(e.attribute("is_relative_path"), true);
    QString const given = xml_unescape(e.attribute("path"));
    QString path = relative && !folder.isEmpty() ? QDir(folder).filePath(given) : given;
    // Without a path attribute the document names no render folder.
    if (e.hasAttribute("path") && !path.isEmpty() && !corona_has_control_characters(path)) {
        path = QDir::cleanPath(path);
        if (QDir::isAbsolutePath(path) && corona_in_user_area(path, folder)) {
            settings.setValue("path", path);
            settings.setValue("path_change_accepted", true);
        }
    }

    // Labels for the dialog: letters, digits, blanks and a few signs.
    auto const label = matching("[\\w .,+()/:%-]{0,64}");
    store_bool(e, "basic", "basic", true, settings);
    store_int(e, "bitrate", "bitrate", 8, 1, 1000, settings);
    store_int(e, "bitrate_max", "bitrate_max", 8, 1, 1000, settings);
    store_text(e, "cb_bitrate_string", "cb_bitrate_string", "", label, settings);
    // An encoder name is one word; none starts with a dash.
    // The render settings' own checks, the ones a render applies again.
    auto const accepted = [](char const* key) {
        return [key](QString const& text) { return RenderParameters::Accepts(key, text); };
    };
    store_text(e, "codec", "codec", "libx264", accepted("codec"), settings);
    store_text(e, "codec_string", "codec_string", "H.264", label, settings);
    bool converts = false;
    float const crf = e.hasAttribute("crf") ? e.attribute("crf").toFloat(&converts) : 23.0f;
    float const quality = e.hasAttribute("crf") && !converts ? 23.0f : crf;
    if (RenderParameters::Accepts("crf", QString::number(quality)))
        settings.setValue("crf", quality);
    // File name parts: no folder separators, nothing that leaves the folder.
    store_text(e, "ext", "ext", "name.#.format", accepted("ext"), settings);
    store_text(e, "filename", "filename", "anim", accepted("filename"), settings);
    store_text(e, "format", "format", "png", accepted("format"), settings);
    store_text(e, "fps", "fps", "25", accepted("fps"), settings);
    store_int(e, "iterations", "iterations", 5000, 1, 999999, settings);
    store_int(e, "padding", "padding", 5, 1, 10, settings);
    store_text(e, "type", "type", "image", accepted("type"), settings);
    store_bool(e, "two_pass", "two-pass", true, settings);
    store_text(e, "bitrate_type", "bitrate_type", "VBR", accepted("bitrate_type"), settings);
    store_text(e, "level_h264", "level_h264", "4.2", accepted("level_h264"), settings);
    store_text(e, "profile_h264", "profile_h264", "high", accepted("profile_h264"), settings);
    store_bool(e, "force_keyframes", "force_keyframes", false, settings);
    store_int(e, "keyframes", "keyframes", 50, 1, 1000, settings);
    store_bool(e, "lossless", "lossless", false, settings);
}

bool FileFormatCorona::SetupLayers(QString const& path)
{
    Canvas* const canvas = mpPainter ? mpPainter->GetCanvas() : nullptr;
    LayerManager* const manager = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    if (!canvas || !manager || !canvas->GetImage())
        throw std::runtime_error("There is no artwork.");
    mLoaded.clear();
    QDomDocument document;
    if (!ReadDocument(path, document))
        return false;
    QDomElement const root = document.documentElement();
    QDomElement const canvasElement = root.firstChildElement("canvas");
    if (canvasElement.isNull())
        return false;

    QString const background = canvasElement.attribute("bg_color");
    QColor colour(0, 0, 0, 0);
    if (!background.isEmpty()) {
        colour.setNamedColor(background);
        if (!colour.isValid())
            colour = QColor(0, 0, 0);
    }
    manager->SetBackgroundColor(qcolor_to_color(colour));

    // Working sizes of full / s: a factor below 1 would reach past the pictures.
    float s = string_to_float(canvasElement.attribute("sampling"), 1.0f);
    if (!std::isfinite(s) || s < 1.0f)
        s = 1.0f;

    if (canvasElement.hasAttribute("snap_to_grid") && canvasElement.hasAttribute("grid_horizontal")
        && canvasElement.hasAttribute("grid_vertical")) {
        bool const snap = string_to_bool(canvasElement.attribute("snap_to_grid"), false);
        if (Viewport* const viewport = mpPainter->GetViewport())
            viewport->mShowGuides = snap;
        Settings settings;
        settings.BeginGroup("guidelines");
        // Guides divide the canvas: no negative count, and not thousands.
        settings.setValue("horizontal",
                          std::clamp(string_to_int(canvasElement.attribute("grid_horizontal"), 3), 0, kMaxGuides));
        settings.setValue("vertical",
                          std::clamp(string_to_int(canvasElement.attribute("grid_vertical"), 3), 0, kMaxGuides));
        settings.endGroup();
    }

    QDomElement const timeline = root.firstChildElement("timeline");
    if (!timeline.isNull()) {
        bool ok = false;
        float const tight = timeline.attribute("tight", "0.45").toFloat(&ok);
        float const value = ok ? tight : 0.0f;
        if (std::isfinite(value))
            AnimationManager::GetInstance()->mTight = value;
    }

    QDomElement const layers = root.firstChildElement("layers");
    if (layers.isNull())
        return false;
    int described = 0;
    for (QDomElement e = layers.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        ++described;
    if (described > ArtworkLimits::kMaxLayers)
        return false;

    Image const* const canvasImage = canvas->GetImage();
    float const inverse = 1.0f / s;
    int const first = manager->GetLayersCount();
    int const active = string_to_int(layers.attribute("active_pos"), 0);
    int savedPosition = -1;
    Layer* activeLayer = nullptr;
    static QRegularExpression const pictureName("\\Alayer(\\d+)\\.png\\z");
    for (QDomElement element = layers.firstChildElement(); !element.isNull(); element = element.nextSiblingElement()) {
        QString const type = element.attribute("type");
        bool const isBitmap = type.compare("bitmap", Qt::CaseInsensitive) == 0;
        bool const isCorona = !isBitmap && type.compare("corona", Qt::CaseInsensitive) == 0;
        if (!isBitmap && !isCorona)
            continue;
        // Where the layer was saved: its picture's number, or the place after
        // the layer before when the document does not say.
        QRegularExpressionMatch const named = pictureName.match(element.attribute("filename"));
        bool fits = false;
        int const number = named.hasMatch() ? named.captured(1).toInt(&fits, 10) : -1;
        savedPosition = fits && number >= 0 ? number : savedPosition + 1;

        if (isBitmap) {
            int const width = string_to_int(element.attribute("width"), canvas->GetWidth());
            int const height = string_to_int(element.attribute("height"), canvas->GetHeight());
            if (width <= 0 || height <= 0 || width != canvasImage->mFullWidth || height != canvasImage->mFullHeight)
                throw std::runtime_error("Invalid layer dimensions");
        }
        LayerType::Enum const kind = isBitmap ? LayerType::BITMAP : LayerType::CORONA;
        Layer* layer = nullptr;
        if (mpLayers)
            layer = mpLayers->CreateNewLayer(kind, manager->GetLayersCount(), true);
        else
            layer = isBitmap ? static_cast<Layer*>(manager->AddNewLayerBitmap(ColorA8(0, 0, 0, 0)))
                             : static_cast<Layer*>(manager->AddNewLayerCorona());
        auto* const bitmap = dynamic_cast<LayerBitmap*>(layer);
        if (!bitmap)
            continue;
        if (isCorona) {
            auto* const corona = dynamic_cast<LayerCorona*>(layer);
            if (!corona || !corona->mpCoronaFields)
                continue;
            SetupCoronaLayer(corona->mpCoronaFields.get(), element);
            if (Image* const image = corona->mpImage) {
                image->mScale = s;
                image->mWidth = int(float(image->mFullWidth) * inverse);
                image->mHeight = int(float(image->mFullHeight) * inverse);
            }
            corona->mIterations = 0;
        }
        if (mLoaded.count(savedPosition) == 0)
            mLoaded[savedPosition] = bitmap;
        if (savedPosition == active && !activeLayer)
            activeLayer = layer;

        layer->GetParameters().GetFloat(LayerParameterIds::OPACITY)->SetOutputValue(
            corona_float_of(element, "opacity", 1.0f));
        layer->SetVisible(string_to_bool(element.attribute("visibility"), true));
        layer->SetBlendingMode(ColorMixMode::FromString(element.attribute("blending_mode").toUtf8().toStdString()));
        layer->SetName(xml_unescape(element.attribute("name")).toUtf8().toStdString());
        manager->UpdateLayer(layer);
    }
    // The saved current layer when this load made it, else the first layer of this load.
    int const count = manager->GetLayersCount();
    int selected = activeLayer ? manager->GetLayerPosition(activeLayer->GetId()) : -1;
    if (selected < 0 && count > first)
        selected = first;
    if (selected >= 0 && selected < count)
        manager->SelectLayerAt(selected, true);
    return true;
}

bool FileFormatCorona::SetupCoronaLayer(CoronaFields* fields, QDomElement const& element)
{
    if (element.isNull() || !fields)
        return true;
    if (ImageOneFrame* const frame = mpPainter ? mpPainter->GetImageOneFrame() : nullptr)
        frame->mTiling = string_to_bool(element.attribute("tiling"), false);

    using F = CoronaFieldsParameterIds::Enum;
    using B = CoronaBrushParameterIds::Enum;
    QDomElement const f = element.firstChildElement("fields");
    CoronaFields::SetParameters& set = *fields->mpParameters;
    CoronaFields::BrushParameters& brush = *fields->mpBrushParameters;
    auto const setInt = [&f](ParameterInt* p, char const* name, int fallback) {
        p->SetOutputValue(string_to_int(f.attribute(name), fallback));
    };
    auto const setFloat = [&f](ParameterFloat* p, char const* name, float fallback) {
        p->SetOutputValue(corona_float_of(f, name, fallback));
    };
    auto const setBool = [](ParameterBool* p, bool value) {
        p->mValue = value;
        p->OnChange();
    };
    auto const setEnum = [&f](ParameterEnum* p, char const* name, QStringList const& words) {
        p->mValue = corona_value_of(words, f.attribute(name));
        p->OnChange();
    };
    setInt(set.GetInt(F::COUNT), "count", 0);
    setFloat(set.GetFloat(F::OPACITY), "opacity", 0.0f);
    setInt(set.GetInt(F::TARGET_ITERATIONS), "target_iterations", 0);
    setBool(set.GetBool(F::TARGET_ITERATIONS_OVERRIDE), false);
    // These two are integers in the file: "true" is no number and reads as off.
    setBool(set.GetBool(F::DO_TINT), string_to_int(f.attribute("do_tint"), 0) != 0);
    setBool(set.GetBool(F::DO_GLOW), string_to_int(f.attribute("do_glow"), 0) != 0);
    setFloat(set.GetFloat(F::TINT_STRENGTH), "tint_strength", 0.0f);
    setFloat(set.GetFloat(F::GLOW_STRENGTH), "glow_strength", 0.0f);
    setFloat(set.GetFloat(F::GLOW_RADIUS), "glow_radius", 1.0f);
    setEnum(set.GetEnum(F::TINT_DIRECTION), "tint_direction", tint_direction_words());
    {
        QColor tint(f.attribute("tint_color", "#000000"));
        if (!tint.isValid())
            tint = QColor(0, 0, 0);
        ParameterColor* const p = set.GetColor(F::TINT_COLOR);
        p->mValue = qcolor_to_color(tint);
        p->OnChange();
    }
    fields->mSeed = string_to_int(f.attribute("seed"), 0);
    if (Palette* const palette = mpPainter ? mpPainter->GetPalette() : nullptr) {
        auto const setPalette = [&](PaletteParameterIds::Enum id, char const* name) {
            palette->mParameters.GetFloat(id)->SetOutputValue(corona_float_of(f, name, 0.0f));
        };
        setPalette(PaletteParameterIds::GRADIENT_EXP_COEFF1, "grad_coeff1");
        setPalette(PaletteParameterIds::GRADIENT_EXP_COEFF2, "grad_coeff2");
        setPalette(PaletteParameterIds::GRADIENT_NORM_MAX, "grad_norm_max");
    }
    setEnum(brush.GetEnum(B::VARIATIONS_TYPE), "variations_type", variations_type_words());
    setInt(brush.GetInt(B::VARIATIONS_NUMBER), "variations_number", 50);
    setFloat(brush.GetFloat(B::VARIATIONS_SCALE), "variations_scale", 1.0f);
    setEnum(brush.GetEnum(B::WAVE_TYPE), "wave_type", wave_type_words());
    setFloat(brush.GetFloat(B::WAVE_LENGTH), "wave_length", 0.05f);
    setFloat(brush.GetFloat(B::WAVE_AMPLITUDE), "wave_amplitude", 0.2f);

    AnimationManager* const animation = AnimationManager::GetInstance();
    std::vector<int> const order = corona_slot_order(*fields);
    int i = 0;
    // Twelve slots; further children are ignored.
    for (QDomElement child = f.firstChildElement(); !child.isNull() && i < CoronaFields::FIELD_COUNT;
         child = child.nextSiblingElement(), ++i) {
        CoronaField& field = fields->mpFields[order[std::size_t(i)]];
        CoronaField::FieldParameters& p = *field.mpParameters;
        float const y = corona_float_of(child, "y", 0.0f);
        float const x = corona_float_of(child, "x", 0.0f);
        ParameterCoord2f* const pos = p.GetCoord2f(F::FIELD_POS);
        pos->mValue = Coord2d<float>(x, y);
        pos->OnChange();
        p.GetFloat(F::FIELD_MASS)->SetOutputValue(corona_float_of(child, "mass", 0.0f));
        p.GetFloat(F::FIELD_DIST_Z)->SetOutputValue(corona_float_of(child, "dist_z", 0.0f));
        p.GetFloat(F::FIELD_DIST_LENGTH)->SetOutputValue(corona_float_of(child, "dist_leng", 0.0f));

        QDomElement const keyframes = child.firstChildElement("keyframes");
        for (QDomElement param = keyframes.firstChildElement(); !param.isNull(); param = param.nextSiblingElement()) {
            CoronaDocumentFieldId const id = keyframe_id_of(param.attribute("id"));
            Parameter* const parameter = p.GetParameter(id);
            if (!parameter)
                continue;
            // A position has two values, the others one.
            std::size_t const needed = id == CoronaFieldsParameterIds::FIELD_POS ? 2 : 1;
            for (QDomElement key = param.firstChildElement(); !key.isNull(); key = key.nextSiblingElement()) {
                QDomElement const values = key.firstChildElement("values");
                if (values.isNull())
                    continue;
                std::vector<float> numbers;
                for (QDomElement v = values.firstChildElement(); !v.isNull() && numbers.size() <= needed;
                     v = v.nextSiblingElement()) {
                    float const n = v.text().toFloat();
                    numbers.push_back(std::isfinite(n) ? n : 0.0f);
                }
                if (numbers.size() != needed)
                    continue;
                bool ok = false;
                int const frame = key.attribute("id").toInt(&ok, 10);
                animation->SetKeyframe(parameter, Keyframe(ok ? std::clamp(frame, -kMaxFrame, kMaxFrame) : 0, numbers),
                                       true);
            }
        }
    }
    fields->UpdateTargetVars();

    PaletteElement const palette =
        PaletteElement::Read(GetRequiredChild(element, "paint_params"), PaletteElement::Form::CORONA);
    fields->mPaletteSettings.Set(palette.mGradient, palette.mBasicColor, palette.mUseGradient, palette.mTargetColor);
    fields->mPaletteSettings.ApplyToPainter(mpPainter);
    return true;
}
