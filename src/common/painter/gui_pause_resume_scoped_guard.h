#pragma once

#include "common/painter/tools/painter_interface.h"
#include "parameters/scoped_guard.h"

// Parks the GUI thread for the guard's lifetime (GuiPause now, GuiResume at
// scope exit). Painter thread; a null painter does nothing.
class GUI_PauseResume_ScopedGuard : public ScopedGuard
{
public:
    explicit GUI_PauseResume_ScopedGuard(PainterInterface* painter)
        : ScopedGuard([painter] {
            if (painter)
                painter->GuiResume();
        })
    {
        if (painter)
            painter->GuiPause();
    }
};
