#include "common/painter/painter_artwork.h"

#include "brushes/brush_aquarelle.h"
#include "common/core/fader.h"
#include "common/painter/images/image.h"
#include "common/painter/images/image_one_frame.h"
#include "common/painter/images/image_one_frame_tindra.h"
#include "common/painter/images/palette.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/brush_corona.h"
#include "common/painter/tools/brush_eraser.h"
#include "common/painter/tools/brush_fill.h"
#include "common/painter/tools/brush_pick_color.h"
#include "common/painter/tools/brush_simple.h"
#include "common/painter/tools/brush_tindra.h"
#include "common/painter/tools/mouse_pos_buffer.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/tools/tool_transform.h"
#include "common/painter/tools/wacom_controller.h"
#include "common/painter/viewport/viewport.h"
#include "fluid/fluid.h"

PainterArtwork::PainterArtwork()
    : mpActions(std::make_unique<Actions>())
{
}

PainterArtwork::~PainterArtwork() = default;
