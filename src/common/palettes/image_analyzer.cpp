#include "common/palettes/image_analyzer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr open_file(QString const& path, char const* mode)
{
    return FilePtr(std::fopen(QFile::encodeName(path).constData(), mode));
}

bool is_ppm_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A header number, or 0 when none stands there; values too large for a
// header are given as -1 so the caller refuses them.
long long read_ppm_number(std::FILE* file)
{
    for (;;) {
        int c = std::fgetc(file);
        while (is_ppm_space(c))
            c = std::fgetc(file);
        if (c == '#') {
            while (c != EOF && c != '\n')
                c = std::fgetc(file);
            if (c == EOF)
                return 0;
            continue;
        }
        if (c < '0' || c > '9')
            return 0;
        long long value = 0;
        while (c >= '0' && c <= '9') {
            if (value > (1LL << 40))
                return -1;
            value = value * 10 + (c - '0');
            c = std::fgetc(file);
        }
        // The character after the number is the single separator; for the
        // maximum value it is what the pixel block follows.
        if (c != EOF && !is_ppm_space(c))
            return -1;
        return value;
    }
}

// Removes the file on every path out of a pass.
struct RemoveOnExit
{
    QString path;
    ~RemoveOnExit() { QFile::remove(path); }
};

void sort_by_hue(std::vector<QColor>& colors)
{
    std::stable_sort(colors.begin(), colors.end(),
                     [](QColor const& a, QColor const& b) { return a.hsvHue() < b.hsvHue(); });
}

} // namespace

std::vector<QColor> ImageAnalyzer::GetColors(QString const& path, int count)
{
    if (count < 1)
        return {};
    // Never the input's folder nor a shared fixed name: a private folder,
    // unique and closed to other users, removed with everything in it.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/vellora-analyze-XXXXXX"));
    if (!work.isValid())
        return {};

    std::vector<QColor> colors = CollectColors(path, work.path(), kFirstPassColors);
    if (colors.empty())
        return colors;
    sort_by_hue(colors);

    int const n = int(colors.size());
    QImage strip(kSwatchSide * n, kSwatchSide, QImage::Format_RGB32);
    for (int y = 0; y < kSwatchSide; ++y) {
        auto* const line = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < kSwatchSide * n; ++x)
            line[x] = colors[size_t(x / kSwatchSide)].rgb();
    }
    RemoveOnExit const stripFile{work.path() + QStringLiteral("/colormap_256.ppm")};
    if (!strip.save(stripFile.path, "ppm"))
        return {};

    colors = CollectColors(stripFile.path, work.path(), count);
    sort_by_hue(colors);
    return colors;
}

std::vector<QColor> ImageAnalyzer::CollectColors(QString const& path, QString const& workFolder, int count)
{
    QFileInfo const info(path);
    if (!info.exists())
        return {};
    RemoveOnExit const posterized{workFolder + QLatin1Char('/') + info.baseName() +
                                  QStringLiteral("_posterized.ppm")};
    // A file left over under that name must never stand in for this pass.
    QFile::remove(posterized.path);
    if (!Posterize(path, posterized.path, count))
        return {};

    QImage const image(posterized.path, "ppm");
    if (image.isNull())
        return {};
    std::set<QRgb> values;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            values.insert(image.pixel(x, y));
    std::vector<QColor> colors;
    colors.reserve(values.size());
    for (QRgb const value : values)
        colors.emplace_back(QColor::fromRgb(value));
    return colors;
}

bool ImageAnalyzer::Posterize(QString const& inputPath, QString const& outputPath, int count)
{
    std::optional<PpmImage> image = LoadPpm(inputPath);
    if (!image)
        return false;
    Quantize(*image, count);
    return SavePpm(*image, outputPath);
}

void ImageAnalyzer::Quantize(PpmImage& image, int count)
{
    count = std::max(count, 1);
    NodeHeap heap;
    OctreeNode* const root = TakeNode(nullptr, 0, 0);
    size_t const pixels = size_t(image.width) * size_t(image.height);
    unsigned char* const data = image.pixels.data();
    for (size_t i = 0; i < pixels; ++i)
        AddPixel(heap, root, data + 3 * i);

    while (heap.size - 1 > count) {
        OctreeNode* const node = PopNode(heap);
        OctreeNode* const parent = node->parent;
        FoldNode(node);
        PushNode(heap, parent);
    }

    for (int i = 1; i < heap.size; ++i) {
        OctreeNode* const node = heap.nodes[i];
        // Average, rounded half up.
        node->redSum = int64_t(double(node->redSum) / node->count + 0.5);
        node->greenSum = int64_t(double(node->greenSum) / node->count + 0.5);
        node->blueSum = int64_t(double(node->blueSum) / node->count + 0.5);
    }

    for (size_t i = 0; i < pixels; ++i)
        MapPixel(root, data + 3 * i);

    std::free(heap.nodes);
    FreeNodes();
}

OctreeNode* ImageAnalyzer::TakeNode(OctreeNode* parent, int childIndex, int depth)
{
    if (mFreeNodes < 2) {
        auto* const block = static_cast<OctreeNode*>(std::calloc(kBlockNodes, sizeof(OctreeNode)));
        if (!block)
            throw std::bad_alloc();
        block[0].parent = mpNodeBlock;
        mpNodeBlock = block;
        mFreeNodes = kBlockNodes - 1;
    }
    OctreeNode* const node = mpNodeBlock + mFreeNodes;
    --mFreeNodes;
    node->childIndex = uint8_t(childIndex);
    node->depth = uint8_t(depth);
    node->parent = parent;
    if (parent)
        ++parent->childCount;
    return node;
}

void ImageAnalyzer::FreeNodes()
{
    while (mpNodeBlock) {
        OctreeNode* const previous = mpNodeBlock[0].parent;
        std::free(mpNodeBlock);
        mpNodeBlock = previous;
    }
    mFreeNodes = 0;
}

void ImageAnalyzer::AddPixel(NodeHeap& heap, OctreeNode* root, unsigned char const* pixel)
{
    OctreeNode* node = root;
    for (int depth = 1; depth <= 7; ++depth) {
        int const bit = 8 - depth;
        int const index = 4 * ((pixel[1] >> bit) & 1) + 2 * ((pixel[0] >> bit) & 1) + ((pixel[2] >> bit) & 1);
        if (!node->children[index])
            node->children[index] = TakeNode(node, index, depth);
        node = node->children[index];
    }
    node->redSum += pixel[0];
    node->greenSum += pixel[1];
    node->blueSum += pixel[2];
    ++node->count;
    PushNode(heap, node);
}

void ImageAnalyzer::MapPixel(OctreeNode* root, unsigned char* pixel) const
{
    OctreeNode* node = root;
    for (int bit = 7; bit >= 0; --bit) {
        int const index = 4 * ((pixel[1] >> bit) & 1) + 2 * ((pixel[0] >> bit) & 1) + ((pixel[2] >> bit) & 1);
        if (!node->children[index])
            break;
        node = node->children[index];
    }
    pixel[0] = uint8_t(node->redSum);
    pixel[1] = uint8_t(node->greenSum);
    pixel[2] = uint8_t(node->blueSum);
}

void ImageAnalyzer::FoldNode(OctreeNode* node)
{
    OctreeNode* const parent = node->parent;
    parent->count += node->count;
    parent->redSum += node->redSum;
    parent->greenSum += node->greenSum;
    parent->blueSum += node->blueSum;
    --parent->childCount;
    parent->children[node->childIndex] = nullptr;
}

bool ImageAnalyzer::ComesBefore(OctreeNode const* a, OctreeNode const* b)
{
    if (a->childCount != b->childCount)
        return a->childCount < b->childCount;
    return (a->count >> a->depth) < (b->count >> b->depth);
}

void ImageAnalyzer::PushNode(NodeHeap& heap, OctreeNode* node)
{
    if (node->flags & 1) {
        SiftDown(heap, node->heapIndex);
        SiftUp(heap, node->heapIndex);
        return;
    }
    node->flags |= 1;
    if (heap.size == 0)
        heap.size = 1;
    if (heap.size >= heap.capacity) {
        int32_t const capacity = (heap.size / kHeapStep + 1) * kHeapStep;
        auto* const nodes = static_cast<OctreeNode**>(std::realloc(heap.nodes, sizeof(OctreeNode*) * size_t(capacity)));
        if (!nodes)
            throw std::bad_alloc();
        heap.nodes = nodes;
        heap.capacity = capacity;
    }
    int const position = heap.size++;
    heap.nodes[position] = node;
    node->heapIndex = position;
    SiftUp(heap, position);
}

OctreeNode* ImageAnalyzer::PopNode(NodeHeap& heap)
{
    if (heap.size <= 1)
        return nullptr;
    OctreeNode* const top = heap.nodes[1];
    --heap.size;
    heap.nodes[1] = heap.nodes[heap.size];
    heap.nodes[1]->heapIndex = 1;
    heap.nodes[heap.size] = nullptr;
    if (heap.size > 1)
        SiftDown(heap, 1);
    return top;
}

void ImageAnalyzer::SiftUp(NodeHeap& heap, int position)
{
    OctreeNode* const node = heap.nodes[position];
    while (position > 1 && ComesBefore(node, heap.nodes[position / 2])) {
        heap.nodes[position] = heap.nodes[position / 2];
        heap.nodes[position]->heapIndex = position;
        position /= 2;
    }
    heap.nodes[position] = node;
    node->heapIndex = position;
}

void ImageAnalyzer::SiftDown(NodeHeap& heap, int position)
{
    OctreeNode* const node = heap.nodes[position];
    for (;;) {
        int child = 2 * position;
        if (child >= heap.size)
            break;
        if (child + 1 < heap.size && ComesBefore(heap.nodes[child + 1], heap.nodes[child]))
            ++child;
        if (!ComesBefore(heap.nodes[child], node))
            break;
        heap.nodes[position] = heap.nodes[child];
        heap.nodes[position]->heapIndex = position;
        position = child;
    }
    heap.nodes[position] = node;
    node->heapIndex = position;
}

std::optional<PpmImage> ImageAnalyzer::LoadPpm(QString const& path)
{
    FilePtr const file = open_file(path, "rb");
    if (!file)
        return std::nullopt;
    char magic[2];
    if (std::fread(magic, 1, 2, file.get()) != 2 || magic[0] != 'P' || magic[1] != '6')
        return std::nullopt;
    if (!is_ppm_space(std::fgetc(file.get())))
        return std::nullopt;
    long long const width = read_ppm_number(file.get());
    long long const height = read_ppm_number(file.get());
    long long const maxValue = read_ppm_number(file.get());
    // One byte a sample: a larger maximum value means two-byte samples,
    // which would be misread.
    if (width <= 0 || height <= 0 || maxValue <= 0 || maxValue > 255)
        return std::nullopt;
    if (width > kMaxPpmSide || height > kMaxPpmSide || width * height > kMaxPpmPixels)
        return std::nullopt;

    PpmImage image;
    image.width = int32_t(width);
    image.height = int32_t(height);
    size_t const bytes = size_t(width) * size_t(height) * 3;
    image.pixels.resize(bytes);
    if (std::fread(image.pixels.data(), 1, bytes, file.get()) != bytes)
        return std::nullopt;
    return image;
}

bool ImageAnalyzer::SavePpm(PpmImage const& image, QString const& path)
{
    FilePtr const file = open_file(path, "wb");
    if (!file)
        return false;
    size_t const bytes = size_t(image.width) * size_t(image.height) * 3;
    bool ok = std::fprintf(file.get(), "P6\n%d %d\n255\n", image.width, image.height) > 0;
    ok = ok && std::fwrite(image.pixels.data(), 1, bytes, file.get()) == bytes;
    return ok;
}
