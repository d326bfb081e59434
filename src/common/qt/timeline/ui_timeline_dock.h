#pragma once

#include <QCoreApplication>
#include <QDockWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "common/qt/timeline/timeline_widget.h"

// The timeline dock's form: the ruler, then two rows of buttons (moving
// through the frames above, the keys and the scene below).
class Ui_TimelineDock
{
public:
    QWidget* dockWidgetContents;
    QHBoxLayout* horizontalLayout;
    TimelineWidget* timelineWidget;
    QFrame* line;
    QVBoxLayout* layoutButtons;
    QHBoxLayout* layoutRow1;
    QPushButton* buttonStartPos;
    QPushButton* buttonPrevKf;
    QPushButton* buttonPrev;
    QPushButton* buttonPlay;
    QPushButton* buttonNext;
    QPushButton* buttonNextKf;
    QPushButton* buttonEndPos;
    QFrame* line_2;
    QHBoxLayout* layoutRow2;
    QPushButton* buttonAddKeyframe;
    QPushButton* buttonRemoveKeyframe;
    QPushButton* buttonAutoKeyFrame;
    QPushButton* buttonAllFields;
    QPushButton* buttonOpenSettings;

    void setupUi(QDockWidget* dock)
    {
        if (dock->objectName().isEmpty())
            dock->setObjectName(QString::fromUtf8("TimelineDock"));
        dock->resize(652, 91);
        dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                          | QDockWidget::DockWidgetFloatable);
        dock->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);

        dockWidgetContents = new QWidget();
        dockWidgetContents->setObjectName(QString::fromUtf8("dockWidgetContents"));
        horizontalLayout = new QHBoxLayout(dockWidgetContents);
        horizontalLayout->setSpacing(6);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);

        timelineWidget = new TimelineWidget(dockWidgetContents);
        timelineWidget->setObjectName(QString::fromUtf8("timelineWidget"));
        timelineWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        horizontalLayout->addWidget(timelineWidget);

        line = MakeLine(dockWidgetContents, "line", QFrame::VLine);
        horizontalLayout->addWidget(line);

        layoutButtons = new QVBoxLayout();
        layoutButtons->setSpacing(2);
        layoutRow1 = new QHBoxLayout();
        buttonStartPos = MakeButton(dockWidgetContents, layoutRow1, "buttonStartPos", "timeline-start.png");
        buttonPrevKf = MakeButton(dockWidgetContents, layoutRow1, "buttonPrevKf", "timeline-previous-keyframe.png");
        buttonPrev = MakeButton(dockWidgetContents, layoutRow1, "buttonPrev", "timeline-previous-frame.png");
        buttonPlay = MakeButton(dockWidgetContents, layoutRow1, "buttonPlay", nullptr);
        QIcon play;
        play.addFile(Icon("timeline-play.png"), QSize(), QIcon::Normal, QIcon::Off);
        play.addFile(Icon("timeline-stop.png"), QSize(), QIcon::Normal, QIcon::On);
        buttonPlay->setIcon(play);
        buttonPlay->setCheckable(true);
        buttonPlay->setFocusPolicy(Qt::NoFocus);
        buttonNext = MakeButton(dockWidgetContents, layoutRow1, "buttonNext", "timeline-next-frame.png");
        buttonNextKf = MakeButton(dockWidgetContents, layoutRow1, "buttonNextKf", "timeline-next-keyframe.png");
        buttonEndPos = MakeButton(dockWidgetContents, layoutRow1, "buttonEndPos", "timeline-end.png");
        layoutButtons->addLayout(layoutRow1);

        line_2 = MakeLine(dockWidgetContents, "line_2", QFrame::HLine);
        layoutButtons->addWidget(line_2);

        layoutRow2 = new QHBoxLayout();
        buttonAddKeyframe = MakeButton(dockWidgetContents, layoutRow2, "buttonAddKeyframe", "timeline-key-add.png");
        buttonRemoveKeyframe =
            MakeButton(dockWidgetContents, layoutRow2, "buttonRemoveKeyframe", "timeline-key-remove.png");
        buttonAutoKeyFrame = MakeButton(dockWidgetContents, layoutRow2, "buttonAutoKeyFrame", nullptr);
        buttonAutoKeyFrame->setCheckable(true);
        buttonAutoKeyFrame->setChecked(true);
        buttonAllFields = MakeButton(dockWidgetContents, layoutRow2, "buttonAllFields", nullptr);
        buttonAllFields->setCheckable(true);
        buttonOpenSettings = MakeButton(dockWidgetContents, layoutRow2, "buttonOpenSettings", "timeline-settings.png");
        layoutButtons->addLayout(layoutRow2);
        horizontalLayout->addLayout(layoutButtons);

        dock->setWidget(dockWidgetContents);
        retranslateUi(dock);
        QMetaObject::connectSlotsByName(dock);
    }

    void retranslateUi(QDockWidget* dock)
    {
        auto tr = [](char const* text) { return QCoreApplication::translate("TimelineDock", text); };
        dock->setWindowTitle(tr("Timeline"));
        buttonStartPos->setToolTip(tr("Go to Start"));
        buttonPrevKf->setToolTip(tr("Previous Key"));
        buttonPrev->setToolTip(tr("Previous Frame"));
        buttonPlay->setToolTip(tr("Play Animation"));
        buttonNext->setToolTip(tr("Next Frame"));
        buttonNextKf->setToolTip(tr("Next Key"));
        buttonEndPos->setToolTip(tr("Go to End"));
        buttonAddKeyframe->setToolTip(tr("Set Key"));
        buttonRemoveKeyframe->setToolTip(tr("Remove Keys"));
        buttonAutoKeyFrame->setToolTip(tr("Auto-Keyframe"));
        buttonAutoKeyFrame->setText(tr("Auto Key"));
        buttonAllFields->setToolTip(tr("Keyframe All Fields"));
        buttonAllFields->setText(tr("All Fields"));
        buttonOpenSettings->setToolTip(tr("Open Scene Settings"));
    }

private:
    static QString Icon(char const* name) { return QStringLiteral(":/icons/final/hires/") + QLatin1String(name); }

    static QPushButton* MakeButton(QWidget* parent, QHBoxLayout* row, char const* name, char const* icon,
                                   int width = 28)
    {
        QPushButton* const button = new QPushButton(parent);
        button->setObjectName(QString::fromUtf8(name));
        if (icon) {
            button->setFixedSize(width, 28);
        } else {
            // A text button is as wide as its text needs, in any language.
            button->setFixedHeight(28);
            button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        }
        button->setFocusPolicy(Qt::ClickFocus);
        if (icon)
            button->setIcon(QIcon(Icon(icon)));
        row->addWidget(button);
        return button;
    }

    static QFrame* MakeLine(QWidget* parent, char const* name, QFrame::Shape shape)
    {
        QFrame* const frame = new QFrame(parent);
        frame->setObjectName(QString::fromUtf8(name));
        frame->setFrameShape(shape);
        frame->setFrameShadow(QFrame::Sunken);
        return frame;
    }
};
