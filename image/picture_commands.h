// The picture commands of the Image and Colour menus as data: the convolution kernels with their
// divisor and offset, the smoothing radius, and the file-name rule that picks a picture format.
// Shared by the program's processing commands and the command-line tool.
#pragma once

#include "image/picture.h"

#include <array>
#include <cstdint>
#include <string_view>

struct FilterKernel3 {
    std::array<int32_t, 9> weights;  // row 0 first; row 0 weights the row below the pixel
    int32_t divisor;
    int32_t offset;
};

inline constexpr FilterKernel3 kSharpenKernel{{-1, -1, -1, -1, 15, -1, -1, -1, -1}, 7, 0};
inline constexpr FilterKernel3 kEmbossKernel{{0, 0, -1, 0, 0, 0, 1, 0, 0}, -1, 127};
inline constexpr float kSmoothRadius = 1.0f;

inline bool ApplyKernel(CPicture& picture, const FilterKernel3& kernel)
{
    return picture.Filter(kernel.weights.data(), 3, kernel.divisor, kernel.offset);
}

// Format number chosen by a file name: its last three characters, without regard to case,
// "bmp" gives 1 (BMP), "jpg" gives 3 (JPEG), anything else 0. No dot is required.
inline uint32_t PictureTypeFromName(std::string_view name)
{
    if (name.size() < 3)
        return PICTURE_TYPE_UNKNOWN;
    char tail[3];
    for (int i = 0; i < 3; ++i) {
        char c = name[name.size() - 3 + i];
        tail[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    const std::string_view t(tail, 3);
    if (t == "bmp")
        return PICTURE_TYPE_BMP;
    if (t == "jpg")
        return PICTURE_TYPE_JPG;
    return PICTURE_TYPE_UNKNOWN;
}
