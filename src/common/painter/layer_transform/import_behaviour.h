#pragma once

#include "common/painter/layer_transform/bitmap_behaviour.h"

#include <QCoreApplication>
#include <QString>

// Places an imported picture under the transform overlay; Confirm makes it
// a new wet layer on top of the stack, named after the picture. Made on the
// GUI thread, which reads the picture at once: on failure a message is shown
// and the behaviour holds no picture (the overlay does not open).
class ImportBehaviour : public BitmapBehaviour
{
    Q_DECLARE_TR_FUNCTIONS(ImportBehaviour)

public:
    // A picture file.
    ImportBehaviour(QString const& path, Painter* painter);
    // A picture handed over with its name; a null picture is an error, never
    // a file to read.
    ImportBehaviour(QImage const& picture, QString const& name, Painter* painter);
    ~ImportBehaviour() override;

    void Cancel() override;
    void Confirm(AffineTransformMapper const& contentToCanvas) override;

    // The stored name: the path, the given name, or "imported picture".
    QString GetName() const { return mName; }
    // The new layer's name before it is made unique: the part of the file
    // name before its first dot, "imported picture" when nothing is left.
    static QString LayerBaseName(QString const& name);

private:
    void InitFromFile(QString const& path);
    void InitFromPicture(QImage const& picture, QString const& name);
    void SetDrawing(bool enabled);
    void CancelStep();
    void ConfirmStep(AffineTransformMapper const& mapper);

    QString mName;
};
