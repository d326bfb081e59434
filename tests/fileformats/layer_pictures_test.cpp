#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

#include "artwork_file_support.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/brush_tindra.h"
#include "corona_file_support.h"
#include "fileformats/file_format_corona.h"
#include "fileformats/file_format_tindra.h"

namespace {

constexpr int kPictureWidth = 16;
constexpr int kPictureHeight = 12;

class PictureTindraPainter : public ArtworkFilePainter
{
public:
    PictureTindraPainter() : ArtworkFilePainter(kPictureWidth, kPictureHeight) {}
    BrushTindra* GetBrushTindra() override { return &mBrush; }

    BrushTindra mBrush;
};

// Every pixel its own: a reader that strides or offsets wrongly shows.
ColorA8 picture_pattern(int layer, int x, int y)
{
    return ColorA8(static_cast<unsigned char>(x * 15), static_cast<unsigned char>(y * 20),
                   static_cast<unsigned char>(40 + layer * 100), 255);
}

void paint_picture_pattern(Layer* layer, int index)
{
    auto* const bitmap = dynamic_cast<LayerBitmap*>(layer);
    ASSERT_NE(bitmap, nullptr);
    Image* const image = bitmap->mpImage;
    for (int y = 0; y < image->mHeight; ++y)
        for (int x = 0; x < image->mWidth; ++x)
            image->mpPixels[y * image->mWidth + x] = picture_pattern(index, x, y);
}

// The bitmap layers' pixels that differ from the pattern, counted.
int pixels_off_the_pattern(LayerManager& manager)
{
    int differing = 0;
    int index = 0;
    for (int i = 0; i < manager.GetLayersCount(); ++i) {
        auto* const bitmap = dynamic_cast<LayerBitmap*>(manager.GetLayerAt(i));
        if (!bitmap || bitmap->GetType() != LayerType::BITMAP)
            continue;
        Image const* const image = bitmap->mpImage;
        for (int y = 0; y < image->mHeight; ++y)
            for (int x = 0; x < image->mWidth; ++x)
                differing += !(image->mpPixels[y * image->mWidth + x] == picture_pattern(index, x, y));
        ++index;
    }
    return differing;
}

} // namespace

TEST(LayerPictures, BothDocumentKindsReadTheSameLayerPicturesPixelForPixel)
{
    struct Row
    {
        char const* document;
        std::function<int(QString const&)> saveAndReload; // bitmap layers reloaded, -1 on a failed load
        std::function<int()> differing;
    };
    ArtworkFolder folder;
    std::unique_ptr<CoronaPainter> coronaTarget;
    std::unique_ptr<PictureTindraPainter> tindraTarget;
    Row const rows[] = {
        {"corona",
         [&](QString const& path) {
             reset_animation();
             CoronaPainter source(kPictureWidth, kPictureHeight);
             paint_picture_pattern(source.Manager().AddNewLayerBitmap(ColorA8(0, 0, 0, 0)), 0);
             source.Manager().AddNewLayerFluid();
             paint_picture_pattern(source.Manager().AddNewLayerBitmap(ColorA8(0, 0, 0, 0)), 1);
             Image const* const canvas = source.CanvasRef().GetImage();
             QImage work(canvas->mFullWidth, canvas->mFullHeight, QImage::Format_ARGB32);
             FileFormatCorona(&source).Save(path, &work);
             coronaTarget = std::make_unique<CoronaPainter>(kPictureWidth, kPictureHeight);
             if (!FileFormatCorona(coronaTarget.get()).Load(path))
                 return -1;
             return coronaTarget->Manager().GetLayersCount();
         },
         [&] { return pixels_off_the_pattern(coronaTarget->Manager()); }},
        {"tindra",
         [&](QString const& path) {
             PictureTindraPainter source;
             source.Manager().AddNewLayerFluid();
             paint_picture_pattern(source.Manager().AddNewLayerBitmap(ColorA8(0, 0, 0, 0)), 0);
             paint_picture_pattern(source.Manager().AddNewLayerBitmap(ColorA8(0, 0, 0, 0)), 1);
             QImage work(kPictureWidth, kPictureHeight, QImage::Format_ARGB32);
             FileFormatTindra(&source).Save(path, &work);
             tindraTarget = std::make_unique<PictureTindraPainter>();
             if (!FileFormatTindra(tindraTarget.get()).Load(path))
                 return -1;
             int bitmaps = 0;
             for (int i = 0; i < tindraTarget->Manager().GetLayersCount(); ++i)
                 bitmaps += tindraTarget->Manager().GetLayerAt(i)->GetType() == LayerType::BITMAP;
             return bitmaps;
         },
         [&] { return pixels_off_the_pattern(tindraTarget->Manager()); }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.document);
        int const reloaded = row.saveAndReload(folder.Path(QString(row.document) + ".doc"));
        ASSERT_GE(reloaded, 2);
        EXPECT_EQ(row.differing(), 0);
    }
    reset_animation();
}
