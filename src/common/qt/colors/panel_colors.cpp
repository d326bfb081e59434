#include "common/qt/colors/panel_colors.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "common/core/color_qt.h"
#include "common/core/messages.h"
#include "common/core/paths.h"
#include "common/palettes/color_set_list_model.h"
#include "common/palettes/color_set_selection_model.h"
#include "common/palettes/colors_model_palette.h"
#include "common/palettes/colors_model_recent.h"
#include "common/palettes/image_analyzer.h"
#include "common/painter/tools/brush_pick_color.h"
#include "common/painter/tools/painter_interface.h"
#include "common/qt/colors/color_panel_interface.h"
#include "common/qt/colors/colors_view.h"
#include "common/qt/colors/palette_color_item_delegate.h"
#include "common/qt/colors/ui_panel_colors.h"
#include "common/qt/layers/panel_layers_icons.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "common/qt/toolkit/list_view_drop_sort.h"
#include "common/qt/toolkit/titlebar_widget.h"
#include "settings/settings.h"

// A resource compiled into a static library is linked in only when named.
static void init_panel_colors_icons()
{
    Q_INIT_RESOURCE(panel_colors_icons);
}

namespace {

int nearest(double x)
{
    return int(std::lround(x));
}

bool setting_flag(Settings const& settings, char const* key)
{
    QVariant const value = settings.GetValue(QString::fromLatin1(key), false);
    return value.toString() == QLatin1String("1") || value.toString() == QLatin1String("true");
}

void remove_spacer_at(QLayout* layout, int position)
{
    QLayoutItem* const item = layout->itemAt(position);
    if (item && item->spacerItem())
        delete layout->takeAt(position);
}

} // namespace

PanelColors::PanelColors(QWidget* parent)
    : QWidget(parent)
{
    static std::once_flag icons;
    std::call_once(icons, init_panel_colors_icons);
    // The add, duplicate and remove buttons share the layers panel's icons.
    register_panel_layers_icons();
    mpForm = new Ui_PanelColors;
    mpForm->setupUi(this);
    Ui_PanelColors& ui = *mpForm;
    mpPaletteView = ui.colorsView;
    mpRecentView = ui.colorsViewRecent;

    mpPaletteDelegate = std::make_shared<PaletteColorItemDelegate>(mpPaletteView);
    mpRecentDelegate = std::make_shared<PaletteColorItemDelegate>(mpRecentView);
    mpPaletteView->setItemDelegate(mpPaletteDelegate.get());
    mpRecentView->setItemDelegate(mpRecentDelegate.get());
    mpRecentView->mAutoScrollBar = false;
    mpRecentView->mDropsDisabled = true;
    connect(mpPaletteView, &ColorsView::CurrentIndexChanged, this, &PanelColors::OnColorsViewIndexChanged);
    connect(mpRecentView, &ColorsView::CurrentIndexChanged, this, &PanelColors::OnColorsViewRecentIndexChanged);

    Settings settings;
    settings.BeginGroup("palette");
    {
        QSignalBlocker const block(ui.buttonColorOrder);
        ui.buttonColorOrder->setChecked(setting_flag(settings, "button_color_order"));
    }
    bool const showNames = setting_flag(settings, "show_color_names");
    mpPaletteDelegate->SetSwatchOnly(showNames ? 0 : 1);
    int const selectedRow = settings.GetValue("selected_palette", 0).toInt();
    bool const defaultExists = setting_flag(settings, "default_colorset_exists");
    QString const pictureFolder = settings.GetValue("picture_file_path", QString()).toString();
    settings.endGroup();

    mpPaletteModel = new ColorsModelPalette(this);
    if (ui.buttonColorOrder->isChecked())
        mpPaletteModel->SortByColor();
    else
        mpPaletteModel->SortByIndex();
    mpPaletteView->SetColorsModel(mpPaletteModel);
    connect(mpPaletteView, &QAbstractItemView::pressed, this, &PanelColors::ColorsViewItemClicked);
    connect(mpPaletteView, &QAbstractItemView::doubleClicked, this, &PanelColors::ColorsViewItemClicked);

    mpRecentModel = new ColorsModelRecent(this);
    mpRecentView->SetColorsModel(mpRecentModel);
    connect(mpRecentView, &QAbstractItemView::pressed, this, &PanelColors::ColorsViewRecentItemClicked);
    connect(mpRecentView, &QAbstractItemView::doubleClicked, this, &PanelColors::ColorsViewRecentItemClicked);

    mpSetList = new ColorSetListModel(this);
    ui.colorSetsView->setModel(mpSetList);
    auto* const selection = new ColorSetSelectionModel(ui.colorSetsView->model(), ui.colorSetsView);
    ui.colorSetsView->setSelectionModel(selection);
    connect(selection, &QItemSelectionModel::currentChanged, this, &PanelColors::OnColorSetsView_currentChanged);
    QPointer<ColorSetListModel> const sets(mpSetList);
    connect(selection, &QItemSelectionModel::currentChanged, this, [sets] {
        if (sets)
            sets->SaveModified();
    }, Qt::QueuedConnection);
    connect(mpPaletteModel, &QAbstractItemModel::dataChanged, this, &PanelColors::OnColorsModel_ColorsChanged);
    connect(mpPaletteModel, &ColorsModelPalette::ColorsChanged, this, &PanelColors::OnColorsModel_ColorsChanged);

    mPictureFolder = pictureFolder;

    auto* const dock = qobject_cast<QDockWidget*>(parent);
    if (auto* const titlebar = dock ? qobject_cast<TitlebarWidget*>(dock->titleBarWidget()) : nullptr) {
        QMenu* const menu = titlebar->GetMenu();
        QAction* const names = menu->addAction(tr("Show color names"));
        names->setCheckable(true);
        names->setChecked(showNames);
        SetShowColorNames(showNames ? 1 : 0);
        connect(names, &QAction::triggered, this, [this](bool checked) { SetShowColorNames(checked ? 1 : 0); });
        QAction* const fromImage = menu->addAction(tr("Create color set from image"));
        connect(fromImage, &QAction::triggered, this, [this] { GetPictureDialog()->exec(); });
    }

    if (!defaultExists)
        CreateDefaultColorSet();
    if (mpSetList->rowCount() > 0)
        SelectColorSet(selectedRow < 0 || selectedRow >= mpSetList->rowCount() ? 0 : selectedRow);
    else
        on_buttonColorSetCreate_clicked();

    QPointer<PanelColors> const self(this);
    mDpiListener = DpiManager::GetInstance().AddOnDpiChangedCallback(thread(), [self](int, int dpi) {
        if (self)
            self->OnDpiChanged(dpi);
    }, true);
    // Once the painter moved the bar between the colours and the sets, the
    // split is theirs.
    connect(mpForm->splitter, &QSplitter::splitterMoved, this, [this] { mSplitChosen = true; });
    mpForm->splitter->installEventFilter(this);
    UpdateLayout(true);
}

PanelColors::~PanelColors()
{
    DpiManager::GetInstance().RemoveOnDpiChangedCallback(mDpiListener);
    Settings settings;
    settings.BeginGroup("palette");
    settings.setValue("button_color_order", mpForm->buttonColorOrder->isChecked() ? "1" : "0");
    settings.setValue("show_color_names", AreColorNamesShown() ? "1" : "0");
    QModelIndex const current = mpForm->colorSetsView->currentIndex();
    settings.setValue("selected_palette", current.isValid() ? current.row() : 0);
    settings.setValue("default_colorset_exists", "1");
    settings.endGroup();
    mpPaletteView->setItemDelegate(nullptr);
    mpRecentView->setItemDelegate(nullptr);
    delete mpForm;
    mpForm = nullptr;
}

QFileDialog* PanelColors::GetPictureDialog()
{
    // Built once, when first wanted: its many widgets stay out of the dock
    // until then.
    if (!mpPictureDialog) {
        mpPictureDialog = new QFileDialog(this, tr("Open picture"), mPictureFolder,
                                          tr("Image Files (*.png *.jpg *.bmp *.tif)"));
        mpPictureDialog->setDefaultSuffix(QStringLiteral("png"));
        mpPictureDialog->setAcceptMode(QFileDialog::AcceptOpen);
        connect(mpPictureDialog, &QDialog::accepted, this, &PanelColors::OnOpenPictureDialogAccepted);
    }
    return mpPictureDialog;
}

bool PanelColors::AreColorNamesShown() const
{
    return mpPaletteDelegate->GetSwatchOnly() == 0;
}

void PanelColors::SetPainter(PainterInterface* painter, ColorPanelInterface* colorPanel)
{
    mpPainter = painter;
    mpColorPanel = colorPanel;
}

void PanelColors::PainterInitializationFinished()
{
    BrushPickColor* const picker = mpPainter ? mpPainter->GetBrushPickColor() : nullptr;
    if (!picker)
        return;
    ParameterBool* const mix = &picker->mMixModeParameter;
    QPointer<PanelColors> const self(this);
    auto const show = [self](Parameter* parameter) {
        if (!self || !self->mpForm)
            return;
        bool const on = static_cast<ParameterBool*>(parameter)->mValue;
        self->mpForm->buttonMixColor->setChecked(on);
        if (self->mpColorPanel)
            self->mpColorPanel->SetMixMode(on);
    };
    mix->mOnChangeCallbacks.Add(thread(), show);
    show(mix);
}

void PanelColors::UpdateShortcutTooltips()
{
    KeyboardActionManager::ActionPtr const action = KeyboardActionManager::GetInstance().GetAction("mix_mode");
    mpForm->buttonMixColor->setToolTip(tr("Mix Color %1").arg(action ? action->GetShortcutHint() : QString()));
}

void PanelColors::SetUseColorTracingChecked(bool checked)
{
    mpForm->buttonUseColorTracing->setChecked(checked);
}

void PanelColors::SetShowColorNames(int show)
{
    if (show == 0 || show == 1) {
        mpPaletteDelegate->SetSwatchOnly(show ? 0 : 1);
        mpPaletteModel->SetNamesEditable(show == 1);
    }
    mpPaletteModel->Refresh();
    mpPaletteView->UpdateScrollBar();
}

int PanelColors::ScaledDpi() const
{
    // The screen's base DPI counts too, not only the user's multiplier.
    return DpiManager::GetInstance().GetCurrentDpi();
}

void PanelColors::OnDpiChanged(int)
{
    int const dpi = ScaledDpi();
    int const s = std::max(1, nearest(0.22222222 * dpi));
    int const w = std::max(1, nearest(1.1111112 * dpi));
    mpPaletteDelegate->mSwatchWidth = s;
    mpPaletteDelegate->mItemHeight = s;
    mpPaletteDelegate->mNamedItemWidth = w;
    mpPaletteModel->SetSwatchSize(s - 2);
    mpRecentModel->SetSwatchSize(s - 2);
    mpPaletteView->setIconSize(QSize(s, s));
    mpRecentView->setIconSize(QSize(s, s));
    // One row of swatches: below its scroll bars' wish, which left the sets
    // no room in a short dock.
    mpPaletteView->setMinimumHeight(s + 2 * mpPaletteView->frameWidth() + 4);
    mpRecentDelegate->mSwatchWidth = mpRecentView->iconSize().width();
    mpRecentDelegate->mItemHeight = mpRecentView->iconSize().height();
    // The sheet gives the set view its icon size when the view is polished;
    // a view never shown yet would still report its default.
    mpForm->colorSetsView->ensurePolished();
    QSize const preview = mpForm->colorSetsView->iconSize();
    // Without a sheet that sizes the view, the list keeps its own size.
    if (preview.isValid() && preview.width() > 0)
        mpSetList->SetIconSize(preview);
    // One row of sets, the same way.
    mpForm->colorSetsView->setMinimumHeight(mpForm->colorSetsView->iconSize().height()
                                            + 2 * mpForm->colorSetsView->frameWidth() + 4);
    UpdateLayout(true);
}

void PanelColors::UpdateLayout(bool force)
{
    if (width() < 1 || height() < 1)
        return;
    Ui_PanelColors& ui = *mpForm;
    int const threshold = std::max(1, nearest(1.8611112 * ScaledDpi()));
    if (width() < threshold) {
        if (mLayoutState == kNarrow && !force)
            return;
        mLayoutState = kNarrow;
        ui.hlayoutColorsView->setDirection(QBoxLayout::TopToBottom);
        remove_spacer_at(ui.hlayoutColorsView, 1);
        int const last = ui.horizontalLayout_0->count() - 1;
        if (last < 0 || !ui.horizontalLayout_0->itemAt(last)->spacerItem())
            ui.horizontalLayout_0->addStretch();
        if (ui.horizontalLayout_1->count() == 0 || !ui.horizontalLayout_1->itemAt(0)->spacerItem())
            ui.horizontalLayout_1->insertStretch(0);
    } else {
        if (mLayoutState == kWide && !force)
            return;
        mLayoutState = kWide;
        ui.hlayoutColorsView->setDirection(QBoxLayout::LeftToRight);
        QLayoutItem* const middle = ui.hlayoutColorsView->itemAt(1);
        if (!middle || !middle->spacerItem())
            ui.hlayoutColorsView->insertStretch(1);
        remove_spacer_at(ui.horizontalLayout_0, ui.horizontalLayout_0->count() - 1);
        remove_spacer_at(ui.horizontalLayout_1, 0);
    }
}

void PanelColors::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateLayout(false);
}

bool PanelColors::eventFilter(QObject* watched, QEvent* event)
{
    // After the splitter's own share-out of its new height.
    if (watched == mpForm->splitter && event->type() == QEvent::Resize && !mSplitChosen)
        QMetaObject::invokeMethod(this, [this] { FitColorSetList(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void PanelColors::FitColorSetList()
{
    Ui_PanelColors& ui = *mpForm;
    // The sets' frame asks for no room of its own: left to the splitter it
    // got a strip a few pixels high. It gets one row of sets and its buttons,
    // the colours at least their recent row, a row of swatches and their
    // buttons.
    int const setsNeed = ui.colorSetsView->minimumHeight() + ui.colorSetsViewLayout->spacing()
                         + ui.buttonColorSetCreate->sizeHint().height();
    int const colorsNeed = ui.colorsViewRecent->maximumHeight() + ui.verticalLayout->spacing() * 2
                           + ui.colorsView->minimumHeight() + ui.buttonSaveColor->sizeHint().height();
    // Never less than the list's own minimum above its buttons, whoever
    // moves the bar: squeezed further, the buttons lay over the list.
    int const buttons = ui.colorSetsViewLayout->spacing() + ui.buttonColorSetCreate->sizeHint().height();
    ui.frameColorSets->setMinimumHeight(ui.colorSetsView->minimumSizeHint().height() + buttons);
    int const total = ui.splitter->height() - ui.splitter->handleWidth();
    if (mSplitChosen || total <= 0)
        return;
    int const sets = std::max(0, std::min(setsNeed, std::max(total - colorsNeed, total / 2)));
    ui.splitter->setSizes({total - sets, sets});
}

void PanelColors::ColorsViewItemClicked(QModelIndex const& index)
{
    if (!index.isValid() || index.row() >= mpPaletteModel->rowCount())
        return;
    if (mpColorPanel)
        mpColorPanel->OnColorClicked(mpPaletteModel->GetColor(index.row()).mColor, true);
    mSkipNextApply = true;
    emit ColorClicked();
}

void PanelColors::ColorsViewRecentItemClicked(QModelIndex const& index)
{
    if (!index.isValid() || index.row() >= mpRecentModel->rowCount())
        return;
    if (mpColorPanel)
        mpColorPanel->OnColorClicked(mpRecentModel->GetColor(index.row()).mColor, true);
    mSkipNextApply = true;
    emit ColorClicked();
}

void PanelColors::ApplyColorIndex(ColorsView* view, ColorsView* other, QModelIndex const& index)
{
    // Only one of the two lists shows a selection.
    if (QItemSelectionModel* const otherSelection = other->selectionModel()) {
        QSignalBlocker const block(otherSelection);
        otherSelection->reset();
        other->GetColorsModel()->Refresh();
    }
    ColorsModel* const model = view->GetColorsModel();
    if (!mSkipNextApply && index.isValid() && index.row() < model->rowCount() &&
        !mpForm->buttonMixColor->isChecked() && mpColorPanel)
        mpColorPanel->SetCurrentColor(model->GetColor(index.row()).mColor);
    mSkipNextApply = false;
}

void PanelColors::OnColorsViewIndexChanged(QModelIndex const& index)
{
    ApplyColorIndex(mpPaletteView, mpRecentView, index);
}

void PanelColors::OnColorsViewRecentIndexChanged(QModelIndex const& index)
{
    ApplyColorIndex(mpRecentView, mpPaletteView, index);
}

void PanelColors::OnColorClicked(QColor const& color, bool rgbMix)
{
    if (mpColorPanel)
        mpColorPanel->OnColorClicked(color, rgbMix);
}

void PanelColors::OnColorClicked(QColor const& color)
{
    OnColorClicked(color, true);
}

void PanelColors::on_buttonSaveColor_clicked()
{
    if (!mpColorPanel)
        return;
    int const row = mpPaletteModel->AddColor(mpColorPanel->GetCurrentColor());
    mpPaletteView->setCurrentIndex(mpPaletteModel->index(row));
}

void PanelColors::on_buttonRemoveColor_clicked()
{
    if (!mpPaletteView->HasSelection())
        return;
    mSkipNextApply = true;
    mpPaletteModel->RemoveAt(mpPaletteView->GetSelectedRow());
}

void PanelColors::on_buttonColorOrder_toggled(bool checked)
{
    int const selected = mpPaletteView->GetSelectedRow();
    QColor const remembered = selected >= 0 ? mpPaletteModel->GetColor(selected).mColor : QColor();
    if (checked)
        mpPaletteModel->SortByColor();
    else
        mpPaletteModel->SortByIndex();
    if (selected >= 0) {
        int const row = mpPaletteModel->FindColor(remembered);
        if (row >= 0)
            mpPaletteView->setCurrentIndex(mpPaletteModel->index(row));
    }
}

void PanelColors::on_buttonUseColorTracing_toggled(bool checked)
{
    emit SetUseColorTracing(checked);
}

void PanelColors::on_buttonMixColor_clicked(bool checked)
{
    if (mpColorPanel)
        mpColorPanel->SetMixMode(checked);
    BrushPickColor* const picker = mpPainter ? mpPainter->GetBrushPickColor() : nullptr;
    if (!picker)
        return;
    ParameterBool* const mix = &picker->mMixModeParameter;
    // The painter thread reads the value at every step: it is written there.
    mpPainter->Exec([mix, checked] {
        mix->mValue = checked;
        mix->OnChange();
    }, "mix_mode");
}

void PanelColors::OnColorsModel_ColorsChanged()
{
    mpSetList->SetColors(mpPaletteModel->GetColors(), mpForm->colorSetsView->currentIndex());
}

void PanelColors::OnColorSetsView_currentChanged(QModelIndex const& current, QModelIndex const&)
{
    mpPaletteModel->Clear();
    if (current.isValid())
        mpPaletteModel->SetColors(mpSetList->GetDataAt(current.row()).mColorSet.GetColors());
    mpPaletteView->UpdateScrollBar();
}

void PanelColors::CreateColorSet(QString const& name)
{
    ColorSet set;
    set.SetName(name);
    SelectColorSet(mpSetList->AddColorSet(set));
}

void PanelColors::on_buttonColorSetCreate_clicked()
{
    CreateColorSet(tr("New color set"));
}

void PanelColors::on_buttonColorSetDuplicate_clicked()
{
    QModelIndex const current = mpForm->colorSetsView->currentIndex();
    if (!current.isValid())
        return;
    ColorSet set;
    set.SetName(mpSetList->GetDataAt(current.row()).mColorSet.GetName());
    for (NamedColor color : mpPaletteModel->GetColors()) {
        color.mIndex = -1;
        set.GetColors().push_back(color);
    }
    SelectColorSet(mpSetList->AddColorSet(set));
}

void PanelColors::on_buttonColorSetRemove_clicked()
{
    QModelIndex const current = mpForm->colorSetsView->currentIndex();
    if (mpSetList->rowCount() <= 1 || !current.isValid())
        return;
    ColorSet const& set = mpSetList->GetDataAt(current.row()).mColorSet;
    if (!set.GetColors().isEmpty()) {
        QMessageBox::StandardButton const answer = QMessageBox::question(
            this, tr("Remove existing color set"),
            tr("Do you want to remove color set %1?").arg(QLatin1Char('\'') + set.GetName() + QLatin1Char('\'')),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    mpSetList->removeRows(current.row(), 1);
}

void PanelColors::SelectColorSet(int row)
{
    mpForm->colorSetsView->setCurrentIndex(mpSetList->index(row));
}

void PanelColors::CreateDefaultColorSet()
{
    CreateColorSet(tr("Default color set"));
    try {
        mpPaletteModel->LoadFromFile(get_data_location() + QStringLiteral("/Colors/default.colors"), false);
    } catch (std::exception const&) {
        mpPaletteModel->FillRandomColors();
    }
    OnColorsModel_ColorsChanged();
    mpSetList->SaveModified();
}

QImage PanelColors::LoadPicture(QString const& path)
{
    QImageReader reader(path);
    QSize const size = reader.size();
    // The size comes from the header, before any pixel is decoded.
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > kMaxPicturePixels)
        return QImage();
    QImage image = reader.read();
    if (image.isNull())
        return image;
    if (image.width() > kPictureSide || image.height() > kPictureSide) {
        if (image.width() > image.height())
            image = image.scaledToWidth(kPictureSide, Qt::FastTransformation);
        else
            image = image.scaledToHeight(kPictureSide, Qt::FastTransformation);
    }
    return image;
}

std::vector<QColor> PanelColors::ExtractColorsFromPicture(QString const& path)
{
    QImage const image = LoadPicture(path);
    if (image.isNull())
        return {};
    // Never a fixed name in the shared temporary folder: a folder of our own,
    // closed to other users and removed with its contents on every path.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/vellora-picture-XXXXXX"));
    if (!work.isValid())
        return {};
    QString const scaled = work.filePath(QStringLiteral("picture_scaled.ppm"));
    if (!image.convertToFormat(QImage::Format_RGB32).save(scaled, "PPM"))
        return {};
    ImageAnalyzer analyzer;
    return analyzer.GetColors(scaled, kExtractedColors);
}

bool PanelColors::CreateColorSetFromPicture(QString const& path)
{
    std::vector<QColor> const colors = ExtractColorsFromPicture(path);
    if (colors.empty()) {
        show_error(tr("Cannot create color set from file: %1").arg(path));
        return false;
    }
    ColorSet set;
    set.SetName(QFileInfo(path).baseName());
    for (QColor const& color : colors)
        set.GetColors().push_back(NamedColor(color, -1, QString()));
    SelectColorSet(mpSetList->AddColorSet(set));
    return true;
}

void PanelColors::OnOpenPictureDialogAccepted()
{
    QStringList const files = GetPictureDialog()->selectedFiles();
    if (files.isEmpty())
        return;
    QString const path = files.first();
    Settings settings;
    settings.BeginGroup("palette");
    settings.setValue("picture_file_path", QFileInfo(path).absolutePath());
    settings.endGroup();
    CreateColorSetFromPicture(path);
}

void PanelColors::ClearSelectionIfOther(ColorsView* view, QColor const& color)
{
    int const row = view->GetSelectedRow();
    if (row < 0 || colors_match(view->GetColor(row).mColor, color))
        return;
    if (QItemSelectionModel* const selection = view->selectionModel()) {
        QSignalBlocker const block(selection);
        selection->reset();
    }
    view->GetColorsModel()->Refresh();
}

void PanelColors::OnCurrentColorChanged(QColor const& color)
{
    ClearSelectionIfOther(mpPaletteView, color);
    ClearSelectionIfOther(mpRecentView, color);
}

void PanelColors::OnCurrentColorChanged()
{
    if (mpColorPanel)
        OnCurrentColorChanged(mpColorPanel->GetCurrentColor());
}

void PanelColors::AddCurrentColorToRecent()
{
    if (!mpColorPanel)
        return;
    QColor const current = mpColorPanel->GetCurrentColor();
    int const selected = mpRecentView->GetSelectedRow();
    QColor const previous = selected >= 0 ? mpRecentModel->GetColor(selected).mColor : QColor();
    int const row = mpRecentModel->AddColor(current);
    // An invalid current index also drops the selection (single selection),
    // so no swatch stays marked that is not the colour painted with.
    if (selected >= 0)
        mpRecentView->setCurrentIndex(colors_match(previous, current) ? mpRecentModel->index(row) : QModelIndex());
    int const paletteRow = mpPaletteView->GetSelectedRow();
    if (paletteRow >= 0 && !colors_match(mpPaletteModel->GetColor(paletteRow).mColor, current))
        mpPaletteView->setCurrentIndex(QModelIndex());
}
