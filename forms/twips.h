#pragma once

// Positions and sizes of the window's design are in twips: 1/1440 inch,
// 15 twips to a pixel at 96 dpi. Qt's logical pixels are 96-dpi pixels,
// so the conversion is fixed and Qt scales for other densities.
namespace qv::forms {

inline constexpr int kTwipsPerPixel = 15;

// Nearest pixel; halves round up so that a minimum size in twips never
// comes out one pixel short.
constexpr int twipsToPixels(int twips)
{
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

constexpr int pixelsToTwips(int pixels)
{
    return pixels * kTwipsPerPixel;
}

}  // namespace qv::forms
