#pragma once

#include <QDialog>
#include <QPixmap>

#include "common/core/dpi_manager.h"

class QLabel;
class QPushButton;

// The about box: logo, version, credits and a button to the product's web
// page. It follows the interface scale, also while hidden.
class DialogAbout : public QDialog
{
    Q_OBJECT
public:
    explicit DialogAbout(QWidget* parent);
    ~DialogAbout() override;

    QLabel* GetVersionLabel() const { return mpLabelVersion; }
    QLabel* GetLogoLabel() const { return mpLabelLogo; }

public slots:
    void on_buttonWebsite_clicked();

private:
    void OnDpiChanged(int oldDpi);

    QLabel* mpLabelVersion = nullptr;
    QLabel* mpLabelLogo = nullptr;
    QPushButton* mpButtonWebsite = nullptr;
    QPixmap mSourceLogo;
    DpiManager::Listener mDpiListener;
};
