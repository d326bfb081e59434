#pragma once

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QMutex>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "common/painter/layers/canvas.h"
#include "common/qt/application.h"
#include "common/qt/dialogs/dialog_new_artwork.h"
#include "common/qt/key_routing.h"
#include "common/qt/main_window/main_window_canvas.h"
#include "common/core/dpi_manager.h"
#include "parameters/delayed_events.h"

class ArtworkFileNames;
class RemoteData;
class QMimeData;
class QDragEnterEvent;
class QDropEvent;
class ArtworkSaver;
class DialogPreferences;
class DialogAbout;
class DialogFeedback;
class DialogTutorial;
class DialogUpdateChecker;
class DockWidget;
class LanguageUpdateChecker;
class MainWindowMenu;
class Painter;
class PainterQtInterface;
class PanelBrushes;
class PanelBrushPresets;
class PanelControls;
class PanelGradients;
class TimelineDock;
class PanelLayers;
class PanelNavigator;
class PanelColors;
class PanelTilt;
class QAction;
class QDialog;
class QDockWidget;
class QMenuBar;

// The program's one top-level window: the canvas widget in the middle, the
// seven panel docks around it, the dialogs and the menu bar. It ties the
// painter's signals and colour hooks to the panels, keeps its window state
// in the settings ("mainwindow"), lets the Tab key hide and bring back the
// panels, and ends undo merging when the focus moves to another place.
// Keys reach it before the focused widget (KeyRouting); its menu bar is a
// MainWindowMenu, saving an ArtworkSaver, the file name an ArtworkFileNames.
//
// Only the GUI thread touches the window; the painter's colour and layer
// hooks it installs hand their widget work to the GUI thread.
class MainWindow : public QMainWindow, public MainWindowHooks, public KeyRoutingWindow
{
    Q_OBJECT

public:
    // Without a factory the window makes the program's canvas widget.
    // Throws std::runtime_error "Unable to initialize the application..."
    // when a part cannot be built.
    explicit MainWindow(CanvasFactory const& canvasFactory = CanvasFactory());
    ~MainWindow() override;

    // MainWindowHooks.
    bool OnKeyPress(QKeyEvent* event) override;
    bool OnKeyRelease(QKeyEvent* event) override;
    void RequirePainterCoreInitialized(std::function<void()> const& function) override;
    // Closes the open artwork, then opens the file as the new one on the
    // painter thread; rememberFolder makes its folder the file dialogs' start.
    void OpenArtwork(QString const& fileName, bool rememberFolder) override;

    // KeyRoutingWindow.
    void StopStroke() override;
    void FocusCanvas() override;
    bool OverlayKeyPress(QKeyEvent const& event) override;
    bool OverlayKeyRelease(QKeyEvent const& event) override;
    bool IsFullScreen() const override { return isFullScreen(); }
    QMenuBar* GetMenuBar() const override { return mMenuBar; }
    // The canvas's brush-icon capture: Return and Enter save, Esc cancels.
    bool IsNewBrushIconActive() const override;
    void SaveNewBrushIcon() override;
    void CancelNewBrushIcon() override;

    // Hides the visible panels, remembering the layout, or brings them back.
    // False, changing nothing, while the focus widget takes Tab focus.
    bool TogglePanels() override;
    // The Show Panels check: on while a panel is visible.
    void UpdateShowPanelsCheck();
    // The docked panels of the area, in dock order.
    static QString DebugDumpPath(QString const& name);
    QList<QDockWidget*> GetDocksInArea(Qt::DockWidgetArea area) const;
    // Widgets that count as one place for undo merging.
    void AddFocusGroup(std::vector<QWidget*> const& widgets);
    // Sizes the docked panels for a first start.
    void ApplyDefaultDockSizes();
    // The artwork's file name; the title, the recent files and the Save as
    // dialog follow it. Any thread.
    void SetCurrentFilename(QString const& fileName);
    QString GetCurrentFilename() const;
    // Runs onClosed once the open artwork may be replaced: at once, after
    // the user declined to save, or after a successful save; never when the
    // user cancels or the save fails.
    void CloseArtwork(std::function<void()> const& onClosed);
    // Reads the program's arguments (see command_line.h); once, right after
    // construction.
    void ParseArgs(QStringList const& arguments);
    QString GetStartupFile() const { return mStartupFile; }
    // Non-zero when a pointer replay of the command line could not run.
    int GetExitCode() const { return mExitCode; }

    // New, resized and opened artworks (main_window_artwork.cpp). These post
    // the work to the painter thread and return at once; any thread. The
    // sizes are pixels without the border (safeBoundary, in pixels).
    void SetupNewArtwork(float width, float height, int dpi, Units::Enum units, int safeBoundary);
    void ResizeArtwork(float width, float height, int dpi, Units::Enum units, int safeBoundary);
    // The workers, painter thread. A memory shortage falls back to a smaller
    // canvas with a message, or throws critical_error when none is smaller.
    void SetupNewArtwork_Process(float width, float height, int dpi, Units::Enum units, int border,
                                 NewArtworkPaper const& paper);
    void ResizeArtwork_Process(float width, float height, int dpi, Units::Enum units, int border, int oldWidth,
                               int oldHeight, int oldBorder, bool scaleFields);
    void OpenArtwork_Process(QString fileName, bool rememberFolder);
    // The paper new artworks start on: the new-artwork dialog's, as last read
    // on the GUI thread. Any thread.
    NewArtworkPaper GetNewArtworkPaper() const;
    DialogResizeArtwork* GetDialogResizeArtwork() const { return mDialogResizeArtwork; }
    TimelineDock* GetTimelineDock() const { return mTimelineDock; }

    // The checkable actions of the tiling, guides, crop, render and
    // render-animation commands, from the menus that offer them; the
    // commands keep their checks up to date. Any of them may be null.
    struct CommandChecks
    {
        QAction* tiling = nullptr;
        QAction* guides = nullptr;
        QAction* crop = nullptr;
        QAction* render = nullptr;
        QAction* renderAnimation = nullptr;
    };
    void SetCommandChecks(CommandChecks const& checks);

    CanvasWidgetInterface* GetCanvas() const { return mGLWidget; }
    PainterQtInterface* GetPainter() const { return mPainter; }
    std::vector<QDockWidget*> const& GetDocks() const { return mDocks; }
    PanelBrushes* GetPanelBrushes() const { return mPanelBrushes; }
    PanelControls* GetPanelControls() const { return mPanelControls; }
    PanelGradients* GetPanelGradients() const { return mPanelGradients; }
    PanelLayers* GetPanelLayers() const { return mPanelLayers; }
    PanelNavigator* GetPanelNavigator() const { return mPanelNavigator; }
    PanelColors* GetPanelColors() const { return mPanelColors; }
    PanelTilt* GetPanelTilt() const { return mPanelTilt; }
    QAction* GetShowPanelsAction() const { return mActionShowPanels; }
    MainWindowMenu* GetMenu() const { return mMenu; }
    ArtworkFileNames* GetFileNames() const { return mFileNames; }
    ArtworkSaver* GetSaver() const { return mSaver; }
    KeyRouting* GetKeyRouting() const { return mKeyRouting.get(); }
    DialogTutorial* GetDialogTutorial() const { return mDialogTutorial.get(); }
    DialogPreferences* GetDialogPreferences() const { return mDialogPreferences; }
    DialogUpdateChecker* GetDialogUpdateChecker() const { return mDialogUpdateChecker; }
    DialogFeedback* GetDialogFeedback() const { return mDialogFeedback; }
    DialogAbout* GetDialogAbout() const { return mDialogAbout; }
    QAction* GetUpdateAction() const { return mActionUpdate; }
    // The new-artwork dialog (a DialogNewArtwork unless replaced).
    QDialog* GetDialogNewArtwork() const { return mDialogNewArtwork; }
    void SetDialogNewArtwork(QDialog* dialog) { mDialogNewArtwork = dialog; }
    bool HasSavedWindowState() const { return mHasSavedWindowState; }
    bool IsShowNewArtworkAtStart() const { return mShowNewArtworkAtStart; }
    bool IsProcessing() const { return mProcessing; }
    bool ArePanelsHiddenByToggle() const { return mPanelsHiddenByToggle; }
    bool ArePanelsHiddenWhilePainting() const { return mPanelFlags->hiddenWhilePainting; }
    // The run's language-file update pass, once started; null before.
    LanguageUpdateChecker* GetLanguageUpdateChecker() const { return mLanguageUpdateChecker.get(); }

signals:
    void RefreshSplashScreen();
    void ProcessingStart(QString title, QString text, QString doneText);
    void ProcessingEnd();

public slots:
    void OnProcessingStart(QString title, QString text, QString doneText);
    void OnProcessingEnd();
    void OnFocusChanged(QWidget* old, QWidget* now);
    void PainterCoreInitialized();
    void PainterArtworkInitialized();
    void OnDockVisibilityChanged();
    void OnDpiChanged();
    // A stroke passing under a panel hides it (a docked one with every panel
    // docked beside it) until the stroke ends; the layout then comes back as
    // it was when the stroke began.
    void OnPaintingStarted();
    void OnPointerPainting(QPointF position);
    void OnPaintingFinished();
    void ShowPanels();
    void StartPeriodicUpdate();
    void SplashScreenOnClose();
    void OnMenuShow();
    void OnMenuHide();
    void ToggleFullscreen() override;
    void StayOnTop();
    void TurnCursorOnOff();
    void TurnDotsOnOff();
    void ShowMenuBars();
    void SetDefault();
    void OnRemove() {}
    void CreateNewArtwork();
    void DialogNewArtworkAccepted();
    void ResizeArtwork();
    void DialogResizeArtworkAccepted();
    // An empty name shows the Open dialog.
    void OpenArtwork(QString fileName);
    void OpenArtwork();
    void OpenRecentArtwork();
    void OpenDialogAccepted();
    // File > Import and the drop of pictures and artwork files.
    void ShowImportDialog();
    void ImportFile();
    // The export dialog (when there is one) with the painter paused; the
    // publish dialog (when there is one).
    void Export();
    void Publish();

    // Canvas and layer commands. Most are reached through the meta-object
    // only; the dialogs and docks they would open are not built yet, so each
    // checks its target first.
    void EffectGlow();
    void EffectBlur();
    void ConvertLayerToBitmap();
    void HiresRender();
    void SetTiling();
    void SwitchSafeBoundary();
    void LockOnGuides(bool lock);
    void LockOnGuides();
    void CropPicture();
    void SetUseColorTracing(bool use);
    void OnPaletteColorClicked();
    void OnPreferencesAccepted();
    void OnLayersCountChanged();
    void OpenHelp();
    void ShowBrushesFolder();
    void OnGotUpdate(int mode);
    // A final render of frames first to last, each simulated for the
    // iterations, through the timeline.
    void DialogFinalRenderAccepted(int first, int last, int iterations);
    void OnFinalRenderFinished();
    void OnRenderButtonToggled(bool checked);
    void OnRenderAnimToggled(bool checked);
    void DialogExportSvgAccepted();
    void UpdateTimelineDock();
    // Each returns the file written, in a fresh folder of its own under the
    // temporary folder, or an empty string.
    QString DebugSaveCurrentLayer();
    QString DebugSaveCanvas();
    QString DebugSaveViewport();
    QString DebugSaveImageOneFrame();
    void CopyToClipboard() {}
    void PasteFromClipboard() {}
    void OnRenderModeChanged(bool) {}
    void DialogPolygonFillerAccepted() {}
    void ExportSvgFileDialogAccepted() {}
    void ExportToSvg() {}

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

public:
    // The downloader of dropped web pictures, made on first use.
    RemoteData* GetRemoteData();
    // A drag carrying addresses or a picture, not started inside window.
    static bool IsImportableDrag(QMimeData const* data, QObject const* source, QWidget const* window);
    // What a drop does with its data; true when it was taken (a download
    // counts from its start).
    bool DropMimeData(QMimeData const* data);
    // The gallery publishing dialog and the brush presets panel; the window
    // builds neither yet.
    void SetDialogPublish(QDialog* dialog);
    void SetPanelBrushPresets(PanelBrushPresets* panel);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Whether a mouse button is down with the pointer over the widget.
    static bool PressedOn(QWidget* widget);
    void createDockWindows();
    void createDialogs();
    void createPreferencesDialog();
    void createMenu();
    void createArtworkDialogs();
    Painter* GetArtworkPainter() const;
    void SetNewArtworkPaper(NewArtworkPaper const& paper);
    // The resize itself, painter thread; throws when the canvas cannot be had.
    void ResizeArtwork_SetUp(float width, float height, int dpi, Units::Enum units, int border, bool scaleFields);
    void InstallPainterCallbacks();
    // The question closing asks: none, whether to save, or that with a note
    // on keeping all artwork data.
    enum class CloseQuestion
    {
        None,
        Plain,
        WithNote,
    };
    static CloseQuestion GetCloseQuestion(bool singleBitmapLayer, bool saved, bool savedInArtworkFormat);
    // True when the user chose to open the auto-saved artwork.
    bool OfferCrashRecovery();
    // Writes the safety copy in the background while changes wait unsaved.
    void StartSafetyCopies(Painter* painter);
    void OpenStartupFileAndWaitingWork(bool startArtworkIsFresh);
    void ConnectPainter();
    // The basic-colour hook of the painter; runs on the caller's thread.
    void SetBasicColorFromPainter(PainterQtInterface* painter, QColor const& colour);
    // Shows or hides one dock without OnDockVisibilityChanged hearing it.
    void ToggleDock(QDockWidget* dock);
    // Before a dialog: the animation playback stops, when there is a timeline.
    void StopTimelinePlayback();
    // The new-artwork dialog's run, posted to the event loop.
    void PostNewArtworkOffer();
    bool AnyDockVisible() const;

    CanvasWidgetInterface* mGLWidget = nullptr;
    PainterQtInterface* mPainter = nullptr;
    RemoteData* mpRemoteData = nullptr; // a child of the window
    PanelBrushes* mPanelBrushes = nullptr;
    PanelControls* mPanelControls = nullptr;
    PanelGradients* mPanelGradients = nullptr;
    PanelLayers* mPanelLayers = nullptr;
    PanelNavigator* mPanelNavigator = nullptr;
    PanelColors* mPanelColors = nullptr;
    PanelTilt* mPanelTilt = nullptr;
    std::vector<QDockWidget*> mDocks;
    // Dialogs and dock of commands not built yet: always null.
    QDialog* mDialogEffectGlow = nullptr;
    QDialog* mDialogEffectBlur = nullptr;
    QDialog* mDialogPolygonFiller = nullptr;
    QDialog* mExportSvgFileDialog = nullptr;
    TimelineDock* mTimelineDock = nullptr;
    // What a final render changes, put back when it ends.
    int mRenderSavedMinFrame = 1;
    int mRenderSavedMaxFrame = 100;
    int mRenderSavedIterations = 0;
    QPointer<QDialog> mDialogPublish;
    // The window builds no brush presets panel: every web picture dropped
    // is imported.
    QPointer<PanelBrushPresets> mPanelBrushPresets;
    // Null until a menu hands them in (SetCommandChecks).
    QAction* mActionTiling = nullptr;
    QAction* mActionGuides = nullptr;
    QAction* mActionCrop = nullptr;
    QAction* mActionRender = nullptr;
    QAction* mActionRenderAnimation = nullptr;
    std::atomic<bool> mLockOnGuides{false};
    std::unique_ptr<DialogTutorial> mDialogTutorial;
    DialogPreferences* mDialogPreferences = nullptr;
    // Children of the window.
    DialogUpdateChecker* mDialogUpdateChecker = nullptr;
    DialogFeedback* mDialogFeedback = nullptr;
    DialogAbout* mDialogAbout = nullptr;
    // The Help menu's update entry, once an update is known.
    QAction* mActionUpdate = nullptr;
    QDialog* mDialogNewArtwork = nullptr;
    DialogResizeArtwork* mDialogResizeArtwork = nullptr;
    mutable QMutex mNewArtworkPaperMutex;
    NewArtworkPaper mNewArtworkPaper;
    std::atomic<bool> mResizeScalesFields{true};
    QMenuBar* mMenuBar = nullptr;
    MainWindowMenu* mMenu = nullptr;
    QAction* mActionShowPanels = nullptr;
    ArtworkFileNames* mFileNames = nullptr;
    ArtworkSaver* mSaver = nullptr;
    std::unique_ptr<KeyRouting> mKeyRouting;
    QString mStartupFile;
    // A pointer recording replayed at start, which closes the window at its end.
    bool mReplayAtStart = false;
    bool mShowNewArtworkAtStart = true;
    // The user chose to open the auto-saved artwork at start.
    bool mRecoveredAtStart = false;
    // The start's new-artwork offer waits for the splash to close.
    bool mNewArtworkAfterSplash = false;
    bool mHasSavedWindowState = false;
    bool mSaveWindowState = true;
    bool mSaveMaximized = true;
    // Set by a save that finishes on the painter thread.
    std::atomic<bool> mCloseConfirmed{false};
    DelayedEvent mSplashClosedEvent{""};
    DelayedEvents mDeferredEvents{""};
    // Set once the start-up file is on its way and the deferred work ran.
    bool mStartupOpensDone = false;
    std::atomic<int> mExitCode{0};
    bool mProcessing = false;
    QString mProcessingTitle;
    QString mProcessingText;
    QString mProcessingDoneText;
    bool mCursorShownBeforeProcessing = true;
    std::unordered_map<QWidget*, int> mFocusGroups;
    int mFocusGroupCount = 0;
    QByteArray mSavedDockState;
    DpiManager::Listener mDpiListener;
    bool mPanelsHiddenByToggle = false;
    QByteArray mStrokeStartDockState;
    // While either is set the view keeps its zoom and place when the canvas
    // changes size. Read by the view on its own thread, and kept by it
    // beyond the window.
    struct PanelFlags
    {
        // Set while the panels are shown or hidden all at once, until the
        // canvas took its new size.
        std::atomic<bool> changingAll{false};
        std::atomic<bool> hiddenWhilePainting{false};
    };
    std::shared_ptr<PanelFlags> mPanelFlags = std::make_shared<PanelFlags>();
    // The stroke hid docked panels (not only floating ones).
    bool mDockedHiddenWhilePainting = false;
    bool mDestroying = false;
    // The tutorial of this version had been shown before this run: only
    // then does a run look for language-file updates.
    bool mTutorialShownBefore = false;
    std::unique_ptr<LanguageUpdateChecker> mLanguageUpdateChecker;
};
