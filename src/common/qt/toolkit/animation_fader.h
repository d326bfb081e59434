#pragma once

#include <QObject>
#include <QTimer>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QWidget;

// Fades a widget through an opacity effect: in, a hold, and out again, or to
// a given opacity. The widget owns the effect; the fader is the widget's child.
class AnimationFader : public QObject
{
    Q_OBJECT
public:
    AnimationFader(QWidget* widget, int fadeInMs, int fadeOutMs, int holdMs);

    // Stops a running fade (the opacity drops to 0 when one ran), fades from
    // `from` to `to` and, after the hold, back to `from`.
    void FadeInAndOut(double from, double to);
    // Stops everything and fades from `from` to `to`: with the fade-in
    // animation when rising, the fade-out one when falling.
    void FadeTo(double from, double to);

    double GetOpacity() const;
    bool IsRunning() const;

private:
    void OnFadeInFinished();

    QGraphicsOpacityEffect* mpEffect;
    QPropertyAnimation* mpFadeIn;
    QPropertyAnimation* mpFadeOut;
    QTimer mHoldTimer;
    bool mInAndOut = false;
};
