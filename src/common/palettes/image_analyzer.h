#pragma once

#include <QColor>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// One node of the colour octree: a leaf holds the channel sums of its pixels,
// which become their averages once the tree is reduced.
struct OctreeNode
{
    int64_t redSum;
    int64_t greenSum;
    int64_t blueSum;
    int32_t count;
    int32_t heapIndex;
    uint8_t childCount;
    uint8_t childIndex;
    uint8_t flags;
    uint8_t depth;
    OctreeNode* children[8];
    // In element 0 of a pool block: the block allocated before it.
    OctreeNode* parent;
};

// The nodes still to fold, smallest first (fewest children, then the
// smallest count weighed by depth). Entry 0 is never used.
struct NodeHeap
{
    int32_t capacity = 0;
    int32_t size = 0;
    OctreeNode** nodes = nullptr;
};

// A raw RGB picture, three bytes a pixel, rows from the top.
struct PpmImage
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<unsigned char> pixels;
};

// Reduces a picture to a few representative colours with two octree passes:
// first to at most 256 colours, then, every colour weighing the same as a
// 10 x 10 swatch, to the requested count. Runs in the calling thread.
class ImageAnalyzer
{
public:
    static constexpr int kFirstPassColors = 256;
    static constexpr int kSwatchSide = 10;
    static constexpr int kBlockNodes = 2048;
    static constexpr int kHeapStep = 1024;
    // Larger files are refused before anything is allocated.
    static constexpr int32_t kMaxPpmSide = 16384;
    static constexpr int64_t kMaxPpmPixels = 64LL << 20;

    // At most count colours by rising hue (greys first); empty on failure.
    // The intermediate files live in a private folder of their own, gone
    // again on return whatever happened.
    std::vector<QColor> GetColors(QString const& path, int count);
    // False, writing nothing, when the input cannot be read.
    bool Posterize(QString const& inputPath, QString const& outputPath, int count);
    void Quantize(PpmImage& image, int count);

    // Raw P6 with a maximum value of 255 only; sizes bounded, the whole
    // pixel block present.
    static std::optional<PpmImage> LoadPpm(QString const& path);
    static bool SavePpm(PpmImage const& image, QString const& path);

    OctreeNode* GetNodeBlock() const { return mpNodeBlock; }
    int32_t GetFreeNodes() const { return mFreeNodes; }

private:
    // The distinct colours of the posterized file, by rising 32-bit value.
    std::vector<QColor> CollectColors(QString const& path, QString const& workFolder, int count);
    OctreeNode* TakeNode(OctreeNode* parent, int childIndex, int depth);
    void FreeNodes();
    void AddPixel(NodeHeap& heap, OctreeNode* root, unsigned char const* pixel);
    void MapPixel(OctreeNode* root, unsigned char* pixel) const;
    static void FoldNode(OctreeNode* node);
    static void PushNode(NodeHeap& heap, OctreeNode* node);
    static OctreeNode* PopNode(NodeHeap& heap);
    static void SiftUp(NodeHeap& heap, int position);
    static void SiftDown(NodeHeap& heap, int position);
    static bool ComesBefore(OctreeNode const* a, OctreeNode const* b);

    OctreeNode* mpNodeBlock = nullptr;
    int32_t mFreeNodes = 0;
};
