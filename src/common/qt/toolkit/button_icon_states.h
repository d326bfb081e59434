#pragma once

class QAbstractButton;
class QImage;

// Rebuilds the button's icon so that its active and disabled states show
// greyscale copies of the normal pictures.
void setup_button_icon_states(QAbstractButton* button);

// A grey copy of a 32-bit picture into another of the same size (which may be
// the same picture): grey = mean of red, green and blue, times factor; alpha
// times factor too.
void image_to_greyscale(QImage const& source, QImage& target, float factor = 1.0f);
