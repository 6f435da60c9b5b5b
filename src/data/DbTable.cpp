#include "data/DbTable.h"

#include "data/DbEngine.h"
#include "data/DbRecord.h"
#include "data/DbSession.h"

#include <algorithm>
#include <cstring>
#include <tm.h>

namespace {

constexpr const char* kDriverType = "PARADOX";

} // namespace

CDbTable::CDbTable() = default;

CDbTable::~CDbTable()
{
    // Detail tables close before this one.
    ResetBindings();
    Close();
}
