#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include "../../../network/loopback_http_server.h"
#include "common/core/messages.h"
#include "common/qt/presets/brush_presets_model.h"
#include "common/qt/presets/brush_presets_view.h"
#include "network/remote_data.h"
#include "presets_test_support.h"
#include "test_support.h"

namespace {

QByteArray preset_bytes(QString const& name)
{
    QTemporaryDir dir;
    BrushPreset preset = make_preset(name);
    QString const path = dir.path() + "/p.png";
    preset.SaveToFile(path);
    return read_file(path);
}

struct ViewRig
{
    PresetsFolder folder;
    BrushPresetsModel model{QDir(folder.Brushes()), nullptr};
    BrushPresetsView view{nullptr};
    QStringList errors;
    MessageSink previous;
    QList<int> selections;

    ViewRig()
    {
        view.SetModel(&model);
        previous = set_message_sink([this](MessageKind, QString const&, QString const& text) { errors << text; });
        QObject::connect(&view, &BrushPresetsView::SelectionChanged, [this](int row) { selections << row; });
    }
    ~ViewRig() { set_message_sink(previous); }

    // Drops the data on the view as another application would; whether it was accepted.
    bool Drop(QMimeData* data)
    {
        // The drag enters first: a drop goes to the widget the drag entered.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &drop);
        return drop.isAccepted();
    }
};

} // namespace

TEST(BrushPresetsView, ALoopbackPresetDownloadBecomesAPreset)
{
    ViewRig rig;
    LoopbackHttpServer server;
    server.Set("/brushes/Wet_Edge.png", {200, preset_bytes("x")});
    auto* data = new QMimeData;
    data->setHtml("<p><img alt='b' src=\"" + server.Base() + "/brushes/Wet_Edge.png\"></p>");
    data->setUrls({QUrl("https://example.invalid/other.png")});
    EXPECT_TRUE(rig.Drop(data));
    ASSERT_TRUE(process_events_until([&] { return rig.model.rowCount() == 1 || !rig.errors.isEmpty(); }));
    EXPECT_TRUE(rig.errors.isEmpty()) << rig.errors.join("|").toStdString();
    EXPECT_EQ(rig.model.data(rig.model.index(0, 0), Qt::DisplayRole).toString(), "Wet Edge");
    EXPECT_TRUE(QFile::exists(rig.folder.Brushes() + "/Wet Edge.png"));
    EXPECT_EQ(rig.selections, QList<int>{0});
    EXPECT_EQ(rig.view.GetSelectedRow(), 0);
    EXPECT_EQ(server.Requests(), QStringList{"/brushes/Wet_Edge.png"});
    delete data;
}

TEST(BrushPresetsView, RefusedAndFailedDropsAddNothing)
{
    struct Row
    {
        char const* what;
        std::function<void(QMimeData&, QString const& base)> fill;
        bool accepted;
        QString error;
    };
    Row const rows[] = {
        {"address the downloader refuses", [](QMimeData& d, QString const&) { d.setUrls({QUrl("ftp://host/b.png")}); },
         false, "Unable to download the brush."},
        {"local file named in a page", [](QMimeData& d, QString const&) {
             d.setHtml("<img src='file:///etc/passwd'>");
         }, false, ""},
        {"server error", [](QMimeData& d, QString const& base) { d.setUrls({QUrl(base + "/missing.png")}); }, true,
         "Unable to download the brush."},
        {"not a preset", [](QMimeData& d, QString const& base) { d.setUrls({QUrl(base + "/plain.png")}); }, true,
         "The brush is not valid."},
        {"image without address", [](QMimeData& d, QString const&) { d.setImageData(QImage(4, 4, QImage::Format_ARGB32)); },
         false, "Your browser does not support Drag & Drop metadata.\n\nPlease try another browser or read FAQ on the "
                "website for more info."},
    };
    for (Row const& row : rows) {
        ViewRig rig;
        LoopbackHttpServer server;
        server.Set("/plain.png", {200, "PNG? no"});
        QMimeData data;
        row.fill(data, server.Base());
        EXPECT_EQ(rig.Drop(&data), row.accepted) << row.what;
        if (!row.error.isEmpty()) {
            EXPECT_TRUE(process_events_until([&] { return !rig.errors.isEmpty(); })) << row.what;
        }
        EXPECT_EQ(rig.errors.join("|"), row.error) << row.what;
        EXPECT_EQ(rig.model.rowCount(), 0) << row.what;
        EXPECT_TRUE(rig.folder.Files().isEmpty()) << row.what;
    }
}

TEST(BrushPresetsView, DownloadNamesComeFromTheAddressAndStayInBrushes)
{
    struct Row
    {
        QString url;
        QString name;
    };
    Row const rows[] = {
        {"http://h/brushes/Wet_Edge.png", "Wet Edge"},
        {"http://h/a/..%2F..%2Fescape.png", "Escape"},
        {"http://h/nothing", "Brush"},
    };
    for (Row const& row : rows) {
        ViewRig rig;
        ASSERT_TRUE(rig.view.AddBrushFromData(row.url, preset_bytes("x"))) << row.url.toStdString();
        EXPECT_EQ(rig.model.data(rig.model.index(0, 0), Qt::DisplayRole).toString(), row.name) << row.url.toStdString();
        EXPECT_EQ(rig.folder.AllFiles(), QStringList{"data/Brushes/" + row.name + ".png"}) << row.url.toStdString();
    }
    ViewRig rig;
    EXPECT_FALSE(rig.view.AddBrushFromData("http://h/x.png", "junk"));
    EXPECT_EQ(rig.model.rowCount(), 0);
}
