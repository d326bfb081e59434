#pragma once

#include <QByteArray>
#include <QFileDialog>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class Painter;
class QAction;
class QWidget;

// The names of artwork files as the main window makes, proposes and records
// them; free functions with no state.
namespace artwork_file_names {

// The lower-cased text after the last dot of the file name.
QString SuffixOf(QString const& name);

// "VelloraArtwork." and the artwork extension: the name shown and proposed
// for an artwork that has no file yet.
QString DefaultArtworkName();

// The first name of the series name, name_1, name_2, ... (the number goes
// before the first dot) that names no existing file; a name whose base ends
// in "_<number>" continues from that number. name itself when it is free.
QString MakeIterativeFileName(QString const& name);

// Whether a file with the lower-cased suffix keeps the whole artwork: the
// artwork format always; "png" and "tga" only for one bitmap layer without a
// safe boundary.
bool IsLosslessFormat(QString const& suffix, int layerCount, int border, int currentLayerType);

// The extension of the first pattern of a name filter ("PNG Image (*.png)"
// gives "png"); empty when the filter lists none.
QString SuffixFromNameFilter(QString const& filter);

// The index of the first filter listing "*.<suffix>", or -1.
int FindNameFilterForSuffix(QStringList const& filters, QString const& suffix);

// Selects the first filter of the dialog that lists the suffix; with none the
// selection stays.
void SelectNameFilterForSuffix(QFileDialog* dialog, QString const& suffix);

// The Save as dialog's name filters: the artwork format's, then each picture
// format of the dialog whose writer the running Qt has among writable (the
// names QImageWriter::supportedImageFormats gives).
QStringList SaveAsNameFilters(QList<QByteArray> const& writable);

// The window title: the application's display name, then, once the painter
// core is set up, " | ", the shown file name with "*" while unsaved and, when
// not empty, " | " and the canvas size text.
QString MakeWindowTitle(QString const& currentFilename, bool coreInitialized, bool saved, QString const& sizeText);

// The name the export dialog proposes for the current file.
QString MakeExportName(QString const& currentFilename, QString const& lastExportSuffix);

} // namespace artwork_file_names

// The recent-files list: the setting "recent"/"fileList", most recent first,
// no two equal entries (compared case-sensitively), at most MAX_COUNT long.
namespace recent_files {

constexpr int MAX_COUNT = 15;

// The stored list; reading does not trim it.
QStringList Stored();
// Puts name at the front (removing it further down) and trims the list.
void Add(QString const& name);
// Drops every entry equal to name.
void Remove(QString const& name);
// True when the file exists; otherwise drops it from the list and answers
// false, so a deleted file leaves the menu the next time it is refilled.
bool KeepIfExists(QString const& name);
// Texts "&<n> <file name>", data and visibility of the menu's actions from
// the first entries of the list; the remaining actions are hidden.
void FillActions(std::vector<QAction*> const& actions);

} // namespace recent_files

// The window's current file: the name of the open artwork's file and what
// follows from it (recent files, the recent-files menu, the window title and
// the names the file dialogs propose). It also makes the window's Open,
// Import and Save as dialogs. The name is readable from any thread; the rest
// is GUI-thread work.
class ArtworkFileNames : public QObject
{
    Q_OBJECT
public:
    // Neither is owned; painter may be null (no artwork set up yet).
    ArtworkFileNames(QWidget* window, Painter* painter, QObject* parent = nullptr);

    // The Open, Import and Save as dialogs, parented to the window; their
    // accepted() signals are left to the caller. Then the start folders.
    void CreateFileDialogs();
    QFileDialog* GetOpenDialog() const { return mpOpenDialog; }
    QFileDialog* GetImportDialog() const { return mpImportDialog; }
    QFileDialog* GetSaveAsDialog() const { return mpSaveAsDialog; }
    // The optional dialogs; the window makes none of them.
    void SetExportDialogs(QFileDialog* exportDialog, QFileDialog* svgExportDialog);
    QFileDialog* GetExportDialog() const { return mpExportDialog; }

    // The actions the recent-files list fills.
    void SetRecentFileActions(std::vector<QAction*> const& actions) { mRecentFileActions = actions; }

    // GUI thread. The window drops the painter before it goes, so that calls
    // still queued here find none.
    void SetPainter(Painter* painter) { mpPainter = painter; }

    QString GetCurrentFilename() const;
    void SetLastExportSuffix(QString const& suffix) { mLastExportSuffix = suffix; }

    // Sets the current name and refreshes what depends on it; an empty name
    // (a new artwork) leaves the recent list alone. Any thread: the work is
    // done on the GUI thread, though the name itself changes at once.
    void SetCurrentFilename(QString const& name);
    void UpdateRecentFilesMenu();
    // The dialogs' start folders from "open_save_file_path" and
    // "export_file_path". Any thread.
    void SetDialogDirsFromSettings();

public slots:
    // The painter's saved state changed: the title's unsaved mark follows.
    // The name is refreshed as it stands when the refresh runs, never stored
    // again: a save on the painter thread may set a new one meanwhile.
    void OnSavedStateChanged();

private:
    // The recent list and the title, dialogs and menu for name, on the GUI
    // thread.
    void ShowCurrentFilename(QString const& name);
    void Refresh();

    QPointer<QWidget> mpWindow;
    Painter* mpPainter;
    mutable QMutex mMutex;
    QString mCurrentFilename;
    QString mLastExportSuffix;
    std::vector<QAction*> mRecentFileActions;
    QPointer<QFileDialog> mpOpenDialog;
    QPointer<QFileDialog> mpImportDialog;
    QPointer<QFileDialog> mpSaveAsDialog;
    QPointer<QFileDialog> mpExportDialog;
    QPointer<QFileDialog> mpSvgExportDialog;
};
