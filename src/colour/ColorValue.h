#pragma once
// CColorValue: a named colour, its spectrum and the values derived from it by
// the colour-science library (display colour, density with its filter, L*a*b*).
// Inks, patches, limit sets, the sheet information and the libraries hold them.
//
// The derived values are computed under the application's density status and
// illuminant/observer, read once per run; a colour read from its stored form
// keeps the density and L*a*b* it was stored with (only the display colour is
// recomputed), so it shows the values of the settings in force when written.
//
// Stored form: 230 bytes, little-endian, written field by field:
//
//   offset size  content
//   ------ ----  ---------------------------------------------------------
//        0   50  name, NUL-terminated (at most 49 bytes of text)
//       50   80  description, NUL-terminated (at most 79 bytes of text)
//      130    2  source, signed 16-bit
//      132   62  31 reflectances, unsigned 16-bit hundredths
//      194    8  density, IEEE double
//      202    2  spare code, signed 16-bit
//      204    2  density filter, signed 16-bit
//      206    8  L*, double
//      214    8  a*, double
//      222    8  b*, double
//
// The four further spectrum values are not stored.
//
// The standard colour table: 16 named spectra read once from STDCOLOR.DB in the
// folder [Standard Colors] Path (default: the library folder). Entry 4 (paper)
// is the default colour of every new colour value; entries 3, 0, 1, 2 (black,
// cyan, magenta, yellow) are the default inks of new colour bars.

#include "colour/Reflectances.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CColorValue {
public:
    static constexpr std::size_t kStoredSize = 230;
    static constexpr std::size_t kNameField = 50;        // bytes, with the terminating NUL
    static constexpr std::size_t kDescriptionField = 80; // bytes, with the terminating NUL
    static constexpr int kDefaultEntry = 4;              // paper

    enum Source : std::int32_t {
        SourceStandard = 0,
        SourceColorSystem = 1, // the outside colour-matching system
        SourceScanned = 2,
        SourceMeasured = 3,
        SourceEntered = 4,
        SourceClipboard = 5,
    };

    // Empty, then entry 4 of the standard colour table when that is loaded (the
    // first object of a run only triggers the load); colorimetry computed.
    CColorValue();
    // Copies every field as operator= does; nothing is recomputed.
    CColorValue(const CColorValue& other);
    virtual ~CColorValue();

    // Copies name, description, source, display colour, all 35 spectrum values,
    // density, spare code, density filter and L*a*b*; nothing is recomputed.
    CColorValue& operator=(const CColorValue& other);

    // Entry `index` (0-15) of the standard colour table; returns 1. When the
    // table is not loaded the colour is left unchanged, the table is loaded if
    // STDCOLOR.DB exists, and 0 is returned (also for an index out of range).
    int SetStandardColor(int index);
    int Set(const double reflectances[31], const std::string& name, const std::string& description, int source);
    void SetReflectances(const CReflectances& reflectances);

    void UpdateDisplayColor();
    void UpdateColorimetry();

    // The stored form (see above). ReadField fills every field and recomputes
    // only the display colour; texts without a terminator in their field are cut
    // to 49 and 79 bytes. WriteField refuses names of 50 bytes or more and
    // descriptions of 80 or more with 0 and writes nothing.
    int ReadField(const std::uint8_t* buffer);
    int WriteField(std::uint8_t* buffer) const;

    std::string GetSourceText() const;
    std::string GetDensityFilterText() const;
    std::string GetInfoText(bool withLab) const;

    // Spectral overprint of the inks: names "2 Color Mix" / "3 Color Mix", empty
    // description, source 0, everything derived recomputed.
    void MixTwoColors(const CColorValue& a, const CColorValue& b);
    void MixThreeColors(const CColorValue& a, const CColorValue& b, const CColorValue& c);

    std::string GetColorName() const { return m_name; }
    std::string GetColorDescription() const { return m_description; }
    void SetColorName(const std::string& name) { m_name = name; }
    void SetColorDescription(const std::string& description) { m_description = description; }

    int GetSource() const { return m_source; }
    void SetSource(int source) { m_source = source; }
    std::uint32_t GetDisplayColor() const { return m_displayColor; }
    CReflectances* GetReflectances() { return &m_reflectances; }
    const CReflectances* GetReflectances() const { return &m_reflectances; }
    double GetDensity() const { return m_density; }
    int GetDensityFilter() const { return m_densityFilter; }
    int GetSpareCode() const { return m_spareCode; }
    void SetSpareCode(int code) { m_spareCode = code; }
    double GetL() const { return m_L; }
    double GetA() const { return m_a; }
    double GetB() const { return m_b; }

private:
    void TakeStandardEntry(int index);

    std::string m_name;
    std::string m_description;
    std::int32_t m_source = SourceStandard;
    std::uint32_t m_displayColor = 0; // 0x00BBGGRR
    CReflectances m_reflectances;
    double m_density = 0.0;
    std::int32_t m_spareCode = 0;      // kept, stored and copied; never computed here
    std::int32_t m_densityFilter = -1; // the library's filter code for the status
    double m_L = 0.0;
    double m_a = 0.0;
    double m_b = 0.0;
};

// The program-wide standard colour table.
struct StandardColorEntry {
    std::string name;
    double reflectances[31] = {};
};

constexpr int kStandardColorCount = 16;
// Rows the table passes over before entry 0: the first two of STDCOLOR.DB.
constexpr int kStandardColorHeaderRows = 2;

// Allocates the table (16 empty entries) when absent, points the standard
// reflectance table at [Standard Colors] Path / "STDCOLOR.DB" and fills the
// entries from the third row on; rows after the eighteenth are ignored.
void LoadStandardColorTable();
void FreeStandardColorTable();
bool IsStandardColorTableLoaded();
// The entry, or null when the table is absent or the index outside 0-15.
const StandardColorEntry* GetStandardColorEntry(int index);

// Whether [Standard Colors] Path / "STDCOLOR.DB" can be opened for reading;
// looked up once per run, later calls return the settled answer.
bool StandardColorFileExists();
// Forgets the settled answer, so the next question looks again (used after
// the standard colour library was created, and by tests).
void ForgetStandardColorFileState();
// The folder of STDCOLOR.DB: [Standard Colors] Path, default the library folder.
std::string StandardColorDirectory();
