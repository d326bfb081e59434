#pragma once

#include <QListView>
#include <QPoint>
#include <QString>

#include <memory>

class BrushPreset;
class BrushPresetsModel;
class QUrl;
class RemoteData;

// The presets as icons. A click on a preset reports its row; a drop of a
// preset file, a preset's web address or a web page's image of one adds the
// preset, downloading it first when it is on the web (http and https only,
// size-capped, read in memory).
class BrushPresetsView : public QListView
{
    Q_OBJECT

public:
    explicit BrushPresetsView(QWidget* parent);
    ~BrushPresetsView() override;

    void SetModel(BrushPresetsModel* model);
    BrushPresetsModel* GetModel() const { return mpModel; }
    // The first selected row, or -1.
    int GetSelectedRow() const;

    // Adds the preset the file at path holds under the display form of
    // name, saves and selects it; false when the file holds none.
    bool AddBrushFromFile(QString const& path, QString const& name);
    // The same for the bytes of a preset file downloaded from url, named
    // after the address's last "<name>.png" part.
    bool AddBrushFromData(QString const& url, QByteArray const& data);

    RemoteData* GetRemoteData() const { return mpRemoteData.get(); }

    void PainterInitializationFinished() {}

signals:
    void SelectionChanged(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Names, saves, selects and reports the loaded preset.
    void Insert(BrushPreset& preset, QString const& name);
    // Starts the download of a dropped address; false when it was refused.
    bool Download(QUrl const& url);

    BrushPresetsModel* mpModel = nullptr;
    QPoint mPressPos;
    std::unique_ptr<RemoteData> mpRemoteData;
};
