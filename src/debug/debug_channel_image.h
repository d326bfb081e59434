#pragma once

#include <QString>

#include <cstdint>

// Debugging aids that put a plane of numbers on disk. A plane is width x
// height elements of Stride values each, row by row; Channels files are
// written, file c from value c of every element, and "__CHANNEL__" in the
// name becomes c in every place it stands. A form with one channel and a
// Stride above 1 shows value 0 of each element: the caller passes the address
// of the component it wants. Failures (no writer for the suffix, a bad path,
// an empty plane) are ignored.
//
// The image form writes a grey picture scaled from the channel's minimum
// (black) to its maximum (white), levels truncated; a channel of one value is
// white and a sample that is not a number black. The text form writes each
// row as its values, each followed by a blank, and a line break.
//
// Instances: float 1/1, 2/1, 3/1 and 3/3; 32-bit signed and unsigned 1/1;
// unsigned 8-bit 1/1 and 4/4; signed 8-bit 1/1.
template <class T, int Stride, int Channels>
void save_debug_channel_image(T const* data, int width, int height, QString fileName);
template <class T, int Stride, int Channels>
void save_debug_channel_text(T const* data, int width, int height, QString fileName);

// The two float forms the fluid dumps call: one plain plane, and a plane of
// interleaved groups of channels values (one picture per channel).
void save_debug_channel_image(float const* plane, int width, int height, QString path);
void save_debug_channel_image(float const* plane, int channels, int width, int height, QString const& path);
