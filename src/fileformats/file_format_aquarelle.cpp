#include "fileformats/file_format_aquarelle.h"

#include <QBuffer>
#include <QColor>
#include <QDataStream>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QImageWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "common/core/data_folder_write.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/qimage_conversions.h"
#include "common/painter/tools/painter_interface.h"
#include "common/core/color_qt.h"
#include "common/core/messages.h"
#include "common/core/paths.h"
#include "common/core/text_utils.h"
#include "common/core/xml_document.h"
#include "fileformats/artwork_layer_creator.h"
#include "fileformats/binary_array.h"
#include "fileformats/parallel_deflate.h"
#include "fileformats/png_encoder.h"
#include "fileformats/replacing_file.h"
#include "fluid/fluid_engine.h"
#include "fluid/fluid_interface.h"
#include "fluid/layer_fluid.h"
#include "parameters/parallel_chunks.h"
#include "settings/application_info.h"

namespace {

// Why a layer entry is refused for its unpacked size (size -1: unknown, the
// entry said less and held more), with the figures, for the user.
QString entry_too_large_text(QString const& name, qint64 size, qint64 bound, Canvas const* canvas)
{
    QLocale const english(QLocale::English);
    QString const unpacked = size < 0 ? QString() : QString("%1 bytes, ").arg(english.toString(size));
    return QString("The layer entry \"%1\" unpacks to %2more than the %3 bytes a %4 x %5 layer can take.")
        .arg(name, unpacked, english.toString(bound))
        .arg(canvas->GetWidth())
        .arg(canvas->GetHeight());
}

// Layer entries: the digits give the stored layer's number, the rest is the suffix.
QRegularExpression const& layer_entry_pattern()
{
    static QRegularExpression const pattern("layer(\\d+)(.*)");
    return pattern;
}

// The planes are hundreds of megabytes of mostly repeated bytes: the fastest
// level packs them nearly as tight as the default at a fifth of the time.
constexpr int kPlaneLevel = Z_BEST_SPEED;
// The pictures' own data at the fastest level too: on painted layers the
// default makes them a fifth smaller (the file some 6 % smaller) at several
// times the time.
constexpr int kPictureLevel = Z_BEST_SPEED;

// Pictures smaller than this are handled on one thread: waking the team
// costs more than it saves.
constexpr qint64 kParallelPixels = qint64(1) << 21;

// A header is enough to tell a picture's size.
constexpr qint64 kPictureHeaderBytes = 65536;

QString number_text(float value) { return QString::number(double(value), 'g', 6); }

QString color_text(ColorA8 color)
{
    return QString::asprintf("#%02x%02x%02x%02x", unsigned(color.a), unsigned(color.r), unsigned(color.g),
                             unsigned(color.b));
}

// Missing or empty: transparent black; otherwise Qt's colour-name parser.
ColorA8 color_from_text(QString const& text)
{
    if (text.isEmpty())
        return ColorA8(0, 0, 0, 0);
    return qcolor_to_color(QColor(text));
}

QString attribute(char const* name, QString const& value) { return QString(" %1='%2'").arg(name, value); }

float finite_or(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

struct Artwork
{
    Canvas* canvas = nullptr;
    LayerManager* manager = nullptr;
    FluidInterface* fluid = nullptr;
    Parameters<FluidParameterIds::Enum>* params = nullptr;
};

Artwork artwork_of(PainterInterface* painter)
{
    Artwork artwork;
    if (painter) {
        artwork.canvas = painter->GetCanvas();
        artwork.manager = painter->GetLayerManager();
        artwork.fluid = painter->GetFluid();
        artwork.params = artwork.fluid ? artwork.fluid->GetFluidParameters() : nullptr;
    }
    if (!artwork.canvas || !artwork.manager || !artwork.params)
        throw std::runtime_error("There is no artwork.");
    return artwork;
}

// The wet layers in stack order: the layers the document stores.
std::vector<LayerFluid*> stored_layers(LayerManager* manager)
{
    std::vector<LayerFluid*> layers;
    int const count = manager->GetLayersCount();
    for (int position = 0; position < count; ++position) {
        Layer* const layer = manager->GetLayerAt(position);
        if (layer && layer->GetType() == LayerType::FLUID) {
            if (auto* const fluid = dynamic_cast<LayerFluid*>(layer))
                layers.push_back(fluid);
        }
    }
    return layers;
}

bool is_fluid_element(QDomElement const& element)
{
    return element.attribute("type").compare("fluid", Qt::CaseInsensitive) == 0;
}

// A layer element's size, the canvas picture's where it is missing.
QSize element_size(QDomElement const& element, Canvas* canvas)
{
    return QSize(string_to_int(element.attribute("width"), canvas->GetWidth()),
                 string_to_int(element.attribute("height"), canvas->GetHeight()));
}

// Opens the entry for writing with the container's defaults (deflate, default
// level, stamped now); throws failure when it cannot.
std::unique_ptr<QuaZipFile> open_entry(QuaZip& zip, QString const& name, char const* failure)
{
    auto entry = std::make_unique<QuaZipFile>(&zip);
    if (!entry->open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
        throw std::runtime_error(failure);
    return entry;
}

void close_entry(QuaZipFile& entry, char const* failure)
{
    entry.close();
    if (entry.getZipError() != ZIP_OK)
        throw std::runtime_error(failure);
}

// The picture into the scratch image as image_to_qimage copies it, in bands
// of rows side by side.
void copy_to_scratch(Image const* image, QImage* scratch)
{
    // Detached now, so that no band's row access copies it.
    scratch->bits();
    int const height = std::min(image->mHeight, scratch->height());
    constexpr int kBand = 64;
    int const bands = (height + kBand - 1) / kBand;
    bool const large = qint64(image->mWidth) * height >= kParallelPixels;
    parallel_chunks(bands, 1, large ? 1 : bands, [&](int first, int end) {
        for (int band = first; band < end; ++band) {
            int const y0 = band * kBand;
            image_to_qimage(image, scratch,
                            BoundingBox<int>(0, y0, image->mWidth - 1, std::min(height, y0 + kBand) - 1));
        }
    });
}

// An entry as it was written: for one compressed (or stored) here, the
// CRC-32 and size of the bytes it holds.
struct WrittenEntry
{
    QString name;
    bool compressedHere = false;
    std::uint32_t compressedCrc = 0;
    qint64 compressedSize = 0;
};

// Writes the size bytes of source as one entry, deflated at zlib's level on
// all threads; the container gets the stream as it is made.
WrittenEntry write_entry(QuaZip& zip, QString const& name, std::size_t size, parallel_deflate::Source const& source,
                         char const* failure, int level)
{
    WrittenEntry written;
    written.name = name;
    written.compressedHere = true;
    std::uint32_t crc = 0;
    if (!parallel_deflate::Crc32(size, source, &crc))
        throw std::bad_alloc();
    QuaZipNewInfo info(name);
    info.uncompressedSize = size;
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::WriteOnly, info, nullptr, crc, Z_DEFLATED, level, true))
        throw std::runtime_error("Can not add new image to the file.");
    bool const compressed = parallel_deflate::Compress(
        size, source,
        [&entry, &written](unsigned char const* data, std::size_t bytes) {
            written.compressedCrc = std::uint32_t(crc32_z(written.compressedCrc, data, bytes));
            written.compressedSize += qint64(bytes);
            return entry.write(reinterpret_cast<char const*>(data), qint64(bytes)) == qint64(bytes);
        },
        parallel_deflate::Wrapping::Raw, level);
    if (!compressed || entry.getZipError() != ZIP_OK)
        throw std::runtime_error(failure);
    close_entry(entry, failure);
    return written;
}

// Writes the size bytes at data as one stored entry: a PNG is deflated
// already, and the container's deflate would find next to nothing in it.
WrittenEntry write_stored_entry(QuaZip& zip, QString const& name, unsigned char const* data, std::size_t size,
                                char const* failure)
{
    WrittenEntry written;
    written.name = name;
    written.compressedHere = true;
    std::uint32_t crc = 0;
    if (!parallel_deflate::Crc32(
            size, [data](std::size_t begin, std::size_t end, unsigned char* out) {
                std::memcpy(out, data + begin, end - begin);
            },
            &crc))
        throw std::bad_alloc();
    QuaZipNewInfo info(name);
    info.uncompressedSize = size;
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::WriteOnly, info, nullptr, crc, 0, 0, true))
        throw std::runtime_error("Can not add new image to the file.");
    if (entry.write(reinterpret_cast<char const*>(data), qint64(size)) != qint64(size)
        || entry.getZipError() != ZIP_OK)
        throw std::runtime_error(failure);
    close_entry(entry, failure);
    written.compressedCrc = crc;
    written.compressedSize = qint64(size);
    return written;
}

// Reads every entry of the written archive back and compares the names with
// those written. An entry compressed here is compared as the bytes it was
// given; any other is read to its end, which checks its checksum.
bool archive_reads_back(QString const& path, std::vector<WrittenEntry> const& written)
{
    QuaZip zip(path);
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdUnzip))
        return false;
    std::size_t index = 0;
    std::vector<char> chunk(1 << 16);
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++index) {
        if (index >= written.size())
            return false;
        WrittenEntry const& entry = written[index];
        QuaZipFile file(&zip);
        bool const raw = entry.compressedHere;
        if (!file.open(QIODevice::ReadOnly, nullptr, nullptr, raw) || file.getActualFileName() != entry.name)
            return false;
        std::uint32_t crc = 0;
        qint64 size = 0;
        for (;;) {
            qint64 const got = file.read(chunk.data(), qint64(chunk.size()));
            if (got < 0)
                return false;
            if (got == 0)
                break;
            if (raw)
                crc = std::uint32_t(crc32_z(crc, reinterpret_cast<unsigned char const*>(chunk.data()), std::size_t(got)));
            size += got;
        }
        file.close();
        if (file.getZipError() != UNZ_OK || (raw && (crc != entry.compressedCrc || size != entry.compressedSize)))
            return false;
    }
    bool const ok = zip.getZipError() == UNZ_OK;
    zip.close();
    return ok && index == written.size();
}

} // namespace

FileFormatAquarelle::FileFormatAquarelle(PainterInterface* painter, ArtworkLayerCreator* layers)
    : mpPainter(painter), mpLayers(layers)
{
}

QString FileFormatAquarelle::GetExtension() { return "vel"; }

QByteArray FileFormatAquarelle::ArtworkXml() const
{
    Artwork const artwork = artwork_of(mpPainter);
    Parameters<FluidParameterIds::Enum>* const params = artwork.params;
    int const version = ApplicationInfoBase::GetVersionNumber();
    std::vector<LayerFluid*> const layers = stored_layers(artwork.manager);
    Layer* const current = artwork.manager->GetCurrentLayer();

    int activePosition = -1;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i] == current)
            activePosition = int(i);
    }

    QString const paperFile = QString::fromStdString(params->GetString(FluidParameterIds::mPaperFilename)->mValue);
    QString text;
    text += "<?xml version='1.0' encoding='UTF-8'?>\n";
    text += "<aquarelle_artwork" + attribute("version", QString::number(version)) + ">\n";
    text += "\t<canvas" + attribute("width", number_text(artwork.canvas->mWidth))
            + attribute("height", number_text(artwork.canvas->mHeight))
            + attribute("units", QString::number(int(artwork.canvas->mUnits)))
            + attribute("safe_boundary", QString::number(artwork.canvas->mBorder)) + "/>\n";
    text += "\t<paper" + attribute("name", xml_escape(QFileInfo(paperFile).baseName()))
            + attribute("bg_color", color_text(params->GetColor(FluidParameterIds::mPaperColor)->mValue))
            + attribute("visibility", QString::number(params->GetBool(FluidParameterIds::mPaperVisible)->mValue ? 1 : 0))
            + attribute("texture_strength",
                        number_text(params->GetFloat(FluidParameterIds::renderPaperMultiplier)->mValue))
            + attribute("scale", number_text(params->GetFloat(FluidParameterIds::mPaperScale)->mValue)) + "/>\n";
    text += "\t<layers" + attribute("active_pos", QString::number(activePosition)) + ">\n";
    for (std::size_t n = 0; n < layers.size(); ++n) {
        LayerFluid* const layer = layers[n];
        text += "\t\t<layer" + attribute("aquarelle_version", QString::number(version)) + " type='FLUID'"
                + attribute("width", QString::number(layer->mpImage->mWidth))
                + attribute("height", QString::number(layer->mpImage->mHeight))
                + attribute("opacity", number_text(layer->GetOpacity()))
                + attribute("visibility", QString::number(layer->IsVisible() ? 1 : 0))
                + attribute("blending_mode", QString::fromStdString(ColorMixMode::ToString(layer->GetBlendingMode())))
                + attribute("filename", QString("layer%1.png").arg(n))
                + attribute("name", xml_escape(QString::fromStdString(layer->GetName())))
                + attribute("locked", QString::number(layer->IsLocked() ? 1 : 0)) + "/>\n";
    }
    text += "\t</layers>\n";
    text += "</aquarelle_artwork>\n";
    return text.toUtf8();
}

void FileFormatAquarelle::Save(QString const& path, QImage* scratch)
{
    // A null save image is the painter's failed allocation.
    if (!scratch || scratch->isNull())
        throw std::bad_alloc();
    ReplacingFile file(path);
    if (!file.Create())
        throw std::runtime_error("Can not create the file.");
    WriteArchive(file.TemporaryPath(), scratch);
    if (!file.Commit())
        throw std::runtime_error("Can not replace the file.");
}

namespace {

std::size_t plane_element_bytes(FluidPlaneElement::Enum element)
{
    return element == FluidPlaneElement::Byte ? 1 : 4;
}

// The bytes a plane view spans, from its first cell to its last.
std::size_t plane_span_bytes(FluidPlaneView const& view)
{
    if (!view.IsValid() || view.stride <= 0 || view.rows <= 0)
        return 0;
    std::size_t const cells = std::size_t(view.stride) * std::size_t(view.rows);
    return ((cells - 1) * std::size_t(view.step) + 1) * plane_element_bytes(view.element);
}

// A copy of many megabytes, in pieces across the team.
void parallel_copy(void* to, void const* from, std::size_t bytes)
{
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    int const pieces = int((bytes + kPiece - 1) / kPiece);
    parallel_chunks(pieces, 1, 2, [&](int first, int end) {
        for (int p = first; p < end; ++p) {
            std::size_t const begin = std::size_t(p) * kPiece;
            std::memcpy(static_cast<char*>(to) + begin, static_cast<char const*>(from) + begin,
                        std::min(kPiece, bytes - begin));
        }
    });
}

FluidPlaneView own_plane_view(void* data, FluidPlaneElement::Enum element, int width, int height)
{
    FluidPlaneView view;
    view.data = data;
    view.element = element;
    view.width = view.stride = width;
    view.height = view.rows = height;
    return view;
}

} // namespace

ArtworkSnapshot::ArtworkSnapshot(SnapshotShape const& made) : shape(made)
{
    for (auto const& [width, height] : shape.pictures)
        pictures.push_back(std::make_unique<Image>(width, height));
    for (int count : shape.planes) {
        flows.emplace_back(std::size_t(count));
        midAs.emplace_back(std::size_t(count));
    }
    sheetFlow.resize((shape.sheetFlowBytes + 3) / 4);
    sheetMidA.resize((shape.sheetMidABytes + 3) / 4);
}

ArtworkSnapshot::~ArtworkSnapshot() = default;

void ArtworkSnapshot::Finish()
{
    if (finished)
        return;
    finished = true;
    if (sheetLayer < 0 || std::size_t(sheetLayer) >= content.layers.size())
        return;
    Image const* const picture = pictures[std::size_t(sheetLayer)].get();
    int const width = picture->mWidth;
    int const height = picture->mHeight;
    if (std::int64_t(width) * height != content.layers[std::size_t(sheetLayer)].count)
        return;
    auto copy = [&](void* into, FluidPlaneElement::Enum element, FluidPlaneView const& sheet) {
        if (sheet.IsValid())
            copy_plane_canvas_cells(own_plane_view(into, element, width, height), sheet, std::min(width, sheet.width),
                                    std::min(height, sheet.height));
    };
    copy(flows[std::size_t(sheetLayer)].data(), FluidPlaneElement::Int, sheetFlowView);
    copy(midAs[std::size_t(sheetLayer)].data(), FluidPlaneElement::Float, sheetMidAView);
}

ArtworkContent FileFormatAquarelle::LiveContent() const
{
    Artwork const artwork = artwork_of(mpPainter);
    ArtworkContent content;
    content.xml = ArtworkXml();
    content.dpi = artwork.canvas->mDpi;
    for (LayerFluid* const layer : stored_layers(artwork.manager))
        content.layers.push_back({layer->mpImage, layer->mpFlow, layer->mpMidA, layer->GetWidth() * layer->GetHeight()});
    content.canvas = artwork.canvas->GetImage();
    content.paperFile = QString::fromStdString(artwork.params->GetString(FluidParameterIds::mPaperFilename)->mValue);
    return content;
}

SnapshotShape FileFormatAquarelle::GetSnapshotShape() const
{
    Artwork const artwork = artwork_of(mpPainter);
    SnapshotShape shape;
    Layer* const current = artwork.manager->GetCurrentLayer();
    FluidEngine* const engine = artwork.fluid ? artwork.fluid->GetEngine() : nullptr;
    for (LayerFluid* const layer : stored_layers(artwork.manager)) {
        shape.pictures.emplace_back(layer->mpImage->mWidth, layer->mpImage->mHeight);
        shape.planes.push_back(layer->GetWidth() * layer->GetHeight());
        if (layer == current && engine) {
            using L = FluidEngine_LayerType;
            shape.sheetFlowBytes = plane_span_bytes(engine->Layer_GetView(L::LayerFlow, 0));
            shape.sheetMidABytes = plane_span_bytes(engine->Layer_GetView(L::LayerMidA, 0));
        }
    }
    Image const* const canvas = artwork.canvas->GetImage();
    shape.pictures.emplace_back(canvas->mWidth, canvas->mHeight);
    return shape;
}

std::unique_ptr<ArtworkSnapshot> FileFormatAquarelle::TakeSnapshot(std::unique_ptr<ArtworkSnapshot> buffers) const
{
    Artwork const artwork = artwork_of(mpPainter);
    Layer* const current = artwork.manager->GetCurrentLayer();
    FluidEngine* const engine = artwork.fluid ? artwork.fluid->GetEngine() : nullptr;
    // A held picture lags the planes; the next pass draws it.
    if (engine && engine->IsPictureHeld())
        return nullptr;
    SnapshotShape const shape = GetSnapshotShape();
    if (!buffers || buffers->shape != shape)
        buffers = std::make_unique<ArtworkSnapshot>(shape);
    ArtworkSnapshot& snapshot = *buffers;
    ArtworkContent& content = snapshot.content;
    content = ArtworkContent();
    snapshot.finished = false;
    snapshot.sheetLayer = -1;
    content.xml = ArtworkXml();
    content.dpi = artwork.canvas->mDpi;
    content.paperFile = QString::fromStdString(artwork.params->GetString(FluidParameterIds::mPaperFilename)->mValue);
    auto copyPicture = [&snapshot](std::size_t n, Image const* image) {
        Image* const copy = snapshot.pictures[n].get();
        parallel_copy(copy->mpPixels, image->mpPixels, std::size_t(copy->mCount) * sizeof(ColorA8));
        return static_cast<Image const*>(copy);
    };
    std::vector<LayerFluid*> const layers = stored_layers(artwork.manager);
    for (std::size_t n = 0; n < layers.size(); ++n) {
        LayerFluid* const layer = layers[n];
        int const count = shape.planes[n];
        std::int32_t* const flow = snapshot.flows[n].data();
        float* const midA = snapshot.midAs[n].data();
        bool const onSheet = layer == current && engine;
        using L = FluidEngine_LayerType;
        // The sheet's planes cover the current layer's where they are as large.
        bool const covered = onSheet && engine->GetWidth() >= layer->GetWidth()
                             && engine->GetHeight() >= layer->GetHeight()
                             && engine->Layer_GetView(L::LayerFlow, 0).IsValid()
                             && engine->Layer_GetView(L::LayerMidA, 0).IsValid();
        if (!covered) {
            parallel_copy(flow, layer->mpFlow, std::size_t(count) * sizeof(std::int32_t));
            parallel_copy(midA, layer->mpMidA, std::size_t(count) * sizeof(float));
        }
        if (onSheet) {
            // The current layer's planes are on the sheet: copied as they
            // lie there, turned into the layer's form on the writing thread.
            auto copySheet = [](std::vector<std::uint32_t>& into, FluidPlaneView const& view, FluidPlaneView& copy) {
                copy = view;
                if (!view.IsValid())
                    return;
                parallel_copy(into.data(), view.data, plane_span_bytes(view));
                copy.data = into.data();
            };
            copySheet(snapshot.sheetFlow, engine->Layer_GetView(L::LayerFlow, 0), snapshot.sheetFlowView);
            copySheet(snapshot.sheetMidA, engine->Layer_GetView(L::LayerMidA, 0), snapshot.sheetMidAView);
            snapshot.sheetLayer = int(n);
        }
        content.layers.push_back({copyPicture(n, layer->mpImage), flow, midA, count});
    }
    content.canvas = copyPicture(layers.size(), artwork.canvas->GetImage());
    return buffers;
}

void FileFormatAquarelle::SaveSnapshot(ArtworkSnapshot& snapshot, QString const& path, QImage* scratch,
                                       std::function<bool(ReplacingFile&)> const& commit)
{
    if (!scratch || scratch->isNull())
        throw std::bad_alloc();
    ReplacingFile file(path);
    if (!file.Create())
        throw std::runtime_error("Can not create the file.");
    snapshot.Finish();
    WriteArchive(snapshot.content, file.TemporaryPath(), scratch);
    if (!(commit ? commit(file) : file.Commit()))
        throw std::runtime_error("Can not replace the file.");
}

void FileFormatAquarelle::WriteArchive(QString const& path, QImage* scratch)
{
    WriteArchive(LiveContent(), path, scratch);
}

void FileFormatAquarelle::WriteArchive(ArtworkContent const& artwork, QString const& path, QImage* scratch)
{
    std::vector<WrittenEntry> names;
    {
        QuaZip zip(path);
        zip.setFileNameCodec("UTF-8");
        if (!zip.open(QuaZip::mdCreate))
            throw std::runtime_error("Can not create the file.");

        {
            QByteArray const& xml = artwork.xml;
            auto entry = open_entry(zip, "artwork.xml", "Can not write xml to the file.");
            if (entry->write(xml) != xml.size() || entry->getZipError() != ZIP_OK)
                throw std::runtime_error("Can not write xml to the file.");
            close_entry(*entry, "Can not write xml to the file.");
            names.push_back({"artwork.xml"});
        }

        // The resolution goes into every picture and nowhere else.
        int const dotsPerMeter = int(float(double(artwork.dpi) * 39.37007874015748));
        std::vector<unsigned char> png;
        auto writePicture = [&](QString const& name, Image const* image, char const* failure) {
            copy_to_scratch(image, scratch);
            scratch->setDotsPerMeterX(dotsPerMeter);
            scratch->setDotsPerMeterY(dotsPerMeter);
            if (!encode_png(*scratch, &png, kPictureLevel))
                throw std::runtime_error(failure);
            names.push_back(write_stored_entry(zip, name, png.data(), png.size(), failure));
        };

        for (std::size_t n = 0; n < artwork.layers.size(); ++n) {
            ArtworkContent::Layer const& layer = artwork.layers[n];
            writePicture(QString("layer%1.png").arg(n), layer.picture, "Can not save layer image.");
            int const count = layer.count;
            float const* const midA = layer.midA;
            std::int32_t const* const flowPlane = layer.flow;
            char const* const failure = "Can not save layer data.\n\nThe container refused the data.";
            QString const mida = QString("layer%1_mida.dat").arg(n);
            names.push_back(write_entry(
                zip, mida, binary_array_size(BinaryArrayType::FLOAT, count),
                [midA, count](std::size_t begin, std::size_t end, unsigned char* out) {
                    binary_array_bytes(midA, count, begin, end, out);
                },
                failure, kPlaneLevel));
            QString const flow = QString("layer%1_flow.dat").arg(n);
            names.push_back(write_entry(
                zip, flow, binary_array_size(BinaryArrayType::INT, count),
                [flowPlane, count](std::size_t begin, std::size_t end, unsigned char* out) {
                    binary_array_bytes(flowPlane, count, begin, end, out);
                },
                failure, kPlaneLevel));
        }

        writePicture("canvas.png", artwork.canvas, "Can not save canvas image.");
        std::vector<unsigned char>().swap(png);

        {
            auto entry = open_entry(zip, "paper.png", "Can not add new image to the file.");
            QFile paper(artwork.paperFile);
            if (!paper.open(QIODevice::ReadOnly))
                throw std::runtime_error("Can not open the paper file.");
            char piece[1024];
            for (;;) {
                qint64 const got = paper.read(piece, sizeof(piece));
                if (got < 0)
                    throw std::runtime_error("Can not read the paper file.");
                if (got == 0)
                    break;
                if (entry->write(piece, got) != got)
                    throw std::runtime_error("Can not write layer images to the file.");
            }
            close_entry(*entry, "Can not write layer images to the file.");
            names.push_back({"paper.png"});
        }

        zip.setComment("Created in " + ApplicationInfoBase::GetProductName());
        zip.close();
        if (zip.getZipError() != ZIP_OK)
            throw std::runtime_error("Can not close the file.");
    }
    if (!archive_reads_back(path, names))
        throw std::runtime_error("The written file does not read back whole.");
}

bool FileFormatAquarelle::Load(QString const& path)
{
    mProblem.clear();
    QByteArray xml;
    if (!CheckDocument(path, xml))
        return false;
    if (!LoadArtworkXml(path))
        return false;
    if (!LoadLayerFiles(path))
        return false;
    Artwork const artwork = artwork_of(mpPainter);
    if (auto* const current = dynamic_cast<LayerFluid*>(artwork.manager->GetCurrentLayer())) {
        if (FluidEngine* const engine = artwork.fluid->GetEngine())
            engine->LoadFromLayerFluid(current, artwork.manager);
    }
    artwork.manager->UpdateCurrentLayer();
    return true;
}

bool FileFormatAquarelle::CheckDocument(QString const& path, QByteArray& xml)
{
    Artwork const artwork = artwork_of(mpPainter);
    if (!ReadEntry(path, "artwork.xml", xml))
        return false;
    QDomDocument document;
    if (!read_xml_document(XmlText(xml), document))
        return false;
    QDomElement const root = document.documentElement();
    QDomElement const layers = root.firstChildElement("layers");
    if (root.firstChildElement("canvas").isNull() || layers.isNull() || root.firstChildElement("paper").isNull())
        return false;
    int newLayers = 0;
    for (QDomElement element = layers.firstChildElement(); !element.isNull(); element = element.nextSiblingElement()) {
        if (!is_fluid_element(element))
            continue;
        QSize const size = element_size(element, artwork.canvas);
        if (size.width() < 1 || size.height() < 1 || size.width() != artwork.canvas->GetWidth()
            || size.height() != artwork.canvas->GetHeight())
            throw std::runtime_error("Invalid layer dimensions");
        if (++newLayers > ArtworkLimits::kMaxLayers)
            return false;
    }
    return CheckEntries(path, artwork.manager->GetLayersCount(), newLayers);
}

bool FileFormatAquarelle::CheckEntries(QString const& path, int layerCount, int newLayers)
{
    Artwork const artwork = artwork_of(mpPainter);
    ContainerReader container(path);
    if (!container.Open())
        return false;
    QuaZip& zip = container.Zip();
    if (zip.getEntriesCount() != 0 && !EntryCountPlausible(zip, path))
        return false;
    qint64 const canvasPixels = qint64(artwork.canvas->GetWidth()) * artwork.canvas->GetHeight();
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return false;
        if (info.name == "artwork.xml" || info.name == "paper.png")
            continue;
        QRegularExpressionMatch const match = layer_entry_pattern().match(info.name);
        if (!match.hasMatch())
            continue;
        bool fits = false;
        int const n = match.captured(1).toInt(&fits, 10);
        if (!fits || n >= newLayers)
            continue;
        QString const suffix = match.captured(2);
        qint64 const size = qint64(std::min<quint64>(info.uncompressedSize, quint64(1) << 62));
        if (suffix == ".png") {
            if (size > canvasPixels * 8 + (1 << 20)) {
                mProblem = entry_too_large_text(info.name, size, canvasPixels * 8 + (1 << 20), artwork.canvas);
                return false;
            }
            QuaZipFile file(&zip);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            QByteArray header = file.read(kPictureHeaderBytes);
            QBuffer buffer(&header);
            buffer.open(QIODevice::ReadOnly);
            QSize const picture = QImageReader(&buffer).size();
            if (!picture.isValid())
                return false;
            if (picture.width() > ArtworkLimits::kMaxSide || picture.height() > ArtworkLimits::kMaxSide
                || qint64(picture.width()) * picture.height() > ArtworkLimits::kMaxPixels) {
                QLocale const english(QLocale::English);
                mProblem = QString("The layer picture \"%1\" is %2 x %3 pixels; a layer may be at most %4 pixels a "
                                   "side and %5 pixels in all.")
                               .arg(info.name)
                               .arg(picture.width())
                               .arg(picture.height())
                               .arg(ArtworkLimits::kMaxSide)
                               .arg(english.toString(ArtworkLimits::kMaxPixels));
                return false;
            }
        } else if (suffix == "_flow.dat" || suffix == "_mida.dat") {
            bool const mida = suffix == "_mida.dat";
            // Shorter than a tag: the plane is cleared on loading, as for any array that does not read.
            if (size < 4)
                continue;
            if (size < 8)
                return false;
            QuaZipFile file(&zip);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            QByteArray const head = file.read(8);
            if (head.size() != 8)
                return false;
            if (head.left(4) != QByteArray::fromStdString(binary_array_tag(mida ? BinaryArrayType::FLOAT
                                                                                  : BinaryArrayType::INT)))
                return false;
            QDataStream stream(head.mid(4));
            qint32 count = 0;
            stream >> count;
            qint64 const expected = 8 + qint64(std::max(count, 0)) * (mida ? 8 : 4);
            // A count beyond the plane would leave data unread; a size that
            // disagrees with the count is a cut or padded entry.
            if (count > canvasPixels || size != expected)
                return false;
        } else if (size != 0) {
            return false;
        }
    }
    bool const ok = zip.getZipError() == UNZ_OK;
    zip.close();
    return ok && layerCount >= 0;
}

bool FileFormatAquarelle::LoadArtworkXml(QString const& path)
{
    Artwork const artwork = artwork_of(mpPainter);
    QByteArray xml;
    if (!ReadEntry(path, "artwork.xml", xml))
        return false;
    QDomDocument document;
    if (!read_xml_document(XmlText(xml), document))
        return false;
    QDomElement const root = document.documentElement();
    QDomElement const canvas = root.firstChildElement("canvas");
    if (canvas.isNull())
        return false;
    artwork.manager->SetBackgroundColor(color_from_text(canvas.attribute("bg_color")));

    QDomElement const layers = root.firstChildElement("layers");
    if (layers.isNull())
        return false;
    mFirstLoadedPosition = artwork.manager->GetLayersCount();
    int created = 0;
    // The layers made here become current once, after the last: each switch
    // loads the engine's planes and takes the undo snapshot, of a layer that
    // is still empty.
    Layer* lastCreated = nullptr;
    for (QDomElement element = layers.firstChildElement(); !element.isNull(); element = element.nextSiblingElement()) {
        QSize const size = element_size(element, artwork.canvas);
        if (!is_fluid_element(element))
            continue;
        if (size.width() < 1 || size.height() < 1 || size.width() != artwork.canvas->GetWidth()
            || size.height() != artwork.canvas->GetHeight())
            throw std::runtime_error("Invalid layer dimensions");
        int const position = artwork.manager->GetLayersCount();
        Layer* layer = nullptr;
        if (mpLayers) {
            layer = mpLayers->CreateNewLayer(LayerType::FLUID, position, true);
        } else {
            layer = artwork.manager->AddNewLayerFluid();
        }
        if (!layer)
            throw std::runtime_error("Can not create a new layer.");
        lastCreated = layer;
        ++created;
        layer->SetLocked(string_to_bool(element.attribute("locked"), false));
        if (dynamic_cast<LayerFluid*>(layer)) {
            layer->SetOpacity(finite_or(string_to_float(element.attribute("opacity"), 1.0f), 1.0f));
            layer->SetVisible(string_to_bool(element.attribute("visibility"), true));
            layer->SetBlendingMode(ColorMixMode::FromString(element.attribute("blending_mode").toStdString()));
            layer->SetName(xml_unescape(element.attribute("name")).toStdString());
            artwork.manager->UpdateLayer(layer);
        }
    }

    // Counted among the stored layers, which this load appended.
    int const active = string_to_int(layers.attribute("active_pos"), 0);
    if (active >= 0 && active < created)
        artwork.manager->SelectLayerAt(mFirstLoadedPosition + active, true);
    else if (lastCreated && !mpLayers)
        artwork.manager->SelectLayerAt(artwork.manager->GetLayerPosition(lastCreated->GetId()), true);

    QDomElement const paper = root.firstChildElement("paper");
    if (paper.isNull())
        return false;
    Parameters<FluidParameterIds::Enum>* const params = artwork.params;
    ParameterColor* const color = params->GetColor(FluidParameterIds::mPaperColor);
    color->mValue = color_from_text(paper.attribute("bg_color"));
    color->OnChange();
    ParameterBool* const visible = params->GetBool(FluidParameterIds::mPaperVisible);
    visible->mValue = string_to_bool(paper.attribute("visibility"), true);
    visible->OnChange();
    params->GetFloat(FluidParameterIds::renderPaperMultiplier)
        ->SetOutputValue(finite_or(string_to_float(paper.attribute("texture_strength"), 1.0f), 1.0f));
    params->GetFloat(FluidParameterIds::mPaperScale)
        ->SetOutputValue(finite_or(string_to_float(paper.attribute("scale"), 1.0f), 1.0f));
    QString const name = xml_unescape(paper.attribute("name"));

    QByteArray picture;
    if (ReadEntry(path, "paper.png", picture, ArtworkLimits::kMaxPaperBytes))
        ImportPaper(picture, name);
    return true;
}

bool FileFormatAquarelle::LoadLayerFiles(QString const& path)
{
    Artwork const artwork = artwork_of(mpPainter);
    std::vector<LayerEntry> entries;
    {
        ContainerReader container(path);
        if (!container.Open())
            return false;
        QuaZip& zip = container.Zip();
        if (zip.getEntriesCount() <= 0) {
            zip.close();
            return zip.getZipError() == UNZ_OK;
        }
        if (!EntryCountPlausible(zip, path))
            return false;

        int const first = std::min(mFirstLoadedPosition, artwork.manager->GetLayersCount());
        int index = 0;
        for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++index) {
            QuaZipFileInfo64 info;
            if (!zip.getCurrentFileInfo(&info))
                return false;
            if (info.name == "artwork.xml" || info.name == "paper.png")
                continue;
            QRegularExpressionMatch const match = layer_entry_pattern().match(info.name);
            if (!match.hasMatch())
                continue;
            bool fits = false;
            int const n = match.captured(1).toInt(&fits, 10);
            LayerEntry entry;
            entry.index = index;
            entry.name = info.name;
            entry.suffix = match.captured(2);
            int const count = artwork.manager->GetLayersCount();
            // Digits that do not fit an int name no layer.
            if (fits && n < count - first) {
                int const position = first + n;
                entry.layer = dynamic_cast<LayerFluid*>(artwork.manager->GetLayerAt(position));
                if (!entry.layer) {
                    throw std::runtime_error(
                        QString("File '%1' should be loaded to layer at position %2, but it is not a fluid layer!")
                            .arg(info.name)
                            .arg(position)
                            .toStdString());
                }
            }
            entries.push_back(entry);
            if (zip.getZipError() != UNZ_OK)
                return false;
        }
        bool const ok = zip.getZipError() == UNZ_OK;
        zip.close();
        if (!ok || zip.getZipError() != UNZ_OK)
            return false;
    }

    // The layers are read side by side, each from its own reader of the
    // container; what is shared (the canvas, the notifications) follows in
    // the container's order.
    std::vector<std::vector<LayerEntry*>> groups;
    for (LayerEntry& entry : entries) {
        if (!entry.layer)
            continue;
        auto const group = std::find_if(groups.begin(), groups.end(), [&](std::vector<LayerEntry*> const& g) {
            return g.front()->layer == entry.layer;
        });
        if (group == groups.end())
            groups.push_back({&entry});
        else
            group->push_back(&entry);
    }
    // The layers all have the canvas's size.
    bool const large = qint64(artwork.canvas->GetWidth()) * artwork.canvas->GetHeight() >= kParallelPixels;
    int const groupCount = int(groups.size());
    parallel_chunks(groupCount, 1, large ? 1 : groupCount, [&](int first, int end) {
        for (int g = first; g < end; ++g) {
            try {
                ReadLayerEntries(path, groups[std::size_t(g)]);
            } catch (std::exception const&) {
                for (LayerEntry* entry : groups[std::size_t(g)])
                    entry->ok = false;
            }
        }
    });

    std::set<LayerFluid*> midaRead;
    for (LayerEntry const& entry : entries) {
        if (!entry.layer)
            continue;
        if (!entry.ok) {
            mProblem = entry.problem;
            return false;
        }
        if (entry.suffix == ".png") {
            entry.layer->mpImage->Update(BoundingBox<int>(0, 0, entry.layer->mpImage->mWidth - 1,
                                                          entry.layer->mpImage->mHeight - 1));
            // A picture without a resolution leaves the canvas's.
            if (entry.dotsPerMeter > 0)
                artwork.canvas->mDpi = float(double(float(entry.dotsPerMeter)) * 0.0254);
        }
        if (entry.midaRead)
            midaRead.insert(entry.layer);
    }

    // Layers whose MidA the document did not give take it from their picture's alpha.
    if (!entries.empty()) {
        int const first = std::min(mFirstLoadedPosition, artwork.manager->GetLayersCount());
        int const count = artwork.manager->GetLayersCount();
        for (int position = first; position < count; ++position) {
            auto* const layer = dynamic_cast<LayerFluid*>(artwork.manager->GetLayerAt(position));
            if (layer && midaRead.count(layer) == 0)
                layer->SetMidAFromImageAlpha();
        }
    }
    return true;
}

void FileFormatAquarelle::ReadLayerEntries(QString const& path, std::vector<LayerEntry*> const& entries)
{
    for (LayerEntry* entry : entries)
        entry->ok = false;
    ContainerReader container(path);
    if (!container.Open())
        return;
    QuaZip& zip = container.Zip();
    std::size_t next = 0;
    int index = 0;
    for (bool more = zip.goToFirstFile(); more && next < entries.size(); more = zip.goToNextFile(), ++index) {
        if (index != entries[next]->index)
            continue;
        LayerEntry& entry = *entries[next++];
        LayerFluid* const layer = entry.layer;
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
            return;
        qint64 const pixels = qint64(layer->GetWidth()) * layer->GetHeight();
        if (entry.suffix == ".png") {
            QByteArray data;
            qint64 const bound = pixels * 8 + (1 << 20);
            if (!ReadOpenEntry(file, bound, data) || file.getZipError() != UNZ_OK) {
                if (file.getZipError() == UNZ_OK && !file.atEnd())
                    entry.problem = entry_too_large_text(entry.name, -1, bound, artwork_of(mpPainter).canvas);
                return;
            }
            if (!DecodeLayerImage(layer, data, &entry.dotsPerMeter))
                return;
        } else if (entry.suffix == "_flow.dat" || entry.suffix == "_mida.dat") {
            bool const mida = entry.suffix == "_mida.dat";
            bool read = false;
            try {
                int const stored = mida ? read_binary_array(&file, layer->mpMidA, int(pixels))
                                        : read_binary_array(&file, layer->mpFlow, int(pixels));
                if (mida)
                    entry.midaRead = true;
                // Data that ends early reads as zeros: the position tells.
                read = stored == pixels && file.pos() == 8 + pixels * (mida ? 8 : 4);
            } catch (std::exception const&) {
                read = false;
            }
            if (!read || file.getZipError() != UNZ_OK) {
                if (mida)
                    layer->ClearMidA();
                else
                    layer->ClearFlow();
            }
        }
        if (!file.atEnd())
            return;
        file.close();
        if (file.getZipError() != UNZ_OK || zip.getZipError() != UNZ_OK)
            return;
        entry.ok = true;
    }
}

bool FileFormatAquarelle::LoadLayerImage(LayerFluid* layer, QByteArray const& data, int* dotsPerMeterX)
{
    if (!DecodeLayerImage(layer, data, dotsPerMeterX))
        return false;
    layer->mpImage->Update(BoundingBox<int>(0, 0, layer->mpImage->mWidth - 1, layer->mpImage->mHeight - 1));
    return true;
}

bool FileFormatAquarelle::DecodeLayerImage(LayerFluid* layer, QByteArray const& data, int* dotsPerMeterX)
{
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize const size = reader.size();
    if (!size.isValid() || size.width() > ArtworkLimits::kMaxSide || size.height() > ArtworkLimits::kMaxSide
        || qint64(size.width()) * size.height() > ArtworkLimits::kMaxPixels)
        return false;
    Image* const image = layer->mpImage;
    // A straight picture of the layer's size is decoded into the layer's own
    // pixels, which hold the same words once premultiplied: no second copy
    // of every layer read at the same time. Any other picture comes in a
    // picture of its own.
    auto* const pixels = reinterpret_cast<uchar*>(image->mpPixels);
    QImage picture(pixels, image->mWidth, image->mHeight, image->mWidth * 4, QImage::Format_ARGB32);
    bool const read = reader.read(&picture);
    bool const inPlace = picture.constBits() == pixels && picture.format() == QImage::Format_ARGB32;
    if (!read || picture.isNull()) {
        // Rows of a picture of its size that failed part way stay out of the layer.
        if (size == QSize(image->mWidth, image->mHeight))
            image->Fill(ColorA8(0, 0, 0, 0));
        return false;
    }
    if (dotsPerMeterX)
        *dotsPerMeterX = picture.dotsPerMeterX();
    if (inPlace) {
        for (ColorA8* p = image->mpPixels, *end = p + std::ptrdiff_t(image->mWidth) * image->mHeight; p != end; ++p)
            *p = word_to_color(color_to_word(premultiply(*p)));
        return true;
    }
    if (picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull())
        return false;
    // As qimage_to_image copies a straight picture, without its notification:
    // layers are decoded side by side.
    int const width = std::min(picture.width(), image->mWidth);
    int const height = std::min(picture.height(), image->mHeight);
    for (int y = 0; y < height; ++y) {
        auto const* row = reinterpret_cast<QRgb const*>(picture.constScanLine(y));
        ColorA8* const out = image->mpPixels + std::ptrdiff_t(y) * image->mWidth;
        for (int x = 0; x < width; ++x)
            out[x] = word_to_color(color_to_word(premultiply(word_to_color(row[x]))));
    }
    return true;
}

QString FileFormatAquarelle::PaperStem(QString const& name)
{
    QString stem = name.mid(std::max(name.lastIndexOf('/'), name.lastIndexOf('\\')) + 1);
    QString clean;
    for (QChar const c : stem) {
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            clean += c;
    }
    clean = clean.trimmed();
    while (clean.startsWith('.'))
        clean.remove(0, 1);
    clean = clean.left(100).trimmed();
    return clean.isEmpty() ? QString("paper") : clean;
}

bool FileFormatAquarelle::ImportPaper(QByteArray const& picture, QString const& name)
{
    Artwork const artwork = artwork_of(mpPainter);
    // Only a picture is adopted into the user's folder.
    QByteArray bytes = picture;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return false;
    // A paper the wet paint would refuse to load is not adopted either, and
    // the user hears why the artwork shows on another paper.
    QSize const declared = reader.size();
    Parameters<FluidParameterIds::Enum>* const params = artwork.params;
    if (FluidEngine::PaperTooLarge(declared, params->GetBool(FluidParameterIds::mPaperTile)->mValue,
                                   params->GetFloat(FluidParameterIds::mPaperScale)->mValue)) {
        show_warning(QString("The artwork's paper is too large to load (%1 x %2 pixels); the current paper is "
                             "kept.")
                         .arg(declared.width())
                         .arg(declared.height()));
        return false;
    }

    QString const folder = QDir::cleanPath(get_data_location() + "/Papers");
    QDir().mkpath(folder);
    QFileInfoList const files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    QString adopted;
    for (QFileInfo const& file : files) {
        if (file.size() != picture.size())
            continue;
        QFile existing(file.absoluteFilePath());
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == picture) {
            adopted = file.absoluteFilePath();
            break;
        }
    }
    if (adopted.isEmpty()) {
        QString const fileName = unique_numbered_file_name(PaperStem(name), " %1.png", files, 2);
        QString const target = QDir(folder).filePath(fileName);
        // The stem has no separator left, but the file must land in the folder whatever it held.
        if (QFileInfo(target).absolutePath() != QFileInfo(folder).absoluteFilePath()) {
            show_warning(QString("Unable to save the artwork's paper to %1").arg(folder));
            return false;
        }
        if (!folder_write_allowed(target, folder))
            return false;
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(picture) != picture.size() || !out.commit()) {
            show_warning(QString("Unable to save the artwork's paper to %1").arg(folder));
            return false;
        }
        adopted = target;
    }
    ParameterString* const file = artwork.params->GetString(FluidParameterIds::mPaperFilename);
    file->mValue = adopted.toUtf8().toStdString();
    file->OnChange();
    return true;
}
