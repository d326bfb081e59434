#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

// The navigator's form: no child widgets, only the name, the initial size
// and the title of the widget it is applied to.
class Ui_NavigatorWidget
{
public:
    void setupUi(QWidget* navigatorWidget)
    {
        if (navigatorWidget->objectName().isEmpty())
            navigatorWidget->setObjectName(QString::fromUtf8("NavigatorWidget"));
        navigatorWidget->resize(311, 265);
        retranslateUi(navigatorWidget);
        QMetaObject::connectSlotsByName(navigatorWidget);
    }

    void retranslateUi(QWidget* navigatorWidget)
    {
        navigatorWidget->setWindowTitle(QCoreApplication::translate("NavigatorWidget", "Form"));
    }
};
