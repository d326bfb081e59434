#pragma once

#include <QObject>

// Fades the painter's layers in and out. Toggled is emitted when the fade
// switches; the state is false (no fade) until the fade animation exists.
class Fader : public QObject
{
    Q_OBJECT

public:
    explicit Fader(QObject* target, QObject* parent = nullptr);

    QObject* GetTarget() const { return mpTarget; }
    bool GetState() const { return false; }

signals:
    void Toggled();

private:
    QObject* mpTarget;
};
