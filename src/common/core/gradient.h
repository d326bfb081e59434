#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

#include "parameters/callbacks.h"

class QImage;
class QThread;

// The colour toward which a gradient is pulled along its length. The names
// "NONE", "BLACK" and "WHITE" are its text form.
namespace PaletteGradientTargetColor {
enum Enum : int
{
    NONE = 0,
    BLACK = 1,
    WHITE = 2,
};
}

// The colour pulled toward the target by amount (at most 1): toward BLACK
// its HSL lightness becomes at most 1 - amount, toward any other target at
// least amount; hue and saturation stay and the result is opaque. NONE or a
// negative (or NaN) amount leave the colour as it is. colour becomes the
// result as well.
QColor apply_gradient_target_color(QColor& colour, PaletteGradientTargetColor::Enum target, float amount);

// A painting gradient: nine colour stops, each switched on or off, a name,
// two timing settings and a target colour, with two listener lists that hear
// of every change of a stop. A value: copies share the listeners of their
// source. One thread at a time uses a given gradient.
class Gradient
{
public:
    static constexpr int STOP_COUNT = 9;

    using ColorChangedCallbacks = Callbacks_Impl<CallbacksMode::THREAD_TARGETED, int, QColor>;
    using ColorActiveChangedCallbacks = Callbacks_Impl<CallbacksMode::THREAD_TARGETED, int, bool>;

    // Shades of the base colour, or the rainbow when its alpha is 0.
    explicit Gradient(QColor const& base = QColor(0, 0, 0, 0));
    Gradient(Gradient const& other) = default;
    Gradient& operator=(Gradient const& other) = default;
    ~Gradient() = default;

    // Stores the colour and tells the colour listeners, unless colors_match
    // finds it equal to the stored one.
    void SetColor(int index, QColor const& colour);
    // Stores the bit and tells the active listeners when it changes.
    void SetColorActive(int index, bool active);
    // Nine shades of base, lightness 0.1 to 1, with stops 0, 4 and 8 active;
    // tells nobody.
    void SetShadesOfColor(QColor const& base);
    void Swap(int a, int b);
    void Flip();
    // Every stop one place to the right, stop 8 to stop 0.
    void Rotate();
    // Takes other's values (its timing only when valid) and tells this
    // gradient's listeners of all nine stops, changed or not.
    void Set(Gradient const& other);

    // Stops, then the validity of the timing and the target, then, when
    // valid, the timing. The name is not compared.
    bool operator==(Gradient const& other) const;
    bool operator!=(Gradient const& other) const { return !(*this == other); }

    // With callNow the new listener hears every stop at once, in order.
    void AddColorChangedCallback(QThread* thread, std::function<void(int, QColor)> const& function, bool callNow);
    void AddColorActiveChangedCallback(QThread* thread, std::function<void(int, bool)> const& function,
                                       bool callNow);

    // "V|150|G|<use time>|<time>|" then nine "T|"/"F|", 27 colour bytes each
    // followed by "|", and "T|"/"F|" for the use-time flag.
    QString ToString() const;
    // Reads that form; false for an unknown version or a short string, which
    // may leave the fields read before the shortage changed. Clears
    // mTimeSettingsValid.
    bool FromString(QString const& text);
    bool ReadFromPngMetadata(QString const& path);
    bool WriteToPngMetadata(QString const& path) const;

    // Paints the gradient across the whole image; with a target colour each
    // column is made opaque, and with applyTarget pulled toward the target
    // from none at the left edge to fully at the right.
    void Draw(QImage* image, bool applyTarget) const;
    QPixmap GetPixmap(QSize const& size) const;

    std::vector<QColor> mColors;
    std::vector<bool> mColorsActive;
    bool mUseTime = true;
    float mTimeValue = 3.0f;
    QString mName;
    bool mTimeSettingsValid = true;
    PaletteGradientTargetColor::Enum mTargetColor = PaletteGradientTargetColor::NONE;
    ColorChangedCallbacks mColorChangedCallbacks;
    ColorActiveChangedCallbacks mColorActiveChangedCallbacks;
};
