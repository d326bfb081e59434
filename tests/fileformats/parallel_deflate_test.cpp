#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <random>
#include <new>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "fileformats/parallel_deflate.h"

namespace {

// Runs of repeated bytes between stretches of noise, so blocks find matches
// within themselves and across their borders.
std::vector<unsigned char> sample_bytes(std::size_t size)
{
    std::vector<unsigned char> bytes(size);
    std::mt19937 random(5);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = (i / 4096) % 3 == 0 ? static_cast<unsigned char>(random()) : static_cast<unsigned char>(i % 251);
    return bytes;
}

std::vector<unsigned char> compress(std::vector<unsigned char> const& input, parallel_deflate::Wrapping wrapping,
                                    int level = -1)
{
    std::vector<unsigned char> out;
    bool const ok = parallel_deflate::Compress(
        input.size(),
        [&](std::size_t begin, std::size_t end, unsigned char* to) {
            std::copy(input.begin() + std::ptrdiff_t(begin), input.begin() + std::ptrdiff_t(end), to);
        },
        [&](unsigned char const* data, std::size_t size) {
            out.insert(out.end(), data, data + size);
            return true;
        },
        wrapping, level);
    EXPECT_TRUE(ok);
    return out;
}

// The checksum of input as the parallel pass works it out, its bytes copied
// band by band; false when the pass fails.
bool parallel_crc(std::vector<unsigned char> const& input, std::uint32_t& crc)
{
    crc = 0;
    return parallel_deflate::Crc32(
        input.size(),
        [&](std::size_t begin, std::size_t end, unsigned char* to) {
            std::copy(input.begin() + std::ptrdiff_t(begin), input.begin() + std::ptrdiff_t(end), to);
        },
        &crc);
}

// zlib's own inflate of the stream; empty when it does not end cleanly.
std::vector<unsigned char> inflate_all(std::vector<unsigned char> const& stream, int windowBits, std::size_t expected)
{
    std::vector<unsigned char> out(expected + 1);
    z_stream z{};
    inflateInit2(&z, windowBits);
    z.next_in = const_cast<unsigned char*>(stream.data());
    z.avail_in = uInt(stream.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    int const result = inflate(&z, Z_FINISH);
    std::size_t const produced = out.size() - z.avail_out;
    bool const whole = result == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole)
        return {};
    out.resize(produced);
    return out;
}

class ParallelDeflateSizes : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P(ParallelDeflateSizes, InflatesBackToTheInputInBothWrappings)
{
    std::vector<unsigned char> const input = sample_bytes(GetParam());
    std::vector<unsigned char> const raw = compress(input, parallel_deflate::Wrapping::Raw);
    EXPECT_EQ(inflate_all(raw, -MAX_WBITS, input.size()), input);
    // The zlib form carries its own checksum, which inflate verifies.
    std::vector<unsigned char> const wrapped = compress(input, parallel_deflate::Wrapping::Zlib, 1);
    EXPECT_EQ(inflate_all(wrapped, MAX_WBITS, input.size()), input);

    std::uint32_t crc = 0;
    ASSERT_TRUE(parallel_crc(input, crc));
    EXPECT_EQ(crc, std::uint32_t(crc32_z(0, input.data(), input.size())));
}

// Empty, one byte, either side of a block border, a few blocks with a tail
// (done on the calling thread), enough blocks to be shared by the team.
INSTANTIATE_TEST_SUITE_P(Sizes, ParallelDeflateSizes,
                         ::testing::Values(std::size_t(0), std::size_t(1), (std::size_t(1) << 20) - 1,
                                           std::size_t(1) << 20, (std::size_t(1) << 20) + 1,
                                           (std::size_t(3) << 20) + 17, (std::size_t(11) << 20) + 5));

TEST(ParallelDeflate, GivesTheSameBitsForOneAndAllThreads)
{
    // Enough blocks for the team to share them, and a short last one.
    std::vector<unsigned char> const input = sample_bytes((std::size_t(12) << 20) + 3);
    auto crc_of = [&] {
        std::uint32_t crc = 0;
        EXPECT_TRUE(parallel_crc(input, crc));
        return crc;
    };
#ifdef _OPENMP
    int const all = omp_get_max_threads();
    omp_set_num_threads(1);
#endif
    std::vector<unsigned char> const one = compress(input, parallel_deflate::Wrapping::Raw);
    std::uint32_t const crc = crc_of();
    EXPECT_EQ(crc, std::uint32_t(crc32_z(0, input.data(), input.size())));
#ifdef _OPENMP
    for (int team : {2, 3, 8}) {
        omp_set_num_threads(team);
        EXPECT_EQ(compress(input, parallel_deflate::Wrapping::Raw), one) << "on " << team;
        EXPECT_EQ(crc_of(), crc) << "on " << team;
    }
    omp_set_num_threads(all);
#endif
}

TEST(ParallelDeflate, StopsWhenTheSinkRefusesOrThrows)
{
    // A sink that cannot grow its buffer throws; the team must not be left
    // with the exception.
    std::vector<unsigned char> const input = sample_bytes(std::size_t(10) << 20);
    for (bool const throws : {false, true}) {
        int pieces = 0;
        bool const ok = parallel_deflate::Compress(
            input.size(),
            [&](std::size_t begin, std::size_t end, unsigned char* to) {
                std::copy(input.begin() + std::ptrdiff_t(begin), input.begin() + std::ptrdiff_t(end), to);
            },
            [&](unsigned char const*, std::size_t) {
                if (++pieces < 2)
                    return true;
                if (throws)
                    throw std::bad_alloc();
                return false;
            },
            parallel_deflate::Wrapping::Raw);
        EXPECT_FALSE(ok) << throws;
        EXPECT_EQ(pieces, 2) << throws;
    }
}

} // namespace
