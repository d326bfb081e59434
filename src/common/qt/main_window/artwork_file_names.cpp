#include "common/qt/main_window/artwork_file_names.h"

#include <QAction>
#include <QFileDialog>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>

#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer.h"
#include "common/painter/painter.h"
#include "common/core/paths.h"
#include "fileformats/file_format_aquarelle.h"
#include "parameters/exec_in_thread.h"
#include "settings/application_info.h"
#include "settings/settings.h"

namespace {

// The window's texts share its translation context.
QString tr_main(char const* text) { return QCoreApplication::translate("MainWindow", text); }

} // namespace

namespace artwork_file_names {

QString SuffixOf(QString const& name) { return QFileInfo(name).suffix().toLower(); }

QString DefaultArtworkName()
{
    return ApplicationInfoBase::GetProductName() + "Artwork." + FileFormatAquarelle::GetExtension();
}

QString MakeIterativeFileName(QString const& name)
{
    if (!QFileInfo::exists(name))
        return name;
    QFileInfo const info(name);
    QString const folder = info.dir().absolutePath();
    QString const suffix = info.completeSuffix();
    QStringList parts = info.baseName().split('_', Qt::KeepEmptyParts);
    QString base = info.baseName();
    qulonglong counter = 1;
    bool isNumber = false;
    qulonglong const last = parts.last().toULongLong(&isNumber, 10);
    if (isNumber) {
        parts.removeLast();
        base = parts.join('_');
        counter = last + 1;
    }
    auto build = [&] {
        QString candidate = folder + "/" + base + "_" + QString::number(counter);
        if (!suffix.isEmpty())
            candidate += "." + suffix;
        return candidate;
    };
    QString candidate = build();
    while (QFileInfo::exists(candidate)) {
        ++counter;
        candidate = build();
    }
    return candidate;
}

bool IsLosslessFormat(QString const& suffix, int layerCount, int border, int currentLayerType)
{
    if (suffix == "png" || suffix == "tga")
        return layerCount == 1 && border == 0 && currentLayerType == LayerType::BITMAP;
    return suffix == FileFormatAquarelle::GetExtension();
}

QString SuffixFromNameFilter(QString const& filter)
{
    static QRegularExpression const pattern(QStringLiteral("\\(\\*\\.([^\\s\\)]+)"));
    QRegularExpressionMatch const match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

int FindNameFilterForSuffix(QStringList const& filters, QString const& suffix)
{
    // The suffix is typed text: escaped, so "." or "+" match only themselves.
    QRegularExpression const pattern("\\(.*\\*\\." + QRegularExpression::escape(suffix) + ".*\\)");
    for (int i = 0; i < filters.size(); ++i) {
        if (pattern.match(filters[i]).hasMatch())
            return i;
    }
    return -1;
}

void SelectNameFilterForSuffix(QFileDialog* dialog, QString const& suffix)
{
    if (!dialog)
        return;
    QStringList const filters = dialog->nameFilters();
    int const index = FindNameFilterForSuffix(filters, suffix);
    if (index >= 0)
        dialog->selectNameFilter(filters[index]);
}

QStringList SaveAsNameFilters(QList<QByteArray> const& writable)
{
    struct PictureFilter
    {
        char const* text;
        char const* format;
    };
    // A filter whose writer is missing would offer a save that always fails.
    static PictureFilter const pictures[] = {
        {QT_TRANSLATE_NOOP("MainWindow", "PNG Image (*.png)"), "png"},
        {QT_TRANSLATE_NOOP("MainWindow", "JPEG Image (*.jpg)"), "jpg"},
        {QT_TRANSLATE_NOOP("MainWindow", "BMP Image (*.bmp)"), "bmp"},
        {QT_TRANSLATE_NOOP("MainWindow", "TIFF Image (*.tif)"), "tif"},
    };
    QStringList filters{tr_main("%1 Files (*.%2)")
                            .arg(ApplicationInfoBase::GetProductName(), FileFormatAquarelle::GetExtension())};
    for (PictureFilter const& picture : pictures)
        if (writable.contains(QByteArray(picture.format)))
            filters << tr_main(picture.text);
    return filters;
}

QString MakeWindowTitle(QString const& currentFilename, bool coreInitialized, bool saved, QString const& sizeText)
{
    QString title = QGuiApplication::applicationDisplayName();
    QString const shown = currentFilename.isEmpty() ? DefaultArtworkName() : QFileInfo(currentFilename).fileName();
    if (coreInitialized) {
        title += " | " + shown;
        if (!saved)
            title += "*";
        if (!sizeText.isEmpty())
            title += " | " + sizeText;
    }
    return title;
}

QString MakeExportName(QString const& currentFilename, QString const& lastExportSuffix)
{
    if (currentFilename.isEmpty())
        return ApplicationInfoBase::GetProductName() + "Artwork";
    QFileInfo const info(currentFilename);
    if (SuffixOf(currentFilename) != FileFormatAquarelle::GetExtension())
        return info.fileName();
    QString name = info.baseName();
    if (!lastExportSuffix.isEmpty())
        name += "." + lastExportSuffix;
    return name;
}

} // namespace artwork_file_names

namespace recent_files {

namespace {

void store(QStringList const& list)
{
    Settings settings;
    settings.BeginGroup("recent");
    settings.setValue("fileList", list);
    settings.endGroup();
}

} // namespace

QStringList Stored()
{
    Settings settings;
    settings.BeginGroup("recent");
    QStringList const list = settings.GetValue("fileList").toStringList();
    settings.endGroup();
    return list;
}

void Add(QString const& name)
{
    QStringList list = Stored();
    list.removeAll(name);
    list.prepend(name);
    while (list.size() > MAX_COUNT)
        list.removeLast();
    store(list);
}

void Remove(QString const& name)
{
    QStringList list = Stored();
    if (list.removeAll(name) > 0)
        store(list);
}

bool KeepIfExists(QString const& name)
{
    if (QFileInfo::exists(name))
        return true;
    Remove(name);
    return false;
}

void FillActions(std::vector<QAction*> const& actions)
{
    QStringList const list = Stored();
    int const used = std::min<int>({int(list.size()), MAX_COUNT, int(actions.size())});
    for (int i = 0; i < used; ++i) {
        actions[i]->setText(QString("&%1 %2").arg(i + 1).arg(QFileInfo(list[i]).fileName()));
        actions[i]->setData(list[i]);
        actions[i]->setVisible(true);
    }
    for (int i = used; i < std::min<int>(MAX_COUNT, int(actions.size())); ++i)
        actions[i]->setVisible(false);
}

} // namespace recent_files

ArtworkFileNames::ArtworkFileNames(QWidget* window, Painter* painter, QObject* parent)
    : QObject(parent)
    , mpWindow(window)
    , mpPainter(painter)
{
}

void ArtworkFileNames::CreateFileDialogs()
{
    QString const ext = FileFormatAquarelle::GetExtension();
    QString const product = ApplicationInfoBase::GetProductName();
    auto make = [this](QString const& caption, QString const& filters, QFileDialog::AcceptMode mode) {
        auto* const dialog = new QFileDialog(mpWindow, caption);
        dialog->setNameFilters(filters.split(";;"));
        dialog->setAcceptMode(mode);
        return dialog;
    };
    mpOpenDialog = make(tr_main("Open"),
                        tr_main("All supported formats (*.%1 *.png *.jpg *.bmp *.tif);;%2 Files (*.%3);;"
                           "Image Files (*.png *.jpg *.bmp *.tif)").arg(ext, product, ext),
                        QFileDialog::AcceptOpen);
    mpOpenDialog->setDefaultSuffix(ext);
    mpImportDialog = make(tr_main("Import"), tr_main("Image Files (*.png *.jpg *.bmp *.tif)"), QFileDialog::AcceptOpen);
    mpImportDialog->setDefaultSuffix("png");
    mpSaveAsDialog = make(tr_main("Save as"),
                          artwork_file_names::SaveAsNameFilters(QImageWriter::supportedImageFormats()).join(";;"),
                          QFileDialog::AcceptSave);
    mpSaveAsDialog->selectFile(artwork_file_names::DefaultArtworkName());
    SetDialogDirsFromSettings();
}

void ArtworkFileNames::SetExportDialogs(QFileDialog* exportDialog, QFileDialog* svgExportDialog)
{
    mpExportDialog = exportDialog;
    mpSvgExportDialog = svgExportDialog;
}

QString ArtworkFileNames::GetCurrentFilename() const
{
    QMutexLocker lock(&mMutex);
    return mCurrentFilename;
}

void ArtworkFileNames::SetCurrentFilename(QString const& name)
{
    {
        QMutexLocker lock(&mMutex);
        mCurrentFilename = name;
    }
    ShowCurrentFilename(name);
}

void ArtworkFileNames::ShowCurrentFilename(QString const& name)
{
    if (QThread::currentThread() != thread()) {
        QPointer<ArtworkFileNames> self(this);
        exec_in_thread(thread(), [self, name] {
            if (!self)
                return;
            if (!name.isEmpty())
                recent_files::Add(name);
            self->Refresh();
        }, false, "");
        return;
    }
    if (!name.isEmpty())
        recent_files::Add(name);
    Refresh();
}

void ArtworkFileNames::OnSavedStateChanged() { ShowCurrentFilename(GetCurrentFilename()); }

void ArtworkFileNames::UpdateRecentFilesMenu() { recent_files::FillActions(mRecentFileActions); }

void ArtworkFileNames::Refresh()
{
    using namespace artwork_file_names;
    QString const current = GetCurrentFilename();
    if (!current.isEmpty())
        UpdateRecentFilesMenu();
    bool const initialized = mpPainter && mpPainter->mLoop.mCoreInitialized;
    QString const shown = current.isEmpty() ? DefaultArtworkName() : QFileInfo(current).fileName();
    if (mpSaveAsDialog) {
        mpSaveAsDialog->selectFile(shown);
        SelectNameFilterForSuffix(mpSaveAsDialog, SuffixOf(shown));
    }
    if (mpExportDialog) {
        QString const proposed = MakeExportName(current, mLastExportSuffix);
        mpExportDialog->selectFile(proposed);
        SelectNameFilterForSuffix(mpExportDialog, SuffixOf(proposed));
    }
    if (mpSvgExportDialog)
        mpSvgExportDialog->selectFile(current.isEmpty() ? QString("TindraArtwork.svg") : QFileInfo(current).fileName());
    QString sizeText;
    if (initialized && mpPainter->GetCanvas())
        sizeText = mpPainter->GetCanvas()->GetSizeText();
    if (mpWindow)
        mpWindow->setWindowTitle(MakeWindowTitle(current, initialized, !initialized || mpPainter->mIsSaved, sizeText));
}

void ArtworkFileNames::SetDialogDirsFromSettings()
{
    QPointer<ArtworkFileNames> self(this);
    exec_in_thread(thread(), [self] {
        if (!self)
            return;
        QString const pictures = get_pictures_location();
        Settings settings;
        QString const openSave = settings.GetValue("open_save_file_path", pictures).toString();
        QString const exportPath = settings.GetValue("export_file_path", pictures).toString();
        for (QFileDialog* dialog : {self->mpOpenDialog.data(), self->mpImportDialog.data(), self->mpSaveAsDialog.data()}) {
            if (dialog)
                dialog->setDirectory(openSave);
        }
        for (QFileDialog* dialog : {self->mpExportDialog.data(), self->mpSvgExportDialog.data()}) {
            if (dialog)
                dialog->setDirectory(exportPath);
        }
    }, true, "");
}
