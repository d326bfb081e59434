#include "common/qt/toolkit/stylesheet_manager.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>

#include "common/qt/toolkit/toolkit_resources.h"

StylesheetManager& StylesheetManager::GetInstance()
{
    static StylesheetManager instance;
    return instance;
}

StylesheetManager::~StylesheetManager()
{
    DpiManager::GetInstance().RemoveOnDpiChangedCallback(mDpiListener);
}

void StylesheetManager::Start()
{
    if (!QCoreApplication::instance())
        return;
    if (!mStarted) {
        mStarted = true;
        mDpiListener = DpiManager::GetInstance().AddOnDpiChangedCallback(
            qApp->thread(), [](int, int) { StylesheetManager::GetInstance().Reload(); }, false);
    }
    Reload();
}

void StylesheetManager::Stop()
{
    if (!mStarted)
        return;
    mStarted = false;
    DpiManager::GetInstance().RemoveOnDpiChangedCallback(mDpiListener);
    mDpiListener = {};
}

void StylesheetManager::Reload()
{
    init_toolkit_resources();
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    QFile file(":/configs/style.qss");
    if (!file.open(QIODevice::ReadOnly))
        return;
    app->setStyleSheet(ScaleSheet(QString::fromUtf8(file.readAll())));
}

QString StylesheetManager::ScaleSheet(QString const& sheet)
{
    static QRegularExpression const pixels("(-?\\d+)px");
    DpiManager const& dpi = DpiManager::GetInstance();
    QString result;
    int last = 0;
    auto it = pixels.globalMatch(sheet);
    while (it.hasNext()) {
        QRegularExpressionMatch const match = it.next();
        result += sheet.midRef(last, match.capturedStart() - last);
        result += QString::number(dpi.GetScaledPixels(match.captured(1).toInt(), 72)) + "px";
        last = match.capturedEnd();
    }
    result += sheet.midRef(last);
    return result;
}
