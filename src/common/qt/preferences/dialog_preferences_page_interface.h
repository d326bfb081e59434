#pragma once

#include <QWidget>

class PainterQtInterface;

// A page of the preferences dialog: fills itself from the settings, writes
// itself back when the dialog is confirmed, and refreshes itself before each
// showing.
class DialogPreferencesPageInterface : public QWidget
{
    Q_OBJECT

public:
    explicit DialogPreferencesPageInterface(QWidget* parent = nullptr);

    void SetPainter(PainterQtInterface* painter) { mpPainter = painter; }
    PainterQtInterface* GetPainter() const { return mpPainter; }

    virtual void LoadSettings() = 0;
    virtual void SaveSettings() = 0;
    virtual void UpdateBeforeShow() {}

signals:
    // The page asks the dialog to close as confirmed, or as cancelled.
    void accept();
    void cancel();

private:
    PainterQtInterface* mpPainter = nullptr;
};
