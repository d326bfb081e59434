// Opening a Corona document whose one field holds many keyframes of its
// position (20,000 and 100,000; VELLORA_BENCH_KEYFRAMES="n ..." for others),
// written as the program writes them: 100,000 make a 7.6 MB artwork.xml.
// Beside each figure its floor from the same run: the XML parse of the same
// text alone. The open must grow with the keyframes as the parse does.

#include "bench_support.h"
#include "../fuzz/corona_document_painter.h"
#include "animation/animation_manager.h"
#include "common/core/messages.h"
#include "common/painter/images/image_one_frame_float.h"
#include "common/painter/images/palette.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/layer_manager_host.h"
#include "common/painter/tools/painter_interface.h"
#include "fileformats/file_format_corona.h"

#include <QDomDocument>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// The document's painter, of the size the reads use.
class Painter : public CoronaDocumentPainter
{
public:
    Painter() : CoronaDocumentPainter(16, 12) {}
};

std::vector<int> keyframe_counts()
{
    std::vector<int> counts;
    if (char const* text = std::getenv("VELLORA_BENCH_KEYFRAMES")) {
        std::istringstream in(text);
        for (int n = 0; in >> n;)
            counts.push_back(n);
    }
    if (counts.empty())
        counts = {20000, 100000};
    return counts;
}

QByteArray document_text(int keyframes)
{
    QByteArray text = "<?xml version='1.0' encoding='UTF-8'?>\n<corona_artwork version='152'>\n"
                      "\t<canvas width='16' height='12' units='0' sampling='1' bg_color=''/>\n\t<layers>\n"
                      "\t\t<layer type='CORONA'>\n\t\t\t<fields count='1'>\n\t\t\t\t<field x='0.5' y='0.5'>\n"
                      "\t\t\t\t\t<keyframes>\n\t\t\t\t\t\t<param id='POS'>\n";
    for (int i = 0; i < keyframes; ++i) {
        text += "\t\t\t\t\t\t\t<keyframe id='" + QByteArray::number(i + 1) + "'>\n\t\t\t\t\t\t\t\t<values>\n";
        text += "\t\t\t\t\t\t\t\t\t<val>" + QByteArray::number(0.25 + 0.5 * (i % 97) / 97.0) + "</val>\n";
        text += "\t\t\t\t\t\t\t\t\t<val>" + QByteArray::number(0.75 - 0.5 * (i % 89) / 89.0) + "</val>\n";
        text += "\t\t\t\t\t\t\t\t</values>\n\t\t\t\t\t\t\t</keyframe>\n";
    }
    text += "\t\t\t\t\t\t</param>\n\t\t\t\t\t</keyframes>\n\t\t\t\t</field>\n\t\t\t</fields>\n"
            "\t\t\t<paint_params><palette type='gradient' target_color='NONE'><gradient/></palette></paint_params>\n"
            "\t\t</layer>\n\t</layers>\n</corona_artwork>\n";
    return text;
}

bool write_document(QString const& path, QByteArray const& xml)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo("artwork.xml")))
        return false;
    bool const written = file.write(xml) == xml.size();
    file.close();
    zip.close();
    return written && zip.getZipError() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("VELLORA_DATA_DIR", (dir.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
    set_message_sink([](MessageKind, QString const&, QString const&) {});
    bench::print_load_average();
    QString const path = dir.path() + "/keyframes.lum";
    for (int const n : keyframe_counts()) {
        QByteArray const xml = document_text(n);
        if (!write_document(path, xml)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        bench::Clock::time_point const p0 = bench::Clock::now();
        {
            QDomDocument parsed;
            parsed.setContent(xml);
        }
        double const parseS = bench::seconds_since(p0);

        Painter painter;
        bench::Clock::time_point const t0 = bench::Clock::now();
        bool const loaded = FileFormatCorona(&painter).Load(path);
        double const loadS = bench::seconds_since(t0);
        int stored = 0;
        if (LayerManager* const manager = painter.GetLayerManager(); manager->GetLayersCount() > 0) {
            if (auto const* layer = dynamic_cast<LayerCorona*>(manager->GetLayerAt(0))) {
                CoronaFields const& fields = *layer->mpCoronaFields;
                Parameter* const pos = fields.mpFields[fields.mpFieldOrder[0]].mpParameters->GetParameter(
                    CoronaFieldsParameterIds::FIELD_POS);
                stored = AnimationManager::GetInstance()->CopyKeyframes(pos).size();
                AnimationManager::GetInstance()->RemoveKeyframes(pos);
            }
        }
        std::printf("%d keyframes (artwork.xml %.1f MB): open %.3f s, %s, %d stored; the XML parse alone %.3f s\n",
                    n, double(xml.size()) / 1e6, loadS, loaded ? "loaded" : "NOT LOADED", stored, parseS);
        std::fflush(stdout);
    }
    return 0;
}
