#pragma once

#include <QObject>

class QWidget;

// The first-start help: until the illustrated tutorial is part of the
// program, a short message on how to begin.
class DialogTutorial : public QObject
{
    Q_OBJECT
public:
    explicit DialogTutorial(QWidget* parent);

    // The message's text.
    static QString GetText();

public slots:
    void Display();
    // atStartUp: shown on the first start of a version.
    void Display(bool atStartUp);
};
