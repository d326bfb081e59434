#include "common/qt/dialogs/dialog_paper_select.h"
#include "common/qt/dialogs/dialogs_icons.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/core/image_file.h"
#include "common/core/paper_selection_model.h"
#include "common/core/paths.h"
#include "common/palettes/colors_model.h"
#include "common/qt/dialogs/dialog_question.h"
#include "common/qt/dialogs/paper_list_model.h"
#include "common/qt/toolkit/list_view_drop_sort.h"
#include "common/qt/toolkit/qslider_click_n_go.h"
#include "common/qt/toolkit/spinbox.h"
#include "common/qt/toolkit/widget_setup.h"

namespace {

QStringList paper_folders()
{
    return {QDir::cleanPath(get_data_location() + "/Papers"), QDir::cleanPath(get_resources_path() + "/Papers")};
}

bool inside(QString const& folder, QString const& file)
{
    QString const root = QFileInfo(folder).canonicalFilePath();
    QString const path = QFileInfo(file).canonicalFilePath();
    return !root.isEmpty() && !path.isEmpty() && path.startsWith(root + "/");
}

QString default_texture_path() { return QDir::cleanPath(get_data_location() + "/Papers/paper_1.png"); }

QString paper_colors_path() { return get_data_location() + "/Colors/paper.colors"; }

// OK and Cancel, Cancel the default.
bool confirm(QWidget* parent, QString const& title, QString const& text)
{
    DialogQuestion question(title, text, DialogQuestion::Yes | DialogQuestion::Cancel, DialogQuestion::Cancel, parent,
                            {{DialogQuestion::Yes, DialogPaperSelect::tr("OK")}});
    return question.Ask() == DialogQuestion::Yes;
}

QPushButton* small_button(QWidget* parent, char const* name, char const* icon)
{
    auto* const button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(24, 24);
    button->setIcon(QIcon(icon));
    return button;
}

} // namespace

QString default_paper_file()
{
    return QStringLiteral(":images/vellora/paper_1.png");
}

QString resolve_paper_file(QString const& file)
{
    if (file.startsWith(':'))
        return QFileInfo::exists(file) ? file : default_paper_file();
    for (QString const& folder : paper_folders())
        if (inside(folder, file))
            return QFileInfo(file).canonicalFilePath();
    return default_paper_file();
}

QPixmap DialogPaperSelect::CreatePaperPreview(QString const& path, QColor const& color, QSize const& size,
                                              float contrast, float offset)
{
    if (size.width() <= 0 || size.height() <= 0)
        return QPixmap();
    // Only the corner is decoded: a paper may be a picture of thousands of
    // pixels, and the layers panel draws one at the start.
    QImage picture = read_image_corner(resolve_paper_file(path), size);
    if (picture.isNull())
        return QPixmap();
    picture = picture.copy(QRect(QPoint(0, 0), size)).convertToFormat(QImage::Format_RGB32);
    float const k = contrast * (1.0f / 765.0f);
    auto channel = [](int base, float v) { return std::clamp(int(float(base) + v), 0, 255); };
    for (int y = 0; y < picture.height(); ++y) {
        auto* const row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            QRgb const p = row[x];
            float const v = float(qRed(p) + qGreen(p) + qBlue(p)) * k - offset;
            row[x] = qRgba(channel(color.red(), v), channel(color.green(), v), channel(color.blue(), v), 255);
        }
    }
    return QPixmap::fromImage(picture);
}

DialogPaperSelect::DialogPaperSelect(QWidget* parent)
    : QDialog(parent)
    , mpPapers(new ListViewDropSort(this))
    , mpColorsModel(nullptr)
    , mpColorsView(new QListView(this))
    , mpSliderTextureStrength(new QSliderClickNGo(this))
    , mpSpinboxTextureStrength(new Spinbox(this))
    , mpSliderPaperScale(new QSliderClickNGo(this))
    , mpSpinboxPaperScale(new Spinbox(this))
    , mpPaperListModel(new PaperListModel(this))
    , mpPaperSelectionModel(nullptr)
{
    setObjectName("DialogPaperSelect");
    register_dialogs_icons();
    setWindowTitle(tr("Select Canvas"));
    resize(630, 360);

    // An existing file that cannot be read is left alone: random colours in
    // its place would be written over it when the dialog goes.
    QString const colors = paper_colors_path();
    mpColorsModel = new ColorsModel(this);
    try {
        mpColorsModel->LoadFromFile(colors, true);
    } catch (std::exception const&) {
        if (QFileInfo::exists(colors)) {
            delete mpColorsModel;
            mpColorsModel = new ColorsModel(this);
        }
        mpColorsModel->FillRandomColors();
    }

    auto* const label = new QLabel(tr("Canvas Texture"), this);
    label->setObjectName("label");
    mpPapers->setObjectName("papers");
    mpPapers->setModel(mpPaperListModel);
    mpPaperSelectionModel = new PaperSelectionModel(mpPaperListModel, this);
    mpPapers->setSelectionModel(mpPaperSelectionModel);
    mpPapers->setViewMode(QListView::IconMode);
    mpPapers->setWrapping(true);
    mpPapers->setUniformItemSizes(true);
    mpPapers->setWordWrap(true);
    mpPapers->setLayoutMode(QListView::Batched);
    mpPapers->setSpacing(0);
    mpPapers->setResizeMode(QListView::Adjust);
    mpPapers->setMovement(QListView::Snap);
    mpPapers->setSelectionRectVisible(true);
    mpPapers->setDragDropMode(QAbstractItemView::InternalMove);
    mpPapers->setDefaultDropAction(Qt::MoveAction);
    mpPapers->setDragDropOverwriteMode(true);
    mpPapers->setProperty("showDropIndicator", false);
    mpPapers->setFocusPolicy(Qt::ClickFocus);
    auto* const addTexture = small_button(this, "buttonAddTexture", ":/icons/final/hires/add-2.png");
    auto* const removeTexture = small_button(this, "buttonRemoveTexture", ":/icons/final/hires/remove-2.png");

    auto* const label2 = new QLabel(tr("Canvas Color"), this);
    label2->setObjectName("label_2");
    mpColorsView->setObjectName("colorsView");
    mpColorsView->setViewMode(QListView::IconMode);
    mpColorsView->setWrapping(true);
    mpColorsView->setMovement(QListView::Static);
    mpColorsView->setIconSize(QSize(24, 24));
    mpColorsView->setFocusPolicy(Qt::ClickFocus);
    mpColorsView->setModel(mpColorsModel);
    auto* const addColor = small_button(this, "buttonAddColor", ":/icons/final/hires/add-2.png");
    auto* const removeColor = small_button(this, "buttonRemoveColor", ":/icons/final/hires/remove-2.png");

    auto* const labelStrength = new QLabel(tr("Texture Visibility:"), this);
    labelStrength->setObjectName("labelTextureStrength");
    mpSliderTextureStrength->setObjectName("sliderTextureStrength");
    mpSliderTextureStrength->setOrientation(Qt::Horizontal);
    mpSpinboxTextureStrength->setObjectName("spinboxTextureStrength");
    mpSpinboxTextureStrength->setButtonSymbols(QAbstractSpinBox::NoButtons);
    setup_slider_spinbox(mpSliderTextureStrength, mpSpinboxTextureStrength, 0, 100, 100, 1);

    auto* const labelScale = new QLabel(tr("Texture Scale:"), this);
    labelScale->setObjectName("labelPaperScale");
    mpSliderPaperScale->setObjectName("sliderPaperScale");
    mpSliderPaperScale->setOrientation(Qt::Horizontal);
    mpSliderPaperScale->setRange(10, 80);
    mpSliderPaperScale->setPageStep(1);
    mpSliderPaperScale->setValue(20);
    mpSpinboxPaperScale->setObjectName("spinboxPaperScale");
    mpSpinboxPaperScale->setButtonSymbols(QAbstractSpinBox::NoButtons);
    mpSpinboxPaperScale->setSuffix("%");
    mpSpinboxPaperScale->setRange(50, 400);
    mpSpinboxPaperScale->setSingleStep(5);
    mpSpinboxPaperScale->setValue(100);
    // The slider moves in steps of five percent.
    connect(mpSliderPaperScale, &QSlider::valueChanged, this,
            [this](int value) { mpSpinboxPaperScale->setValue(value * 5); });
    connect(mpSpinboxPaperScale, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        int const step = value / 5;
        if (step != mpSliderPaperScale->value() && step >= 10 && step <= 80) {
            QSignalBlocker const block(mpSliderPaperScale);
            mpSliderPaperScale->setValue(step);
        }
    });
    for (QAbstractSpinBox* box : {static_cast<QAbstractSpinBox*>(mpSpinboxTextureStrength),
                                  static_cast<QAbstractSpinBox*>(mpSpinboxPaperScale)})
        box->setFocusPolicy(Qt::StrongFocus);
    mpSliderTextureStrength->setFocusPolicy(Qt::ClickFocus);
    mpSliderPaperScale->setFocusPolicy(Qt::ClickFocus);

    auto* const buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName("buttonBox");

    auto* const columns = new QGridLayout;
    columns->addWidget(label, 0, 0);
    columns->addWidget(mpPapers, 1, 0);
    auto* const textureButtons = new QHBoxLayout;
    textureButtons->addStretch();
    textureButtons->addWidget(addTexture);
    textureButtons->addWidget(removeTexture);
    columns->addLayout(textureButtons, 2, 0);
    columns->addWidget(label2, 0, 1);
    columns->addWidget(mpColorsView, 1, 1);
    auto* const colorButtons = new QHBoxLayout;
    colorButtons->addStretch();
    colorButtons->addWidget(addColor);
    colorButtons->addWidget(removeColor);
    columns->addLayout(colorButtons, 2, 1);
    auto* const values = new QGridLayout;
    values->addWidget(labelStrength, 0, 0);
    values->addWidget(mpSliderTextureStrength, 0, 1);
    values->addWidget(mpSpinboxTextureStrength, 0, 2);
    values->addWidget(labelScale, 1, 0);
    values->addWidget(mpSliderPaperScale, 1, 1);
    values->addWidget(mpSpinboxPaperScale, 1, 2);
    auto* const layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(values);
    layout->addWidget(buttonBox);

    setTabOrder(addTexture, removeTexture);
    setTabOrder(removeTexture, addColor);
    setTabOrder(addColor, removeColor);
    setTabOrder(removeColor, buttonBox);
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_MacShowFocusRect, false);

    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(addTexture, &QPushButton::clicked, this, &DialogPaperSelect::on_buttonAddTexture_clicked);
    connect(removeTexture, &QPushButton::clicked, this, &DialogPaperSelect::on_buttonRemoveTexture_clicked);
    connect(addColor, &QPushButton::clicked, this, &DialogPaperSelect::on_buttonAddColor_clicked);
    connect(removeColor, &QPushButton::clicked, this, &DialogPaperSelect::on_buttonRemoveColor_clicked);
    buttonBox->setFocus();
}

DialogPaperSelect::~DialogPaperSelect() = default;

void DialogPaperSelect::SetTexturePath(QString const& path) { mTexturePath = path; }

void DialogPaperSelect::SelectColor(QColor const& color)
{
    for (int row = 0; row < mpColorsModel->rowCount(); ++row)
        if (mpColorsModel->GetColor(row).mColor == color)
            mpColorsView->setCurrentIndex(mpColorsModel->index(row));
}

void DialogPaperSelect::SetTextureVisibility(float visibility)
{
    mpSpinboxTextureStrength->setValue(int(std::round(visibility * 100.0f)));
}

void DialogPaperSelect::SetTextureScale(float scale)
{
    mpSpinboxPaperScale->setValue(int(std::round(scale * 100.0f)));
}

QString DialogPaperSelect::GetSelectedTexturePath() const
{
    QModelIndex const current = mpPapers->currentIndex();
    return current.isValid() ? current.data(Qt::UserRole).toString() : QString();
}

int DialogPaperSelect::GetSelectedColorRow() const
{
    QModelIndexList const selected = mpColorsView->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

QColor DialogPaperSelect::GetSelectedColor() const
{
    int const row = GetSelectedColorRow();
    return row < 0 ? QColor(255, 255, 255, 255) : mpColorsModel->GetColor(row).mColor;
}

float DialogPaperSelect::GetTextureVisibility() const { return float(mpSpinboxTextureStrength->value()) * 0.01f; }

float DialogPaperSelect::GetTextureScale() const { return float(mpSpinboxPaperScale->value()) * 0.01f; }

void DialogPaperSelect::showEvent(QShowEvent* event)
{
    mpPaperListModel->SetIconSize(mpPapers->iconSize());
    mpPaperListModel->Reload();
    int row = -1;
    for (QString const& wanted : {mTexturePath, default_texture_path()}) {
        for (int i = 0; i < mpPaperListModel->rowCount() && row < 0; ++i)
            if (mpPaperListModel->index(i).data(Qt::UserRole).toString() == wanted)
                row = i;
        if (row >= 0)
            break;
    }
    if (row < 0 && mpPaperListModel->rowCount() > 0)
        row = 0;
    if (row >= 0)
        mpPapers->setCurrentIndex(mpPaperListModel->index(row));
    QDialog::showEvent(event);
}

void DialogPaperSelect::hideEvent(QHideEvent* event)
{
    mpPaperListModel->SaveOrder();
    QDialog::hideEvent(event);
}

void DialogPaperSelect::AddTextures(QStringList const& files)
{
    if (files.isEmpty())
        return;
    int row = -1;
    for (QString const& file : files)
        row = mpPaperListModel->AddTexture(file);
    mpPapers->setCurrentIndex(row < 0 ? QModelIndex() : mpPaperListModel->index(row));
}

void DialogPaperSelect::on_buttonAddTexture_clicked()
{
    AddTextures(QFileDialog::getOpenFileNames(this, tr("Add texture"), QString(), tr("PNG images (*.png)")));
}

void DialogPaperSelect::on_buttonRemoveTexture_clicked()
{
    QModelIndex const current = mpPapers->currentIndex();
    if (!current.isValid())
        return;
    QString const name = current.data(Qt::DisplayRole).toString();
    if (confirm(this, tr("Remove existing canvas texture"),
                tr("Do you want to remove canvas texture %1?").arg("'" + name + "'")))
        mpPaperListModel->removeRows(current.row(), 1);
}

void DialogPaperSelect::on_buttonAddColor_clicked()
{
    QColor const color = QColorDialog::getColor(GetSelectedColor(), this, QString());
    if (!color.isValid())
        return;
    int const row = mpColorsModel->AddColor(color);
    mpColorsView->setCurrentIndex(mpColorsModel->index(row));
}

void DialogPaperSelect::on_buttonRemoveColor_clicked()
{
    int const row = GetSelectedColorRow();
    if (row < 0)
        return;
    QString const name = mpColorsModel->GetColor(row).mColor.name();
    if (confirm(this, tr("Remove existing canvas color"),
                tr("Do you want to remove canvas color %1?").arg("'" + name + "'")))
        mpColorsModel->RemoveAt(row);
}
