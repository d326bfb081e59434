#include "common/qt/presets/panel_brush_presets.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <stdexcept>

#include "common/core/messages.h"
#include "common/core/paths.h"
#include "common/painter/images/image.h"
#include "common/painter/images/palette.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/qimage_conversions.h"
#include "common/painter/painter_qt_interface.h"
#include "common/painter/tools/brush_tindra.h"
#include "common/painter/tools/tool_manager.h"
#include "common/qt/dialogs/dialog_question.h"
#include "common/qt/presets/brush_presets_model.h"
#include "common/qt/presets/brush_presets_view.h"
#include "common/qt/presets/presets_panel_icons.h"
#include "fileformats/brush_preset.h"
#include "parameters/exec_in_thread.h"

namespace {

QString tr_form(char const* text) { return QCoreApplication::translate("PanelBrushPresets", text); }
QString tr_panel(char const* text) { return QCoreApplication::translate("QWidget", text); }

QPushButton* icon_button(QWidget* parent, char const* name, QString const& icon, char const* tooltip)
{
    auto* const button = new QPushButton(parent);
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMinimumSize(24, 24);
    button->setMaximumSize(24, 24);
    button->setFocusPolicy(Qt::ClickFocus);
    QIcon picture;
    picture.addFile(":/icons/final/" + icon, QSize(), QIcon::Normal, QIcon::Off);
    picture.addFile(":/icons/final/disabled/" + icon, QSize(), QIcon::Disabled, QIcon::Off);
    button->setIcon(picture);
    button->setToolTip(tr_form(tooltip));
    return button;
}

} // namespace

PanelBrushPresets::PanelBrushPresets(QWidget* parent) : QWidget(parent), mpCurrentPreset(std::make_unique<BrushPreset>())
{
    register_presets_panel_icons();
    if (objectName().isEmpty())
        setObjectName("PanelBrushPresets");
    resize(228, 300);
    QFont font("Ubuntu", 9);
    font.setStyleStrategy(QFont::PreferAntialias);
    setFont(font);
    setWindowTitle(tr_form("Form"));

    auto* const layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    layout->setSpacing(5);
    layout->setContentsMargins(2, 5, 2, 5);
    mpView = new BrushPresetsView(this);
    mpView->setObjectName("tableView");
    mpView->setFocusPolicy(Qt::ClickFocus);
    mpView->setDragDropMode(QAbstractItemView::InternalMove);
    layout->addWidget(mpView);

    auto* const row = new QHBoxLayout;
    row->setObjectName("horizontalLayout");
    row->setSpacing(4);
    row->setContentsMargins(4, 0, 4, -1);
    auto* const boxes = new QWidget(this);
    boxes->setObjectName("widget");
    boxes->setMinimumSize(10, 0);
    auto* const boxesLayout = new QVBoxLayout(boxes);
    boxesLayout->setObjectName("verticalLayout_2");
    boxesLayout->setSpacing(0);
    boxesLayout->setContentsMargins(0, 0, 0, 0);
    mpUseColor = new QCheckBox(tr_form("Use Palette"), boxes);
    mpUseColor->setObjectName("checkboxUseColor");
    mpUseColor->setChecked(true);
    mpUseColor->setFocusPolicy(Qt::ClickFocus);
    boxesLayout->addWidget(mpUseColor);
    mpUseBlendingMode = new QCheckBox(tr_form("Use Blend Mode"), boxes);
    mpUseBlendingMode->setObjectName("checkboxUseBlendingMode");
    mpUseBlendingMode->setChecked(true);
    mpUseBlendingMode->setFocusPolicy(Qt::ClickFocus);
    boxesLayout->addWidget(mpUseBlendingMode);
    row->addWidget(boxes);
    row->addItem(new QSpacerItem(8, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mpButtonShare = icon_button(this, "buttonShare", "upload.png", "Share Brush");
    mpButtonNew = icon_button(this, "buttonNew", "add-2.png", "Add Brush");
    mpButtonDelete = icon_button(this, "buttonDelete", "remove-2.png", "Remove Brush");
    row->addWidget(mpButtonShare);
    row->addWidget(mpButtonNew);
    row->addWidget(mpButtonDelete);
    layout->addLayout(row);
    QMetaObject::connectSlotsByName(this);

    QString const path = get_data_location() + "/Brushes";
    if (!QDir().mkpath(path))
        show_error(tr_panel("Unable to create the Brushes directory '%1'").arg(path));
    mpModel = new BrushPresetsModel(QDir(path), this);
    mpView->SetModel(mpModel);
    connect(mpView, &BrushPresetsView::SelectionChanged, this, &PanelBrushPresets::ViewSelectionChanged);
}

PanelBrushPresets::~PanelBrushPresets() = default;

void PanelBrushPresets::PainterInitializationFinished()
{
    mpModel->PainterInitializationFinished();
    mpView->PainterInitializationFinished();
}

void PanelBrushPresets::ViewSelectionChanged(int row)
{
    BrushPreset const* const preset = mpModel->GetPreset(row);
    if (!preset)
        return;
    *mpCurrentPreset = *preset;
    ApplyCurrentPreset();
}

void PanelBrushPresets::ApplyCurrentPreset()
{
    ColorA8 colour(0, 0, 0, 0);
    Gradient gradient(QColor(0, 0, 0, 0));
    bool usesColor = false;
    BrushTindra* const brush = mpPainter ? mpPainter->GetBrushTindra() : nullptr;
    bool const applied = brush && mpCurrentPreset->ApplyToBrush(brush, mpUseBlendingMode->isChecked(), &colour,
                                                                 &gradient, &usesColor);
    if (!applied)
        show_error(tr_panel("Brush loading failed!"));
    emit BrushParametersChanged();
    // What a failed record holds is nobody's colour.
    if (!applied || !mpUseColor->isChecked())
        return;
    if (usesColor)
        emit ChangeBasicColor(colour);
    else
        emit ChangeGradient(gradient);
}

void PanelBrushPresets::on_buttonNew_clicked()
{
    if (!mpPainter)
        return;
    PainterQtInterface* const painter = mpPainter;
    painter->Exec(
        [painter] {
            if (ToolManager* const tools = painter->GetBrushManager())
                tools->SelectBrush(ToolId::TINDRA);
            painter->SetIsDrawingBrushIcon(true);
        },
        "");
}

void PanelBrushPresets::SaveNewBrush(QString name)
{
    if (!mpPainter)
        return;
    if (name.isEmpty()) {
        show_warning(QCoreApplication::translate("QObject", "Please fill out the brush name."));
        return;
    }
    PainterQtInterface* const painter = mpPainter;
    QPointer<PanelBrushPresets> const panel = this;
    painter->Exec(
        [painter, panel, name] {
            if (!painter->IsDrawingBrushIcon())
                return;
            QImage const icon = image_to_new_qimage(painter->GetCanvas()->GetImageConst());
            exec_in_gui_thread(
                [panel, name, icon] {
                    if (panel)
                        panel->StoreNewBrush(name, icon);
                },
                "");
        },
        "");
}

void PanelBrushPresets::StoreNewBrush(QString const& name, QImage const& icon)
{
    BrushTindra* const brush = mpPainter ? mpPainter->GetBrushTindra() : nullptr;
    if (!brush || icon.isNull())
        return;
    BrushPreset preset;
    bool const basic = mIsBasicColorUsed ? mIsBasicColorUsed() : true;
    ColorA8 const colour = mpPainter->GetPalette()->GetRequestedBasicColor();
    Gradient const fallback(QColor(0, 0, 0, 0));
    preset.SetFromBrush(brush, &colour, mpGradient ? mpGradient : &fallback, basic || !mpGradient);
    preset.mIcon = QPixmap::fromImage(icon);
    preset.mName = file_name_to_display_name(name);
    try {
        mpModel->AddPreset(preset, true, nullptr);
    } catch (std::runtime_error const& error) {
        // The capture stays on with its picture: another name can be tried.
        show_error(QString::fromUtf8(error.what()));
        return;
    }
    PainterQtInterface* const painter = mpPainter;
    painter->Exec(
        [painter] {
            if (!painter->IsDrawingBrushIcon())
                return;
            Image* const image = painter->GetCanvas()->GetImage();
            painter->SetIsDrawingBrushIcon(false);
            image->Fill(ColorA8(0, 0, 0, 255));
            image->Update(BoundingBox<int>(0, 0, image->mWidth - 1, image->mHeight - 1));
        },
        "");
}

void PanelBrushPresets::on_buttonDelete_clicked()
{
    int const row = mpView->GetSelectedRow();
    if (row < 0)
        return;
    QString const name = mpModel->data(mpModel->index(row, 0), Qt::DisplayRole).toString();
    DialogQuestion question("Tindra Painter", tr_panel("Are you sure you want to delete the brush '%1'?").arg(name),
                            DialogQuestion::Yes | DialogQuestion::No, DialogQuestion::Yes, this);
    if (question.Ask() == DialogQuestion::Yes)
        mpModel->RemovePreset(row);
}

void PanelBrushPresets::OnPublishBegin() { mpButtonShare->setDisabled(true); }

void PanelBrushPresets::OnPublishEnd() { mpButtonShare->setEnabled(true); }
