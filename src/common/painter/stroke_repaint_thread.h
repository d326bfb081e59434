#pragma once

#include <memory>

#include "common/painter/painting_thread.h"

class EditorPath;
class PainterQtInterface;

// Paints the Tindra stroke of an editable layer again in the background by
// replaying it: the layer is cleared and the stroke's points are fed one by
// one as pointer samples into the painter's Tindra brush, from the pointer
// state, strings state, seed and view scale the stroke started with. A pass
// runs at full quality or as a quick draft; a request while a full pass runs
// cuts it short and is followed by a draft and a full pass of the newest
// stroke.
//
// A pass borrows the painter's brush, pointer state and palette. It runs
// holding the painter's main-loop lock, so that no painter pass steps the
// brush or reads the pointer meanwhile; waiting for that lock gives way to a
// stop request. The pointer state and the brush's quality flag are given
// back at the end of every pass.
class StrokeRepaintThread : public PaintingThread
{
    Q_OBJECT

public:
    // The vector output a pass may write instead of painting; the pass
    // finishes, closes and deletes it at its end, and removes its file
    // after closing it when the pass was cut short.
    class SvgOutput
    {
    public:
        virtual ~SvgOutput() = default;
        virtual void FinishDocument() = 0;
        virtual void Close() = 0;
        virtual void RemoveFile() = 0;
    };

    explicit StrokeRepaintThread(PainterQtInterface* painter, QObject* parent = nullptr);
    ~StrokeRepaintThread() override;

    // A path without points clears and refreshes the layer at once;
    // otherwise the stroke is copied and a repaint requested.
    void Repaint(EditorPath const& path, int layerId, bool finishFlag);
    // Only a full pass may be cut short.
    bool CanRestartByStartCall() override;

    // The draft step count for a stroke of n points: 99 for 2, 1 from 100 on.
    static int DraftIterations(int n);

    std::unique_ptr<EditorPath> mpPath;
    std::unique_ptr<SvgOutput> mpSvgOutput;

protected:
    void run() override;

private:
    // One pass; false when a restart or stop request cut it short.
    bool RunPass(EditorPath const& path, bool full, int layerId, bool withSvg);

    PainterQtInterface* mpQtPainter;
};
