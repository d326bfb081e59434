#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "common/core/paths.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_editable.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers_model/layers_model.h"
#include "common/qt/dialogs/dialog_paper_select.h"
#include "common/qt/layers/layers_view.h"
#include "common/qt/layers/ui_panel_layers.h"
#include "common/qt/layers/panel_layers.h"
#include "common/qt/toolkit/color_button.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "main_window_rig.h"
#include "parameters/diagnostics.h"
#include "settings/application_info.h"
#include "scoped_dpi.h"
#include "scoped_env.h"
#include "test_support.h"
#include "undo/actions.h"

namespace {

// A window on a test canvas whose core holds layers "A", "B", ... top
// first; the painter runs no passes of its own.
struct LayersPanelRig : WindowRig
{
    explicit LayersPanelRig(int layers = 3, bool wet = false)
    {
        Settings settings;
        settings.setValue("tutorial/shown_v" + ApplicationInfoBase::GetVersionString(), true);
        canvas->SetUpCore(wet);
        painter = canvas->painter();
        panel = window->GetPanelLayers();
        ui = panel->GetUi();
        canvas->Run([&] {
            LayerManager* const m = painter->GetLayerManager();
            while (m->GetLayersCount() > 1)
                m->RemoveLayerAt(0);
            while (m->GetLayersCount() < layers)
                m->AddLayer(m->CreateNewLayerBitmap(ColorA8(0, 0, 0, 0)), 0);
            for (int i = 0; i < layers; ++i)
                m->GetLayerAt(i)->SetName(std::string(1, char('A' + i)));
            m->SelectLayerAt(0, true);
        });
        panel->GetLayersModel()->ResetWrapper([] {});
        Settle();
    }

    // Lets the steps posted either way run.
    void Settle()
    {
        for (int round = 0; round < 3; ++round) {
            canvas->Run([] {});
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // One pass of the painter's layer manager: the current layer follows
    // what the view chose.
    void Pass()
    {
        canvas->Run([&] { painter->GetLayerManager()->Update(false); });
        Settle();
    }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        canvas->Run([&] {
            LayerManager* const m = painter->GetLayerManager();
            for (int i = 0; i < m->GetLayersCount(); ++i)
                names.push_back(m->GetLayerAt(i)->GetName());
        });
        return names;
    }

    Layer* At(int row) { return painter->GetLayerManager()->GetLayerAt(row); }
    int UndoCount() { return painter->GetActions()->GetCount(); }

    void Select(std::vector<int> const& rows)
    {
        panel->GetLayersView()->selectRows(rows);
        Settle();
    }

    PainterAquarelle* painter = nullptr;
    PanelLayers* panel = nullptr;
    Ui_PanelLayers* ui = nullptr;
};

using Names = std::vector<std::string>;

// Takes what is written to standard error while it lives.
struct ErrorCapture
{
    ErrorCapture() : mpOld(std::cerr.rdbuf(mText.rdbuf())) {}
    ~ErrorCapture() { std::cerr.rdbuf(mpOld); }
    std::string Text() const { return mText.str(); }

    std::ostringstream mText;
    std::streambuf* mpOld;
};

// A paper dialog that accepts at once with what the test gave it.
class AcceptingPaperDialog : public DialogPaperSelect
{
public:
    int exec() override
    {
        ++mRuns;
        SetTextureVisibility(mStrength);
        SetTextureScale(mScale);
        return QDialog::Accepted;
    }
    QString GetSelectedTexturePath() const override { return mFile; }
    QColor GetSelectedColor() const override { return mColor; }

    QString mFile = default_paper_file();
    float mStrength = 0.35f;
    float mScale = 1.5f;
    QColor mColor = QColor(200, 180, 160);
    int mRuns = 0;
};

} // namespace

TEST(LayersPanelForm, TheBlendComboListsTheModesInGroupsBetweenSeparators)
{
    PanelLayers panel(nullptr);
    QComboBox* const combo = panel.GetUi()->comboboxBlending;
    ASSERT_EQ(combo->count(), 28);
    struct Case
    {
        int row;
        char const* text;
        int mode;
    };
    Case const cases[] = {
        {0, "Normal", 0}, {3, "Multiply", 6}, {10, "Linear Dodge", 1}, {22, "Subtract", 2}, {27, "Luminosity", 22},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(combo->itemText(c.row), c.text);
        EXPECT_EQ(panel.ModeOfComboRow(c.row), c.mode);
        EXPECT_EQ(panel.ComboRowOfMode(c.mode), c.row);
    }
    for (int separator : {1, 6, 11, 19, 23}) {
        EXPECT_EQ(panel.ModeOfComboRow(separator), -1) << separator;
        EXPECT_TRUE(combo->itemText(separator).isEmpty()) << separator;
    }
    EXPECT_EQ(ColorMixMode::ToUserInterfaceString(ColorMixMode::Enum(23)), "NORMAL");
    EXPECT_EQ(ColorMixMode::ToUserInterfaceString(ColorMixMode::Enum(-1)), "NORMAL");
}

TEST(LayersPanelForm, HiddenControlsTheDockSizeAndTheSharedIcons)
{
    PanelLayers panel(nullptr);
    Ui_PanelLayers* const ui = panel.GetUi();
    for (QWidget* hidden : {static_cast<QWidget*>(ui->buttonExportToPhotoshop), ui->frameBgColor,
                            static_cast<QWidget*>(ui->buttonImportImage), static_cast<QWidget*>(ui->buttonBlendToLayerBelow),
                            static_cast<QWidget*>(ui->buttonNewEditable)})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_EQ(panel.minimumHeight(), 150);
    EXPECT_EQ(panel.sizeHint(), QSize(200, 300));
    EXPECT_EQ(panel.GetLayersView()->objectName(), "tableView");
    EXPECT_TRUE(ui->checkboxBgLayer->isChecked());
    EXPECT_TRUE(ui->checkboxBgColor->isChecked());
    EXPECT_FALSE(ui->buttonPlaySimulation->isChecked());
    EXPECT_TRUE(ui->buttonPlaySimulation->toolTip().isEmpty());
    EXPECT_EQ(ui->buttonNew->toolTip(), "Add Layer");
    EXPECT_TRUE(ui->buttonNew->text().isEmpty());
    EXPECT_EQ(ui->buttonBgLayer->size(), QSize(38, 28));

    // Every shown button has its picture; the blend-down button shares the
    // merge button's, the background box the canvas box's eyes.
    for (QPushButton* button : {ui->buttonShowWet, ui->buttonPlaySimulation, ui->buttonWetAll, ui->buttonDryAll,
                                ui->buttonFastDry, ui->buttonLock, ui->checkboxBgLayer,
                                static_cast<QPushButton*>(ui->buttonClean), static_cast<QPushButton*>(ui->buttonNew),
                                static_cast<QPushButton*>(ui->buttonDuplicate),
                                static_cast<QPushButton*>(ui->buttonCollapse), static_cast<QPushButton*>(ui->buttonDelete)})
        EXPECT_FALSE(button->icon().pixmap(24, 24).isNull()) << button->objectName().toStdString();
    auto picture = [](QPushButton* button, QIcon::State state) {
        return button->icon().pixmap(QSize(24, 24), QIcon::Normal, state).toImage();
    };
    EXPECT_EQ(picture(ui->buttonBlendToLayerBelow, QIcon::Off), picture(ui->buttonCollapse, QIcon::Off));
    for (QIcon::State state : {QIcon::Off, QIcon::On})
        EXPECT_EQ(picture(ui->checkboxBgColor, state), picture(ui->checkboxBgLayer, state));
    EXPECT_NE(picture(ui->checkboxBgLayer, QIcon::Off), picture(ui->checkboxBgLayer, QIcon::On));
    EXPECT_NE(picture(ui->buttonPlaySimulation, QIcon::Off), picture(ui->buttonPlaySimulation, QIcon::On));

    ScopedDpi restore;
    DockWidgetLayers dock("DockLayers", "Layers");
    EXPECT_EQ(dock.GetMinimumDockSize(), QSize(200, 400));
    DpiManager::GetInstance().SetDpiMultiplier(2.0f);
    EXPECT_EQ(dock.GetMinimumDockSize(), QSize(400, 800));
}

TEST(LayersPanel, TheLayerMenuCommandsReachThePanel)
{
    LayersPanelRig rig(3);
    for (char const* id : {"menuLayers_new_layer", "menuLayers_duplicate_layer", "menuLayers_merge_layer",
                           "menuLayers_delete_layer", "menuLayers_show_layer"}) {
        bool found = false;
        for (QAction* a : rig.window->actions()) {
            if (a->property("id").toString() == id) {
                found = true;
                EXPECT_TRUE(a->isEnabled()) << id;
            }
        }
        EXPECT_TRUE(found) << id;
    }
    rig.Select({1});
    rig.Pass();
    for (QAction* a : rig.window->actions())
        if (a->property("id").toString() == "menuLayers_duplicate_layer")
            a->trigger();
    ASSERT_TRUE(process_events_until([&] { rig.Settle(); return rig.Names().size() == 4; }));
    EXPECT_EQ(rig.Names(), (Names{"A", "B copy (1)", "B", "C"}));
}

TEST(LayersPanel, MergeOfOneRowTakesTheNextAndOfTheLastRowNothing)
{
    struct Case
    {
        int row;
        Names after;
    };
    Case const cases[] = {{1, {"A", "B", "D"}}, {3, {"A", "B", "C", "D"}}};
    for (Case const& c : cases) {
        LayersPanelRig rig(4);
        rig.Select({c.row});
        rig.ui->buttonCollapse->click();
        rig.Settle();
        EXPECT_EQ(rig.Names(), c.after) << c.row;
    }
}

TEST(LayersPanel, RemoveWithEveryRowSelectedSparesTheHighest)
{
    LayersPanelRig rig(3);
    rig.Select({0, 1, 2});
    rig.ui->buttonDelete->click();
    rig.Settle();
    EXPECT_EQ(rig.Names(), Names{"C"});
    EXPECT_EQ(rig.panel->GetLayersModel()->rowCount(), 1);
}

// Rows dropped on a button can come from anywhere: out of the stack and
// repeated rows used to reach the stack operations as they came.
TEST(LayersPanel, RowsDroppedOnTheButtonsAreClippedAndTakenOnce)
{
    {
        LayersPanelRig rig(3);
        emit rig.ui->buttonDelete->LayersDropped({7, 1, 1, -2});
        rig.Settle();
        EXPECT_EQ(rig.Names(), (Names{"A", "C"}));
    }
    {
        LayersPanelRig rig(3);
        emit rig.ui->buttonNew->LayersDropped({2, 2, 9});
        rig.Settle();
        EXPECT_EQ(rig.Names(), (Names{"A", "B", "C copy (1)", "C"}));
    }
    {
        LayersPanelRig rig(3);
        emit rig.ui->buttonCollapse->LayersDropped({0, 0});
        rig.Settle();
        EXPECT_EQ(rig.Names(), (Names{"A", "C"}));
    }
}

TEST(LayersPanel, RowsDroppedOnClearClearTheCurrentLayer)
{
    LayersPanelRig rig(2);
    auto* const layer = static_cast<LayerBitmap*>(rig.At(0));
    rig.canvas->Run([&] { layer->mpImage->Fill(ColorA8(5, 6, 7, 255)); });
    emit rig.ui->buttonClean->LayersDropped({1});
    rig.Settle();
    // The clearing runs at the start of the painter's next pass.
    rig.canvas->Run([&] { rig.painter->MainLoop(); });
    EXPECT_EQ(layer->mpImage->mpPixels[0].a, 0);
    EXPECT_EQ(rig.Names(), (Names{"A", "B"}));
}

TEST(LayersPanel, OpacityBoxSetsTheSelectedLayersAsOneStep)
{
    LayersPanelRig rig(3);
    rig.Select({0, 2});
    int const before = rig.UndoCount();
    rig.ui->spinboxOpacity->setValue(35);
    rig.Settle();
    for (int row : {0, 2})
        EXPECT_FLOAT_EQ(rig.At(row)->GetOpacity(), 0.35f) << row;
    EXPECT_FLOAT_EQ(rig.At(1)->GetOpacity(), 1.0f);
    EXPECT_EQ(rig.ui->sliderOpacity->value(), 35);
    ASSERT_EQ(rig.UndoCount(), before + 1);
    rig.canvas->Run([&] { rig.painter->Undo(); });
    EXPECT_FLOAT_EQ(rig.At(0)->GetOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(rig.At(2)->GetOpacity(), 1.0f);
}

// A selected layer already at the new value used to make the whole change
// go unrecorded.
TEST(LayersPanel, AnOpacityChangeWithOneLayerAlreadyAtTheValueIsStillUndoable)
{
    LayersPanelRig rig(2);
    rig.At(1)->SetOpacity(0.4f);
    rig.Select({0, 1});
    rig.ui->spinboxOpacity->setValue(40);
    rig.Settle();
    ASSERT_EQ(rig.UndoCount(), 1);
    rig.canvas->Run([&] { rig.painter->Undo(); });
    EXPECT_FLOAT_EQ(rig.At(0)->GetOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(rig.At(1)->GetOpacity(), 0.4f);
}

TEST(LayersPanel, BlendComboSetsTheModeOfTheSelectedLayersAndFollowsTheCurrentOne)
{
    LayersPanelRig rig(2);
    rig.Select({1});
    rig.Pass();
    rig.ui->comboboxBlending->setCurrentIndex(3);
    rig.Settle();
    EXPECT_EQ(rig.At(1)->GetBlendingMode(), ColorMixMode::MULTIPLY);
    EXPECT_EQ(rig.At(0)->GetBlendingMode(), ColorMixMode::NORMAL);

    // The current layer changed elsewhere: the controls show it.
    rig.At(1)->SetBlendingMode(ColorMixMode::SUBTRACTIVE);
    rig.At(1)->SetOpacity(0.2f);
    rig.At(1)->SetLocked(true);
    rig.Settle();
    EXPECT_EQ(rig.ui->comboboxBlending->currentIndex(), 22);
    EXPECT_EQ(rig.ui->spinboxOpacity->value(), 20);
    EXPECT_TRUE(rig.ui->buttonLock->isChecked());

    // With two rows selected the controls stay.
    rig.Select({0, 1});
    rig.At(1)->SetOpacity(0.7f);
    rig.Settle();
    EXPECT_EQ(rig.ui->spinboxOpacity->value(), 20);
}

TEST(LayersPanel, LockAndVisibilityOfAMixedSelection)
{
    LayersPanelRig rig(3);
    rig.At(1)->SetLocked(true);
    rig.At(2)->SetVisible(false);
    rig.Select({0, 1, 2});
    rig.ui->buttonLock->click();
    for (int row : {0, 1, 2})
        EXPECT_TRUE(rig.At(row)->IsLocked()) << row;
    rig.panel->ChangeCurrentLayerVisibility();
    EXPECT_FALSE(rig.At(0)->IsVisible());
    EXPECT_FALSE(rig.At(1)->IsVisible());
    EXPECT_TRUE(rig.At(2)->IsVisible());
    EXPECT_EQ(rig.UndoCount(), 0);
}

TEST(LayersPanel, ConvertWithoutAVectorLayerRecordsNothing)
{
    LayersPanelRig rig(2);
    rig.Select({0, 1});
    rig.panel->ConvertLayerToBitmap();
    rig.Settle();
    EXPECT_EQ(rig.UndoCount(), 0);
    EXPECT_EQ(rig.Names(), (Names{"A", "B"}));
}

TEST(LayersPanel, ConvertingAVectorLayerIsOneStep)
{
    LayersPanelRig rig(2);
    Layer* vector = nullptr;
    rig.canvas->Run([&] {
        LayerManager* const m = rig.painter->GetLayerManager();
        vector = m->CreateNewLayerEditable();
        vector->SetName("V");
        m->AddLayer(vector, 1);
    });
    rig.panel->GetLayersModel()->ResetWrapper([] {});
    rig.Select({1});
    rig.panel->ConvertLayerToBitmap();
    rig.Settle();
    ASSERT_EQ(rig.UndoCount(), 1);
    EXPECT_EQ(rig.At(1)->GetType(), LayerType::BITMAP);
    EXPECT_EQ(rig.Names(), (Names{"A", "V", "B"}));
    rig.canvas->Run([&] { rig.painter->Undo(); });
    rig.Settle();
    EXPECT_EQ(rig.At(1), vector);
}

TEST(LayersPanel, HidingTheBackgroundColourKeepsItsChannels)
{
    LayersPanelRig rig(1);
    ColorA8 shade;
    shade.r = 10;
    shade.g = 20;
    shade.b = 30;
    shade.a = 255;
    rig.canvas->Run([&] { rig.painter->GetLayerManager()->SetBackgroundColor(shade); });
    rig.Settle();
    rig.ui->checkboxBgColor->setChecked(false);
    rig.Settle();
    ColorA8 c = rig.painter->GetLayerManager()->GetBackgroundColor();
    EXPECT_EQ(std::vector<int>({c.r, c.g, c.b, c.a}), std::vector<int>({10, 20, 30, 0}));
    rig.ui->checkboxBgColor->setChecked(true);
    rig.Settle();
    c = rig.painter->GetLayerManager()->GetBackgroundColor();
    EXPECT_EQ(std::vector<int>({c.r, c.g, c.b, c.a}), std::vector<int>({10, 20, 30, 255}));
    EXPECT_EQ(rig.ui->buttonBgColor->GetColor(), QColor(10, 20, 30, 255));
}

TEST(LayersPanel, PausingTheDiffusionTwiceWritesTwoTraceLines)
{
    LayersPanelRig rig(1, true);
    bool const notes = developer_notes_enabled();
    set_developer_notes_enabled(true);
    std::string text;
    {
        ErrorCapture capture;
        rig.ui->buttonPlaySimulation->toggle();
        rig.ui->buttonPlaySimulation->toggle();
        text = capture.Text();
    }
    set_developer_notes_enabled(notes);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find("checked:") != std::string::npos)
            lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << text;
    EXPECT_NE(lines[0].find("src/common/qt/layers/panel_layers"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 10), "checked: 1");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 10), "checked: 0");
}

// The pause listener ran in whichever thread changed the value and touched
// the button from there.
// The painter reads the current-layer choice at its passes; the list wrote
// it on the GUI thread meanwhile.
TEST(LayersPanel, ARowChosenInTheListIsWrittenOnThePainterThread)
{
    LayersPanelRig rig(3);
    ParameterInt* const current = rig.painter->GetLayerManager()->mpCurrentLayerIdParameter;
    std::mutex mutex;
    std::vector<QThread*> writers;
    auto const listener = current->mOnChangeCallbacks.Add(CALLBACKS_ANY_THREAD, [&](Parameter*) {
        std::lock_guard<std::mutex> lock(mutex);
        writers.push_back(QThread::currentThread());
    });
    struct Case
    {
        std::vector<int> rows;
        int currentRow;
    };
    // Row 0 is current before the first.
    for (Case const& c : {Case{{2}, 2}, Case{{1}, 1}, Case{{0, 2}, 0}}) {
        rig.Select(c.rows);
        rig.Pass();
        EXPECT_EQ(rig.painter->GetLayerManager()->GetCurrentLayerIndex(), c.currentRow) << c.rows[0];
    }
    current->mOnChangeCallbacks.Remove(listener);
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_FALSE(writers.empty());
    for (QThread* const writer : writers)
        EXPECT_EQ(writer, rig.painter->thread());
}

TEST(LayersPanel, APauseChangedOnThePainterThreadReachesTheButtonOnItsOwnThread)
{
    LayersPanelRig rig(1, true);
    ParameterBool* const paused = rig.painter->GetFluid()->GetFluidParameters()->GetBool(FluidParameterIds::mPaused);
    std::atomic<QThread*> where{nullptr};
    QObject::connect(rig.ui->buttonPlaySimulation, &QPushButton::toggled, rig.ui->buttonPlaySimulation,
                     [&where](bool) { where = QThread::currentThread(); }, Qt::DirectConnection);
    rig.canvas->Run([&] {
        paused->mValue = true;
        paused->OnChange();
    });
    EXPECT_TRUE(process_events_until([&] { return rig.ui->buttonPlaySimulation->isChecked(); }));
    EXPECT_EQ(where.load(), QApplication::instance()->thread());
}

// The painter thread read the canvas box's check when its step ran, from a
// widget of another thread.
TEST(LayersPanel, AcceptingThePaperDialogShowsThePaperAsCheckedWhenItWasAccepted)
{
    LayersPanelRig rig(1, true);
    AcceptingPaperDialog dialog;
    rig.panel->SetPaperDialog(&dialog);
    Parameters<FluidParameterIds::Enum>* const fluid = rig.painter->GetFluid()->GetFluidParameters();
    rig.canvas->Run([&] {
        ParameterBool* const visible = fluid->GetBool(FluidParameterIds::mPaperVisible);
        visible->mValue = false;
        visible->OnChange();
    });
    rig.Settle();
    EXPECT_FALSE(rig.ui->checkboxBgLayer->isChecked());

    // The painter is held while the box changes again after the dialog.
    QSemaphore hold;
    exec_in_thread(rig.painter->thread(), [&hold] { hold.acquire(); }, false, "");
    rig.ui->buttonBgLayer->click();
    EXPECT_EQ(dialog.mRuns, 1);
    EXPECT_TRUE(rig.ui->checkboxBgLayer->isChecked());
    rig.ui->checkboxBgLayer->blockSignals(true);
    rig.ui->checkboxBgLayer->setChecked(false);
    rig.ui->checkboxBgLayer->blockSignals(false);
    hold.release();
    rig.Settle();
    EXPECT_TRUE(fluid->GetBool(FluidParameterIds::mPaperVisible)->mValue);
    EXPECT_FLOAT_EQ(fluid->GetFloat(FluidParameterIds::renderPaperMultiplier)->mValue, 0.35f);
    EXPECT_FLOAT_EQ(fluid->GetFloat(FluidParameterIds::mPaperScale)->mValue, 1.5f);
    EXPECT_EQ(fluid->GetString(FluidParameterIds::mPaperFilename)->mValue, default_paper_file().toStdString());
    ColorA8 const color = fluid->GetColor(FluidParameterIds::mPaperColor)->mValue;
    EXPECT_EQ(std::vector<int>({color.r, color.g, color.b}), std::vector<int>({200, 180, 160}));
    EXPECT_FALSE(rig.ui->buttonBgLayer->icon().isNull());
    rig.panel->SetPaperDialog(nullptr);
}

TEST(LayersPanel, TooltipsShowTheShortcutsOfTheActionsThereAre)
{
    LayersPanelRig rig(1);
    rig.panel->UpdateShortcutTooltips();
    // No keyboard action "start_flow" is defined yet: the tooltip stays empty.
    ASSERT_FALSE(KeyboardActionManager::GetInstance().GetAction("start_flow"));
    EXPECT_TRUE(rig.ui->buttonPlaySimulation->toolTip().isEmpty());
    ASSERT_TRUE(KeyboardActionManager::GetInstance().GetAction("menuLayers_clear_layer"));
    EXPECT_EQ(rig.ui->buttonClean->toolTip(), "Clear Layer (Del)");
}

// After an undo or redo of a layer action the row the list shows selected
// is the current layer, and Remove takes that layer. The rows used to be
// read where the painter made a layer current and selected after the undo
// had moved them: the list and the current layer chased each other, and
// Remove could take the other layer.
TEST(LayersPanel, AfterUndoAndRedoOfALayerActionRemoveTakesTheLayerShownSelected)
{
    struct Case
    {
        char const* action;
        std::function<void(LayersPanelRig&)> run;
    };
    auto const addVector = [](LayersPanelRig& rig) {
        rig.canvas->Run([&] {
            LayerManager* const m = rig.painter->GetLayerManager();
            Layer* const vector = m->CreateNewLayerEditable();
            vector->SetName("V");
            m->AddLayer(vector, 1);
        });
        rig.panel->GetLayersModel()->ResetWrapper([] {});
        rig.Settle();
    };
    Case const cases[] = {
        {"duplicate, the copy chosen, merge",
         [](LayersPanelRig& rig) {
             rig.Select({1});
             rig.ui->buttonDuplicate->click();
             rig.Settle();
             rig.Select({1});
             rig.ui->buttonCollapse->click();
         }},
        {"merge of two rows",
         [](LayersPanelRig& rig) {
             rig.Select({1, 2});
             rig.ui->buttonCollapse->click();
         }},
        {"duplicate",
         [](LayersPanelRig& rig) {
             rig.Select({2});
             rig.ui->buttonDuplicate->click();
         }},
        {"remove",
         [](LayersPanelRig& rig) {
             rig.Select({1});
             rig.ui->buttonDelete->click();
         }},
        {"move down",
         [](LayersPanelRig& rig) {
             rig.Select({0});
             rig.panel->GetLayersView()->MoveDownSelectedLayers();
         }},
        {"move up of two rows",
         [](LayersPanelRig& rig) {
             rig.Select({2, 3});
             rig.panel->GetLayersView()->MoveUpSelectedLayers();
         }},
        {"convert",
         [addVector](LayersPanelRig& rig) {
             addVector(rig);
             rig.Select({1});
             rig.panel->ConvertLayerToBitmap();
         }},
    };
    for (Case const& c : cases) {
        for (bool const redo : {false, true}) {
            std::string const what = std::string(c.action) + (redo ? ", undo, redo" : ", undo");
            LayersPanelRig rig(4);
            c.run(rig);
            rig.Settle();
            rig.canvas->Run([&] { rig.painter->Undo(); });
            rig.Settle();
            if (redo) {
                rig.canvas->Run([&] { rig.painter->Redo(); });
                rig.Settle();
            }
            rig.Pass();
            LayerManager* const m = rig.painter->GetLayerManager();
            std::vector<int> const rows = rig.panel->GetLayersView()->GetSelectedRows();
            ASSERT_FALSE(rows.empty()) << what;
            std::vector<int> shown;
            rig.canvas->Run([&] {
                for (int row : rows)
                    shown.push_back(m->GetLayerIdAt(row));
            });
            int const current = m->GetCurrentLayerId();
            EXPECT_NE(std::find(shown.begin(), shown.end(), current), shown.end()) << what;
            if (shown.size() != 1)
                continue;
            int const count = m->GetLayersCount();
            rig.ui->buttonDelete->click();
            rig.Settle();
            EXPECT_EQ(m->GetLayersCount(), count - 1) << what;
            EXPECT_FALSE(m->HasLayer(shown[0])) << what;
        }
    }
}

// The copies are selected and one of them current: the painter goes on with
// what Duplicate made, as after its redo.
TEST(LayersPanel, DuplicateSelectsTheCopies)
{
    struct Case
    {
        std::vector<int> rows;
        Names after;
        Names selected;
    };
    Case const cases[] = {
        {{1}, {"A", "B copy (1)", "B", "C"}, {"B copy (1)"}},
        {{0, 2}, {"A copy (1)", "A", "B", "C copy (1)", "C"}, {"A copy (1)", "C copy (1)"}},
    };
    for (Case const& c : cases) {
        LayersPanelRig rig(3);
        rig.Select(c.rows);
        rig.ui->buttonDuplicate->click();
        rig.Settle();
        rig.Pass();
        ASSERT_EQ(rig.Names(), c.after) << c.rows.size();
        Names selected;
        for (int row : rig.panel->GetLayersView()->GetSelectedRows())
            selected.push_back(rig.At(row)->GetName());
        EXPECT_EQ(selected, c.selected) << c.rows.size();
        std::string const current = rig.painter->GetLayerManager()->GetCurrentLayer()->GetName();
        EXPECT_NE(std::find(selected.begin(), selected.end(), current), selected.end()) << c.rows.size();
    }
}

// The paper is saved with the artwork; another paper chosen in the dialog
// used to leave the artwork marked saved, so closing lost it unasked.
TEST(LayersPanel, AnotherPaperChosenInTheDialogMarksTheArtworkChanged)
{
    struct Case
    {
        char const* what;
        QString file;
        QColor color;
        float strength;
        float scale;
        bool changed;
    };
    QTemporaryDir data;
    ASSERT_TRUE(QDir().mkpath(data.filePath("Papers")));
    QImage texture(8, 8, QImage::Format_RGB32);
    texture.fill(qRgb(90, 90, 90));
    QString const other = QFileInfo(data.filePath("Papers/other.png")).absoluteFilePath();
    ASSERT_TRUE(texture.save(other, "PNG"));
    Case const cases[] = {
        {"the same paper", default_paper_file(), QColor(200, 180, 160), 0.35f, 1.5f, false},
        {"another texture", other, QColor(200, 180, 160), 0.35f, 1.5f, true},
        {"another colour", default_paper_file(), QColor(20, 180, 160), 0.35f, 1.5f, true},
        {"another strength", default_paper_file(), QColor(200, 180, 160), 0.5f, 1.5f, true},
        {"another scale", default_paper_file(), QColor(200, 180, 160), 0.35f, 2.0f, true},
    };
    for (Case const& c : cases) {
        LayersPanelRig rig(1, true);
        // The rig has a data folder of its own.
        ScopedEnv const env("VELLORA_DATA_DIR", data.path().toUtf8());
        AcceptingPaperDialog dialog;
        rig.panel->SetPaperDialog(&dialog);
        rig.ui->buttonBgLayer->click();
        rig.Settle();
        rig.canvas->Run([&] { rig.painter->SetIsSaved(true); });
        dialog.mFile = c.file;
        dialog.mColor = c.color;
        dialog.mStrength = c.strength;
        dialog.mScale = c.scale;
        rig.ui->buttonBgLayer->click();
        rig.Settle();
        EXPECT_EQ(rig.painter->mIsSaved, !c.changed) << c.what;
        rig.panel->SetPaperDialog(nullptr);
    }
}
