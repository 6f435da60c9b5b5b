#pragma once
// The nine patch types, one class per patch type code. They differ in the inks
// they name, whether they carry a screen percentage and tint type, how they
// derive their expected colour from the job's inks, which PATCH.DB fields they
// store and the legend glyph they draw.
//
// code class                   inks  stored besides the base            legend
// ---- ----------------------- ----  ---------------------------------  -------------------------
//    0 CPatchSolid                1  PLATE ONE                          "1"    solid fill
//    1 CPatchTint                 1  PLATE ONE, SCREEN %, TINT TYPE     "50%"  solid fill
//    2 CPatchOverprint            2  PLATE ONE, PLATE TWO               "1+2"  solid fill
//    3 CPatchGrayBalance          3  PLATE ONE..THREE                   "123"  solid fill
//    4 CPatchGrayBalanceTint      3  PLATE ONE..THREE, SCREEN %         "50G"  solid fill
//    5 CPatchSpot                 1  PLATE ONE (spot-colour index)      "S"    filled ellipse
//    6 CPatchPaper                1  PLATE ONE                          "P"    white, black frame
//    7 CPatchNotUsed              1  PLATE ONE                          "X"    black cross-hatch
//    8 CPatchUnknown              1  PLATE ONE                          "?"    solid fill
//
// Multi-ink SetInk shifts the inks along and enters negative numbers as 0, so
// calls with a, b (, c) leave exactly those inks; the colour bar relies on this
// to write inks back after swapping them.

#include "colour/PatchDef.h"

class CPatchSolid : public CPatchDef {
public:
    CPatchSolid();
    bool BindFields(CDbTable& table) override;
    void SetColorFromInks(const CInkList& inks) override;
    void SetInk(int ink) override { m_ink1 = ink; }
    int GetInk() const override { return m_ink1; }
    int GetPatchType() const override { return kPatchSolid; }
    std::unique_ptr<CPatchDef> Clone() const override;
    void DrawLegend(colour::CDrawContext& dc, colour::Rect& rect, colour::ColorRef paletteColor,
                    bool mark) const override;
    CPatchSolid& operator=(const CPatchSolid& other);

protected:
    std::int32_t m_ink1 = 0;
};

class CPatchTint : public CPatchDef {
public:
    CPatchTint();
    bool BindFields(CDbTable& table) override;
    void SetColorFromInks(const CInkList& inks) override;
    void SetInk(int ink) override { m_ink1 = ink; }
    int GetInk() const override { return m_ink1; }
    void SetScreenPercentage(int value) override { m_screenPercentage = value; }
    int GetScreenPercentage() const override { return m_screenPercentage; }
    void SetTintType(int value) override { m_tintType = value; }
    int GetTintType() const override { return m_tintType; }
    int GetPatchType() const override { return kPatchTint; }
    std::unique_ptr<CPatchDef> Clone() const override;
    void DrawLegend(colour::CDrawContext& dc, colour::Rect& rect, colour::ColorRef paletteColor,
                    bool mark) const override;
    CPatchTint& operator=(const CPatchTint& other);

protected:
    std::int32_t m_ink1 = 0;
    std::int32_t m_screenPercentage = 0; // nominal dot area, percent
    std::int32_t m_tintType = 0;         // nominal tint percentage that groups tint patches
};

class CPatchOverprint : public CPatchDef {
public:
    CPatchOverprint();
    bool BindFields(CDbTable& table) override;
    void SetColorFromInks(const CInkList& inks) override;
    void SetInk(int ink) override;
    int GetInk() const override { return m_ink1; }
    int GetInk2() const override { return m_ink2; }
    int GetPatchType() const override { return kPatchOverprint; }
    std::unique_ptr<CPatchDef> Clone() const override;
    void DrawLegend(colour::CDrawContext& dc, colour::Rect& rect, colour::ColorRef paletteColor,
                    bool mark) const override;
    CPatchOverprint& operator=(const CPatchOverprint& other);

protected:
    std::int32_t m_ink1 = 0;
    std::int32_t m_ink2 = 1;
};

class CPatchGrayBalance : public CPatchDef {
public:
    CPatchGrayBalance();
    bool BindFields(CDbTable& table) override;
    void SetColorFromInks(const CInkList& inks) override;
    void SetInk(int ink) override;
    int GetInk() const override { return m_ink1; }
    int GetInk2() const override { return m_ink2; }
    int GetInk3() const override { return m_ink3; }
    int GetPatchType() const override { return kPatchGrayBalance; }
    std::unique_ptr<CPatchDef> Clone() const override;
    void DrawLegend(colour::CDrawContext& dc, colour::Rect& rect, colour::ColorRef paletteColor,
                    bool mark) const override;
    CPatchGrayBalance& operator=(const CPatchGrayBalance& other);

protected:
    std::int32_t m_ink1 = 0;
    std::int32_t m_ink2 = 1;
    std::int32_t m_ink3 = 2;
};

class CPatchGrayBalanceTint : public CPatchDef {
public:
    CPatchGrayBalanceTint();
    bool BindFields(CDbTable& table) override;
    void SetColorFromInks(const CInkList& inks) override;
    void SetInk(int ink) override;
    int GetInk() const override { return m_ink1; }
    int GetInk2() const override { return m_ink2; }
    int GetInk3() const override { return m_ink3; }
    void SetScreenPercentage(int value) override { m_screenPercentage = value; }
    int GetScreenPercentage() const override { return m_screenPercentage; }
    void SetTintType(int value) override { m_tintType = value; }
    int GetTintType() const override { return m_tintType; }
    int GetPatchType() const override { return kPatchGrayBalanceTint; }
    std::unique_ptr<CPatchDef> Clone() const override;
    void DrawLegend(colour::CDrawContext& dc, colour::Rect& rect, colour::ColorRef paletteColor,
                    bool mark) const override;
    CPatchGrayBalanceTint& operator=(const CPatchGrayBalanceTint& other);

protected:
    std::int32_t m_ink1 = 0;
    std::int32_t m_ink2 = 1;
    std::int32_t m_ink3 = 2;
    std::int32_t m_screenPercentage = 0;
    std::int32_t m_tintType = 0; // stored only as the patch row's TINT TYPE
};

class CPatchSpot : public CPatchDef {
public:
    CPatchSpot();
    bool BindFields(CDbTable& table) override;
    // From the spot-colour list.
    void SetColorFromInks(const CInkList& spotColors) override;
    void SetInk(int ink) override { m_ink1 = ink; }
    int GetInk() const override { return m_ink1; }
    int GetPatchType() const override { return kPatchSpot; }
    std::unique_ptr<CPatchDef> Clone() const override;
    void DrawLegend(colour::CDrawContext& dc, colour::Rect& rect, colour::ColorRef paletteColor,
                    bool mark) const override;
    void SetSpotColor(int index) { m_ink1 = index; }
    int GetSpotColor() const { return m_ink1; }
    CPatchSpot& operator=(const CPatchSpot& other);

protected:
    std::int32_t m_ink1 = 0; // index into the spot-colour list
};

class CPatchPaper : public CPatchDef {
public:
    CPatchPaper();
    bool BindFields(CDbTable& table) override;
    // The default colour named "Paper"; the list is not used.
    void SetColorFromInks(const CInkList& inks) override;
    void SetInk(int ink) override { m_ink1 = ink; }
    int GetInk() const override { return m_ink1; }
    int GetPatchType() const override { return kPatchPaper; }
    std::unique_ptr<CPatchDef> Clone() const override;
    void DrawLegend(colour::CDrawContext& dc, colour::Rect& rect, colour::ColorRef paletteColor,
                    bool mark) const override;
    CPatchPaper& operator=(const CPatchPaper& other);

protected:
    std::int32_t m_ink1 = 0;
};

class CPatchNotUsed : public CPatchDef {
public:
    CPatchNotUsed();
    bool BindFields(CDbTable& table) override;
    void SetInk(int ink) override { m_ink1 = ink; }
    int GetInk() const override { return m_ink1; }
    int GetPatchType() const override { return kPatchNotUsed; }
    std::unique_ptr<CPatchDef> Clone() const override;
    void DrawLegend(colour::CDrawContext& dc, colour::Rect& rect, colour::ColorRef paletteColor,
                    bool mark) const override;
    CPatchNotUsed& operator=(const CPatchNotUsed& other);

protected:
    std::int32_t m_ink1 = -1;
};

class CPatchUnknown : public CPatchDef {
public:
    CPatchUnknown();
    bool BindFields(CDbTable& table) override;
    void SetColorFromInks(const CInkList& inks) override;
    void SetInk(int ink) override { m_ink1 = ink; }
    int GetInk() const override { return m_ink1; }
    int GetPatchType() const override { return kPatchUnknown; }
    std::unique_ptr<CPatchDef> Clone() const override;
    void DrawLegend(colour::CDrawContext& dc, colour::Rect& rect, colour::ColorRef paletteColor,
                    bool mark) const override;
    CPatchUnknown& operator=(const CPatchUnknown& other);

protected:
    std::int32_t m_ink1 = 0;
};
