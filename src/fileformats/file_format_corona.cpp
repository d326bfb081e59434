#include "fileformats/file_format_corona.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "animation/animation_manager.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/qimage_conversions.h"
#include "common/painter/tools/painter_interface.h"
#include "fileformats/png_encoder.h"
#include "fileformats/replacing_file.h"
#include "settings/application_info.h"

namespace {

struct CoronaArtwork
{
    Canvas* canvas = nullptr;
    LayerManager* manager = nullptr;
};

CoronaArtwork corona_artwork_of(PainterInterface* painter)
{
    CoronaArtwork artwork;
    if (painter) {
        artwork.canvas = painter->GetCanvas();
        artwork.manager = painter->GetLayerManager();
    }
    if (!artwork.canvas || !artwork.manager || !artwork.canvas->GetImage())
        throw std::runtime_error("There is no artwork.");
    return artwork;
}

// The layer position a picture name gives, the digits found anywhere in it;
// -1 for none or digits that do not fit.
int corona_picture_position(QString const& name)
{
    static QRegularExpression const anywhere("layer(\\d+)");
    QRegularExpressionMatch const match = anywhere.match(name);
    if (!match.hasMatch())
        return -1;
    bool fits = false;
    int const n = match.captured(1).toInt(&fits, 10);
    return fits && n >= 0 ? n : -1;
}

std::unique_ptr<QuaZipFile> corona_open_entry(QuaZip& zip, QString const& name, char const* failure)
{
    auto entry = std::make_unique<QuaZipFile>(&zip);
    if (!entry->open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
        throw std::runtime_error(failure);
    return entry;
}

void corona_write_png(QuaZipFile& entry, QImage const& picture, char const* failure)
{
    std::vector<unsigned char> png;
    if (!encode_png(picture, &png))
        throw std::runtime_error(failure);
    qint64 const size = qint64(png.size());
    if (entry.write(reinterpret_cast<char const*>(png.data()), size) != size)
        throw std::runtime_error(failure);
}

// What "canvas.png" shows: the cached picture of the current frame when the
// animation has one, else the composited canvas; always at the full size.
QImage corona_canvas_picture(CoronaArtwork const& artwork, QImage* work, int dotsPerMeter)
{
    Image const* const image = artwork.canvas->GetImage();
    QSize const full(image->mFullWidth, image->mFullHeight);
    bool const sampled = artwork.canvas->mSampleFactor != 1.0f;
    QImage picture;
    QImage const frame = AnimationManager::GetInstance()->GetCurrentFrameImage();
    if (!frame.isNull()) {
        picture = frame;
        if (sampled)
            picture = picture.scaled(full, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    } else {
        image_to_qimage(image, work, BoundingBox<int>());
        work->setDotsPerMeterX(dotsPerMeter);
        work->setDotsPerMeterY(dotsPerMeter);
        if (!sampled)
            return *work;
        QImage const part = work->copy(0, 0, artwork.canvas->GetWidth(), artwork.canvas->GetHeight());
        picture = part.scaled(full, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    if (picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_ARGB32);
    picture.setDotsPerMeterX(dotsPerMeter);
    picture.setDotsPerMeterY(dotsPerMeter);
    return picture;
}

void corona_write_archive(QString const& path, QByteArray const& xml, CoronaArtwork const& artwork, QImage* work)
{
    QuaZip zip(path);
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdCreate))
        throw std::runtime_error("Can not create the file.");
    {
        auto entry = corona_open_entry(zip, "artwork.xml", "Can not write xml to the file.");
        if (entry->write(xml) != xml.size() || entry->getZipError() != ZIP_OK)
            throw std::runtime_error("Can not write xml to the file.");
        entry->close();
        if (entry->getZipError() != ZIP_OK)
            throw std::runtime_error("Can not write xml to the file.");
    }

    int const dotsPerMeter = FileFormatCorona::StoredDotsPerMeter(artwork.canvas->mDpi);
    int const count = artwork.manager->GetLayersCount();
    for (int position = 0; position < count; ++position) {
        auto* const layer = dynamic_cast<LayerBitmap*>(artwork.manager->GetLayerAt(position));
        if (!layer || !layer->mpImage)
            continue;
        auto entry = corona_open_entry(zip, QString("layer%1.png").arg(position), "Can not add new image to the file.");
        image_to_qimage(layer->mpImage, work, BoundingBox<int>());
        work->setDotsPerMeterX(dotsPerMeter);
        work->setDotsPerMeterY(dotsPerMeter);
        corona_write_png(*entry, *work, "Can not save layer image.");
        entry->close();
        if (entry->getZipError() != ZIP_OK)
            throw std::runtime_error("Can not write layer images to the file.");
    }
    {
        auto entry = corona_open_entry(zip, "canvas.png", "Can not add new image to the file.");
        corona_write_png(*entry, corona_canvas_picture(artwork, work, dotsPerMeter), "Can not save canvas image.");
        entry->close();
        if (entry->getZipError() != ZIP_OK)
            throw std::runtime_error("Can not write layer images to the file.");
    }

    zip.setComment("Created in " + ApplicationInfoBase::GetProductName());
    zip.close();
    if (zip.getZipError() != ZIP_OK)
        throw std::runtime_error("Can not close the file.");
}

} // namespace

FileFormatCorona::FileFormatCorona(PainterInterface* painter, ArtworkLayerCreator* layers)
    : mpPainter(painter), mpLayers(layers)
{
}

QString FileFormatCorona::GetExtension() { return "lum"; }

int FileFormatCorona::StoredDotsPerMeter(float dotsPerInch)
{
    float const value = float(double(dotsPerInch) * 39.37007874015748);
    if (!std::isfinite(value) || value < 1.0f)
        return 0;
    return value > 1e9f ? 1000000000 : int(value);
}

void FileFormatCorona::Save(QString const& path, QImage* work)
{
    CoronaArtwork const artwork = corona_artwork_of(mpPainter);
    if (!work || work->isNull())
        throw std::bad_alloc();
    ReplacingFile file(path);
    if (!file.Create())
        throw std::runtime_error("Can not create the file.");
    // The folder exists now, so its canonical path is known.
    QString const folder = QFileInfo(file.TargetPath()).absoluteDir().canonicalPath();
    QByteArray const xml = ArtworkXml(folder);
    corona_write_archive(file.TemporaryPath(), xml, artwork, work);
    if (!file.Commit())
        throw std::runtime_error("Can not replace the file.");
}

bool FileFormatCorona::Open(QString const& path, ArtworkSetup const& setup, QString* problem)
{
    float size[2] = {0.0f, 0.0f};
    int layerCount = 0, safeBoundary = 0, units = 0;
    float sampling = 1.0f;
    if (!ReadArtworkInfo(path, size, &layerCount, &safeBoundary, &units, &sampling, problem))
        return false;
    if (layerCount > ArtworkLimits::kMaxLayers) {
        if (problem)
            *problem = QString("The artwork has too many layers (%1).").arg(layerCount);
        return false;
    }
    bool loaded = false;
    setup(size[0], size[1], [this, &path, &loaded] { loaded = Load(path); });
    return loaded;
}

bool FileFormatCorona::Load(QString const& path)
{
    struct Held
    {
        FileFormatCorona& format;
        ~Held()
        {
            format.mHeldPath.clear();
            format.mHeldDocument = QDomDocument();
        }
    } const held{*this};
    if (!ReadDocument(path, mHeldDocument))
        return false;
    mHeldPath = path;
    if (!LoadTimeline(path))
        return false;
    if (!SetupLayers(path))
        return false;
    if (!LoadLayerImages(path))
        return false;
    LoadFinalRender(path);
    corona_artwork_of(mpPainter).manager->UpdateCurrentLayer();
    return true;
}

bool FileFormatCorona::LoadLayerImages(QString const& path)
{
    CoronaArtwork const artwork = corona_artwork_of(mpPainter);
    // Pictures of layers this load did not make (wet, editable, gone) are passed over.
    return LoadLayerPictures(
        path, mLoaded, [](QString const& name) { return corona_picture_position(name); }, &artwork.canvas->mDpi);
}
