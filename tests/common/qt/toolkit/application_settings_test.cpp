#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <memory>

#include "common/qt/toolkit/application_settings.h"
#include "common/qt/toolkit/color_button.h"
#include "common/qt/toolkit/spinbox.h"
#include "common/qt/toolkit/tilt_view_interface.h"
#include "settings/settings.h"

namespace {

template <class T>
T* named(QWidget* parent, QString const& name)
{
    auto* widget = new T(parent);
    widget->setObjectName(name);
    return widget;
}

class FakeTiltView : public QWidget, public TiltViewInterface
{
public:
    explicit FakeTiltView(QWidget* parent) : QWidget(parent) {}
    QPointF GetTiltOld() const override { return mOld; }
    QPointF GetTiltCurrent() const override { return mCurrent; }
    bool IsActive() const override { return mActive; }
    void SetState(QPointF const& oldTilt, QPointF const& currentTilt, bool active) override
    {
        mOld = oldTilt;
        mCurrent = currentTilt;
        mActive = active;
        ++mSets;
    }
    QPointF mOld{0.25, 0.5};
    QPointF mCurrent{-0.5, 0.75};
    bool mActive = false;
    int mSets = 0;
};

QVariant stored(QString const& group, QString const& key)
{
    Settings settings;
    return settings.value(group + "/" + key);
}

// A panel with one control of every kind and a nested frame.
class PanelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPanel = std::make_unique<QWidget>();
        mPanel->setObjectName("PanelTest");
        mEntry = ApplicationSettings::GetInstance().AddWidget(mPanel.get(), true);
        ASSERT_NE(mEntry, nullptr);
        mButton = named<QPushButton>(mPanel.get(), "button");
        mButton->setCheckable(true);
        mCheckbox = named<QCheckBox>(mPanel.get(), "checkbox");
        mSpinbox = named<Spinbox>(mPanel.get(), "spinbox");
        mSpinbox->setRange(0, 50);
        mList = named<QListWidget>(mPanel.get(), "list");
        mList->addItems({"a", "b", "c"});
        mAction = new QAction(mPanel.get());
        mAction->setObjectName("action");
        mAction->setCheckable(true);
        mColor = named<ColorButton>(mPanel.get(), "color");
        mFrame = named<QWidget>(mPanel.get(), "frame");
        mFrameSpinbox = named<Spinbox>(mFrame, "frameSpinbox");
        mFrameSpinbox->setRange(0, 10);
        mTilt = named<FakeTiltView>(mPanel.get(), "tilt");

        EXPECT_TRUE(mEntry->AddButton(mButton, false));
        EXPECT_TRUE(mEntry->AddCheckbox(mCheckbox, true));
        EXPECT_TRUE(mEntry->AddSpinbox(mSpinbox, 7));
        EXPECT_TRUE(mEntry->AddListWidget(mList, 0));
        EXPECT_TRUE(mEntry->AddAction(mAction, false));
        EXPECT_TRUE(mEntry->AddColorButton(mColor, QColor("#1765B3")));
        mEntry->SetTiltView(mTilt);
        mFrameEntry = mEntry->AddWidget(mFrame, true);
        ASSERT_NE(mFrameEntry, nullptr);
        EXPECT_TRUE(mFrameEntry->AddSpinbox(mFrameSpinbox, 3));
    }

    void TearDown() override
    {
        mEntry->RemoveStoredValues();
        mFrameEntry.reset();
        mEntry.reset();
        mPanel.reset();
    }

    void SetEverything()
    {
        mButton->setChecked(true);
        mCheckbox->setChecked(false);
        mSpinbox->setValue(42);
        mList->setCurrentRow(2);
        mAction->setChecked(true);
        mColor->SetColor(QColor(10, 20, 30, 128));
        mFrameSpinbox->setValue(9);
    }

    std::unique_ptr<QWidget> mPanel;
    std::shared_ptr<WidgetSettings> mEntry;
    std::shared_ptr<WidgetSettings> mFrameEntry;
    QPushButton* mButton;
    QCheckBox* mCheckbox;
    Spinbox* mSpinbox;
    QListWidget* mList;
    QAction* mAction;
    ColorButton* mColor;
    QWidget* mFrame;
    Spinbox* mFrameSpinbox;
    FakeTiltView* mTilt;
};

} // namespace

TEST_F(PanelFixture, SaveWritesEveryKindUnderItsGroupAndRestoreBringsItBack)
{
    SetEverything();
    ApplicationSettings::GetInstance().SaveAll();

    QString const group = "app_settings/widgets/PanelTest";
    EXPECT_EQ(stored(group + "/buttons", "button").toBool(), true);
    EXPECT_EQ(stored(group + "/checkboxes", "checkbox").toBool(), false);
    EXPECT_EQ(stored(group + "/spinboxes", "spinbox").toInt(), 42);
    EXPECT_EQ(stored(group + "/list_widgets", "list").toInt(), 2);
    EXPECT_EQ(stored(group + "/actions", "action").toBool(), true);
    EXPECT_EQ(stored(group + "/color_buttons", "color").toString(), "#0a141e"); // alpha not kept
    EXPECT_EQ(stored(group + "/widgets/frame/spinboxes", "frameSpinbox").toInt(), 9);
    EXPECT_EQ(stored(group + "/tilt_view", "tilt_old").toPointF(), QPointF(0.25, 0.5));
    EXPECT_EQ(stored(group + "/tilt_view", "is_active").toBool(), false);

    mEntry->ResetToDefaults();
    EXPECT_FALSE(mButton->isChecked());
    EXPECT_TRUE(mCheckbox->isChecked());
    EXPECT_EQ(mSpinbox->value(), 7);
    EXPECT_EQ(mList->currentRow(), 0);
    EXPECT_EQ(mColor->GetColor(), QColor("#1765B3"));
    EXPECT_EQ(mFrameSpinbox->value(), 3);
    EXPECT_EQ(mTilt->mCurrent, QPointF(0, 0));
    EXPECT_TRUE(mTilt->mActive);

    int valueChanged = 0;
    QObject::connect(mSpinbox, QOverload<int>::of(&QSpinBox::valueChanged), [&] { ++valueChanged; });
    ApplicationSettings::GetInstance().RestoreAll();
    EXPECT_TRUE(mButton->isChecked());
    EXPECT_FALSE(mCheckbox->isChecked());
    EXPECT_EQ(mSpinbox->value(), 42);
    EXPECT_EQ(valueChanged, 1); // signals are not blocked
    EXPECT_EQ(mList->currentRow(), 2);
    EXPECT_TRUE(mAction->isChecked());
    EXPECT_EQ(mColor->GetColor(), QColor(10, 20, 30)); // restored opaque
    EXPECT_EQ(mFrameSpinbox->value(), 9);
    EXPECT_EQ(mTilt->mOld, QPointF(0.25, 0.5));
    EXPECT_EQ(mTilt->mCurrent, QPointF(-0.5, 0.75));
    EXPECT_FALSE(mTilt->mActive);
}

TEST_F(PanelFixture, RestoreWithAnEmptyStoreChangesNoControlButSetsTheTiltView)
{
    SetEverything();
    mEntry->Restore();
    EXPECT_TRUE(mButton->isChecked());
    EXPECT_EQ(mSpinbox->value(), 42);
    EXPECT_EQ(mList->currentRow(), 2);
    EXPECT_EQ(mFrameSpinbox->value(), 9);
    EXPECT_EQ(mTilt->mOld, QPointF(0, 0));
    EXPECT_EQ(mTilt->mCurrent, QPointF(0, 0));
    EXPECT_TRUE(mTilt->mActive);
}

TEST_F(PanelFixture, SecondNameIsRefusedAndDestroyingItKeepsTheFirst)
{
    auto* twin = named<Spinbox>(mPanel.get(), "spinbox");
    EXPECT_FALSE(mEntry->AddSpinbox(twin, 1));
    EXPECT_EQ(ApplicationSettings::GetInstance().AddWidget(mPanel.get(), true), nullptr);
    delete twin;
    mSpinbox->setValue(33);
    mEntry->Save();
    EXPECT_EQ(stored("app_settings/widgets/PanelTest/spinboxes", "spinbox").toInt(), 33);

    // A destroyed control is no longer written; its old key stays.
    delete mSpinbox;
    mSpinbox = nullptr;
    {
        Settings settings;
        settings.setValue("app_settings/widgets/PanelTest/spinboxes/spinbox", 5);
    }
    mEntry->Save();
    EXPECT_EQ(stored("app_settings/widgets/PanelTest/spinboxes", "spinbox").toInt(), 5);

    // A destroyed tilt view is neither written nor read.
    delete mTilt;
    mTilt = nullptr;
    EXPECT_EQ(mEntry->GetTiltView(), nullptr);
    mEntry->Restore();
}

TEST_F(PanelFixture, FrozenWidgetWritesNothingNotEvenItsNestedFrames)
{
    SetEverything();
    freeze_widget_state(mPanel.get(), true);
    ApplicationSettings::GetInstance().SaveAll();
    EXPECT_FALSE(stored("app_settings/widgets/PanelTest/buttons", "button").isValid());
    EXPECT_FALSE(stored("app_settings/widgets/PanelTest/widgets/frame/spinboxes", "frameSpinbox").isValid());

    freeze_widget_state(mPanel.get(), false);
    ApplicationSettings::GetInstance().SaveAll();
    EXPECT_TRUE(stored("app_settings/widgets/PanelTest/buttons", "button").isValid());
    forget_widget_state(mPanel.get());
    EXPECT_FALSE(stored("app_settings/widgets/PanelTest/buttons", "button").isValid());
    EXPECT_FALSE(stored("app_settings/widgets/PanelTest/widgets/frame/spinboxes", "frameSpinbox").isValid());
}

TEST(WidgetSettings, NotResettableWidgetResetsNothingNotEvenResettableFrames)
{
    QWidget panel;
    panel.setObjectName("PanelFixed");
    auto entry = ApplicationSettings::GetInstance().AddWidget(&panel, false);
    ASSERT_NE(entry, nullptr);
    auto* frame = named<QWidget>(&panel, "frame");
    auto frameEntry = entry->AddWidget(frame, true);
    auto* box = named<Spinbox>(frame, "box");
    box->setRange(0, 100);
    frameEntry->AddSpinbox(box, 1);
    box->setValue(50);
    entry->ResetToDefaults();
    EXPECT_EQ(box->value(), 50);
    frameEntry->ResetToDefaults();
    EXPECT_EQ(box->value(), 1);
}

TEST(WidgetSettings, SpinboxRestoredOutsideItsRangeTakesTheNearestBound)
{
    QWidget panel;
    panel.setObjectName("PanelRange");
    auto entry = ApplicationSettings::GetInstance().AddWidget(&panel, false);
    auto* box = named<Spinbox>(&panel, "box");
    box->setRange(0, 10);
    entry->AddSpinbox(box, 0);
    {
        Settings settings;
        settings.setValue("app_settings/widgets/PanelRange/spinboxes/box", 99);
    }
    entry->Restore();
    EXPECT_EQ(box->value(), 10);
    entry->RemoveStoredValues();
}
