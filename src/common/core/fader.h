#pragma once

#include <QObject>
#include <QPointer>

// An on/off state that the canvas fades between (the painter keeps one; the
// canvas widget's paint reads it). Off after construction.
class Fader : public QObject
{
    Q_OBJECT
public:
    // No Qt parent; the target is the object the fade belongs to.
    explicit Fader(QObject* target);

    bool GetState() const { return mState; }
    // Emits Toggled when the state changes.
    void SetState(bool state);

    QObject* GetTarget() const { return mpTarget; }

signals:
    void Toggled();

private:
    QPointer<QObject> mpTarget;
    bool mState = false;
};
