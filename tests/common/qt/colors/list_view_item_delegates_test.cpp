#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPainter>

#include <cmath>

#include "common/palettes/colors_model.h"
#include "common/qt/colors/brush_presets_item_delegate.h"
#include "common/qt/colors/colors_view.h"
#include "common/qt/colors/list_view_item_delegate_interface.h"
#include "common/qt/colors/list_view_item_properties.h"
#include "common/qt/colors/paper_color_item_delegate.h"

namespace {

// Records what the tile hands its content.
class RecordingDelegate : public ListViewItemDelegateInterface
{
public:
    explicit RecordingDelegate(QString const& name)
        : ListViewItemDelegateInterface(nullptr, name)
    {
    }
    void DrawForeground(QRectF const& rect, QPainter* painter, QModelIndex const&) const override
    {
        mRect = rect;
        mPenWidth = painter->pen().width();
        // Left behind on purpose: the tile puts it back.
        painter->setOpacity(0.25);
    }
    QSize GetForegroundSize() const override { return QSize(30, 20); }

    mutable QRectF mRect;
    mutable int mPenWidth = -1;
};

void expect_near_rect(QRectF const& actual, QRectF const& expected, char const* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

// The values the shipped style sheet gives the two names.
void set_sheet_values(ListViewItemProperties& p, bool paper)
{
    p.mMargin = "1px";
    p.mBorderWidth = "1px";
    p.mBackgroundMargin = paper ? "2px" : "1px";
}

} // namespace

TEST(ListViewItemProperties, LengthsReadAsPixels)
{
    struct Case
    {
        QString text;
        int pixels;
    };
    std::vector<Case> const cases = {
        {"3px", 3}, {"12", 12}, {"0px", 0}, {"-2px", -2}, {"x", 0}, {"", 0}, {"3PX", 0}, {"3 px", 3}, {"1.5px", 0},
    };
    for (auto const& c : cases)
        EXPECT_EQ(ListViewItemProperties::ToPixels(c.text), c.pixels) << c.text.toStdString();
}

TEST(ListViewItemProperties, ShippedStyleSheetSetsBothNames)
{
    QFile sheet(qEnvironmentVariable("VELLORA_RESOURCES_DIR") + "/configs/style.qss");
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    RecordingDelegate paper("paperSelect");
    RecordingDelegate presets("brushPresets");
    RecordingDelegate other("unstyled");
    EXPECT_EQ(other.GetProperties().mBorderColor, QColor("#101010"));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    for (RecordingDelegate* d : {&paper, &presets, &other})
        d->GetProperties().ensurePolished();
    qApp->setStyleSheet(QString());

    ListViewItemProperties const& p = paper.GetProperties();
    EXPECT_EQ(p.mMargin, "1px");
    EXPECT_EQ(p.mBorderColor, QColor("#1a1a1a"));
    EXPECT_EQ(p.mBorderColorSelected, QColor("#338acd"));
    EXPECT_EQ(p.mBackgroundColor, QColor("#404040"));
    EXPECT_EQ(p.mBackgroundColorHover, QColor("#606060"));
    EXPECT_EQ(p.mBorderWidth, "1px");
    EXPECT_EQ(p.mBorderXRadius, "2px");
    EXPECT_EQ(p.mBorderYRadius, "2px");
    EXPECT_EQ(p.mBackgroundMargin, "2px");
    EXPECT_EQ(presets.GetProperties().mBackgroundMargin, "1px");
    EXPECT_EQ(presets.GetProperties().mBorderColor, QColor("#1a1a1a"));
    EXPECT_EQ(other.GetProperties().mBorderColor, QColor("#101010"));
}

TEST(ListViewItemDelegateInterface, TileAndContentRectangles)
{
    struct Case
    {
        char const* what;
        bool paper;
        bool tight;
        QRectF tile;
        QRectF inner;
    };
    QRect const cell(10, 20, 40, 30);
    std::vector<Case> const cases = {
        // Margin 1 and two more: inset 1, half a pixel over; content 3 in
        // (border 1, background margin 2), its half-pixel edges nudged in.
        {"paperSelect", true, false, QRectF(11.5, 21.5, 38, 28), QRectF(14.51, 24.51, 31.98, 21.98)},
        // Margin 1: inset 0, half a pixel over; content 2 in.
        {"brushPresets", false, true, QRectF(10.5, 20.5, 40, 30), QRectF(12.51, 22.51, 35.98, 25.98)},
    };
    for (auto const& c : cases) {
        RecordingDelegate delegate("x");
        set_sheet_values(delegate.GetProperties(), c.paper);
        delegate.GetProperties().mTightFrame = c.tight;
        expect_near_rect(delegate.GetTileRect(cell), c.tile, c.what);
        QImage image(80, 80, QImage::Format_ARGB32);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = cell;
        delegate.paint(&painter, option, QModelIndex());
        expect_near_rect(delegate.mRect, c.inner, c.what);
        EXPECT_EQ(delegate.mPenWidth, 1) << c.what;
        EXPECT_DOUBLE_EQ(painter.opacity(), 1.0) << c.what;
        EXPECT_EQ(delegate.sizeHint(option, QModelIndex()), QSize(30, 20) + (c.paper ? QSize(6, 6) : QSize(4, 4)));
    }
    // An even margin moves nothing.
    RecordingDelegate even("x");
    even.GetProperties().mMargin = "4px";
    expect_near_rect(even.GetTileRect(cell), QRectF(12, 22, 36, 26), "margin 4");
}

TEST(ListViewItemDelegateInterface, BorderWidthThatIsNoNumberGivesACosmeticPen)
{
    RecordingDelegate delegate("x");
    delegate.GetProperties().mBorderWidth = "thick";
    QImage image(40, 40, QImage::Format_ARGB32);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 40, 40);
    delegate.paint(&painter, option, QModelIndex());
    EXPECT_EQ(delegate.mPenWidth, 0);
    EXPECT_EQ(delegate.sizeHint(option, QModelIndex()), QSize(32, 22));
}

TEST(ListViewItemDelegateInterface, HalfPixelEdgesAreNudgedInward)
{
    struct Case
    {
        QRectF in;
        QRectF out;
    };
    std::vector<Case> const cases = {
        {QRectF(0.5, 0.5, 10, 10), QRectF(0.51, 0.51, 9.98, 9.98)},
        {QRectF(1, 2, 10, 10), QRectF(1, 2, 10, 10)},
        {QRectF(1, 2, 10.5, 3.5), QRectF(1, 2, 10.49, 3.49)},
        {QRectF(0.495, 3, 4, 4), QRectF(0.505, 3, 3.98, 4)},
        {QRectF(0.48, 3, 4, 4), QRectF(0.48, 3, 4, 4)},
        // Negative coordinates are left alone
        // (the right edge, at 1.5, is not).
        {QRectF(-0.5, -3.5, 2, 2), QRectF(-0.5, -3.5, 1.99, 2)},
    };
    for (auto const& c : cases) {
        QRectF const out = ListViewItemDelegateInterface::AvoidHalfPixels(c.in);
        expect_near_rect(out, c.out, "half pixels");
    }
}

TEST(PaperColorItemDelegate, TileIsFilledWithTheRowsColour)
{
    ColorsModel model;
    model.AddColor(QColor(10, 200, 30));
    ColorsView view;
    view.SetColorsModel(&model);
    view.setIconSize(QSize(24, 16));
    auto* delegate = new PaperColorItemDelegate(&view);
    EXPECT_FALSE(delegate->GetProperties().mTightFrame);
    EXPECT_EQ(delegate->GetProperties().objectName(), "paperSelect");
    EXPECT_EQ(delegate->GetForegroundSize(), QSize(24, 16));
    QImage image(80, 40, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 40, 40);
        delegate->paint(&painter, option, model.index(0, 0));
        // A row the model lacks gets its tile and no content.
        option.rect = QRect(40, 0, 40, 40);
        delegate->paint(&painter, option, model.index(3, 0));
    }
    EXPECT_EQ(image.pixelColor(20, 20), QColor(10, 200, 30));
    EXPECT_EQ(image.pixelColor(60, 20), delegate->GetProperties().mBackgroundColor);
}

TEST(BrushPresetsItemDelegate, ItemIconIsScaledIntoTheTile)
{
    QListWidget list;
    list.setIconSize(QSize(8, 8));
    QPixmap icon(8, 8);
    icon.fill(QColor(250, 100, 0));
    new QListWidgetItem(QIcon(icon), "texture", &list);
    auto* delegate = new BrushPresetsItemDelegate(&list);
    EXPECT_EQ(delegate->GetProperties().objectName(), "brushPresets");
    EXPECT_EQ(delegate->GetForegroundSize(), QSize(8, 8));
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 40, 40);
        delegate->paint(&painter, option, list.model()->index(0, 0));
    }
    // Scaled to the inner rectangle, well beyond the icon's own 8 pixels.
    EXPECT_EQ(image.pixelColor(20, 20), QColor(250, 100, 0));
    EXPECT_EQ(image.pixelColor(5, 30), QColor(250, 100, 0));
}
