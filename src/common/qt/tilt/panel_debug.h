#pragma once

#include <QString>
#include <QWidget>

#include <memory>

#include "parameters/parameters.h"

class Parameter;
class ParametersPtrMap;
class PainterQtInterface;
class QGridLayout;
class QKeyEvent;
class Ui_PanelDebug;

// A developer's panel: one row per integer and float parameter of the fluid
// simulation (its name, a slider and a spin box bound to it both ways, over
// the parameter's whole stored range), in the order of the names, so that
// every constant can be tuned while painting. Nothing in the program shows
// it. GUI thread.
class PanelDebug : public QWidget
{
    Q_OBJECT
public:
    explicit PanelDebug(QWidget* parent = nullptr);
    ~PanelDebug() override;

    // Stores the painter and builds the rows from its fluid's parameters.
    void SetPainter(PainterQtInterface* painter);
    // The rows of a registry (SetPainter's work).
    void BuildRows(Parameters<FluidParameterIds::Enum>* parameters);
    void ArtworkInitialized();
    void AddParameterRow(QGridLayout* grid, Parameter* parameter, QString const& name, float minimum, float maximum);
    QGridLayout* GetGrid() const;

signals:
    void ParametersChanged();

public slots:
    // Never consumed: the window goes on with its own key handling.
    bool OnKeyPress(QKeyEvent* event);
    bool OnKeyRelease(QKeyEvent* event);

private:
    Ui_PanelDebug* mpUi;
    PainterQtInterface* mpPainter = nullptr;
    std::unique_ptr<ParametersPtrMap> mpBindings;
};
