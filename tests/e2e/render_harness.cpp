// A test-only program: the main window started as the program starts it,
// then a final video render of a Corona layer keyed at frames 10 and 20
// over frames 1 to 30, through the timeline dock, twice. The first render
// holds on its first frame until the file "go" appears in the work folder
// (so that its dialog can be looked at), then runs to the end with the
// encoder on PATH; the second uses the encoder given and is left to the
// user's Esc. What happens is written to standard output, a line a step.
//
// Usage: render_harness OUTPUT_FOLDER WORK_FOLDER SECOND_ENCODER
//
// With --timeline WORK_FOLDER it renders nothing. It answers requests left
// as files in the work folder: "ask" (object names, one a line) with a line
// "at NAME X Y W H" for each visible widget of that name, in screen
// coordinates ("at NAME none" when there is none; "NAME:ROW" asks for a row
// of an item view, "rows NAME" for the texts of its rows), and "keys" by
// adding a Corona layer whose first field's position is keyed at frames 10
// and 20.
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>

#include "animation/animation_manager.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter_aquarelle.h"
#include "common/qt/application.h"
#include "common/qt/canvas/glwidget.h"
#include "common/qt/canvas/touch_gestures.h"
#include "common/qt/main_window/main_window.h"
#include "common/qt/startup.h"
#include "common/qt/timeline/dialog_rendering.h"
#include "common/qt/timeline/timeline_dock.h"
#include "common/qt/timeline/timeline_widget.h"
#include "common/qt/toolkit/dpi_settings.h"
#include "common/qt/toolkit/general_style.h"
#include "common/qt/toolkit/message_box.h"
#include "common/qt/toolkit/stylesheet_manager.h"
#include "parameters/float_mode.h"
#include "parameters/parameter_number.h"
#include "settings/application_info.h"
#include "settings/first_start.h"
#include "settings/settings.h"

namespace {

void say(QString const& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void set_render(QString const& key, QVariant const& value)
{
    Settings settings;
    settings.BeginGroup("final_render");
    settings.setValue(key, value);
    settings.endGroup();
}

QString entries(QString const& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name).join(' ');
}

QWidget* visible_widget(QString const& name)
{
    for (QWidget* const widget : QApplication::allWidgets())
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

// The first visible widget of the name, or with ":ROW" the row of that item
// view, in screen coordinates.
QString where(QString const& request)
{
    QString const name = request.section(':', 0, 0);
    QWidget* const widget = visible_widget(name);
    auto* const view = qobject_cast<QAbstractItemView*>(widget);
    bool isRow = false;
    int const row = request.section(':', 1).toInt(&isRow);
    QRect place = widget ? widget->rect() : QRect();
    QWidget* frame = widget;
    if (widget && request.contains(':')) {
        QModelIndex const index = view && isRow ? view->model()->index(row, 0) : QModelIndex();
        place = index.isValid() ? view->visualRect(index) : QRect();
        frame = view ? view->viewport() : nullptr;
    }
    if (!frame || place.isEmpty())
        return QStringLiteral("at %1 none").arg(request);
    QPoint const at = frame->mapToGlobal(place.topLeft());
    return QStringLiteral("at %1 %2 %3 %4 %5").arg(request).arg(at.x()).arg(at.y()).arg(place.width()).arg(place.height());
}

// "rows NAME": the texts of the visible item view's rows, " | " between.
QString rows(QString const& name)
{
    auto* const view = qobject_cast<QAbstractItemView*>(visible_widget(name));
    if (!view)
        return QStringLiteral("rows %1 none").arg(name);
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        texts << view->model()->index(row, 0).data().toString();
    return QStringLiteral("rows %1: %2").arg(name, texts.join(" | "));
}

// The requests of --timeline, looked for every 100 ms until the window goes.
void answer_timeline_requests(QString const& work, GLWidget* canvas, PainterAquarelle* painter, TimelineDock* dock,
                              QTimer& timer)
{
    QObject::connect(&timer, &QTimer::timeout, [=] {
        QFile ask(work + "/ask");
        if (ask.exists() && ask.open(QIODevice::ReadOnly)) {
            QStringList const names = QString::fromUtf8(ask.readAll()).split('\n', Qt::SkipEmptyParts);
            ask.close();
            ask.remove();
            for (QString const& name : names)
                say(name.startsWith("rows ") ? rows(name.mid(5).trimmed()) : where(name.trimmed()));
        }
        if (QFile::exists(work + "/keys") && canvas->IsCoreInitialized() && painter->IsArtworkInitialized()) {
            QFile::remove(work + "/keys");
            AnimationManager& animation = *AnimationManager::GetInstance();
            LayerCorona* layer = nullptr;
            QMetaObject::invokeMethod(
                painter,
                [painter, &animation, &layer] {
                    layer = dynamic_cast<LayerCorona*>(painter->GetLayerManager()->AddNewLayerCorona());
                    Parameter* const position =
                        layer->mpCoronaFields->FieldAt(0).mpParameters->GetParameter(CoronaFieldsParameterIds::FIELD_POS);
                    animation.SetKeyframe(position, Keyframe(10, {100.0f, 100.0f}), false);
                    animation.SetKeyframe(position, Keyframe(20, {300.0f, 200.0f}), false);
                },
                Qt::BlockingQueuedConnection);
            // The field editor (and with it the ruler) shows the new layer's fields.
            canvas->AttachCoronaFields(layer->mpCoronaFields.get());
            dock->GetTimelineWidget()->UpdateTimeline();
            say("keys added");
        }
    });
    timer.start(100);
}

} // namespace

int main(int argc, char** argv)
{
    apply_application_identity();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    enable_flush_to_zero();
    Application app(argc, argv);
    install_message_boxes();
    bool const timelineOnly = argc == 3 && QString::fromLocal8Bit(argv[1]) == "--timeline";
    if (argc < 4 && !timelineOnly) {
        say("usage: render_harness OUTPUT_FOLDER WORK_FOLDER SECOND_ENCODER | --timeline WORK_FOLDER");
        return 2;
    }
    QString const out = QString::fromLocal8Bit(argv[1]);
    QString const work = QString::fromLocal8Bit(argv[2]);
    QString const secondEncoder = timelineOnly ? QString() : QString::fromLocal8Bit(argv[3]);
    app.setStyle(new GeneralStyle);
    load_dpi_multiplier_setting();
    StylesheetManager::GetInstance().Start();
    FirstStart();
    set_default_surface_format();
    register_two_finger_transform_gesture();
    auto window = std::make_unique<MainWindow>();
    window->StartPeriodicUpdate();
    window->show();
    window->activateWindow();
    app.SetMainWindow(window.get(), window.get());

    GLWidget* const canvas = window->findChild<GLWidget*>();
    PainterAquarelle* const painter = canvas ? canvas->GetPainter() : nullptr;
    if (!painter) {
        say("no canvas");
        return 1;
    }
    // The window's own dock, handed the painter as the window starts.
    TimelineDock* const dock = window->GetTimelineDock();
    if (!dock) {
        say("no timeline");
        return 1;
    }
    if (timelineOnly) {
        QTimer requests;
        answer_timeline_requests(work, canvas, painter, dock, requests);
        int const code = app.exec();
        requests.stop();
        app.SetMainWindow(nullptr, nullptr);
        window.reset();
        say("done");
        return code;
    }
    AnimationManager& animation = *AnimationManager::GetInstance();
    LayerCorona* layer = nullptr;
    int renders = 0;

    auto const startRender = [&] {
        animation.mCurrentFrame = 1;
        animation.mFinalRender = true;
        dock->StartRender(true);
    };
    QObject::connect(dock, &TimelineDock::FinalRenderFinished, &app, [&] {
        ++renders;
        animation.mFinalRender = false;
        say(QStringLiteral("render %1 finished: %2").arg(renders).arg(entries(out)));
        if (renders == 1) {
            set_render("filename", "second");
            set_render("ffmpeg", secondEncoder);
            QTimer::singleShot(0, &app, startRender);
        } else {
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        }
    });
    // The dialog's text once it is up; the first render's first frame held
    // until the work folder's "go", the second render's encoder told.
    QTimer watch;
    bool told = false;
    bool paused = false;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        DialogRendering* const dialog = dock->GetDialogRendering();
        if (!dialog->isVisible())
            return;
        if (renders == 0 && !told) {
            told = true;
            say(QStringLiteral("dialog %1: %2").arg(dialog->windowTitle(), dialog->GetText()));
        }
        if (renders == 0 && told && paused && QFile::exists(work + "/go")) {
            paused = false;
            say("going on");
            painter->Resume();
        }
        if (renders == 1 && dock->EncoderProcessId() != 0 && !told) {
            told = true;
            say(QStringLiteral("encoding in %1").arg(dock->EncoderProcessId()));
        }
        if (renders == 1 && dock->EncoderProcessId() == 0)
            told = false;
    });
    watch.start(100);

    // Once the artwork is there: the layer, its keys, and the first render
    // once the layer's own first simulation is over.
    QTimer setUp;
    QObject::connect(&setUp, &QTimer::timeout, &app, [&] {
        if (!canvas->IsCoreInitialized() || !painter->IsArtworkInitialized())
            return;
        if (!layer) {
            QMetaObject::invokeMethod(
                painter,
                [&] {
                    layer = dynamic_cast<LayerCorona*>(painter->GetLayerManager()->AddNewLayerCorona());
                    CoronaFields& fields = *layer->mpCoronaFields;
                    ParameterInt* const target = fields.mpParameters->GetInt(CoronaFieldsParameterIds::TARGET_ITERATIONS);
                    target->SetOutputValue(2);
                    Parameter* const mass = fields.FieldAt(0).mpParameters->GetFloat(CoronaFieldsParameterIds::FIELD_MASS);
                    animation.SetKeyframe(mass, Keyframe(10, {10.0f}), false);
                    animation.SetKeyframe(mass, Keyframe(20, {40.0f}), false);
                },
                Qt::BlockingQueuedConnection);
            animation.mMinFrame = 1;
            animation.mMaxFrame = 30;
            set_render("path", out);
            set_render("type", "video");
            set_render("two-pass", false);
            say("corona layer added");
            return;
        }
        ParameterInt* const target = layer->mpCoronaFields->mpParameters->GetInt(CoronaFieldsParameterIds::TARGET_ITERATIONS);
        if (layer->mNeedsRedraw || layer->mIterations != target->mValue)
            return;
        setUp.stop();
        painter->Pause();
        paused = true;
        say("first render");
        startRender();
    });
    setUp.start(100);

    int const code = app.exec();
    app.SetMainWindow(nullptr, nullptr);
    window.reset();
    say("done");
    return code;
}
