#pragma once
// CDrawContext: the few drawing operations the core needs to paint patch legend
// glyphs and the inactive mark. The Qt shell implements it over a painter;
// tests record the calls. Coordinates are device pixels; a rectangle's right and
// bottom edges are exclusive, as in the window system's rectangles.
//
// Colours are plain 0x00BBGGRR values (the display colour of a CColorValue has
// the same layout). A palette-relative colour reaches the core as the plain
// value the shell resolved it to.

#include <cstdint>
#include <string>

namespace colour {

using ColorRef = std::uint32_t; // 0x00BBGGRR

constexpr ColorRef Rgb(unsigned r, unsigned g, unsigned b)
{
    return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16);
}

constexpr ColorRef kBlack = Rgb(0, 0, 0);
constexpr ColorRef kWhite = Rgb(255, 255, 255);

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;  // exclusive
    int bottom = 0; // exclusive

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
};

enum class Hatch {
    DiagonalCross, // the two diagonals crossing
};

class CDrawContext {
public:
    virtual ~CDrawContext() = default;

    // Extent of the text in the context's current font.
    virtual Size GetTextExtent(const std::string& text) = 0;
    // Draws the text horizontally centred in the rectangle, top-aligned, in the
    // current font and text colour, with a transparent background.
    virtual void DrawTextCentered(const std::string& text, const Rect& rect) = 0;

    // Fills the rectangle with a solid brush of the colour.
    virtual void FillRect(const Rect& rect, ColorRef color) = 0;
    // A one-pixel frame just inside the rectangle.
    virtual void FrameRect(const Rect& rect, ColorRef color) = 0;
    // Fills the rectangle with a hatch brush of the colour on a transparent
    // background; the brush pattern starts at `origin`'s top-left corner.
    virtual void HatchRect(const Rect& rect, Hatch hatch, ColorRef color, const Rect& origin) = 0;
    // An ellipse inscribed in the rectangle, outlined with the current pen and
    // filled with the colour.
    virtual void Ellipse(const Rect& rect, ColorRef fill) = 0;
};

} // namespace colour
