#include "common/qt/tilt/panel_debug.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>
#include <vector>

#include "common/painter/painter_qt_interface.h"
#include "common/qt/tilt/ui_panel_debug.h"
#include "common/qt/toolkit/double_spinbox.h"
#include "common/qt/toolkit/parameters_ptr_map.h"
#include "common/qt/toolkit/qslider_click_n_go.h"
#include "common/qt/toolkit/widget_setup.h"
#include "fluid/fluid_interface.h"
#include "parameters/parameter_number.h"

PanelDebug::PanelDebug(QWidget* parent)
    : QWidget(parent)
    , mpUi(new Ui_PanelDebug)
    , mpBindings(std::make_unique<ParametersPtrMap>())
{
    mpUi->setupUi(this);
}

PanelDebug::~PanelDebug()
{
    // The bindings go before the widgets they name.
    mpBindings.reset();
    delete mpUi;
}

QGridLayout* PanelDebug::GetGrid() const
{
    return mpUi->gridLayoutFluid;
}

void PanelDebug::SetPainter(PainterQtInterface* painter)
{
    mpPainter = painter;
    FluidInterface* const fluid = painter ? painter->GetFluid() : nullptr;
    BuildRows(fluid ? fluid->GetFluidParameters() : nullptr);
}

void PanelDebug::BuildRows(Parameters<FluidParameterIds::Enum>* parameters)
{
    mpBindings->Clear();
    if (!parameters)
        return;
    QGridLayout* const grid = mpUi->gridLayoutFluid;
    grid->setColumnMinimumWidth(1, 30);
    std::vector<std::pair<FluidParameterIds::Enum, Parameter*>> entries;
    parameters->ForEachParameter([&](FluidParameterIds::Enum id, Parameter* p) { entries.emplace_back(id, p); });
    std::sort(entries.begin(), entries.end(),
              [](auto const& a, auto const& b) { return a.second->mName < b.second->mName; });
    QString const prefix = QStringLiteral("FluidParameterIds::");
    for (auto const& [id, parameter] : entries) {
        QString name = QString::fromStdString(parameter->mName);
        if (name.startsWith(prefix))
            name.remove(0, prefix.size());
        float minimum = 0.0f, maximum = 0.0f;
        if (auto* const integer = dynamic_cast<ParameterInt*>(parameter)) {
            minimum = integer->mpRangeMap->mOutFrom;
            maximum = integer->mpRangeMap->mOutTo;
        } else if (auto* const real = dynamic_cast<ParameterFloat*>(parameter)) {
            minimum = real->mpRangeMap->mOutFrom;
            maximum = real->mpRangeMap->mOutTo;
            real->mpRangeMap->mStep = id == FluidParameterIds::mPaperScale ? 0.01f : (maximum - minimum) * 0.01f;
        } else {
            continue;
        }
        if (Parameter* const again = parameters->GetParameter(id))
            AddParameterRow(grid, again, name, minimum, maximum);
    }
}

void PanelDebug::AddParameterRow(QGridLayout* grid, Parameter* parameter, QString const& name, float minimum,
                                 float maximum)
{
    auto* const slider = new QSliderClickNGo(Qt::Horizontal, this);
    auto* const spinbox = new DoubleSpinbox(this);
    spinbox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    auto* const label = new QLabel(name, this);
    int const row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(slider, row, 1);
    grid->addWidget(spinbox, row, 2);
    setup_slider_spinbox_param(slider, spinbox, parameter, mpBindings.get(), minimum, maximum);
}

void PanelDebug::ArtworkInitialized() {}

bool PanelDebug::OnKeyPress(QKeyEvent*)
{
    return false;
}

bool PanelDebug::OnKeyRelease(QKeyEvent*)
{
    return false;
}
