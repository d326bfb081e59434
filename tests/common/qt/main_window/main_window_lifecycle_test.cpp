#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <memory>
#include <vector>

#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/memory_pool.h"
#include "common/painter/tools/tool_transform.h"
#include "common/qt/main_window/artwork_saver.h"
#include "common/qt/dialogs/dialog_question.h"
#include "common/qt/main_window/main_window_menu.h"
#include "common/qt/layers/panel_layers.h"
#include "debug/dbg.h"
#include "debug/debug_log.h"
#include "fileformats/auto_saver.h"
#include "fileformats/file_format_aquarelle.h"
#include "common/painter/layers_model/layers_model.h"
#include "common/qt/main_window_rig.h"
#include "message_capture.h"
#include "parameters/painter_pause_guard.h"
#include "scoped_env.h"
#include "settings/application_info.h"
#include "test_support.h"
#include "undo/action.h"

namespace {

QString const kSaveText = "Do you want to save changes?";
QString const kNoteText =
    "Do you want to save changes?\n\nNote: You should save it in .vel format to keep all artwork data.";
QString const kRecoveryText = "It seems that Vellora crashed unexpectedly or another instance is running.\n\n"
                              "Would you like to open the last auto-saved artwork?";

void mark_tutorial_shown()
{
    Settings settings;
    settings.setValue("tutorial/shown_v" + ApplicationInfoBase::GetVersionString(), true);
}

// Answers the questions asked while it lives from a script (the last
// answer repeats), remembering what was asked.
class ScriptedAnswers
{
public:
    struct Asked
    {
        QString title;
        QString text;
        QStringList buttons;
        QString defaultButton;
    };

    explicit ScriptedAnswers(std::vector<int> answers) : mAnswers(std::move(answers))
    {
        mPrevious = DialogQuestion::SetAnswerer([this](DialogQuestion const& question) {
            Asked asked{question.windowTitle(), question.GetText(), {}, {}};
            for (DialogQuestion::Button b : {DialogQuestion::Yes, DialogQuestion::No, DialogQuestion::Cancel})
                if (QPushButton* const button = question.GetButton(b)) {
                    asked.buttons << button->text();
                    if (button->isDefault())
                        asked.defaultButton = button->text();
                }
            mAsked.push_back(asked);
            std::size_t const index = std::min(mAsked.size() - 1, mAnswers.size() - 1);
            return mAnswers[index];
        });
    }
    ~ScriptedAnswers() { DialogQuestion::SetAnswerer(mPrevious); }

    std::vector<Asked> mAsked;

private:
    std::vector<int> mAnswers;
    DialogQuestion::Answerer mPrevious;
};

// A user data folder of the test's own, where the auto-save copy lives.
// Loading an artwork adopts its paper there and the painters keep that
// paper's path in the settings, so they are cleared on both sides.
struct TemporaryDataFolder
{
    TemporaryDataFolder() { Settings().remove("fluid"); }
    ~TemporaryDataFolder() { Settings().remove("fluid"); }

    QString path() const { return dir.path(); }

    QTemporaryDir dir;
    ScopedEnv env{"VELLORA_DATA_DIR", dir.path().toUtf8()};
};

struct TestAction : Action
{
    TestAction() : Action(1) {}
    void Undo() override {}
    void Redo() override {}
    void PrintName() const override {}
    int GetType() const override { return 1; }
    int WorksOnLayerWithId() const override { return 0; }
};

// The transform tool's side of the canvas widget, counting the moves asked.
struct CountingTransformWidget : TransformToolWidget
{
    bool IsTransformOverlayVisible() const override { return false; }
    void StartMovingLayer() override { ++moves; }
    void ConfirmTransform() override {}
    std::atomic<int> moves{0};
};

// A window whose open reads artwork files of the rig's size into the
// painter, as the program's open does, and notes every open asked for.
class OpeningWindow : public MainWindow
{
public:
    using MainWindow::MainWindow;

    void OpenArtwork(QString const& fileName, bool addToRecent) override
    {
        mOpens.push_back({fileName, addToRecent});
        auto* const painter = dynamic_cast<Painter*>(GetPainter());
        CloseArtwork([this, painter, fileName] {
            PainterPauseGuard pause(painter);
            painter->Exec([this, painter, fileName] {
                FileFormatAquarelle format(painter);
                bool loaded = false;
                painter->SetupNewArtwork(160, 120, [&] { loaded = format.Load(fileName); }, false);
                if (!loaded)
                    return;
                painter->SetIsSaved(true);
                painter->SetIsSavedInArtworkFormat(true);
                SetCurrentFilename(fileName);
            }, "");
        });
    }

    std::vector<std::pair<QString, bool>> mOpens;
};

// The names of the painter's layers, bottom first.
QStringList layer_names(PainterWindowRig<OpeningWindow>& rig)
{
    QStringList names;
    rig.Run([&] {
        LayerManager* const layers = rig.painter()->GetLayerManager();
        for (int i = 0; i < layers->GetLayersCount(); ++i)
            names << QString::fromStdString(layers->GetLayerAt(i)->GetName());
    });
    return names;
}

// Writes an artwork file of 160 x 120 with a second wet layer of the name
// above the white one: through the auto-saver when path is empty.
void write_artwork(QString const& layerName, QString const& path = QString())
{
    // A copy left by an earlier one is not taken up here.
    ScriptedAnswers declineRecovery({DialogQuestion::No});
    PainterWindowRig<> rig;
    ASSERT_TRUE(rig.ShowAndWaitForCore());
    rig.Run([&] {
        LayerManager* const layers = rig.painter()->GetLayerManager();
        layers->AddNewLayerFluid()->SetName(layerName.toStdString());
    });
    if (path.isEmpty()) {
        AutoSaver::GetInstance().Save();
        ASSERT_TRUE(AutoSaver::GetInstance().Exists());
    } else {
        rig.Run([&] {
            FileFormatAquarelle(rig.painter()).Save(path, rig.painter()->GetQImageSaveWithSafeBoundary());
        });
        ASSERT_TRUE(QFileInfo::exists(path));
    }
}

} // namespace

TEST(MainWindowLifecycle, CloseTableAsksAsTheLayersAndSavedFlagsSayAndFollowsTheAnswer)
{
    mark_tutorial_shown();
    using Q = DialogQuestion;
    enum Outcome
    {
        CLOSED,
        SAVED_THEN_CLOSED,
        KEPT,
    };
    struct Row
    {
        char const* what;
        int layers;
        bool saved;
        bool savedInArtworkFormat;
        int answer;
        bool saveFails;
        QString question;
        Outcome outcome;
    };
    Row const rows[] = {
        {"fresh single bitmap layer", 1, true, true, Q::Yes, false, "", CLOSED},
        {"single bitmap layer saved as a picture", 1, true, false, Q::Yes, false, "", CLOSED},
        {"single bitmap layer changed, No", 1, false, false, Q::No, false, kSaveText, CLOSED},
        {"two layers saved in the artwork format", 2, true, true, Q::Yes, false, "", CLOSED},
        {"two layers changed, No", 2, false, false, Q::No, false, kSaveText, CLOSED},
        {"two layers saved only as a picture, No", 2, true, false, Q::No, false, kNoteText, CLOSED},
        {"changed, Yes saves first", 1, false, false, Q::Yes, false, kSaveText, SAVED_THEN_CLOSED},
        {"changed, Yes with a failing save", 1, false, false, Q::Yes, true, kSaveText, KEPT},
        {"changed, Cancel", 1, false, false, Q::Cancel, false, kSaveText, KEPT},
        {"changed, closed without an answer", 2, false, false, 0, false, kSaveText, KEPT},
        {"saved as a picture, Cancel", 2, true, false, Q::Cancel, false, kNoteText, KEPT},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        QString const file = dir.path() + "/harbour.png";
        WindowRig rig;
        MainWindow& window = *rig.window;
        rig.canvas->SetUpCore();
        PainterAquarelle* const painter = rig.canvas->painter();
        rig.canvas->Run([&] {
            if (row.layers == 2)
                painter->GetLayerManager()->AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
            MemoryPool::GetInstance().Resize(painter->GetCanvas()->GetWidth(), painter->GetCanvas()->GetHeight(), 0);
        });
        window.SetCurrentFilename(file);
        rig.canvas->Run([&] {
            painter->SetIsSaved(row.saved);
            painter->SetIsSavedInArtworkFormat(row.savedInArtworkFormat);
        });
        if (row.saveFails)
            window.GetSaver()->SetBeforeReplace([](QString const&) { return false; });

        MessageCapture messages;
        ScriptedAnswers answers({row.answer});
        std::atomic<int> closed{0};
        window.CloseArtwork([&closed] { ++closed; });
        // A save runs on the painter thread; its end comes after this.
        rig.canvas->Run([] {});
        QCoreApplication::processEvents();

        if (row.question.isEmpty()) {
            EXPECT_TRUE(answers.mAsked.empty());
        } else {
            ASSERT_EQ(answers.mAsked.size(), 1u);
            EXPECT_EQ(answers.mAsked[0].title, "Vellora");
            EXPECT_EQ(answers.mAsked[0].text, row.question);
            EXPECT_EQ(answers.mAsked[0].buttons, (QStringList{"Yes", "No", "Cancel"}));
            EXPECT_EQ(answers.mAsked[0].defaultButton, "Yes");
        }
        EXPECT_EQ(closed, row.outcome == KEPT ? 0 : 1);
        EXPECT_EQ(QFileInfo::exists(file), row.outcome == SAVED_THEN_CLOSED);
        EXPECT_EQ(painter->mIsSaved, row.saved || row.outcome == SAVED_THEN_CLOSED);
        EXPECT_EQ(messages.Messages().size(), row.saveFails ? 1u : 0u);
        EXPECT_FALSE(process_events_until([&] { return closed > (row.outcome == KEPT ? 0 : 1); }, 50));
    }
}

// Quitting with unsaved work, answered Yes: the close let only "the next
// close request" through once the save had ended, and nothing made that
// request, so the painter had to quit twice.
TEST(MainWindowLifecycle, AQuitAnsweredYesClosesTheWindowOnceTheSaveEndsAndAFailedSaveKeepsIt)
{
    mark_tutorial_shown();
    struct Row
    {
        char const* what;
        bool saveFails;
    };
    Row const rows[] = {{"the save succeeds", false}, {"the save fails", true}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        QString const file = dir.path() + "/harbour.png";
        WindowRig rig;
        MainWindow& window = *rig.window;
        rig.canvas->SetUpCore();
        PainterAquarelle* const painter = rig.canvas->painter();
        window.SetCurrentFilename(file);
        rig.canvas->Run([&] {
            MemoryPool::GetInstance().Resize(painter->GetCanvas()->GetWidth(), painter->GetCanvas()->GetHeight(), 0);
            painter->SetIsSaved(false);
            painter->SetIsSavedInArtworkFormat(false);
        });
        if (row.saveFails)
            window.GetSaver()->SetBeforeReplace([](QString const&) { return false; });
        window.show();
        ASSERT_TRUE(process_events_until([&] { return window.isVisible(); }));

        MessageCapture messages;
        ScriptedAnswers answers({DialogQuestion::Yes});
        // The save runs on the painter thread: on a busy machine it may end
        // before the close handler returns, and the handler then closes the
        // window itself; otherwise the save's end closes it.
        bool const closedAtOnce = window.close();
        if (!row.saveFails) {
            EXPECT_TRUE(closedAtOnce || process_events_until([&] { return !window.isVisible(); }))
                << "closed with no second request";
            EXPECT_TRUE(QFileInfo::exists(file));
            EXPECT_TRUE(messages.Messages().empty());
            EXPECT_EQ(answers.mAsked.size(), 1u);
            continue;
        }
        // The failure is told, and the window stays until it is asked again.
        EXPECT_FALSE(closedAtOnce) << "a failed save keeps the window";
        ASSERT_TRUE(messages.WaitFor(1));
        rig.canvas->Run([] {});
        EXPECT_FALSE(process_events_until([&] { return !window.isVisible(); }, 200));
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_FALSE(painter->mIsSaved);
        ScriptedAnswers discard({DialogQuestion::No});
        EXPECT_TRUE(window.close());
        EXPECT_EQ(discard.mAsked.size(), 1u);
    }
}

TEST(MainWindowLifecycle, CoreInitialisationBindsTheWindowToThePainterAndRecordsNothingMeanwhile)
{
    mark_tutorial_shown();
    WindowRig rig(false);
    MainWindow& window = *rig.window;
    PainterAquarelle* const painter = rig.canvas->painter();
    window.SetCurrentFilename("/tmp/old harbour.vel");

    // Work waiting for the core runs inside the set-up, where nothing is an
    // undo step.
    bool recordingWhileWaiting = true;
    int actionsAfterWaiting = -1;
    window.RequirePainterCoreInitialized([&] {
        Actions* const actions = painter->GetActions();
        recordingWhileWaiting = actions->CanCreateNewActions();
        actions->Add(new TestAction);
        actionsAfterWaiting = actions->GetCount();
    });
    CountingTransformWidget transformWidget;
    rig.canvas->Run([&] { painter->mArtwork.mpToolTransform = std::make_unique<ToolTransform>(&transformWidget); });
    rig.canvas->SetUpCore();

    EXPECT_FALSE(recordingWhileWaiting);
    EXPECT_EQ(actionsAfterWaiting, 0);
    EXPECT_TRUE(painter->GetActions()->CanCreateNewActions()) << "recording is on again after the set-up";
    EXPECT_TRUE(window.GetCurrentFilename().isEmpty());
    EXPECT_EQ(AutoSaver::GetInstance().mpPainter, static_cast<PainterInterface*>(painter));
    ASSERT_TRUE(process_events_until([&] { return window.GetPanelLayers()->GetLayersModel() && window.GetPanelLayers()->GetLayersModel()->rowCount() == 1; }))
        << "the layers panel lists the painter's layer";

    // Every new undo step marks the artwork unsaved in both flags and in the title.
    QTemporaryDir dir;
    QString const name = dir.path() + "/sea.vel";
    window.SetCurrentFilename(name);
    rig.canvas->Run([&] {
        painter->SetIsSaved(true);
        painter->SetIsSavedInArtworkFormat(true);
    });
    ASSERT_TRUE(process_events_until([&] { return window.windowTitle().contains(" | sea.vel | "); }))
        << window.windowTitle().toStdString();
    rig.canvas->Run([&] { painter->GetActions()->Add(new TestAction); });
    ASSERT_TRUE(process_events_until([&] { return window.windowTitle().contains(" | sea.vel* | "); }))
        << window.windowTitle().toStdString();
    rig.canvas->Run([] {});
    EXPECT_FALSE(painter->mIsSaved);
    EXPECT_FALSE(painter->mIsSavedInArtworkFormat);
    EXPECT_EQ(window.GetCurrentFilename(), name);

    // Choosing the transform tool ends the stroke and moves the current
    // layer, unless the layer is locked.
    int const stops = rig.canvas->mStrokeStops;
    rig.canvas->Run([&] { painter->GetBrushManager()->SelectBrush(ToolId::TRANSFORM); });
    ASSERT_TRUE(process_events_until([&] { return transformWidget.moves == 1; }));
    EXPECT_EQ(rig.canvas->mStrokeStops, stops + 1);
    rig.canvas->Run([&] {
        painter->GetBrushManager()->SelectBrush(ToolId::AQUARELLE_PAINT_WATERCOLOR);
        painter->GetLayerManager()->GetCurrentLayer()->SetLocked(true);
        painter->GetBrushManager()->SelectBrush(ToolId::TRANSFORM);
    });
    EXPECT_FALSE(process_events_until([&] { return transformWidget.moves > 1; }, 200));
    EXPECT_EQ(rig.canvas->mStrokeStops, stops + 1);

    // The Show Layer check follows the current layer (the menu listens from
    // the painter's first pass on).
    rig.canvas->Run([&] { painter->mLoop.mBeforeMainLoopEvents.Process(); });
    QAction* const showLayer = window.GetMenu()->mActionShowLayer;
    ASSERT_NE(showLayer, nullptr);
    EXPECT_TRUE(process_events_until([&] { return showLayer->isChecked(); }));
    rig.canvas->Run([&] {
        LayerManager* const layers = painter->GetLayerManager();
        LayerBitmap* const hidden = layers->AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
        hidden->SetVisible(false);
        layers->SelectLayer(hidden->GetId(), true);
    });
    EXPECT_TRUE(process_events_until([&] { return !showLayer->isChecked(); }));
    rig.canvas->Run([&] { painter->mArtwork.mpToolTransform.reset(); });
}

TEST(MainWindowLifecycle, EveryArtworkSetUpWritesItsLinesUnlessDebugOutputIsOff)
{
    mark_tutorial_shown();
    WindowRig rig(false);
    rig.canvas->SetUpCore();
    PainterAquarelle* const painter = rig.canvas->painter();
    auto announce = [&] {
        testing::internal::CaptureStdout();
        rig.canvas->Run([&] { emit painter->PainterArtworkInitialized(); });
        process_events_until([] { return false; }, 50);
        return QString::fromStdString(testing::internal::GetCapturedStdout());
    };
    QString const noisy = announce();
    EXPECT_TRUE(noisy.contains("PainterArtworkInitialized()\n"));
    EXPECT_TRUE(noisy.contains("src/common/qt/main_window/main_window_lifecycle.cpp:PainterArtworkInitialized(): Timer t1"))
        << noisy.toStdString();
    Dbg::GetInstance().SetEnabled(false);
    QString const quiet = announce();
    Dbg::GetInstance().SetEnabled(true);
    EXPECT_FALSE(quiet.contains("PainterArtworkInitialized()\n"));
    EXPECT_FALSE(quiet.contains("Timer t1")) << quiet.toStdString();
}

// The set-up line is written while another thread writes its debug lines
// (the painter thread does as it opens or replays an artwork): neither may
// wait on a lock the other holds.
TEST(MainWindowLifecycle, AnArtworkSetUpLineBesideAnotherThreadsDebugLinesNeverDeadlocks)
{
    mark_tutorial_shown();
    WindowRig rig(false);
    rig.canvas->SetUpCore();
    std::atomic<bool> stop{false};
    std::atomic<long> written{0};
    std::thread writer([&] {
        std::ostringstream sink;
        while (!stop.load()) {
            debug_log_line_to(sink, __FILE__, __LINE__, "a line from another thread");
            ++written;
            sink.str({});
        }
    });
    // A deadlock would hang the test program: it ends it with the reason.
    std::atomic<bool> finished{false};
    std::thread watchdog([&] {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!finished.load()) {
            if (std::chrono::steady_clock::now() > deadline) {
                std::fprintf(stderr, "The set-up line and the other thread's debug lines deadlocked.\n");
                std::abort();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    testing::internal::CaptureStdout();
    for (int i = 0; i < 200; ++i) {
        long const before = written.load();
        rig.window->PainterArtworkInitialized();
        // Each round lands among the other thread's lines.
        while (written.load() < before + 2)
            std::this_thread::yield();
    }
    QString const out = QString::fromStdString(testing::internal::GetCapturedStdout());
    finished = true;
    stop = true;
    writer.join();
    watchdog.join();
    // Each set-up left work for the painter thread on the window's panels:
    // done before they go.
    rig.canvas->Run([] {});
    EXPECT_EQ(out.count("PainterArtworkInitialized()\n"), 200);
}

TEST(MainWindowLifecycle, AnAutoSavedArtworkIsOfferedAndComesBackUntitledAndUnsaved)
{
    mark_tutorial_shown();
    TemporaryDataFolder data;
    write_artwork("Harbour");
    QString const autoSave = AutoSaver::GetInstance().GetFilePath();
    ASSERT_TRUE(autoSave.startsWith(data.path()));
    {
        Settings settings;
        settings.setValue("open_save_file_path", "/home/painter/works");
    }

    // Declined: nothing is opened and the copy stays.
    {
        ScriptedAnswers answers({DialogQuestion::No});
        PainterWindowRig<OpeningWindow> rig;
        ASSERT_TRUE(rig.ShowAndWaitForCore());
        ASSERT_EQ(answers.mAsked.size(), 1u);
        EXPECT_EQ(answers.mAsked[0].title, "Vellora");
        EXPECT_EQ(answers.mAsked[0].text, kRecoveryText);
        EXPECT_EQ(answers.mAsked[0].buttons, (QStringList{"Yes", "No"}));
        EXPECT_EQ(answers.mAsked[0].defaultButton, "Yes");
        EXPECT_TRUE(rig.window->mOpens.empty());
        EXPECT_EQ(layer_names(rig).size(), 1);
        EXPECT_TRUE(AutoSaver::GetInstance().Exists());
    }

    ScriptedAnswers answers({DialogQuestion::Yes});
    PainterWindowRig<OpeningWindow> rig;
    ASSERT_TRUE(rig.ShowAndWaitForCore());
    ASSERT_EQ(answers.mAsked.size(), 1u);
    ASSERT_EQ(rig.window->mOpens.size(), 1u);
    EXPECT_EQ(rig.window->mOpens[0].first, autoSave);
    EXPECT_FALSE(rig.window->mOpens[0].second) << "the auto-save folder is not remembered";
    EXPECT_EQ(layer_names(rig).size(), 2);
    EXPECT_EQ(layer_names(rig).value(1), "Harbour");
    EXPECT_FALSE(rig.painter()->mIsSaved);
    EXPECT_FALSE(rig.painter()->mIsSavedInArtworkFormat);
    EXPECT_TRUE(rig.window->GetCurrentFilename().isEmpty());
    EXPECT_EQ(Settings().value("open_save_file_path").toString(), "/home/painter/works");
    Settings().remove("open_save_file_path");
    AutoSaver::GetInstance().Remove();
}

// After a crash the question about the auto-saved copy comes first, alone;
// the new-artwork offer follows only when the copy is declined.
TEST(MainWindowLifecycle, TheRecoveryQuestionComesFirstAndTheNewArtworkOfferOnlyWhenItIsDeclined)
{
    mark_tutorial_shown();
    TemporaryDataFolder data;
    struct Row
    {
        char const* what;
        int answer;
        int offers;
    };
    Row const rows[] = {
        {"declined: the offer follows", DialogQuestion::No, 1},
        {"accepted: the recovered artwork needs no offer", DialogQuestion::Yes, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        write_artwork("Harbour");
        CountingDialog* offer = nullptr;
        int questions = 0;
        int offersWhileAsked = -1;
        DialogQuestion::Answerer const previous = DialogQuestion::SetAnswerer([&](DialogQuestion const&) {
            ++questions;
            // The user takes a while to answer, and the window runs on.
            process_events_until([] { return false; }, 500);
            offersWhileAsked = offer ? offer->mRuns : -1;
            return row.answer;
        });
        {
            PainterWindowRig<OpeningWindow> rig(160, 120, true);
            offer = new CountingDialog(rig.window.get());
            rig.window->SetDialogNewArtwork(offer);
            ASSERT_TRUE(rig.ShowAndWaitForCore());
            process_events_until([&] { return offer->mRuns > row.offers; }, 1000);
            EXPECT_EQ(questions, 1);
            EXPECT_EQ(offersWhileAsked, 0) << "the offer opened while the question was open";
            EXPECT_EQ(offer->mRuns, row.offers);
            EXPECT_EQ(rig.window->mOpens.size(), row.answer == DialogQuestion::Yes ? 1u : 0u);
        }
        DialogQuestion::SetAnswerer(previous);
        AutoSaver::GetInstance().Remove();
    }
}

// A recovered artwork is unsaved work: the start-up file given with it
// opens only through the save question, never silently over it.
TEST(MainWindowLifecycle, RecoveryAndAStartupFileTogetherNeverLoseEither)
{
    mark_tutorial_shown();
    TemporaryDataFolder data;
    QString const startup = data.path() + "/lighthouse.vel";
    write_artwork("Lighthouse", startup);

    struct Row
    {
        char const* what;
        int saveAnswer;
        QString top;
        bool startupOpened;
    };
    Row const rows[] = {
        {"Cancel keeps the recovered artwork", DialogQuestion::Cancel, "Harbour", false},
        {"No lets the start-up file replace it", DialogQuestion::No, "Lighthouse", true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        write_artwork("Harbour");
        ScriptedAnswers answers({DialogQuestion::Yes, row.saveAnswer});
        PainterWindowRig<OpeningWindow> rig;
        rig.window->ParseArgs({"vellora", startup});
        ASSERT_TRUE(rig.ShowAndWaitForCore());
        // The start-up file's open waits for the recovered artwork, then asks.
        ASSERT_EQ(answers.mAsked.size(), 2u);
        EXPECT_EQ(answers.mAsked[0].text, kRecoveryText);
        EXPECT_EQ(answers.mAsked[1].text, kSaveText);
        ASSERT_EQ(rig.window->mOpens.size(), 2u);
        EXPECT_EQ(rig.window->mOpens[0].first, AutoSaver::GetInstance().GetFilePath());
        EXPECT_EQ(rig.window->mOpens[1].first, startup);
        EXPECT_TRUE(rig.window->mOpens[1].second);
        rig.Run([] {});
        QCoreApplication::processEvents();
        EXPECT_EQ(layer_names(rig).value(1), row.top);
        EXPECT_EQ(rig.painter()->mIsSaved, row.startupOpened);
        EXPECT_EQ(rig.window->GetCurrentFilename(), row.startupOpened ? startup : QString());
        EXPECT_TRUE(AutoSaver::GetInstance().Exists()) << "the copy stays until the program ends normally";
        AutoSaver::GetInstance().Remove();
    }
    AutoSaver::GetInstance().Remove();
}

TEST(MainWindowLifecycle, WithoutRecoveryTheStartupFileOpensOverTheFreshArtworkWithoutAQuestion)
{
    mark_tutorial_shown();
    TemporaryDataFolder data;
    QString const startup = data.path() + "/lighthouse.vel";
    QString const later = data.path() + "/quay.vel";
    write_artwork("Lighthouse", startup);
    write_artwork("Quay", later);

    ScriptedAnswers answers({DialogQuestion::Cancel});
    PainterWindowRig<OpeningWindow> rig;
    rig.window->ParseArgs({"vellora", startup});
    // A file-open request before the core exists opens after the start-up file.
    rig.window->RequirePainterCoreInitialized([&] { rig.window->OpenArtwork(later, true); });
    ASSERT_TRUE(rig.ShowAndWaitForCore());
    EXPECT_TRUE(answers.mAsked.empty());
    ASSERT_EQ(rig.window->mOpens.size(), 2u);
    EXPECT_EQ(rig.window->mOpens[0].first, startup);
    EXPECT_EQ(rig.window->mOpens[1].first, later);
    rig.Run([] {});
    QCoreApplication::processEvents();
    EXPECT_EQ(layer_names(rig).value(1), "Quay");
    EXPECT_EQ(rig.window->GetCurrentFilename(), later);
}
