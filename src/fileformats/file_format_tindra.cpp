#include "fileformats/file_format_tindra.h"

#include <QColor>
#include <QDomDocument>
#include <QImage>
#include <QRegularExpression>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/core/gradient.h"
#include "common/core/text_utils.h"
#include "common/core/xml_document.h"
#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/editors/editor_path.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_editable.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/qimage_conversions.h"
#include "common/painter/tools/brush_tindra.h"
#include "common/painter/tools/painter_interface.h"
#include "fileformats/artwork_layer_creator.h"
#include "fileformats/palette_element.h"
#include "fileformats/png_encoder.h"
#include "fileformats/replacing_file.h"
#include "settings/application_info.h"

namespace {

QString number_text(float value) { return QString::number(double(value), 'g', 6); }

QString attribute(char const* name, QString const& value) { return QString(" %1='%2'").arg(name, value); }

QString flag_text(bool value) { return value ? "1" : "0"; }

struct TindraArtwork
{
    Canvas* canvas = nullptr;
    LayerManager* manager = nullptr;
};

TindraArtwork artwork_of(PainterInterface* painter)
{
    TindraArtwork artwork;
    if (painter) {
        artwork.canvas = painter->GetCanvas();
        artwork.manager = painter->GetLayerManager();
    }
    if (!artwork.canvas || !artwork.manager)
        throw std::runtime_error("There is no artwork.");
    return artwork;
}

// The saved position a picture name or a filename attribute gives; -1 for
// none or one that does not fit.
int picture_position(QString const& name, bool anchored)
{
    static QRegularExpression const anywhere("layer(\\d+)");
    static QRegularExpression const whole("^layer(\\d+)\\.png$");
    QRegularExpressionMatch const match = (anchored ? whole : anywhere).match(name);
    if (!match.hasMatch())
        return -1;
    bool fits = false;
    int const n = match.captured(1).toInt(&fits, 10);
    return fits && n >= 0 ? n : -1;
}

template <class Ids>
void write_parameters(QString& text, Parameters<Ids> const& parameters)
{
    parameters.ForEachParameter([&](Ids, Parameter* parameter) {
        text += "\t\t\t\t\t\t<param" + attribute("name", QString::fromStdString(parameter->mName))
                + attribute("value", QString::fromStdString(parameter->ValueToString())) + "/>\n";
    });
}

void write_point(QString& text, char const* tag, Coord2d<float> p)
{
    text += QString("\t\t\t\t\t<%1").arg(tag) + attribute("x", number_text(p.x)) + attribute("y", number_text(p.y))
            + "/>\n";
}

void write_box_editor(QString& text, char const* tag, BoundingBoxEditor const* editor)
{
    float const s = editor ? editor->mScale : 1.0f;
    float const x = editor ? editor->mScaleX : 1.0f;
    float const y = editor ? editor->mScaleY : 1.0f;
    text += QString("\t\t\t<%1").arg(tag) + attribute("surface_scale", number_text(s))
            + attribute("scale_x", number_text(x)) + attribute("scale_y", number_text(y)) + "/>\n";
}

void write_path(QString& text, EditorPath const& path)
{
    text += "\t\t\t<path" + attribute("viewport_scale", number_text(path.viewport_scale)) + ">\n";
    text += "\t\t\t\t<first_frame_string>\n\t\t\t\t\t";
    StringVec const& s = path.first_frame_string;
    for (int i = 0; i < StringVec::CAPACITY; ++i) {
        text += "<p" + attribute("x", number_text(s.x[i])) + attribute("y", number_text(s.y[i]))
                + attribute("vx", number_text(s.vx[i])) + attribute("vy", number_text(s.vy[i]))
                + attribute("m", number_text(s.mass[i])) + "/>";
    }
    text += "\n\t\t\t\t</first_frame_string>\n";
    Mouse const& mouse = path.first_frame_mouse;
    text += "\t\t\t\t<first_frame_mouse" + attribute("moved", flag_text(mouse.mMoved))
            + attribute("button_pressed", QString::number(mouse.mButtons)) + ">\n";
    write_point(text, "pos", mouse.mPos);
    write_point(text, "pos_prev", mouse.mPosPrev);
    write_point(text, "pos_press", mouse.mPosPress);
    write_point(text, "pos_release", mouse.mPosRelease);
    text += "\t\t\t\t</first_frame_mouse>\n";
    text += QString("\t\t\t\t<string_seed>%1</string_seed>\n").arg(path.string_seed);
    text += "\t\t\t\t<points>\n\t\t\t\t\t";
    for (EditorPoint const& p : path.points) {
        text += "<p" + attribute("x", number_text(p.x)) + attribute("y", number_text(p.y))
                + attribute("pressure", number_text(p.pressure)) + attribute("type", QString::number(p.type))
                + attribute("is_snap", flag_text(p.is_snap != 0)) + attribute("is_helper", flag_text(p.is_helper != 0))
                + attribute("mbut", QString::number(p.mbut)) + "/>";
    }
    text += "\n\t\t\t\t</points>\n";
    EditorPathPaintParams const& params = path.paint_params;
    text += "\t\t\t\t<paint_params>\n\t\t\t\t\t<brush>\n";
    write_parameters(text, params.brush_params);
    text += "\t\t\t\t\t</brush>\n\t\t\t\t\t<strings>\n";
    write_parameters(text, params.strings_params);
    text += "\t\t\t\t\t</strings>\n";
    PaletteElement palette;
    palette.mUseGradient = params.use_gradient;
    palette.mGradient = params.gradient;
    palette.mBasicColor = params.basic_color;
    text += palette.Lines(5, PaletteElement::Form::TINDRA);
    text += "\t\t\t\t</paint_params>\n\t\t\t</path>\n";
}

float float_of(QDomElement const& element, char const* name, float fallback)
{
    float const value = string_to_float(element.attribute(name), fallback);
    return std::isfinite(value) ? value : fallback;
}

std::unique_ptr<QuaZipFile> open_entry(QuaZip& zip, QString const& name, char const* failure)
{
    auto entry = std::make_unique<QuaZipFile>(&zip);
    if (!entry->open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
        throw std::runtime_error(failure);
    return entry;
}

void write_archive(QString const& path, QByteArray const& xml, TindraArtwork const& artwork, QImage* work)
{
    QuaZip zip(path);
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdCreate))
        throw std::runtime_error("Can not create the file.");
    {
        auto entry = open_entry(zip, "artwork.xml", "Can not write xml to the file.");
        if (entry->write(xml) != xml.size() || entry->getZipError() != ZIP_OK)
            throw std::runtime_error("Can not write xml to the file.");
        entry->close();
        if (entry->getZipError() != ZIP_OK)
            throw std::runtime_error("Can not write xml to the file.");
    }

    int const dotsPerMeter = FileFormatTindra::DotsPerMeter(artwork.canvas->mDpi);
    std::vector<unsigned char> png;
    auto writePicture = [&](QString const& name, Image const* image, char const* failure) {
        auto entry = open_entry(zip, name, "Can not add new image to the file.");
        image_to_qimage(image, work, BoundingBox<int>());
        work->setDotsPerMeterX(dotsPerMeter);
        work->setDotsPerMeterY(dotsPerMeter);
        if (!encode_png(*work, &png))
            throw std::runtime_error(failure);
        qint64 const size = qint64(png.size());
        if (entry->write(reinterpret_cast<char const*>(png.data()), size) != size)
            throw std::runtime_error(failure);
        entry->close();
        if (entry->getZipError() != ZIP_OK)
            throw std::runtime_error("Can not write layer images to the file.");
    };

    int const count = artwork.manager->GetLayersCount();
    for (int position = 0; position < count; ++position) {
        auto* const layer = dynamic_cast<LayerBitmap*>(artwork.manager->GetLayerAt(position));
        if (layer && layer->mpImage)
            writePicture(QString("layer%1.png").arg(position), layer->mpImage, "Can not save layer image.");
    }
    writePicture("canvas.png", artwork.canvas->GetImage(), "Can not save canvas image.");

    zip.setComment("Created in " + ApplicationInfoBase::GetProductName());
    zip.close();
    if (zip.getZipError() != ZIP_OK)
        throw std::runtime_error("Can not close the file.");
}

} // namespace

FileFormatTindra::FileFormatTindra(PainterInterface* painter, ArtworkLayerCreator* layers)
    : mpPainter(painter), mpLayers(layers)
{
}

QString FileFormatTindra::GetExtension() { return "tpa"; }

QByteArray FileFormatTindra::ArtworkXml() const
{
    TindraArtwork const artwork = artwork_of(mpPainter);
    Image const* const canvasImage = artwork.canvas->GetImage();
    int const width = canvasImage ? canvasImage->mWidth : artwork.canvas->GetWidth();
    int const height = canvasImage ? canvasImage->mHeight : artwork.canvas->GetHeight();
    QString const version = QString::number(kFormatVersion);

    QString text;
    text += "<?xml version='1.0' encoding='UTF-8'?>\n";
    text += "<tindra_painter_artwork" + attribute("version", QString::number(ApplicationInfoBase::GetVersionNumber()))
            + attribute("edition", "standard") + ">\n";
    text += "\t<canvas" + attribute("width", QString::number(width)) + attribute("height", QString::number(height))
            + attribute("units", QString::number(int(artwork.canvas->mUnits)))
            + attribute("safe_boundary", QString::number(artwork.canvas->mBorder)) + "/>\n";
    text += "\t<layers" + attribute("active_pos", QString::number(artwork.manager->GetCurrentLayerIndex())) + ">\n";
    int const count = artwork.manager->GetLayersCount();
    for (int position = 0; position < count; ++position) {
        Layer* const layer = artwork.manager->GetLayerAt(position);
        if (!layer)
            continue;
        LayerType::Enum const type = layer->GetType();
        if (type != LayerType::BITMAP && type != LayerType::EDITABLE)
            continue;
        auto* const bitmap = dynamic_cast<LayerBitmap*>(layer);
        if (!bitmap)
            continue;
        QString const common = attribute("opacity", number_text(layer->GetOpacity()))
                               + attribute("visibility", flag_text(layer->IsVisible()))
                               + attribute("blending_mode",
                                           QString::fromStdString(ColorMixMode::ToString(layer->GetBlendingMode())));
        // The picture's name tells the loader where each layer was, also
        // for an editable one, since wet and Corona layers leave gaps.
        QString const file = attribute("filename", QString("layer%1.png").arg(position));
        QString const name = attribute("name", xml_escape(QString::fromStdString(layer->GetName())));
        if (type == LayerType::BITMAP) {
            int const w = bitmap->mpImage ? bitmap->mpImage->mWidth : 0;
            int const h = bitmap->mpImage ? bitmap->mpImage->mHeight : 0;
            text += "\t\t<layer" + attribute("tindra_version", version) + " type='BITMAP'"
                    + attribute("width", QString::number(w)) + attribute("height", QString::number(h)) + common + file
                    + name + "/>\n";
            continue;
        }
        auto* const editable = dynamic_cast<LayerEditable*>(layer);
        text += "\t\t<layer" + attribute("tindra_version", version) + " type='VECTOR'" + common + file + name + ">\n";
        if (editable && editable->mpPath && !editable->mpPath->points.empty()) {
            write_box_editor(text, "bboxeditor", editable->mpPathBoxEditor);
            write_box_editor(text, "bboxeditor_firststring", editable->mpStringBoxEditor);
            write_path(text, *editable->mpPath);
        }
        text += "\t\t</layer>\n";
    }
    text += "\t</layers>\n";
    text += "</tindra_painter_artwork>\n";
    return text.toUtf8();
}

void FileFormatTindra::Save(QString const& path, QImage* work)
{
    TindraArtwork const artwork = artwork_of(mpPainter);
    if (!work || work->isNull())
        throw std::bad_alloc();
    QByteArray const xml = ArtworkXml();
    ReplacingFile file(path);
    if (!file.Create())
        throw std::runtime_error("Can not create the file.");
    write_archive(file.TemporaryPath(), xml, artwork, work);
    if (!file.Commit())
        throw std::runtime_error("Can not replace the file.");
}

bool FileFormatTindra::Load(QString const& path)
{
    if (!LoadLayers(path))
        return false;
    if (!LoadLayerImages(path))
        return false;
    artwork_of(mpPainter).manager->UpdateCurrentLayer();
    return true;
}

bool FileFormatTindra::LoadLayers(QString const& path)
{
    TindraArtwork const artwork = artwork_of(mpPainter);
    mLoaded.clear();
    QByteArray xml;
    if (!ReadEntry(path, "artwork.xml", xml))
        return false;
    QDomDocument document;
    if (!read_xml_document(XmlText(xml), document))
        return false;
    QDomElement const layers = document.documentElement().firstChildElement("layers");
    if (layers.isNull())
        return false;
    int described = 0;
    for (QDomElement e = layers.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        ++described;
    if (described > ArtworkLimits::kMaxLayers)
        return false;

    int const first = artwork.manager->GetLayersCount();
    int savedPosition = -1;
    int activeLayer = -1;
    int const active = string_to_int(layers.attribute("active_pos"), 0);
    for (QDomElement element = layers.firstChildElement(); !element.isNull(); element = element.nextSiblingElement()) {
        int const version = string_to_int(element.attribute("tindra_version"), 0);
        QString const type = element.attribute("type");
        bool const isBitmap = type.compare("bitmap", Qt::CaseInsensitive) == 0;
        bool const isVector = !isBitmap && type.compare("vector", Qt::CaseInsensitive) == 0;
        if (!isBitmap && !isVector)
            continue;
        // Where the layer was saved: its picture's number, or the place after
        // the layer before when the document does not say.
        int const named = picture_position(element.attribute("filename"), true);
        savedPosition = named >= 0 ? named : savedPosition + 1;

        LayerType::Enum const kind = isBitmap ? LayerType::BITMAP : LayerType::EDITABLE;
        int const position = artwork.manager->GetLayersCount();
        Layer* layer = nullptr;
        if (mpLayers) {
            layer = mpLayers->CreateNewLayer(kind, position, true);
        } else {
            layer = isBitmap ? static_cast<Layer*>(artwork.manager->AddNewLayerBitmap(ColorA8(0, 0, 0, 0)))
                             : static_cast<Layer*>(artwork.manager->AddNewLayerEditable());
        }
        if (!layer)
            continue;
        auto* const bitmap = dynamic_cast<LayerBitmap*>(layer);
        if (!bitmap)
            continue;
        if (isVector) {
            auto* const editable = dynamic_cast<LayerEditable*>(layer);
            if (!editable)
                continue;
            if (editable->mpPath)
                LoadPath(editable->mpPath, element.firstChildElement("path"), version);
            LoadBoundingBoxEditor(editable->mpPathBoxEditor, element.firstChildElement("bboxeditor"));
            LoadBoundingBoxEditor(editable->mpStringBoxEditor, element.firstChildElement("bboxeditor_firststring"));
        }
        if (mLoaded.count(savedPosition) == 0)
            mLoaded[savedPosition] = bitmap;
        if (savedPosition == active)
            activeLayer = artwork.manager->GetLayerPosition(layer->GetId());

        layer->SetOpacity(float_of(element, "opacity", 1.0f));
        layer->SetVisible(string_to_bool(element.attribute("visibility"), true));
        layer->SetBlendingMode(ColorMixMode::FromString(element.attribute("blending_mode").toStdString()));
        layer->SetName(xml_unescape(element.attribute("name")).toStdString());
        artwork.manager->UpdateLayer(layer);
    }
    // The saved current layer, when this load made it; otherwise the first
    // layer of this load.
    int const count = artwork.manager->GetLayersCount();
    if (activeLayer < 0 && count > first)
        activeLayer = first;
    if (activeLayer >= 0 && activeLayer < count)
        artwork.manager->SelectLayerAt(activeLayer, true);
    return true;
}

void FileFormatTindra::LoadBoundingBoxEditor(BoundingBoxEditor* editor, QDomElement const& element)
{
    if (!editor)
        return;
    editor->mScale = float_of(element, "surface_scale", 1.0f);
    editor->mScaleX = float_of(element, "scale_x", 1.0f);
    editor->mScaleY = float_of(element, "scale_y", 1.0f);
}

bool FileFormatTindra::LoadLayerImages(QString const& path)
{
    TindraArtwork const artwork = artwork_of(mpPainter);
    // Pictures of layers this load did not make (wet, Corona, gone) are passed over.
    return LoadLayerPictures(
        path, mLoaded, [](QString const& name) { return picture_position(name, false); }, &artwork.canvas->mDpi);
}

bool FileFormatTindra::LoadPath(EditorPath* path, QDomElement const& element, int version)
{
    if (element.isNull() || !path)
        return true;
    path->viewport_scale = float_of(element, "viewport_scale", 1.0f);

    QDomElement const strings = element.firstChildElement("first_frame_string");
    if (strings.isNull())
        throw std::runtime_error("Load(): error: missing <first_frame_string> tag");
    StringVec& s = path->first_frame_string;
    int i = 0;
    // The state holds a fixed number of particles; further children are ignored.
    for (QDomElement p = strings.firstChildElement(); !p.isNull() && i < StringVec::CAPACITY;
         p = p.nextSiblingElement(), ++i) {
        s.mass[i] = float_of(p, "m", 0.0f);
        s.vy[i] = float_of(p, "vy", 0.0f);
        s.vx[i] = float_of(p, "vx", 0.0f);
        s.y[i] = float_of(p, "y", 0.0f);
        s.x[i] = float_of(p, "x", 0.0f);
    }

    QDomElement const mouseElement = element.firstChildElement("first_frame_mouse");
    if (mouseElement.isNull())
        throw std::runtime_error("Load(): error: missing <first_frame_mouse> tag");
    Mouse mouse;
    mouse.SetButtons(string_to_int(mouseElement.attribute("button_pressed"), 1));
    QDomElement const prev = GetRequiredChild(mouseElement, "pos_prev");
    mouse.Move(float_of(prev, "x", 0.0f), float_of(prev, "y", 0.0f));
    QDomElement const pos = GetRequiredChild(mouseElement, "pos");
    mouse.Move(float_of(pos, "x", 0.0f), float_of(pos, "y", 0.0f));
    // Whole pixels, truncated toward zero, within the int range.
    auto const whole = [](float v) { return int(std::max(-2.0e9f, std::min(2.0e9f, v))); };
    QDomElement const press = GetRequiredChild(mouseElement, "pos_press");
    mouse.Press(whole(float_of(press, "x", 0.0f)), whole(float_of(press, "y", 0.0f)));
    QDomElement const release = GetRequiredChild(mouseElement, "pos_release");
    mouse.SetReleasePos(whole(float_of(release, "x", 0.0f)), whole(float_of(release, "y", 0.0f)));
    path->SetMouse(mouse);

    path->string_seed = std::uint32_t(string_to_int(GetRequiredChild(element, "string_seed").text(), 0));

    QDomElement const points = GetRequiredChild(element, "points");
    int pointCount = int(path->points.size());
    for (QDomElement p = points.firstChildElement(); !p.isNull(); p = p.nextSiblingElement()) {
        if (++pointCount > kMaxPathPoints)
            throw std::runtime_error("Load(): error: too many points in the stroke");
        EditorPoint point;
        point.is_helper = string_to_bool(p.attribute("is_helper"), false) ? 1 : 0;
        point.is_snap = string_to_bool(p.attribute("is_snap"), true) ? 1 : 0;
        point.mbut = string_to_int(p.attribute("mbut"), 2);
        point.type = string_to_int(p.attribute("type"), 2);
        point.pressure = float_of(p, "pressure", 0.0f);
        point.y = float_of(p, "y", 0.0f);
        point.x = float_of(p, "x", 0.0f);
        path->AppendPoint(point);
    }
    path->UpdatePointAngles();
    path->UpdatePointAnglesWide();
    path->UpdateCurve();

    QDomElement const paintParams = GetRequiredChild(element, "paint_params");
    PaletteElement palette = PaletteElement::Read(paintParams, PaletteElement::Form::TINDRA);

    BrushTindra* const brush = mpPainter ? mpPainter->GetBrushTindra() : nullptr;
    if (!brush)
        throw std::runtime_error("There is no Tindra brush.");
    path->paint_params.Init(&brush->mParameters, &brush->mStrings.mStringsParameters, &palette.mGradient, palette.mBasicColor,
                           palette.mUseGradient);

    auto const invalid = [](std::string const& value, std::string const& name) {
        return std::runtime_error("invalid value '" + value + "' for parameter '" + name + "'");
    };
    QDomElement const brushElement = GetRequiredChild(paintParams, "brush");
    for (QDomElement p = brushElement.firstChildElement(); !p.isNull(); p = p.nextSiblingElement()) {
        std::string const name = p.attribute("name").toUtf8().toStdString();
        std::string const value = p.attribute("value").toUtf8().toStdString();
        Parameter* const parameter = path->paint_params.brush_params.GetParameterByName(name);
        if (!parameter)
            continue;
        if (!parameter->ValueFromString(value))
            throw invalid(value, name);
    }
    QDomElement const stringsElement = GetRequiredChild(paintParams, "strings");
    for (QDomElement p = stringsElement.firstChildElement(); !p.isNull(); p = p.nextSiblingElement()) {
        std::string const name = p.attribute("name").toUtf8().toStdString();
        std::string const value = p.attribute("value").toUtf8().toStdString();
        Parameter* const parameter = path->paint_params.strings_params.GetParameterByName(name);
        if (!parameter)
            throw std::runtime_error("parameter with name '" + name + "' not found");
        if (!parameter->ValueFromString(value))
            throw invalid(value, name);
        // Writers before the format version stored one particle less.
        if (version < kFormatVersion && name == "StringsParameterIds::PART_NUM") {
            int const count = string_to_int(QString::fromStdString(value), 1);
            if (count < std::numeric_limits<int>::max())
                parameter->ValueFromString(std::to_string(count + 1));
        }
    }
    return true;
}
