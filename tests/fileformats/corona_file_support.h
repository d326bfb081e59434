#pragma once

#include <QDomDocument>
#include <QImage>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

#include "animation/animation_manager.h"
#include "artwork_file_support.h"
#include "common/core/gradient.h"
#include "common/painter/images/image.h"
#include "common/painter/images/image_one_frame_float.h"
#include "common/painter/images/palette.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/layer_manager_host.h"
#include "common/painter/tools/painter_interface.h"
#include "fileformats/file_format_corona.h"
#include "fluid/layer_fluid.h"

// A layer manager's host that makes real Corona and wet layers.
class CoronaHost : public LayerManagerHost
{
public:
    CoronaHost(int width, int height) : mCanvas("", float(width), float(height)) {}

    Canvas* GetCanvas() override { return &mCanvas; }
    LayerBitmap* CreateLayerOfType(LayerType::Enum type, int width, int height, int id) override
    {
        if (type == LayerType::CORONA)
            return new LayerCorona(width, height, id);
        if (type == LayerType::FLUID)
            return new LayerFluid(width, height, id);
        return nullptr;
    }

    Canvas mCanvas;
};

// A painter with an artwork (canvas, layer manager), the stroke palette, the
// shared accumulation frame and a colour panel that keeps the last gradient
// handed to it. Reset makes a fresh empty artwork of another size.
class CoronaPainter : public PainterInterface
{
public:
    CoronaPainter(int width = 16, int height = 12) { Reset(width, height); }

    void Reset(int width, int height)
    {
        mManager.reset();
        mHost = std::make_unique<CoronaHost>(width, height);
        mManager = std::make_unique<LayerManager>(mHost.get());
        mFrame = std::make_unique<ImageOneFrameFloat>(width, height, &mPalette);
    }

    Palette* GetPalette() override { return &mPalette; }
    FluidInterface* GetFluid() override { return nullptr; }
    void PushToEventsBuffer(EventsBuffer::Event const&) override {}
    Canvas* GetCanvas() override { return &mHost->mCanvas; }
    LayerManager* GetLayerManager() override { return mManager.get(); }
    ImageOneFrame* GetImageOneFrame() override { return mFrame.get(); }
    bool IsArtworkInitialized() const override { return true; }
    Gradient GetGradient() const override { return mPanelGradient; }
    void SetGradient(Gradient const& gradient) override
    {
        mPanelGradient = gradient;
        ++mGradientsSet;
    }

    LayerManager& Manager() { return *mManager; }
    Canvas& CanvasRef() { return mHost->mCanvas; }

    Palette mPalette;
    std::unique_ptr<CoronaHost> mHost;
    std::unique_ptr<LayerManager> mManager;
    std::unique_ptr<ImageOneFrame> mFrame;
    Gradient mPanelGradient;
    int mGradientsSet = 0;
};

// The animation model is one for the process: every test starts it afresh.
inline void reset_animation()
{
    AnimationManager* const a = AnimationManager::GetInstance();
    a->mCurrentFrame = 1;
    a->mMinFrame = 1;
    a->mMaxFrame = 100;
    a->mTotalMin = 1;
    a->mTotalMax = 200;
    a->mTight = 0.45f;
    a->mFrameCache.Clear(false);
}

inline LayerCorona* as_corona(Layer* layer) { return dynamic_cast<LayerCorona*>(layer); }

// A document whose "artwork.xml" holds the canvas line, the layer elements
// and the rest given, with the pictures after it.
inline QString corona_xml(QString const& layers, QString const& rest = QString(),
                          QString const& canvas = "<canvas width='16' height='12' units='0' sampling='1' bg_color=''/>")
{
    return "<?xml version='1.0' encoding='UTF-8'?>\n<corona_artwork version='152'>" + canvas + "<layers>" + layers
           + "</layers>" + rest + "</corona_artwork>\n";
}

inline void write_corona(QString const& path, QString const& xml,
                         std::vector<std::pair<QString, QByteArray>> pictures = {})
{
    pictures.insert(pictures.begin(), {"artwork.xml", xml.toUtf8()});
    write_zip(path, pictures);
}

// A Corona layer element with the given fields content and palette.
inline QString corona_layer(QString const& attributes, QString const& fields,
                            QString const& palette = "<palette type='gradient' target_color='NONE'><gradient/></palette>")
{
    return "<layer type='CORONA' " + attributes + ">" + fields + "<paint_params>" + palette
           + "</paint_params></layer>";
}

inline QByteArray corona_png(QColor colour, int width = 16, int height = 12, int dotsPerMeter = 0)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(colour);
    if (dotsPerMeter > 0) {
        picture.setDotsPerMeterX(dotsPerMeter);
        picture.setDotsPerMeterY(dotsPerMeter);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// The "artwork.xml" of a saved document, as text.
inline QString corona_document_text(QString const& path)
{
    for (auto const& [name, bytes] : read_zip(path))
        if (name == "artwork.xml")
            return QString::fromUtf8(bytes);
    return QString();
}
