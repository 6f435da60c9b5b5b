/*
 * The patch base class's shared behaviour lives here. It gives a default name from a string
 * resource and binds the base members to their PATCH.DB field numbers before the record's own
 * bindings. Helpers copy an ink's colour into the patch or lighten a colour's reflectances, and
 * others lay out the legend label and draw the inactive mark. A factory turns a stored type code
 * into a subclass. Subclass overrides call these helpers, and each subclass operator= copies its
 * own fields before calling the base operator=.
 */
#include "colour/PatchDef.h"

#include "app/StringEx.h"
#include "colour/PatchTypes.h"
#include "data/DbTable.h"
#include "data/InkRecord.h"
#include "data/PatchTable.h"


namespace {
// Resource id passed to CStringEx for the base's default patch name.
constexpr unsigned kIdsPatch = 59163;
}

CPatchDef::CPatchDef()
    : m_name(CStringEx(kIdsPatch).str())
{
}

CPatchDef::~CPatchDef() = default;

std::unique_ptr<CDbTable> CPatchDef::NewTable()
{
    return std::make_unique<CPatchTable>();
}

bool CPatchDef::BindFields(CDbTable& table)
{
    // Only the base's columns are bound here; each subclass binds its own plate and screen columns
    // first, then calls this, which ends with CDbRecord's bindings.
    table.BindLinkKey(0, &m_linkId);
    table.BindIntKey(1, &m_number);
    table.BindString(2, &m_name);
    table.BindDouble(3, &m_start);
    table.BindDouble(4, &m_width);
    table.BindInt(5, &m_active);
    table.BindColorValue(11, &m_color);
    table.BindInt(12, &m_key);
    return CDbRecord::BindFields(table);
}

void CPatchDef::SetColorFromInks(const CInkList&)
{
    // The ink list is ignored, so any type without its own override, such as Not Used, gets the
    // default standard entry.
    m_color.SetStandardColor(CColorValue::kDefaultEntry);
}

void CPatchDef::SetColor(const CColorValue& color)
{
    m_color = color;
}

void CPatchDef::SetStandardColor(int index)
{
    m_color.SetStandardColor(index);
}

CPatchDef& CPatchDef::operator=(const CPatchDef& other)
{
    if (this == &other)
        return *this;
    m_name = other.m_name;
    m_start = other.m_start;
    m_width = other.m_width;
    m_active = other.m_active;
    m_recognitionLink = other.m_recognitionLink;
    m_key = other.m_key;
    m_color = other.m_color;
    // m_linkId and m_number are not assigned above; only CopyKeys receives the other record, after
    // the patch fields.
    CopyKeys(other);
    return *this;
}

void CPatchDef::DrawInactiveMark(colour::CDrawContext& dc, const colour::Rect& rect) const
{
    if (m_active)
        return;
    const colour::Size extent = dc.GetTextExtent("X");
    colour::Rect box;
    // The text extent is centred in rect: a rect 40 wide with text 8 wide gives left = rect.left +
    // 16.
    box.left = rect.left + (rect.Width() - extent.cx) / 2;
    box.top = rect.top + (rect.Height() - extent.cy) / 2;
    box.right = box.left + extent.cx;
    box.bottom = box.top + extent.cy;
    dc.DrawTextCentered("X", box);
    // The frame is widened one pixel to the left after the text is drawn, so the text position
    // does not move.
    box.left -= 1;
    dc.FrameRect(box, colour::kBlack);
}

colour::Rect CPatchDef::DrawLegendLabel(colour::CDrawContext& dc, colour::Rect& rect, const std::string& label,
                                        std::size_t drawn)
{
    const colour::Size extent = dc.GetTextExtent(label);
    colour::Rect strip = rect;
    // The strip is one pixel taller than the whole label's height, measured on the full label even
    // when fewer characters are drawn.
    strip.bottom = rect.top + extent.cy + 1;
    dc.DrawTextCentered(label.substr(0, drawn), strip);
    rect.top = strip.bottom;
    // rect now starts below the strip, so the returned copy is the glyph area.
    return rect;
}

CColorValue CPatchDef::InkColor(const CInkList& inks, int ink)
{
    if (ink >= 0 && static_cast<std::size_t>(ink) < inks.size() && inks[ink])
        return *inks[ink]->GetColor();
    return CColorValue();
}

void CPatchDef::TakeInkColor(const CInkList& inks, int ink)
{
    if (ink >= 0 && static_cast<std::size_t>(ink) < inks.size() && inks[ink])
        m_color = *inks[ink]->GetColor();
    else
        m_color.SetStandardColor(CColorValue::kDefaultEntry);
}

void CPatchDef::Lighten(CColorValue& color, int screenPercentage)
{
    CReflectances* reflectances = color.GetReflectances();
    // Each of the 31 reflectance samples moves toward 100: r = 20 with screen percentage 50 gives
    // 20 + 80 * 50 * 0.006 = 44.
    for (int i = 0; i < 31; ++i) {
        const double r = reflectances->GetAt(i);
        reflectances->SetAt(i, r + (100.0 - r) * (100 - screenPercentage) * 0.006);
    }
    // Display colour and colorimetry are recomputed from the changed reflectances so they match
    // them.
    color.UpdateDisplayColor();
    color.UpdateColorimetry();
}

std::unique_ptr<CPatchDef> CreatePatch(int code, int tintType)
{
    std::unique_ptr<CPatchDef> patch;
    switch (code) {
    case kPatchSolid: patch = std::make_unique<CPatchSolid>(); break;
    case kPatchTint: patch = std::make_unique<CPatchTint>(); break;
    case kPatchOverprint: patch = std::make_unique<CPatchOverprint>(); break;
    case kPatchGrayBalance: patch = std::make_unique<CPatchGrayBalance>(); break;
    case kPatchGrayBalanceTint: patch = std::make_unique<CPatchGrayBalanceTint>(); break;
    case kPatchSpot: patch = std::make_unique<CPatchSpot>(); break;
    case kPatchPaper: patch = std::make_unique<CPatchPaper>(); break;
    case kPatchNotUsed: patch = std::make_unique<CPatchNotUsed>(); break;
    case kPatchUnknown: patch = std::make_unique<CPatchUnknown>(); break;
    default: return nullptr; // 0..8 expected
    }
    // The same argument fills both fields: CreatePatch(kPatchTint, 50) gives tint type 50 and
    // screen percentage 50; other codes ignore it.
    if (code == kPatchTint || code == kPatchGrayBalanceTint) {
        patch->SetTintType(tintType);
        patch->SetScreenPercentage(tintType);
    }
    return patch;
}
