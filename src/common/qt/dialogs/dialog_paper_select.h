#pragma once

#include <QColor>
#include <QDialog>
#include <QPixmap>
#include <QSize>
#include <QString>

#include "common/qt/dialogs/dialog_new_artwork.h"

class ColorButton;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class Spinbox;

// The paper file as the program may open it: a resource of the program, or
// a file inside the "Papers" folder of the user's data or of the program's
// resources. Anything else (a path an artwork brought along) gives the
// default paper.
QString resolve_paper_file(QString const& file);
QString default_paper_file();

// The paper texture of the file in the colour, at the size: the darker the
// texture, the more the contrast takes off the colour; the lightness lifts
// the whole.
QPixmap create_paper_preview(QString const& file, QColor const& color, QSize const& size, float contrast,
                             float lightness);

// A small modal dialog choosing the paper under the layers: its texture among
// the Papers folders and the resources, its colour, the texture's strength
// and scale (spin boxes in percent), with a preview.
class DialogPaperSelect : public QDialog
{
    Q_OBJECT
public:
    explicit DialogPaperSelect(QWidget* parent = nullptr);

    // A file the dialog may not open selects the default paper.
    void SetPaperFile(QString const& file);
    // The file of the current texture, empty when none.
    QString GetPaperFile() const;
    void SetPaperColor(QColor const& color);
    QColor GetPaperColor() const;
    void SetTextureStrength(float strength);
    float GetTextureStrength() const;
    void SetPaperScale(float scale);
    float GetPaperScale() const;

    void SetPaper(NewArtworkPaper const& paper);
    NewArtworkPaper GetPaper() const;

    QComboBox* mpComboPaper;
    ColorButton* mpButtonColor;
    Spinbox* mpSpinboxStrength;
    Spinbox* mpSpinboxScale;
    QLabel* mpLabelPreview;
    QDialogButtonBox* mpButtonBox;

private:
    void UpdatePreview();
};
