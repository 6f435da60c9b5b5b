#pragma once
// CPatchDef: one patch of a colour bar: where it lies on the bar, how wide it
// is, whether it is measured, which inks it carries and the colour it is
// expected to have. Abstract base of the nine patch types (PatchTypes.h); each
// patch is one PATCH.DB row of its colour bar (ID = the bar's UNIQUE ID,
// NUMBER = its place in the bar). `CreatePatch` makes a patch from its stored
// type code.
//
// PATCH.DB fields bound here: ID (0), NUMBER (1), NAME (2), START (3),
// WIDTH (4), ACTIVE (5), COLOR (11), KEY (12). The types bind PLATE ONE to
// PLATE THREE (6-8) and SCREEN PERCENTAGE (9); PATCH TYPE (10) and TINT TYPE
// (13) are written and read by the patch table around each detail row.

#include "colour/ColorValue.h"
#include "colour/DrawContext.h"
#include "data/DbRecord.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDbTable;
class CInkRecord;

// Patch type codes, as stored in PATCH TYPE and used in every quantity and limit key.
enum PatchType : int {
    kPatchSolid = 0,
    kPatchTint = 1,
    kPatchOverprint = 2,
    kPatchGrayBalance = 3,
    kPatchGrayBalanceTint = 4,
    kPatchSpot = 5,
    kPatchPaper = 6,
    kPatchNotUsed = 7,
    kPatchUnknown = 8,
};
constexpr int kPatchTypeCount = 9;

// The job's inks (or spot colours); an ink number indexes it from 0.
using CInkList = std::vector<std::unique_ptr<CInkRecord>>;

class CPatchDef : public CDbRecord {
public:
    CPatchDef();
    ~CPatchDef() override;

    bool BindFields(CDbTable& table) override;
    std::unique_ptr<CDbTable> NewTable() override;

    // The patch's expected colour from the job's inks; the base takes the
    // default colour (standard entry 4).
    virtual void SetColorFromInks(const CInkList& inks);
    virtual void SetColor(const CColorValue& color);
    virtual void SetStandardColor(int index);
    // Multi-ink types shift their inks along (first <- second <- ... <- n), so
    // calling it with a, b, c leaves the inks a, b, c.
    virtual void SetInk(int ink) = 0;
    virtual int GetInk() const { return -1; }
    virtual int GetInk2() const { return -1; }
    virtual int GetInk3() const { return -1; }
    virtual void SetScreenPercentage(int) {}
    virtual int GetScreenPercentage() const { return 0; }
    virtual void SetTintType(int) {}
    virtual int GetTintType() const { return 0; }
    virtual int GetPatchType() const = 0;
    virtual std::unique_ptr<CPatchDef> Clone() const = 0;
    // Label in a top strip of `rect` (whose top then moves below it), glyph in
    // the rest, inactive mark when `mark` is set.
    virtual void DrawLegend(colour::CDrawContext& dc, colour::Rect& rect, colour::ColorRef paletteColor,
                            bool mark) const = 0;

    CPatchDef& operator=(const CPatchDef& other);

    const std::string& GetPatchName() const { return m_name; }
    void SetPatchName(const std::string& name) { m_name = name; }
    double GetStart() const { return m_start; }
    void SetStart(double start) { m_start = start; }
    double GetWidth() const { return m_width; }
    void SetWidth(double width) { m_width = width; }
    bool IsActive() const { return m_active != 0; }
    void SetActive(bool active) { m_active = active ? 1 : 0; }
    CColorValue* GetColor() { return &m_color; }
    const CColorValue* GetColor() const { return &m_color; }
    int GetRecognitionLink() const { return m_recognitionLink; }
    void SetRecognitionLink(int link) { m_recognitionLink = link; }
    int GetKey() const { return m_key; }
    void SetKey(int key) { m_key = key; }

    // "X" centred in the glyph rectangle in a black one-pixel box, when the
    // patch is not active; nothing for an active patch.
    void DrawInactiveMark(colour::CDrawContext& dc, const colour::Rect& rect) const;

protected:
    CPatchDef(const CPatchDef&) = delete;

    // The shared legend layout: measures `label`, draws its first `drawn`
    // characters centred in the top strip and moves rect.top below the strip.
    // Returns the glyph area.
    static colour::Rect DrawLegendLabel(colour::CDrawContext& dc, colour::Rect& rect, const std::string& label,
                                        std::size_t drawn);
    // The patch colour becomes a copy of ink `ink`'s colour, or standard
    // colour 4 when the number is outside the list.
    void TakeInkColor(const CInkList& inks, int ink);
    // The colour of ink `ink` of the list, or a new colour value (standard
    // colour 4) when the number is outside the list.
    static CColorValue InkColor(const CInkList& inks, int ink);
    // r + (100 - r) * (100 - s) * 0.006 for each reflectance r; then recomputed.
    static void Lighten(CColorValue& color, int screenPercentage);

    std::string m_name;
    double m_start = 0.0;        // millimetres from the bar's start
    double m_width = 5.0;        // millimetres
    std::int32_t m_active = 1;   // flag
    CColorValue m_color;
    std::int32_t m_recognitionLink = -1; // set by the recognition on its working patches; not stored
    std::int32_t m_key = -1;     // ink key the patch lies in; -1 none
};

// A new patch of the type `code` (0-8), null for any other code. Tint and Gray
// Balance Tint patches get `tintType` as tint type and screen percentage.
std::unique_ptr<CPatchDef> CreatePatch(int code, int tintType);
