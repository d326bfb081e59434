#include "common/qt/dialogs/dialog_tutorial.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <cmath>

#include "common/core/dpi_manager.h"
#include "common/core/paths.h"
#include "common/qt/dialogs/dialog_pictures.h"

namespace {

// Interface pixels at 72 DPI, scaled.
int S(int pixels)
{
    return std::max(1, DpiManager::GetInstance().GetScaledPixels(pixels));
}

QPoint rounded(QPointF const& point)
{
    return QPoint(int(std::lround(point.x())), int(std::lround(point.y())));
}

} // namespace

DialogTutorial::DialogTutorial(QWidget* mainWindow) : QDialog(nullptr), mMainWindow(mainWindow)
{
    init_dialog_pictures();
    setObjectName("DialogTutorial");
    setFixedSize(S(1200), S(700));
    setWindowTitle(tr("Tutorial"));
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    CreateButtons();
    UpdateButtonsGeometry();
}

DialogTutorial::~DialogTutorial() = default;

void DialogTutorial::CreateButtons()
{
    auto const button = [this](char const* name, QIcon const& icon) {
        auto* const b = new QPushButton(this);
        b->setObjectName(name);
        b->setStyleSheet("QPushButton {background-color: none;  border-style: outset; border-width: 0px;}");
        b->setIcon(icon);
        return b;
    };
    QIcon previous(":/icons/final/tutorial-previous.png");
    previous.addFile(":/icons/final/tutorial-previous-off.png", QSize(), QIcon::Disabled);
    QIcon next(":/icons/final/tutorial-next.png");
    next.addFile(":/icons/final/tutorial-next-off.png", QSize(), QIcon::Disabled);
    mpPrevious = button("buttonPrevious", previous);
    mpNext = button("buttonNext", next);
    mpClose = button("buttonClose", QIcon(":/icons/final/tutorial-close.png"));
    // Return closes it, as it closes every other first-start window.
    mpClose->setDefault(true);
    connect(mpPrevious, &QPushButton::clicked, this, &DialogTutorial::on_buttonPrevious_clicked);
    connect(mpNext, &QPushButton::clicked, this, &DialogTutorial::on_buttonNext_clicked);
    connect(mpClose, &QPushButton::clicked, this, &QWidget::close);
}

void DialogTutorial::UpdateButtonsGeometry()
{
    int const B = S(50), G = S(20), W = S(1200), H = S(700), K = S(24), M = S(10);
    mpPrevious->setGeometry(W / 2 - B - G / 2, H - B - G, B, B);
    mpPrevious->setIconSize(QSize(B, B));
    mpNext->setGeometry(G / 2 + W / 2, H - B - G, B, B);
    mpNext->setIconSize(QSize(B, B));
    mpClose->setGeometry(W - K - M, M, K, K);
    mpClose->setIconSize(QSize(K, K));
}

void DialogTutorial::LoadPages()
{
    mPages.clear();
    QDir const folder(get_resources_path() + "/Tutorial");
    if (!folder.exists())
        return;
    for (QFileInfo const& file : folder.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        mPages << file.absoluteFilePath();
}

void DialogTutorial::UpdateButtons()
{
    int const count = mPages.size();
    if (count < 2) {
        mpPrevious->setEnabled(false);
        mpNext->setEnabled(false);
        return;
    }
    mpPrevious->setEnabled(mCurrentPage != 0);
    mpNext->setEnabled(mCurrentPage != unsigned(count - 1));
}

void DialogTutorial::Display()
{
    Display(false);
}

void DialogTutorial::Display(bool atStartUp)
{
    mCurrentPage = 0;
    LoadPages();
    LoadPicture();
    UpdateButtons();
    setFixedSize(S(1200), S(700));
    UpdateButtonsGeometry();
    QRect const own = geometry();
    QPoint position;
    QScreen const* const screen = QGuiApplication::primaryScreen();
    QWidget const* const main = mMainWindow ? mMainWindow->window() : nullptr;
    if (atStartUp || !main) {
        QRect const area = screen ? screen->geometry() : QRect();
        position = QPoint(((area.right() - area.left()) - (own.right() - own.left())) / 2,
                          ((area.bottom() - area.top()) - (own.bottom() - own.top())) / 2);
    } else {
        QRect const window = main->geometry();
        QRect const frame = main->frameGeometry();
        position = QPoint(frame.left() + (window.right() - window.left()) / 2 - (own.right() - own.left()) / 2,
                          frame.top() + (window.bottom() - window.top()) / 2 - (own.bottom() - own.top()) / 2);
    }
    move(position);
    show();
}

void DialogTutorial::on_buttonPrevious_clicked()
{
    if (mCurrentPage > 0)
        --mCurrentPage;
    LoadPicture();
    update();
    UpdateButtons();
}

void DialogTutorial::on_buttonNext_clicked()
{
    mCurrentPage = mPages.isEmpty() ? 0 : std::min(mCurrentPage + 1, unsigned(mPages.size() - 1));
    LoadPicture();
    update();
    UpdateButtons();
}

void DialogTutorial::LoadPicture()
{
    mPicture = QImage();
    if (!mPages.isEmpty())
        mPicture.load(mPages[int(std::min(mCurrentPage, unsigned(mPages.size() - 1)))]);
    if (mPicture.isNull())
        mPicture.load(mDefaultImage);
}

void DialogTutorial::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QRect(0, 0, S(1200), S(700)), mPicture);
}

void DialogTutorial::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        mPressPosition = rounded(event->localPos());
        mDragging = true;
    }
    QDialog::mousePressEvent(event);
}

void DialogTutorial::mouseMoveEvent(QMouseEvent* event)
{
    if (mDragging && (event->buttons() & Qt::LeftButton))
        move(rounded(event->screenPos()) - mPressPosition);
}

void DialogTutorial::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mDragging = false;
}

void DialogTutorial::closeEvent(QCloseEvent* event)
{
    if (mDragging)
        event->ignore();
    else
        event->accept();
}
