#pragma once

#include <QMutex>
#include <array>
#include <atomic>
#include <vector>

// One canvas row of the planes the debug overlay shows, copied by the
// painter thread after a pass so that the GUI thread never reads the
// engine's planes, which the painter steps and frees. The GUI asks for a
// row; the painter copies that row after its next pass.
class FluidOverlaySnapshot
{
public:
    enum Value
    {
        DensR,
        DensG,
        DensB,
        DensA,
        MidR,
        MidG,
        MidB,
        MidA,
        Mass,
        Flow,
        ValueCount
    };

    struct Row
    {
        // The cell row the values are of; -1 while nothing is published.
        int row = -1;
        int stride = 0;
        int borderLeft = 0;
        int borderTop = 0;
        // Per value, stride cells of that row.
        std::array<std::vector<float>, ValueCount> values;

        bool IsEmpty() const { return row < 0; }
    };

    // The row the overlay wants, before it is limited to the canvas; -1
    // when no overlay is shown.
    void Request(int row) { mRequested.store(row); }
    int Requested() const { return mRequested.load(); }

    void Publish(Row row);
    Row Get() const;

private:
    std::atomic<int> mRequested{-1};
    mutable QMutex mMutex;
    Row mRow;
};
