/*
 * Lets layout code run against a predictable font while tests compare the exact order of drawing
 * calls as plain text, with rectangles written as (left,top,right,bottom) and colours in hex.
 */
#pragma once
// A CDrawContext that records every call as one line of text, with a fixed
// font: every character 7 pixels wide and 12 high.

#include "colour/DrawContext.h"

#include <cstdio>
#include <string>
#include <vector>

class RecordingDrawContext : public colour::CDrawContext {
public:
    static constexpr int kCharWidth = 7;
    static constexpr int kCharHeight = 12;

    colour::Size GetTextExtent(const std::string& text) override
    {
        // Width grows linearly with the character count, with no kerning: "abc" measures 21 by 12,
        // and an empty string measures 0 by 12.
        return {static_cast<int>(text.size()) * kCharWidth, kCharHeight};
    }
    void DrawTextCentered(const std::string& text, const colour::Rect& rect) override
    {
        calls.push_back("text \"" + text + "\" " + str(rect));
    }
    void FillRect(const colour::Rect& rect, colour::ColorRef color) override
    {
        calls.push_back("fill " + str(rect) + " " + hex(color));
    }
    void FrameRect(const colour::Rect& rect, colour::ColorRef color) override
    {
        calls.push_back("frame " + str(rect) + " " + hex(color));
    }
    void HatchRect(const colour::Rect& rect, colour::Hatch, colour::ColorRef color, const colour::Rect& origin) override
    {
        // The hatch style is not part of the recorded line, so two hatches that differ only in
        // style record the same text.
        calls.push_back("hatch " + str(rect) + " " + hex(color) + " origin " + str(origin));
    }
    void Ellipse(const colour::Rect& rect, colour::ColorRef fill) override
    {
        calls.push_back("ellipse " + str(rect) + " " + hex(fill));
    }

    static std::string str(const colour::Rect& r)
    {
        char text[64];
        std::snprintf(text, sizeof text, "(%d,%d,%d,%d)", r.left, r.top, r.right, r.bottom);
        return text;
    }
    static std::string hex(colour::ColorRef color)
    {
        char text[16];
        // Prints at least six upper-case hex digits, zero-padded, so a value of 255 reads 0000FF.
        std::snprintf(text, sizeof text, "%06X", color);
        return text;
    }

    // Holds one entry per drawing call, in the order the calls were made.
    std::vector<std::string> calls;
};
