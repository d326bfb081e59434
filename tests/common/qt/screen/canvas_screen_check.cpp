// Shows a window holding only the canvas on a real display, grabs the whole
// screen and checks that the canvas area shows the new artwork's white wet
// paper. Run under xvfb-run; exits 0 when the paper is on screen.
//
// The screen is grabbed with ImageMagick's "import -window root" when it is
// there, else with Qt's own screen grab.

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/painter_aquarelle.h"
#include "common/painter/viewport/viewport.h"
#include "common/qt/canvas/glwidget.h"
#include "common/qt/canvas/touch_gestures.h"
#include "parameters/float_mode.h"

namespace {

bool wait_until(std::function<bool()> const& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

QImage grab_screen()
{
    QString const import = QStandardPaths::findExecutable("import");
    if (!import.isEmpty()) {
        QTemporaryDir dir;
        QString const file = dir.filePath("screen.png");
        QProcess process;
        process.start(import, {"-window", "root", file});
        // The event loop keeps running so the window can answer exposures.
        wait_until([&] { return process.state() == QProcess::NotRunning; }, 30000);
        QImage const shot(file);
        if (!shot.isNull()) {
            std::printf("grabbed the screen with import\n");
            return shot;
        }
        std::printf("import gave no picture: %s\n", process.readAllStandardError().constData());
    }
    std::printf("grabbed the screen with Qt\n");
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

bool is_paper(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200; }

} // namespace

int main(int argc, char** argv)
{
    enable_flush_to_zero();
    QApplication app(argc, argv);
    register_two_finger_transform_gesture();

    QWidget window;
    window.setWindowTitle("canvas");
    auto* const layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* const canvas = new GLWidget(&window);
    layout->addWidget(canvas);
    canvas->StartPeriodicUpdate();
    window.setGeometry(20, 20, 480, 360);
    window.show();

    PainterAquarelle* const painter = canvas->GetPainter();
    if (!wait_until([&] { return canvas->IsCoreInitialized() && painter->IsArtworkInitialized(); }, 120000)) {
        std::printf("FAIL: the painter core was not set up\n");
        return 1;
    }
    // The canvas's view rectangle in the widget, once the view has rendered
    // the composited paper.
    Viewport* const viewport = painter->GetViewport();
    QRect area;
    bool const rendered = wait_until(
        [&] {
            QMutexLocker lock(&viewport->mMutex);
            QTransform const forward(viewport->mTransform.m11, viewport->mTransform.m12, viewport->mTransform.m21,
                                     viewport->mTransform.m22, viewport->mTransform.dx, viewport->mTransform.dy);
            Image const* const canvasImage = painter->GetCanvas()->GetImage();
            area = forward.mapRect(QRectF(0, 0, canvasImage->mFullWidth, canvasImage->mFullHeight)).toAlignedRect()
                   & canvas->rect();
            Image const* const render = viewport->mpRenderImage.get();
            if (area.isEmpty() || !render)
                return false;
            QPoint const c = area.center();
            ColorA8 const& pixel = render->mpPixels[c.y() * render->mWidth + c.x()];
            return is_paper(qRgb(pixel.r, pixel.g, pixel.b));
        },
        60000);
    if (!rendered) {
        std::printf("FAIL: the view never rendered the paper\n");
        return 1;
    }
    // A few timer ticks for the paints to reach the screen.
    wait_until([] { return false; }, 1500);

    QImage const screen = grab_screen().convertToFormat(QImage::Format_RGB32);
    if (screen.isNull()) {
        std::printf("FAIL: no screen picture\n");
        return 1;
    }
    // The inner part of the canvas area, in screen pixels.
    QRect const inner = area.adjusted(area.width() / 8, area.height() / 8, -area.width() / 8, -area.height() / 8);
    QRect const onScreen = QRect(canvas->mapToGlobal(inner.topLeft()), inner.size()) & screen.rect();
    if (onScreen.width() < 50 || onScreen.height() < 50) {
        std::printf("FAIL: the canvas area %d,%d %dx%d is not on the %dx%d screen\n", onScreen.x(), onScreen.y(),
                    onScreen.width(), onScreen.height(), screen.width(), screen.height());
        return 1;
    }
    int paper = 0, total = 0;
    for (int y = onScreen.top(); y <= onScreen.bottom(); ++y)
        for (int x = onScreen.left(); x <= onScreen.right(); ++x, ++total)
            paper += is_paper(screen.pixel(x, y)) ? 1 : 0;
    // Outside the window the display keeps its own (black) background.
    QRgb const outside = screen.pixel(screen.width() - 2, screen.height() - 2);
    std::printf("paper pixels %d of %d in %d,%d %dx%d; outside the window %06x\n", paper, total, onScreen.x(),
                onScreen.y(), onScreen.width(), onScreen.height(), outside & 0xffffff);
    if (paper != total) {
        std::printf("FAIL: the canvas area is not paper-white\n");
        return 1;
    }
    if (is_paper(outside)) {
        std::printf("FAIL: the whole screen is white, not only the canvas\n");
        return 1;
    }
    std::printf("PASS\n");
    return 0;
}
