#include "colour/StdReflRecord.h"

#include "data/DbTable.h"
#include "data/StdReflTable.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kFieldName = 0;
constexpr int kFieldReflectances = 1;

using FieldBytes = std::array<std::uint8_t, CStdReflRecord::kReflectancesFieldSize>;

FieldBytes pack(const std::array<double, 31>& values)
{
    FieldBytes bytes{};
    for (int i = 0; i < 31; ++i) {
        std::uint64_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        for (int k = 0; k < 8; ++k)
            bytes[8 * i + k] = static_cast<std::uint8_t>(bits >> (8 * k));
    }
    return bytes;
}

void unpack(const FieldBytes& bytes, std::array<double, 31>& values)
{
    for (int i = 0; i < 31; ++i) {
        std::uint64_t bits = 0;
        for (int k = 0; k < 8; ++k)
            bits |= static_cast<std::uint64_t>(bytes[8 * i + k]) << (8 * k);
        std::memcpy(&values[i], &bits, sizeof bits);
    }
}

} // namespace

CStdReflRecord::CStdReflRecord() = default;

CStdReflRecord::~CStdReflRecord() = default;

std::unique_ptr<CDbTable> CStdReflRecord::NewTable()
{
    return std::make_unique<CStdReflTable>();
}

// The REFLECTANCES field is the byte image of the 31 doubles; the table's
// binders know no field of that size, so it is exchanged here with the row in
// the table's record buffer: put before the exchange writes the buffer, got
// after the exchange has read the row into it.
bool CStdReflRecord::BindFields(CDbTable& table)
{
    table.BindStringKey(kFieldName, &m_name);
    const bool deleting = (m_flags & DbFlag::Delete) != 0;
    if (m_mode == DbMode::Write && !deleting) {
        const FieldBytes bytes = pack(m_reflectances);
        if (!table.PutBytesField(kFieldReflectances, bytes))
            return false;
    }
    if (!CDbRecord::BindFields(table))
        return false;
    if (m_mode == DbMode::Read && !deleting) {
        FieldBytes bytes{};
        if (!table.GetBytesField(kFieldReflectances, bytes))
            return false;
        unpack(bytes, m_reflectances);
    }
    return true;
}

bool CStdReflRecord::Read()
{
    return Open(DbMode::Read, 0);
}

bool CStdReflRecord::Write()
{
    return Open(DbMode::Write, 0);
}

void CStdReflRecord::SetReflectances(const double reflectances[31])
{
    std::copy_n(reflectances, 31, m_reflectances.begin());
}
