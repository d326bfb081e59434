#include "common/qt/presets/brush_presets_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QUrl>

#include "common/core/messages.h"
#include "common/qt/presets/brush_presets_model.h"
#include "fileformats/brush_preset.h"
#include "network/remote_data.h"

namespace {

// An image's source in dropped HTML.
QRegularExpression const& image_source_pattern()
{
    static QRegularExpression const pattern("<\\s*[iI][mM][gG]\\s[^>]*[sS][rR][cC]=['\"]([^'\"]*)");
    return pattern;
}

bool is_web(QUrl const& url)
{
    QString const scheme = url.scheme().toLower();
    return scheme == "http" || scheme == "https";
}

} // namespace

BrushPresetsView::BrushPresetsView(QWidget* parent) : QListView(parent), mpRemoteData(std::make_unique<RemoteData>())
{
    setDragEnabled(true);
    setDragDropOverwriteMode(false);
    setDragDropMode(QAbstractItemView::InternalMove);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setViewMode(QListView::IconMode);
    setIconSize(QSize(58, 58));
    setSpacing(2);
    setResizeMode(QListView::Adjust);
    setWordWrap(true);
}

BrushPresetsView::~BrushPresetsView() = default;

void BrushPresetsView::SetModel(BrushPresetsModel* model)
{
    setModel(model);
    mpModel = model;
}

int BrushPresetsView::GetSelectedRow() const
{
    QModelIndexList const selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    return selected.isEmpty() ? -1 : selected.front().row();
}

void BrushPresetsView::Insert(BrushPreset& preset, QString const& name)
{
    preset.mName = file_name_to_display_name(name);
    int row = 0;
    mpModel->AddPreset(preset, true, &row);
    setCurrentIndex(mpModel->index(row, 0));
    emit SelectionChanged(row);
}

bool BrushPresetsView::AddBrushFromFile(QString const& path, QString const& name)
{
    BrushPreset preset;
    if (!mpModel || !preset.LoadFromFile(path))
        return false;
    Insert(preset, name);
    return true;
}

bool BrushPresetsView::AddBrushFromData(QString const& url, QByteArray const& data)
{
    BrushPreset preset;
    if (!mpModel || !preset.LoadFromData(data))
        return false;
    QString name;
    QRegularExpressionMatch const match = QRegularExpression("/([^/]*)\\.png").match(QUrl(url).path());
    if (match.hasMatch())
        name = match.captured(1).replace('_', ' ');
    Insert(preset, name);
    return true;
}

bool BrushPresetsView::Download(QUrl const& url)
{
    QString const text = url.toString();
    return mpRemoteData->Get(
        text,
        [this, text](QByteArray const& data) {
            if (!AddBrushFromData(text, data))
                show_error("The brush is not valid.");
        },
        [](int, int) { show_error("Unable to download the brush."); });
}

void BrushPresetsView::mousePressEvent(QMouseEvent* event)
{
    QListView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        mPressPos = event->localPos().toPoint();
}

void BrushPresetsView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    QModelIndex const pressed = indexAt(mPressPos);
    QModelIndex const released = indexAt(event->pos());
    if (pressed.isValid() && released.isValid() && pressed.row() == released.row())
        emit SelectionChanged(pressed.row());
}

void BrushPresetsView::resizeEvent(QResizeEvent* event) { QListView::resizeEvent(event); }

void BrushPresetsView::dragEnterEvent(QDragEnterEvent* event)
{
    QMimeData const* const data = event->mimeData();
    if (event->source() != this && data && (data->hasUrls() || data->hasImage()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void BrushPresetsView::dropEvent(QDropEvent* event)
{
    if (event->source() == this)
        return;
    QMimeData const* const data = event->mimeData();
    if (!data) {
        event->ignore();
        return;
    }
    QUrl url;
    if (data->hasHtml()) {
        QRegularExpressionMatch const match = image_source_pattern().match(data->html());
        // Only a web address found in a page is fetched.
        if (match.hasMatch() && match.captured(1).contains("://")) {
            QUrl const source = RemoteData::ParseUrl(match.captured(1));
            if (is_web(source))
                url = source;
        }
    }
    if (url.isEmpty() && data->hasUrls() && !data->urls().isEmpty())
        url = data->urls().front();
    if (url.isEmpty()) {
        if (data->hasImage())
            show_error(QListView::tr("Your browser does not support Drag & Drop metadata.\n\nPlease try another "
                                     "browser or read FAQ on the website for more info."));
        event->ignore();
        return;
    }
    // A file of this computer is read as it is, size-capped by the reader.
    if (url.isLocalFile()) {
        QString const path = url.toLocalFile();
        if (!AddBrushFromFile(path, QFileInfo(path).completeBaseName())) {
            show_error("The brush is not valid.");
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        return;
    }
    if (!is_web(url) || !Download(url)) {
        show_error("Unable to download the brush.");
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}
