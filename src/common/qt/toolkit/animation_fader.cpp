#include "common/qt/toolkit/animation_fader.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

AnimationFader::AnimationFader(QWidget* widget, int fadeInMs, int fadeOutMs, int holdMs)
    : QObject(widget)
    , mpEffect(new QGraphicsOpacityEffect(widget))
    , mpFadeIn(new QPropertyAnimation(mpEffect, "opacity", this))
    , mpFadeOut(new QPropertyAnimation(mpEffect, "opacity", this))
{
    widget->setGraphicsEffect(mpEffect);
    mpFadeIn->setDuration(fadeInMs);
    mpFadeOut->setDuration(fadeOutMs);
    mHoldTimer.setSingleShot(true);
    mHoldTimer.setInterval(holdMs);
    connect(mpFadeIn, &QPropertyAnimation::finished, this, &AnimationFader::OnFadeInFinished);
    connect(&mHoldTimer, &QTimer::timeout, this, [this] {
        if (mInAndOut)
            mpFadeOut->start();
    });
}

void AnimationFader::OnFadeInFinished()
{
    mHoldTimer.start();
}

bool AnimationFader::IsRunning() const
{
    return mpFadeIn->state() == QAbstractAnimation::Running || mpFadeOut->state() == QAbstractAnimation::Running
           || mHoldTimer.isActive();
}

double AnimationFader::GetOpacity() const
{
    return mpEffect->opacity();
}

void AnimationFader::FadeInAndOut(double from, double to)
{
    if (IsRunning()) {
        mpFadeIn->stop();
        mpFadeOut->stop();
        mHoldTimer.stop();
        mpEffect->setOpacity(0.0);
    }
    mInAndOut = true;
    mpFadeIn->setStartValue(from);
    mpFadeIn->setEndValue(to);
    mpFadeOut->setStartValue(to);
    mpFadeOut->setEndValue(from);
    mpFadeIn->start();
}

void AnimationFader::FadeTo(double from, double to)
{
    mpFadeIn->stop();
    mpFadeOut->stop();
    mHoldTimer.stop();
    mInAndOut = false;
    QPropertyAnimation* animation = to >= from ? mpFadeIn : mpFadeOut;
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start();
}
