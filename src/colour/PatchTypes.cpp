/*
 * The nine patch subclasses each bind their own PATCH.DB columns and then hand over to
 * CPatchDef::BindFields. They derive their expected colour from an ink list through the base
 * helpers, and draw a legend glyph in the area that DrawLegendLabel leaves below the label.
 * Copying goes through Clone, which default-constructs the same type and assigns through that
 * type's operator=. Each operator= copies the subclass's ink and tint fields and then calls the
 * base operator=. Names come from string resources, except Tint and Gray Balance Tint, which set
 * literal names.
 */
#include "colour/PatchTypes.h"

#include "app/StringEx.h"
#include "data/DbTable.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// String resource ids passed to CStringEx for the types' default names and the Paper colour name.
constexpr unsigned kIdsSolid = 59103;
constexpr unsigned kIdsOverprint = 59100;
constexpr unsigned kIdsGrayBalance = 59096;
constexpr unsigned kIdsSpot = 59104;
constexpr unsigned kIdsPaper = 59101;
constexpr unsigned kIdsNotUsed = 59099;
constexpr unsigned kIdsUnknown = 59127;

// PATCH.DB field numbers of the types' own fields.
constexpr int kFieldPlateOne = 6;
constexpr int kFieldPlateTwo = 7;
constexpr int kFieldPlateThree = 8;
// Bound by Tint and Gray Balance Tint; only Tint also binds kFieldTintType.
constexpr int kFieldScreenPercentage = 9;
constexpr int kFieldTintType = 13;

template <typename... Args>
std::string format(const char* pattern, Args... args)
{
    // snprintf truncates output longer than the buffer and terminates it, so the returned label is
    // at most 63 characters.
    char text[64];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

template <typename Patch>
std::unique_ptr<CPatchDef> cloneOf(const Patch& patch)
{
    // The base copy constructor is deleted, so a copy is made by default construction followed by
    // the type's own operator=, which brings over subclass and base fields.
    auto copy = std::make_unique<Patch>();
    *copy = patch;
    return copy;
}

} // namespace

// --- Solid ---------------------------------------------------------------------

CPatchSolid::CPatchSolid()
{
    m_name = CStringEx(kIdsSolid).str();
}

bool CPatchSolid::BindFields(CDbTable& table)
{
    table.BindInt(kFieldPlateOne, &m_ink1);
    // The plate column is bound before the base columns; every type keeps this order.
    return CPatchDef::BindFields(table);
}

void CPatchSolid::SetColorFromInks(const CInkList& inks)
{
    // A negative or out-of-range ink, or a null list entry, leaves the default standard colour.
    TakeInkColor(inks, m_ink1);
}

std::unique_ptr<CPatchDef> CPatchSolid::Clone() const
{
    return cloneOf(*this);
}

void CPatchSolid::DrawLegend(colour::CDrawContext& dc, colour::Rect& rect, colour::ColorRef paletteColor,
                             bool mark) const
{
    // The 1-based ink number is formatted, but only its first character is drawn: ink index 0
    // shows "1".
    const colour::Rect area = DrawLegendLabel(dc, rect, format("%1i", m_ink1 + 1), 1);
    // The glyph is filled with paletteColor; m_color plays no part in drawing.
    dc.FillRect(area, paletteColor);
    if (mark)
        DrawInactiveMark(dc, area);
}

CPatchSolid& CPatchSolid::operator=(const CPatchSolid& other)
{
    // Subclass fields are copied before the base operator=, which returns early on
    // self-assignment.
    m_ink1 = other.m_ink1;
    CPatchDef::operator=(other);
    return *this;
}

// --- Tint ----------------------------------------------------------------------

CPatchTint::CPatchTint()
{
    // A literal name, unlike the resource-based names of most other types.
    m_name = "Tint";
}

bool CPatchTint::BindFields(CDbTable& table)
{
    table.BindInt(kFieldPlateOne, &m_ink1);
    // Screen percentage and tint type have separate columns, though CreatePatch sets both from one
    // value.
    table.BindInt(kFieldScreenPercentage, &m_screenPercentage);
    table.BindInt(kFieldTintType, &m_tintType);
    return CPatchDef::BindFields(table);
}

void CPatchTint::SetColorFromInks(const CInkList& inks)
{
    TakeInkColor(inks, m_ink1);
    // Lightening must follow the ink copy, which replaces m_color; at screen percentage 50 a
    // reflectance of 20 becomes 44.
    Lighten(m_color, m_screenPercentage);
}

std::unique_ptr<CPatchDef> CPatchTint::Clone() const
{
    return cloneOf(*this);
}

void CPatchTint::DrawLegend(colour::CDrawContext& dc, colour::Rect& rect, colour::ColorRef paletteColor,
                            bool mark) const
{
    // Formatted at least two wide and cut to three characters: 50 gives "50%", 5 gives " 5%", 100
    // gives "100".
    const colour::Rect area = DrawLegendLabel(dc, rect, format("%2i%%", m_screenPercentage), 3);
    dc.FillRect(area, paletteColor);
    if (mark)
        DrawInactiveMark(dc, area);
}

CPatchTint& CPatchTint::operator=(const CPatchTint& other)
{
    m_ink1 = other.m_ink1;
    m_screenPercentage = other.m_screenPercentage;
    m_tintType = other.m_tintType;
    CPatchDef::operator=(other);
    return *this;
}

// --- Overprint -----------------------------------------------------------------

CPatchOverprint::CPatchOverprint()
{
    m_name = CStringEx(kIdsOverprint).str();
}

bool CPatchOverprint::BindFields(CDbTable& table)
{
    table.BindInt(kFieldPlateOne, &m_ink1);
    table.BindInt(kFieldPlateTwo, &m_ink2);
    return CPatchDef::BindFields(table);
}

void CPatchOverprint::SetInk(int ink)
{
    // Shifting keeps the last two inks entered: from 0 and 1, SetInk(3) then SetInk(5) leaves 3
    // and 5; SetInk(-2) enters 0.
    m_ink1 = m_ink2;
    m_ink2 = std::max(ink, 0);
}

void CPatchOverprint::SetColorFromInks(const CInkList& inks)
{
    CColorValue mix;
    // An out-of-range ink gives a default CColorValue to the mix; the mix is built in a local
    // value, then assigned.
    mix.MixTwoColors(InkColor(inks, m_ink1), InkColor(inks, m_ink2));
    m_color = mix;
}

std::unique_ptr<CPatchDef> CPatchOverprint::Clone() const
{
    return cloneOf(*this);
}

void CPatchOverprint::DrawLegend(colour::CDrawContext& dc, colour::Rect& rect, colour::ColorRef paletteColor,
                                 bool mark) const
{
    // Three characters are drawn: ink indexes 0 and 1 show "1+2", indexes 9 and 10 format "10+11"
    // and show "10+".
    const colour::Rect area = DrawLegendLabel(dc, rect, format("%1i+%1i", m_ink1 + 1, m_ink2 + 1), 3);
    dc.FillRect(area, paletteColor);
    if (mark)
        DrawInactiveMark(dc, area);
}

CPatchOverprint& CPatchOverprint::operator=(const CPatchOverprint& other)
{
    m_ink1 = other.m_ink1;
    m_ink2 = other.m_ink2;
    CPatchDef::operator=(other);
    return *this;
}

// --- Gray Balance --------------------------------------------------------------

CPatchGrayBalance::CPatchGrayBalance()
{
    m_name = CStringEx(kIdsGrayBalance).str();
}

bool CPatchGrayBalance::BindFields(CDbTable& table)
{
    table.BindInt(kFieldPlateOne, &m_ink1);
    table.BindInt(kFieldPlateTwo, &m_ink2);
    table.BindInt(kFieldPlateThree, &m_ink3);
    return CPatchDef::BindFields(table);
}

void CPatchGrayBalance::SetInk(int ink)
{
    m_ink1 = m_ink2;
    m_ink2 = m_ink3;
    // Three calls refill every ink: SetInk(4), SetInk(5), SetInk(6) leaves 4, 5 and 6.
    m_ink3 = std::max(ink, 0);
}

void CPatchGrayBalance::SetColorFromInks(const CInkList& inks)
{
    CColorValue mix;
    mix.MixThreeColors(InkColor(inks, m_ink1), InkColor(inks, m_ink2), InkColor(inks, m_ink3));
    m_color = mix;
}

std::unique_ptr<CPatchDef> CPatchGrayBalance::Clone() const
{
    return cloneOf(*this);
}

void CPatchGrayBalance::DrawLegend(colour::CDrawContext& dc, colour::Rect& rect, colour::ColorRef paletteColor,
                                   bool mark) const
{
    // Ink indexes 0, 1 and 2 label as "123"; three characters are drawn.
    const colour::Rect area =
        DrawLegendLabel(dc, rect, format("%1i%1i%i", m_ink1 + 1, m_ink2 + 1, m_ink3 + 1), 3);
    dc.FillRect(area, paletteColor);
    if (mark)
        DrawInactiveMark(dc, area);
}

CPatchGrayBalance& CPatchGrayBalance::operator=(const CPatchGrayBalance& other)
{
    m_ink1 = other.m_ink1;
    m_ink2 = other.m_ink2;
    m_ink3 = other.m_ink3;
    CPatchDef::operator=(other);
    return *this;
}

// --- Gray Balance Tint ---------------------------------------------------------

CPatchGrayBalanceTint::CPatchGrayBalanceTint()
{
    m_name = "Gray Balance Tint";
}

bool CPatchGrayBalanceTint::BindFields(CDbTable& table)
{
    table.BindInt(kFieldPlateOne, &m_ink1);
    table.BindInt(kFieldPlateTwo, &m_ink2);
    table.BindInt(kFieldPlateThree, &m_ink3);
    // Unlike CPatchTint, no TINT TYPE column is bound here, though operator= copies m_tintType.
    table.BindInt(kFieldScreenPercentage, &m_screenPercentage);
    return CPatchDef::BindFields(table);
}

void CPatchGrayBalanceTint::SetInk(int ink)
{
    m_ink1 = m_ink2;
    m_ink2 = m_ink3;
    m_ink3 = std::max(ink, 0);
}

void CPatchGrayBalanceTint::SetColorFromInks(const CInkList& inks)
{
    CColorValue mix;
    mix.MixThreeColors(InkColor(inks, m_ink1), InkColor(inks, m_ink2), InkColor(inks, m_ink3));
    m_color = mix;
    // The three-ink mix is lightened after assignment by the same rule as a single-ink tint.
    Lighten(m_color, m_screenPercentage);
}

std::unique_ptr<CPatchDef> CPatchGrayBalanceTint::Clone() const
{
    return cloneOf(*this);
}

void CPatchGrayBalanceTint::DrawLegend(colour::CDrawContext& dc, colour::Rect& rect,
                                       colour::ColorRef paletteColor, bool mark) const
{
    // Screen percentage 25 labels as "25G"; the ink numbers are not shown.
    const colour::Rect area = DrawLegendLabel(dc, rect, format("%2iG", m_screenPercentage), 3);
    dc.FillRect(area, paletteColor);
    if (mark)
        DrawInactiveMark(dc, area);
}

CPatchGrayBalanceTint& CPatchGrayBalanceTint::operator=(const CPatchGrayBalanceTint& other)
{
    m_ink1 = other.m_ink1;
    m_ink2 = other.m_ink2;
    m_ink3 = other.m_ink3;
    m_screenPercentage = other.m_screenPercentage;
    m_tintType = other.m_tintType;
    CPatchDef::operator=(other);
    return *this;
}

// --- Spot ----------------------------------------------------------------------

CPatchSpot::CPatchSpot()
{
    m_name = CStringEx(kIdsSpot).str();
}

bool CPatchSpot::BindFields(CDbTable& table)
{
    table.BindInt(kFieldPlateOne, &m_ink1);
    return CPatchDef::BindFields(table);
}

void CPatchSpot::SetColorFromInks(const CInkList& spotColors)
{
    // The index is looked up in whatever list the caller passes, with the same range and null
    // checks as for process inks.
    TakeInkColor(spotColors, m_ink1);
}

std::unique_ptr<CPatchDef> CPatchSpot::Clone() const
{
    return cloneOf(*this);
}

void CPatchSpot::DrawLegend(colour::CDrawContext& dc, colour::Rect& rect, colour::ColorRef paletteColor,
                            bool mark) const
{
    const colour::Rect area = DrawLegendLabel(dc, rect, "S", 1);
    // The spot glyph is an ellipse over the glyph area, drawn with paletteColor.
    dc.Ellipse(area, paletteColor);
    if (mark)
        DrawInactiveMark(dc, area);
}

CPatchSpot& CPatchSpot::operator=(const CPatchSpot& other)
{
    m_ink1 = other.m_ink1;
    CPatchDef::operator=(other);
    return *this;
}

// --- Paper ---------------------------------------------------------------------

CPatchPaper::CPatchPaper()
{
    m_name = CStringEx(kIdsPaper).str();
}

bool CPatchPaper::BindFields(CDbTable& table)
{
    table.BindInt(kFieldPlateOne, &m_ink1);
    return CPatchDef::BindFields(table);
}

void CPatchPaper::SetColorFromInks(const CInkList&)
{
    // The list and m_ink1 play no part: the colour is the default entry, renamed with the Paper
    // resource string.
    m_color.SetStandardColor(CColorValue::kDefaultEntry);
    m_color.SetColorName(CStringEx(kIdsPaper).str());
}

std::unique_ptr<CPatchDef> CPatchPaper::Clone() const
{
    return cloneOf(*this);
}

void CPatchPaper::DrawLegend(colour::CDrawContext& dc, colour::Rect& rect, colour::ColorRef, bool mark) const
{
    const colour::Rect area = DrawLegendLabel(dc, rect, "P", 1);
    // The palette colour is ignored; paper always shows white with a black frame.
    dc.FillRect(area, colour::kWhite);
    dc.FrameRect(area, colour::kBlack);
    if (mark)
        DrawInactiveMark(dc, area);
}

CPatchPaper& CPatchPaper::operator=(const CPatchPaper& other)
{
    m_ink1 = other.m_ink1;
    CPatchDef::operator=(other);
    return *this;
}

// --- Not Used ------------------------------------------------------------------

CPatchNotUsed::CPatchNotUsed()
{
    m_name = CStringEx(kIdsNotUsed).str();
    // Not Used patches start inactive, unlike the base default of 1.
    m_active = 0;
}

// There is no SetColorFromInks override, so the base gives the default standard colour.
bool CPatchNotUsed::BindFields(CDbTable& table)
{
    table.BindInt(kFieldPlateOne, &m_ink1);
    return CPatchDef::BindFields(table);
}

std::unique_ptr<CPatchDef> CPatchNotUsed::Clone() const
{
    return cloneOf(*this);
}

void CPatchNotUsed::DrawLegend(colour::CDrawContext& dc, colour::Rect& rect, colour::ColorRef, bool mark) const
{
    const colour::Rect area = DrawLegendLabel(dc, rect, "X", 1);
    // A black diagonal cross-hatch; the palette colour is ignored.
    dc.HatchRect(area, colour::Hatch::DiagonalCross, colour::kBlack, area);
    if (mark)
        DrawInactiveMark(dc, area);
}

CPatchNotUsed& CPatchNotUsed::operator=(const CPatchNotUsed& other)
{
    m_ink1 = other.m_ink1;
    CPatchDef::operator=(other);
    return *this;
}

// --- Unknown -------------------------------------------------------------------

CPatchUnknown::CPatchUnknown()
{
    m_name = CStringEx(kIdsUnknown).str();
    // Unknown patches also start inactive, yet still take their ink's colour in SetColorFromInks.
    m_active = 0;
}

bool CPatchUnknown::BindFields(CDbTable& table)
{
    table.BindInt(kFieldPlateOne, &m_ink1);
    return CPatchDef::BindFields(table);
}

void CPatchUnknown::SetColorFromInks(const CInkList& inks)
{
    TakeInkColor(inks, m_ink1);
}

std::unique_ptr<CPatchDef> CPatchUnknown::Clone() const
{
    return cloneOf(*this);
}

void CPatchUnknown::DrawLegend(colour::CDrawContext& dc, colour::Rect& rect, colour::ColorRef paletteColor,
                               bool mark) const
{
    // The glyph area is filled with the palette colour under a "?" label.
    const colour::Rect area = DrawLegendLabel(dc, rect, "?", 1);
    dc.FillRect(area, paletteColor);
    if (mark)
        DrawInactiveMark(dc, area);
}

CPatchUnknown& CPatchUnknown::operator=(const CPatchUnknown& other)
{
    m_ink1 = other.m_ink1;
    CPatchDef::operator=(other);
    return *this;
}
