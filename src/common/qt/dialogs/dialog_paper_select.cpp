#include "common/qt/dialogs/dialog_paper_select.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/core/image_file.h"
#include "common/core/paths.h"
#include "common/qt/toolkit/color_button.h"
#include "common/qt/toolkit/spinbox.h"

namespace {

constexpr int kPreviewWidth = 34;
constexpr int kPreviewHeight = 24;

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

QPixmap create_paper_preview(QString const& file, QColor const& color, QSize const& size, float contrast,
                             float lightness)
{
    if (size.width() <= 0 || size.height() <= 0)
        return QPixmap();
    // The preview shows the texture's corner only: the layers panel draws
    // one at the start, and a paper may be a picture of thousands of pixels.
    QImage const texture = read_image_corner(resolve_paper_file(file), size);
    QImage out(size, QImage::Format_ARGB32);
    QColor const base = color.isValid() ? color : QColor(Qt::white);
    float const c = std::clamp(contrast / 100.0f, 0.0f, 1.0f);
    float const l = std::clamp(lightness / 100.0f, 0.0f, 1.0f);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            float height = 1.0f;
            if (!texture.isNull())
                height = qGray(texture.pixel(x % texture.width(), y % texture.height())) / 255.0f;
            // Hollows darken by the contrast; the lightness brings part back.
            float const shade = std::clamp(1.0f - c * (1.0f - height) * (1.0f - 0.5f * l), 0.0f, 1.0f);
            out.setPixel(x, y, qRgba(int(std::lround(base.red() * shade)), int(std::lround(base.green() * shade)),
                                     int(std::lround(base.blue() * shade)), 255));
        }
    }
    return QPixmap::fromImage(out);
}

DialogPaperSelect::DialogPaperSelect(QWidget* parent)
    : QDialog(parent)
    , mpComboPaper(new QComboBox(this))
    , mpButtonColor(new ColorButton(this, false))
    , mpSpinboxStrength(new Spinbox(this))
    , mpSpinboxScale(new Spinbox(this))
    , mpLabelPreview(new QLabel(this))
    , mpButtonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName("DialogPaperSelect");
    setWindowTitle(tr("Select Canvas"));
    setModal(true);
    mpComboPaper->setObjectName("comboPaper");
    mpButtonColor->setObjectName("buttonColor");
    mpSpinboxStrength->setObjectName("spinboxTextureStrength");
    mpSpinboxScale->setObjectName("spinboxPaperScale");
    mpLabelPreview->setObjectName("labelPreview");
    mpLabelPreview->setFixedSize(kPreviewWidth, kPreviewHeight);
    mpSpinboxStrength->setRange(0, 100);
    mpSpinboxScale->setRange(10, 400);
    mpSpinboxScale->setValue(100);
    mpButtonColor->SetColor(Qt::white);

    mpComboPaper->addItem(tr("Default"), default_paper_file());
    // The user's folder holds copies of the program's papers: a paper is
    // listed once, under its name, from the first folder that has it.
    for (QString const& folder : paper_folders()) {
        QFileInfoList const files =
            QDir(folder).entryInfoList({"*.png", "*.jpg", "*.jpeg", "*.bmp"}, QDir::Files, QDir::Name);
        for (QFileInfo const& info : files) {
            QString const path = info.canonicalFilePath();
            if (mpComboPaper->findData(path) < 0 && mpComboPaper->findText(info.completeBaseName()) < 0)
                mpComboPaper->addItem(info.completeBaseName(), path);
        }
    }

    auto* const form = new QFormLayout;
    form->addRow(tr("Paper"), mpComboPaper);
    form->addRow(tr("Color"), mpButtonColor);
    form->addRow(tr("Texture Strength"), mpSpinboxStrength);
    form->addRow(tr("Scale"), mpSpinboxScale);
    form->addRow(tr("Preview"), mpLabelPreview);
    auto* const layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(mpButtonBox);

    connect(mpButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mpButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mpButtonColor, &QPushButton::clicked, this, [this] {
        QColor const chosen = QColorDialog::getColor(GetPaperColor(), this);
        if (chosen.isValid())
            SetPaperColor(chosen);
    });
    connect(mpComboPaper, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { UpdatePreview(); });
    connect(mpSpinboxStrength, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { UpdatePreview(); });
    UpdatePreview();
}

void DialogPaperSelect::SetPaperFile(QString const& file)
{
    QString const path = resolve_paper_file(file);
    int index = mpComboPaper->findData(path);
    if (index < 0) {
        mpComboPaper->addItem(QFileInfo(path).completeBaseName(), path);
        index = mpComboPaper->count() - 1;
    }
    mpComboPaper->setCurrentIndex(index);
}

QString DialogPaperSelect::GetPaperFile() const
{
    return mpComboPaper->currentIndex() < 0 ? QString() : mpComboPaper->currentData().toString();
}

void DialogPaperSelect::SetPaperColor(QColor const& color)
{
    mpButtonColor->SetColor(color.isValid() ? color : QColor(Qt::white));
    UpdatePreview();
}

QColor DialogPaperSelect::GetPaperColor() const
{
    QColor const color = mpButtonColor->GetColor();
    return color.isValid() ? color : QColor(Qt::white);
}

void DialogPaperSelect::SetTextureStrength(float strength)
{
    mpSpinboxStrength->setValue(int(std::lround(strength * 100.0f)));
}

float DialogPaperSelect::GetTextureStrength() const
{
    return float(mpSpinboxStrength->value()) / 100.0f;
}

void DialogPaperSelect::SetPaperScale(float scale)
{
    mpSpinboxScale->setValue(int(std::lround(scale * 100.0f)));
}

float DialogPaperSelect::GetPaperScale() const
{
    return float(mpSpinboxScale->value()) / 100.0f;
}

void DialogPaperSelect::SetPaper(NewArtworkPaper const& paper)
{
    SetPaperFile(paper.fileName);
    SetPaperColor(paper.color);
    SetTextureStrength(paper.textureStrength);
    SetPaperScale(paper.scale);
}

NewArtworkPaper DialogPaperSelect::GetPaper() const
{
    NewArtworkPaper paper;
    paper.fileName = GetPaperFile();
    paper.color = GetPaperColor();
    paper.textureStrength = GetTextureStrength();
    paper.scale = GetPaperScale();
    return paper;
}

void DialogPaperSelect::UpdatePreview()
{
    // The strength scales the texture's contrast and lightness as on the
    // canvas, with their usual factors.
    float const strength = GetTextureStrength();
    mpLabelPreview->setPixmap(create_paper_preview(GetPaperFile(), GetPaperColor(),
                                                   QSize(kPreviewWidth, kPreviewHeight), 30.0f * strength,
                                                   30.0f * strength));
}
