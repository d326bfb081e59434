#pragma once

#include <QColor>
#include <QDialog>
#include <QPixmap>
#include <QSize>
#include <QString>

class ColorsModel;
class ListViewDropSort;
class PaperListModel;
class PaperSelectionModel;
class QListView;
class QPushButton;
class QSlider;
class Spinbox;

// The paper file as the program may open it: a resource of the program, or
// a file inside the "Papers" folder of the user's data or of the program's
// resources. Anything else (a path an artwork brought along) gives the
// default paper.
QString resolve_paper_file(QString const& file);
QString default_paper_file();

// "Select Canvas": the paper of an artwork, a texture of the user's "Papers"
// folder, a colour of the paper palette, the texture's visibility and scale
// in percent. Textures and colours added or removed here stay so whether the
// dialog is accepted or not. The owner presets it before every exec and reads
// the choice back when it was accepted.
class DialogPaperSelect : public QDialog
{
    Q_OBJECT
public:
    explicit DialogPaperSelect(QWidget* parent = nullptr);
    ~DialogPaperSelect() override;

    // The texture to select when the dialog is next shown.
    void SetTexturePath(QString const& path);
    // Makes the last row of an equal colour current; none equal changes nothing.
    void SelectColor(QColor const& color);
    void SetTextureVisibility(float visibility);
    void SetTextureScale(float scale);

    // Empty when the list has no current texture. Virtual, as exec is, for
    // a stand-in that answers without a user.
    virtual QString GetSelectedTexturePath() const;
    // White when no colour is selected.
    virtual QColor GetSelectedColor() const;
    float GetTextureVisibility() const;
    float GetTextureScale() const;

    // The corner of the paper's texture in the colour: each channel is the
    // colour's plus (r + g + b) * contrast / 765 - offset. A path the program
    // may not open gives the default paper.
    static QPixmap CreatePaperPreview(QString const& path, QColor const& color, QSize const& size, float contrast,
                                      float offset);

    // Copies the files into the folder; the last added becomes current. A
    // file refused is told to the user.
    void AddTextures(QStringList const& files);

    ListViewDropSort* mpPapers;
    ColorsModel* mpColorsModel;
    QListView* mpColorsView;
    QSlider* mpSliderTextureStrength;
    Spinbox* mpSpinboxTextureStrength;
    QSlider* mpSliderPaperScale;
    Spinbox* mpSpinboxPaperScale;
    PaperListModel* mpPaperListModel;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void on_buttonAddTexture_clicked();
    void on_buttonRemoveTexture_clicked();
    void on_buttonAddColor_clicked();
    void on_buttonRemoveColor_clicked();

private:
    int GetSelectedColorRow() const;

    PaperSelectionModel* mpPaperSelectionModel;
    QString mTexturePath;
};
