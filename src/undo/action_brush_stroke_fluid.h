#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "fluid/fluid_action_type.h"
#include "fluid/fluid_layer_type.h"
#include "fluid/fluid_step_gate.h"
#include "parameters/bounding_box.h"
#include "undo/action.h"
#include "undo/record_pages.h"

class ActionBrushStrokeFluid_Compressed;
class Fluid;
class FluidEngine;
class LayerManager;

// A copy of the 13 simulation planes U, V, Flow, Mass, DensR, DensG, DensB,
// DensA, MidR, MidG, MidB, MidA and ChangeMap over width x height cells, rows
// one after another. The first twelve are 32-bit words, copied bit for bit
// whatever the engine keeps in them; ChangeMap is bytes. 49 bytes a cell.
//
// The copies address the engine through its plane views, so they work with
// every engine's layout; a copy touches only the cells of its box.
class ActionBrushStrokeFluid_Layers
{
public:
    static constexpr int kPlanes = 13;

    // The engine grid a record's cells were taken from, and how that engine
    // keeps Flow (the other words are floats in every engine). Records of two
    // grids of the same canvas size convert into each other.
    struct Grid
    {
        int width = 0, height = 0;
        int stride = 0, rows = 0, borderLeft = 0, borderTop = 0;
        FluidPlaneElement::Enum flowElement = FluidPlaneElement::Int;
        bool flowWetness = false;

        static Grid Of(FluidEngine& engine);
        bool SameCanvas(Grid const& o) const { return width == o.width && height == o.height; }
        bool operator==(Grid const& o) const
        {
            return SameCanvas(o) && stride == o.stride && rows == o.rows && borderLeft == o.borderLeft
                   && borderTop == o.borderTop && flowElement == o.flowElement && flowWetness == o.flowWetness;
        }
        bool operator!=(Grid const& o) const { return !(*this == o); }
    };

    ActionBrushStrokeFluid_Layers() = default;
    ActionBrushStrokeFluid_Layers(ActionBrushStrokeFluid_Layers const&) = delete;
    ActionBrushStrokeFluid_Layers& operator=(ActionBrushStrokeFluid_Layers const&) = delete;

    // Every plane width x height, zero. Nothing changes when an allocation
    // fails; a negative size throws std::bad_array_new_length.
    void Resize(int width, int height);
    // The same with the planes left as the allocator gives them, for a
    // record whose every cell is written next.
    void Allocate(int width, int height);

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    // Plane 0 to 11: 32-bit elements; plane 12: bytes. Null before a resize.
    void* Plane(int plane) const;

    // The cells of box between the engine and this record, where the record
    // holds cell (x, y) at (y - originY) * width + (x - originX).
    void CopyFromEngine(FluidEngine& engine, BoundingBox<int> const& box, int originX, int originY);
    void CopyToEngine(FluidEngine& engine, BoundingBox<int> const& box, int originX, int originY) const;
    // Box (in source cells) of a source record into this one, packed from its start.
    void CopyBoxFrom(ActionBrushStrokeFluid_Layers const& source, BoundingBox<int> const& box);
    // The whole of a source record of the same size placed at (x, y) of this one.
    void PlaceFrom(ActionBrushStrokeFluid_Layers const& source, int x, int y);

    // Debugging aid: MidA as a grey picture in folder, a private folder of
    // the caller's (never the working folder); nothing without a folder or
    // while the developer notes are off ("-disable-debug").
    void DumpMidA(QString const& label, QString const& folder = QString()) const;

    void Swap(ActionBrushStrokeFluid_Layers& other);

    // This record holds box (cells of grid from), packed. It becomes the
    // record of the same canvas cells in grid to, which must have the same
    // canvas size: cells off the canvas are dropped, Flow is converted
    // between a flow level and a wetness, every other word and the change
    // marks are kept bit for bit. Returns the box in cells of to (empty, with
    // a 0 x 0 record, when no cell lay on the canvas). A failed allocation
    // leaves the record as it was.
    BoundingBox<int> ConvertGrid(BoundingBox<int> const& box, Grid const& from, Grid const& to);

    // Called with the byte count before every Resize allocates; lets a test
    // make an allocation fail.
    static void (*sBeforeAllocation)(std::size_t bytes);

private:
    void Allocate(int width, int height, bool zero);
    // Rows of the (already clipped) box at (sx, sy) of the source to (dx, dy) here, every plane.
    void CopyRowsFrom(ActionBrushStrokeFluid_Layers const& source, int sx, int sy, int dx, int dy, int w, int h);

    // Whole pages of their own: a dropped record goes back to the system.
    RecordArray<std::uint32_t> mWords[kPlanes - 1];
    RecordArray<std::uint8_t> mChangeMap;
    int mWidth = 0;
    int mHeight = 0;
};

// The 13 planes of the whole engine grid as they were when the last undo step
// was committed: the "before" state of the next step. The painter refreshes
// it after every committed step. One instance in the program, reached with
// Singleton<ActionBrushStrokeFluid_Snapshot>::GetInstance().
class ActionBrushStrokeFluid_Snapshot
{
public:
    // To the engine's stride x rows, all planes zero.
    void Resize(int width, int height);
    // Copies the box and the engine's changed box from the engine, then
    // empties the engine's changed box. A snapshot that does not have the
    // engine's grid (another engine was installed) takes the whole grid.
    void CopyBBoxFrom(FluidEngine* engine, BoundingBox<int> box);
    void CopyAllFrom(FluidEngine* engine);
    // Whether the snapshot covers the engine's grid cell for cell.
    bool Fits(FluidEngine const& engine) const;

    ActionBrushStrokeFluid_Layers const& GetLayers() const
    {
        WaitUntilCaptured();
        return mLayers;
    }

    // Refreshes the region (inside the grid the snapshot fits) into a second
    // record that takes the snapshot's place, the rest of it copied over,
    // so that a commit over most of a wet sheet copies its planes once; the
    // second record is the spare one (Spare), made on first use. Done in two
    // halves, so that the copy runs off the painter thread. Begin (on the
    // painter thread) takes the spare, notes the engine's planes and empties
    // its changed box; from then until Run has finished the engine's planes
    // must not be written (the painter waits in WaitForCapture before it
    // touches them) and every call of the snapshot waits. Run (on any
    // thread, once) copies on up to threads threads and returns the record
    // that was the snapshot, planes as they were.
    struct Exchange;
    std::shared_ptr<Exchange> BeginExchange(FluidEngine& engine, BoundingBox<int> const& region);
    std::unique_ptr<ActionBrushStrokeFluid_Layers> RunExchange(Exchange& exchange, int threads);
    // Returns once no exchange is under way: the snapshot holds the planes
    // of the last commit and the engine may be written again. The blocks of
    // the copy nobody has taken yet are copied on the calling thread
    // meanwhile. True when an exchange was under way.
    bool WaitForCapture();
    // How long the last exchange's copy took from its start at the commit
    // to its end, in ms.
    double GetLastCaptureMs() const;
    // What the exchanges since the last call took: the waits for a spare
    // record (those over a millisecond counted), the second records made
    // while one was lent out, the copies from the commit to their end.
    struct HandOffFigures
    {
        int exchanges = 0, spareWaits = 0, secondRecords = 0;
        double spareWaitMs = 0, longestSpareWaitMs = 0;
        double copyMs = 0, longestCopyMs = 0;
    };
    HandOffFigures TakeHandOffFigures();
    // Whether an exchange waits while the one spare is lent out, as before,
    // rather than taking a second record; for the benchmarks that compare.
    static void SetSpareWaits(bool waits);
    // Called on the copying thread before every exchange's copy; lets a
    // test hold the copy back.
    static void (*sBeforeCapture)();
    // A record ExchangeRefreshed returned, handed back from any thread once
    // it is no longer needed; or word that it will not come back. Two may
    // be lent at once; one of them is kept once both are back.
    struct Spare
    {
        static constexpr int kMostLent = 2;
        std::mutex mutex;
        std::condition_variable returned;
        std::unique_ptr<ActionBrushStrokeFluid_Layers> layers;
        int lent = 0;
        // Counts the records given back or lost, read without the lock.
        std::atomic<int> returns{0};
        // While all that may be lent are, the next commit waits for one:
        // their compression holds off for no step meanwhile.
        std::unique_ptr<FluidStepGate::Hurry> behind;

        void Lend();
        void GiveBack(std::unique_ptr<ActionBrushStrokeFluid_Layers> record);
        void Lost();
    };
    std::shared_ptr<Spare> const& GetSpare() const { return mpSpare; }

private:
    // One of the snapshot's size: the idle spare, or a new record while
    // fewer than two are lent out; else it waits for one to come back.
    std::unique_ptr<ActionBrushStrokeFluid_Layers> TakeSpare();

    // Blocks of the exchange's copy until none is left; the thread that
    // copies the last one finishes the exchange.
    void CopyExchangeBlocks(Exchange& exchange);
    void FinishExchange(Exchange& exchange);
    void WaitUntilCaptured() const;

    ActionBrushStrokeFluid_Layers mLayers;
    std::shared_ptr<Spare> mpSpare = std::make_shared<Spare>();
    // Set from BeginExchange until RunExchange has swapped the records.
    mutable std::mutex mCaptureMutex;
    mutable std::condition_variable mCaptureDone;
    bool mCapturing = false;
    std::shared_ptr<Exchange> mpExchange;
    double mLastCaptureMs = 0;
    // Under the capture mutex.
    HandOffFigures mHandOff;
};

// An undoable change of the wet layer: a stroke, a whole-sheet wetting or
// drying, clearing the layer, or its planes replaced wholesale. It keeps the
// 13 planes of its box as they were before the change, taken from the
// snapshot, and compressed on a worker thread once recorded. Undo and Redo
// are one operation: they exchange the kept planes with the snapshot's and
// write the kept ones into the engine.
class ActionBrushStrokeFluid : public Action
{
public:
    using FluidActionType = ::FluidActionType::Enum;
    static constexpr FluidActionType STROKE = ::FluidActionType::STROKE;
    static constexpr FluidActionType CLEAR_LAYER = ::FluidActionType::CLEAR_LAYER;
    static constexpr FluidActionType DRY_ALL_CANVAS = ::FluidActionType::DRY_ALL_CANVAS;
    static constexpr FluidActionType WET_ALL_CANVAS = ::FluidActionType::WET_ALL_CANVAS;
    static constexpr FluidActionType DRY_FAST_ALL_CANVAS = ::FluidActionType::DRY_FAST_ALL_CANVAS;

    ActionBrushStrokeFluid(int layerId, LayerManager* manager, Fluid* fluid, FluidActionType type);
    ~ActionBrushStrokeFluid() override;

    void Undo() override;
    void Redo() override;
    void PrintName() const override;
    int GetType() const override;
    // -1: the painter reads the layer id itself.
    int WorksOnLayerWithId() const override;
    // True once the box holds a cell.
    bool IsValid() const override;

    // Grows the box (engine cells) by a box.
    void AddBBox(BoundingBox<int> const& box);
    // Adds the engine's changed box and fills the record from the snapshot.
    // Out of memory it drops old undo steps and tries again while any go;
    // then the exception passes on. The record is compressed on a worker
    // thread afterwards; whatever reads it waits for that.
    void Finish();
    // The same against an engine that is no longer the fluid's current one
    // but whose grid the snapshot and the box still are in.
    void Finish(FluidEngine& engine);
    // Finish, then the snapshot refreshed over the box (and the engine's
    // changed box, which is emptied), as a commit of a step does. Over most
    // of the grid the snapshot's planes become the record and the spare
    // record takes the engine's, copied once, on the worker that then
    // compresses the record: until the snapshot's WaitForCapture returns,
    // the engine's planes must not be written.
    void Commit(FluidEngine& engine);
    // Widens the action to what the engine changed since the last snapshot
    // refresh; inside the old box the kept planes stay.
    void ExtendToChangedBBox();
    // The exchange of Undo and Redo.
    void SwapWithEngine();

    int GetLayerId() const { return mLayerId; }
    FluidActionType GetFluidActionType() const { return mFluidActionType; }
    BoundingBox<int> GetBBox() const { return mBBox; }
    // The record, packed (decoded when it was compressed).
    ActionBrushStrokeFluid_Layers const& GetLayers();
    // The bytes the record keeps once the worker has finished.
    std::size_t GetRecordBytes();

    // Whether the worker, its copy done, compresses behind the painter's
    // threads (the default) or beside them, as before; for the benchmarks
    // that compare the two.
    static void SetCompressionGivesWay(bool givesWay);

private:
    using Grid = ActionBrushStrokeFluid_Layers::Grid;
    struct Compression;

    // Finish without the worker: the record filled, packed, from the snapshot.
    void FillFromSnapshot(FluidEngine& engine);
    // Hands the packed record to the worker.
    void Compress();
    // Starts the worker on the box (x, y, width x height) of source, which it
    // owns until it ends; it then hands source to spare when given one.
    // Given an exchange, the worker first runs it and takes the record it
    // returns as source.
    void StartCompression(std::unique_ptr<ActionBrushStrokeFluid_Layers> source, int x, int y, int width, int height,
                          std::shared_ptr<ActionBrushStrokeFluid_Snapshot::Spare> spare,
                          std::shared_ptr<ActionBrushStrokeFluid_Snapshot::Exchange> exchange = nullptr);
    // Waits for the worker and takes its result.
    void Settle();
    // The record packed in mpLayers, decoded when needed.
    ActionBrushStrokeFluid_Layers& Raw();
    int RecordWidth();

    FluidEngine* Engine() const;
    // A record filled in another engine's grid is converted into this one's;
    // one of another canvas size throws.
    void FitGrid(FluidEngine& engine);
    void UndoRedo();

    LayerManager* mpLayerManager;
    int mLayerId;
    Fluid* mpFluid;
    FluidActionType mFluidActionType;
    BoundingBox<int> mBBox;
    // The record: packed, or compressed once the worker has finished; while
    // it runs, mpCompression owns what it reads.
    std::unique_ptr<ActionBrushStrokeFluid_Layers> mpLayers;
    std::unique_ptr<ActionBrushStrokeFluid_Compressed> mpCompressed;
    std::unique_ptr<Compression> mpCompression;
    // Where the box and the record's cells are.
    Grid mGrid;
};
