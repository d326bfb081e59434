#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QStringList>

class QPushButton;

// The introductory tutorial: one full-window picture per file of the
// "Tutorial" folder of the resources, paged with previous and next buttons.
// A frameless popup with a translucent background, so the picture, its
// transparent parts included, is the whole window; dragging the picture
// moves it.
class DialogTutorial : public QDialog
{
    Q_OBJECT
public:
    // Made without a parent; mainWindow is where Display() centres it.
    explicit DialogTutorial(QWidget* mainWindow);
    ~DialogTutorial() override;

    QStringList const& GetPages() const { return mPages; }
    unsigned GetCurrentPage() const { return mCurrentPage; }
    QPushButton* GetPreviousButton() const { return mpPrevious; }
    QPushButton* GetNextButton() const { return mpNext; }
    QPushButton* GetCloseButton() const { return mpClose; }
    // The picture the page shows: the default one when there are no pages
    // or the page's file is no readable picture. Read when the page is
    // turned to, not at every paint.
    QImage CurrentPicture() const { return mPicture; }

public slots:
    void Display();
    // atStartUp: centred on the screen, the form of the first start.
    void Display(bool atStartUp);

private slots:
    void on_buttonPrevious_clicked();
    void on_buttonNext_clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadPages();
    void LoadPicture();
    void UpdateButtons();
    void UpdateButtonsGeometry();
    void CreateButtons();

    QPointer<QWidget> mMainWindow;
    QStringList mPages;
    unsigned mCurrentPage = 0;
    QImage mPicture;
    QString mDefaultImage = ":/images/tutorial_default.png";
    QPushButton* mpPrevious = nullptr;
    QPushButton* mpNext = nullptr;
    QPushButton* mpClose = nullptr;
    bool mDragging = false;
    QPoint mPressPosition;
};
