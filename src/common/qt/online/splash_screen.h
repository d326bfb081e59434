#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

#include "network/remote_data.h"
#include "network/splash_definition.h"
#include "parameters/bounding_box.h"

class QPixmap;

// The picture shown while the program starts: the one the splash service
// last delivered, cached under "Data/Splash" in the user data folder, or
// the built-in logo. Clickable spots of the picture open their web
// addresses; a click elsewhere, or the close timer, closes it. Right after
// construction it asks the service for the current splash, which the next
// start shows.
class SplashScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);
    ~SplashScreen() override;

    // Closes the splash after its time-out, as it is now.
    void StartCloseTimer();

    // The index of the first spot holding the point, or -1.
    int HitTest(int x, int y) const;

    float GetTimeout() const { return mTimeout; }
    QTimer const& GetCloseTimer() const { return mCloseTimer; }
    std::vector<BoundingBox<int>> const& GetSpots() const { return mSpots; }
    QStringList const& GetTargets() const { return mTargets; }
    QString const& GetPicturePath() const { return mPicturePath; }

    // Where downloaded pictures are kept.
    static QString CacheFolder();

signals:
    void OnClose();

protected slots:
    void Download();
    void Close();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnDefinition(QByteArray const& body);
    void OnPicture(QByteArray const& bytes, SplashDefinition const& definition);
    // OnClose, the first time only; the close timer is stopped.
    void TellClosed();

    std::unique_ptr<QPixmap> mpPicture;
    QString mPicturePath;
    std::vector<BoundingBox<int>> mSpots;
    QStringList mTargets;
    RemoteData mRemote;
    float mTimeout = 1.0f;
    QTimer mCloseTimer;
    bool mCloseTold = false;
};
