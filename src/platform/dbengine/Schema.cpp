/*
 * Converts between the engine's C field and index descriptions, its fixed-layout record buffers
 * and the typed Values held in SQL columns. fieldFromDesc, checkFields, indexFromDesc and addIndex
 * validate descriptions and throw on the first problem. Schema::layOut then assigns numbers,
 * offsets and column names, and it must run again after the fields change, because recordSize,
 * insertSql and selectRowSql are built from them. valueOf and storeValue move single fields
 * between a record buffer and a Value, and compareValues orders two Values. Name matching
 * throughout uses sameName, which folds only ASCII letters.
 */
#include "platform/dbengine/Schema.h"

#include "platform/dbengine/Failure.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace dbengine {

namespace {

// Lists the field types a description may use; fieldFromDesc rejects any other.
bool knownType(std::uint16_t type)
{
    switch (type) {
    case dbi::fldString: case dbi::fldDate: case dbi::fldBlob: case dbi::fldLogical: case dbi::fldInt16:
    case dbi::fldInt32: case dbi::fldFloat: case dbi::fldBytes: case dbi::fldTime: case dbi::fldTimeStamp:
        return true;
    default:
        return false;
    }
}

// Reads at most capacity bytes, so a name that fills the whole array without a terminating zero
// still comes back at full length.
std::string boundedName(const char* name, std::size_t capacity)
{
    return std::string(name, strnlen(name, capacity));
}

// A valid name has 1..maxNameLength bytes and no control character below 0x20; any other byte,
// including non-ASCII ones, is allowed.
bool validName(const std::string& name)
{
    if (name.empty() || name.size() > dbi::maxNameLength) return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Cuts UTF-8 text to at most `characters` characters and `bytes` bytes without
// splitting a character.
std::string_view cutText(std::string_view text, std::size_t characters, std::size_t bytes)
{
    // A byte of the form 10xxxxxx continues a UTF-8 character, so next skips to the start of the
    // following character.
    auto continues = [&](std::size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
    std::size_t count = 0;
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t next = end + 1;
        while (next < text.size() && continues(next)) ++next;
        // Stops before a character that would pass either limit: "aé" (bytes 61 C3 A9) with 1
        // character gives "a", and with 2 characters but 2 bytes also gives "a", since é would end
        // at byte 3.
        if (count == characters || next > bytes) break;
        ++count;
        end = next;
    }
    return text.substr(0, end);
}

} // namespace

// Only ASCII A-Z are folded; every other byte must match exactly, so names that differ in the case
// of accented letters count as different.
bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Counts the bytes that are not UTF-8 continuation bytes, which equals the number of characters in
// valid UTF-8.
std::size_t characterCount(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Fields are numbered from 1 in vector order, packed one after another behind the record header
// with fieldLength(type, size) bytes each, and named f1, f2 and so on in SQL.
void Schema::layOut()
{
    std::uint32_t offset = dbi::recordHeaderSize;
    std::uint16_t number = 0;
    for (FieldInfo& field : fields) {
        field.number = ++number;
        field.offset = offset;
        field.length = dbi::fieldLength(field.type, field.size);
        field.column = std::string("f").append(std::to_string(field.number));
        offset += field.length;
    }
    recordSize = offset;
    rowColumns = "rowid";
    std::string columns, values;
    for (const FieldInfo& field : fields) {
        // Memo columns are read back as their length only; a string field followed by a memo field
        // gives "rowid, f1, length(f2)".
        rowColumns += field.isMemo() ? ", length(" + field.column + ")" : ", " + field.column;
        columns += (field.number > 1 ? ", " : "") + field.column;
        values += field.number > 1 ? ", ?" : "?";
    }
    // With two fields this gives "INSERT INTO data(f1, f2) VALUES(?, ?)", one placeholder per
    // field in field order.
    insertSql = "INSERT INTO data(" + columns + ") VALUES(" + values + ")";
    selectRowSql = "SELECT " + rowColumns + " FROM data WHERE rowid = ?";
}

// Takes a 1-based field number; 0 or anything past the last field throws errFieldNumber naming the
// valid range.
const FieldInfo& Schema::field(std::uint16_t number) const
{
    if (number < 1 || number > fields.size())
        fail(dbi::errFieldNumber, "field " + std::to_string(number),
             "1.." + std::to_string(fields.size()) + " expected");
    return fields[number - 1u];
}

// A non-empty name takes precedence and is matched case-insensitively; with a null or empty name
// the index is found by id, so id 0 with no name finds the first index whose id is 0.
const IndexInfo* Schema::findIndex(const char* name, std::uint16_t id) const
{
    for (const IndexInfo& index : indexes) {
        if (name && *name) {
            if (sameName(index.name, name)) return &index;
        } else if (index.id == id) {
            return &index;
        }
    }
    return nullptr;
}

// Returns the first index marked primary, or null when the table has none.
const IndexInfo* Schema::primaryIndex() const
{
    for (const IndexInfo& index : indexes)
        if (index.primary) return &index;
    return nullptr;
}

bool Schema::hasAutoInc() const
{
    return std::any_of(fields.begin(), fields.end(), [](const FieldInfo& f) { return f.isAutoInc(); });
}

// Copies the description, then checks name, type, size and subtype in that order and throws on the
// first problem.
FieldInfo fieldFromDesc(const DbiFieldDesc& desc)
{
    FieldInfo field;
    field.name = boundedName(desc.name, sizeof desc.name);
    field.type = desc.type;
    field.subType = desc.subType;
    field.size = desc.size;
    const std::string item = "field \"" + field.name + "\"";
    if (!validName(field.name)) fail(dbi::errInvalidFieldDesc, item, "a name of 1..31 characters expected");
    if (!knownType(field.type)) fail(dbi::errInvalidFieldDesc, item, "unknown type " + std::to_string(field.type));
    switch (field.type) {
    case dbi::fldString:
        // String and byte fields need an explicit size from 1 up to their maximum.
        if (field.size < 1 || field.size > dbi::maxStringSize)
            fail(dbi::errInvalidFieldDesc, item, "size 1..255 expected, " + std::to_string(field.size) + " found");
        break;
    case dbi::fldBytes:
        if (field.size < 1 || field.size > dbi::maxBytesSize)
            fail(dbi::errInvalidFieldDesc, item, "size 1..255 expected, " + std::to_string(field.size) + " found");
        break;
    case dbi::fldBlob:
        // A memo's size may be anything from 0 to 240.
        if (field.size > 240)
            fail(dbi::errInvalidFieldDesc, item, "size 0..240 expected, " + std::to_string(field.size) + " found");
        break;
    default:
        // Any size given for a fixed-size type is dropped, so the layout depends on the type
        // alone.
        field.size = 0;  // fixed-size types
        break;
    }
    // A blob with no subtype becomes a memo, an Int32 may be auto-increment, and every other type
    // must have no subtype.
    if (field.type == dbi::fldBlob) {
        if (field.subType != dbi::subNone && field.subType != dbi::subMemo)
            fail(dbi::errInvalidFieldDesc, item, "a memo subtype expected");
        field.subType = dbi::subMemo;
    } else if (field.type == dbi::fldInt32) {
        if (field.subType != dbi::subNone && field.subType != dbi::subAutoInc)
            fail(dbi::errInvalidFieldDesc, item, "no subtype or auto-increment expected");
    } else if (field.subType != dbi::subNone) {
        fail(dbi::errInvalidFieldDesc, item, "no subtype expected");
    }
    return field;
}

// The zero-initialised desc, together with copying at most sizeof name - 1 bytes, keeps the name
// zero-terminated and cuts longer names.
DbiFieldDesc descOf(const FieldInfo& field)
{
    DbiFieldDesc desc{};
    desc.fieldNumber = field.number;
    std::memcpy(desc.name, field.name.data(), std::min(field.name.size(), sizeof desc.name - 1));
    desc.type = field.type;
    desc.subType = field.subType;
    desc.size = field.size;
    desc.offset = field.offset;
    desc.length = field.length;
    return desc;
}

// Requires 1..maxFields fields, no two of them with names equal under sameName; the pairwise check
// makes 32385 comparisons for 255 fields.
void checkFields(const std::vector<FieldInfo>& fields)
{
    if (fields.empty() || fields.size() > dbi::maxFields)
        fail(dbi::errInvalidFieldDesc, "field count", "1..255 expected, " + std::to_string(fields.size()) + " found");
    for (std::size_t i = 0; i < fields.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (sameName(fields[i].name, fields[j].name))
                fail(dbi::errInvalidFieldDesc, "field \"" + fields[i].name + "\"", "the name is used twice");
}

// Primary implies unique. The primary index must have id 0 and a secondary one 0..maxIndexes,
// where 0 leaves the choice of number to addIndex.
IndexInfo indexFromDesc(const DbiIndexDesc& desc, const std::vector<FieldInfo>& fields)
{
    IndexInfo index;
    index.id = desc.id;
    index.name = boundedName(desc.name, sizeof desc.name);
    index.primary = desc.primary;
    index.unique = desc.unique || desc.primary;
    index.descending = desc.descending;
    index.caseInsensitive = desc.caseInsensitive;
    const std::string item = "index \"" + index.name + "\"";
    if (!validName(index.name)) fail(dbi::errInvalidIndexDesc, item, "a name of 1..31 characters expected");
    if (desc.fieldCount < 1 || desc.fieldCount > dbi::maxIndexFields)
        fail(dbi::errInvalidIndexDesc, item, "1..16 fields expected, " + std::to_string(desc.fieldCount) + " found");
    if (index.primary && index.id != 0) fail(dbi::errInvalidIndexDesc, item, "the primary index has the number 0");
    if (!index.primary && index.id > dbi::maxIndexes)
        fail(dbi::errInvalidIndexDesc, item, "number 0..32 expected, " + std::to_string(index.id) + " found");
    // Key fields are 1-based numbers into fields, kept in the given order; a memo field or a field
    // listed twice is rejected.
    for (std::uint16_t i = 0; i < desc.fieldCount; ++i) {
        std::uint16_t number = desc.fields[i];
        if (number < 1 || number > fields.size())
            fail(dbi::errInvalidIndexDesc, item, "field " + std::to_string(number) + " out of range");
        if (fields[number - 1u].isMemo()) fail(dbi::errInvalidIndexDesc, item, "a memo field cannot be a key");
        if (std::find(index.fields.begin(), index.fields.end(), number) != index.fields.end())
            fail(dbi::errInvalidIndexDesc, item, "field " + std::to_string(number) + " given twice");
        index.fields.push_back(number);
    }
    return index;
}

// There is room for maxIndexes secondary indexes plus one primary. Each new index is checked
// against every existing one for a clashing name, a second primary or an explicit id already
// taken.
void addIndex(std::vector<IndexInfo>& indexes, IndexInfo index)
{
    if (indexes.size() >= dbi::maxIndexes + 1u) fail(dbi::errInvalidIndexDesc, "index \"" + index.name + "\"", "too many indexes");
    for (const IndexInfo& other : indexes) {
        if (sameName(other.name, index.name)) fail(dbi::errIndexExists, "index \"" + index.name + "\"");
        if (other.primary && index.primary) fail(dbi::errIndexExists, "index \"" + index.name + "\"", "a primary index exists");
        if (!index.primary && index.id != 0 && other.id == index.id)
            fail(dbi::errIndexExists, "index \"" + index.name + "\"", "number " + std::to_string(index.id) + " is taken");
    }
    // An id of 0 on a secondary index takes the lowest free number from 1 upward; with ids 1 and 3
    // taken, the new index gets 2.
    if (!index.primary && index.id == 0) {
        for (std::uint16_t id = 1; id <= dbi::maxIndexes; ++id) {
            bool taken = std::any_of(indexes.begin(), indexes.end(), [&](const IndexInfo& i) { return !i.primary && i.id == id; });
            if (!taken) {
                index.id = id;
                break;
            }
        }
    }
    indexes.push_back(std::move(index));
}

// Decodes one field from its offset in a record buffer; memo fields are not decoded here and throw
// errFieldType.
Value valueOf(const FieldInfo& field, const std::uint8_t* record)
{
    const std::uint8_t* p = record + field.offset;
    switch (field.type) {
    case dbi::fldString: {
        // Text ends at the first zero byte or at the end of the field. Text with more than size
        // characters, or more than the 4*size bytes that size UTF-8 characters can take, is
        // rejected rather than cut.
        std::string_view text(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), field.length));
        if (text.size() > 4u * field.size || characterCount(text) > field.size)
            fail(dbi::errFieldTooLong, "field \"" + field.name + "\"",
                 "at most " + std::to_string(field.size) + " characters expected, " +
                     std::to_string(characterCount(text)) + " found");
        return std::string(text);
    }
    // A logical is an int16 read as 0 or 1; Int32 and Date share the int32 read, Float and
    // TimeStamp share the double read, and Time is read unsigned.
    case dbi::fldLogical: return std::int64_t{load<std::int16_t>(p) != 0};
    case dbi::fldInt16: return std::int64_t{load<std::int16_t>(p)};
    case dbi::fldInt32:
    case dbi::fldDate: return std::int64_t{load<std::int32_t>(p)};
    case dbi::fldTime: return std::int64_t{load<std::uint32_t>(p)};
    case dbi::fldFloat:
    case dbi::fldTimeStamp: return load<double>(p);
    // Byte fields always yield exactly size bytes, trailing zeros included.
    case dbi::fldBytes: return Bytes(p, p + field.size);
    default: fail(dbi::errFieldType, "field \"" + field.name + "\"");
    }
}

// The value a new record holds in each field: empty text, 0.0, size zero bytes, an empty memo or
// integer 0; emptyLiteral gives the same values as SQL literals.
Value emptyValue(const FieldInfo& field)
{
    switch (field.type) {
    case dbi::fldString: return std::string();
    case dbi::fldFloat:
    case dbi::fldTimeStamp: return 0.0;
    case dbi::fldBytes: return Bytes(field.size, 0);
    case dbi::fldBlob: return Bytes();
    default: return std::int64_t{0};
    }
}

void storeValue(const FieldInfo& field, const Value& value, std::uint8_t* record)
{
    std::uint8_t* p = record + field.offset;
    // The whole slot is cleared first, so a shorter string or byte value leaves zeros behind it,
    // and a value of the wrong kind stores zeros.
    std::memset(p, 0, field.length);
    // Doubles are truncated toward zero and clamped to plus or minus 9.2e18, just inside the int64
    // range; NaN and infinities become 0.
    auto asInt = [&]() -> std::int64_t {
        if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
        if (const auto* d = std::get_if<double>(&value)) {
            if (!std::isfinite(*d)) return 0;
            return static_cast<std::int64_t>(std::clamp(*d, -9.2e18, 9.2e18));
        }
        return 0;
    };
    auto clampTo = [](std::int64_t v, std::int64_t low, std::int64_t high) { return std::clamp(v, low, high); };
    switch (field.type) {
    case dbi::fldString: {
        std::string_view text;
        if (const auto* s = std::get_if<std::string>(&value)) text = *s;
        // The text is cut at an embedded zero byte, then to size characters and 4*size bytes
        // without splitting a character.
        text = text.substr(0, strnlen(text.data(), text.size()));
        text = cutText(text, field.size, 4u * field.size);
        std::memcpy(p, text.data(), text.size());
        break;
    }
    case dbi::fldLogical: save<std::int16_t>(p, asInt() != 0); break;
    // Integers outside the field's range are clamped, not wrapped: 70000 stored in an Int16
    // becomes 32767, and -1 stored in a Time becomes 0.
    case dbi::fldInt16: save<std::int16_t>(p, static_cast<std::int16_t>(clampTo(asInt(), INT16_MIN, INT16_MAX))); break;
    case dbi::fldInt32:
    case dbi::fldDate: save<std::int32_t>(p, static_cast<std::int32_t>(clampTo(asInt(), INT32_MIN, INT32_MAX))); break;
    case dbi::fldTime: save<std::uint32_t>(p, static_cast<std::uint32_t>(clampTo(asInt(), 0, UINT32_MAX))); break;
    case dbi::fldFloat:
    case dbi::fldTimeStamp: {
        double d = 0;
        if (const auto* v = std::get_if<double>(&value)) d = *v;
        else if (const auto* i = std::get_if<std::int64_t>(&value)) d = static_cast<double>(*i);
        save<double>(p, d);
        break;
    }
    case dbi::fldBytes:
        if (const auto* b = std::get_if<Bytes>(&value)) std::memcpy(p, b->data(), std::min<std::size_t>(b->size(), field.size));
        break;
    // The record holds only the memo's length as a uint32: the byte count of a Bytes value, or an
    // integer clamped to 0..UINT32_MAX.
    case dbi::fldBlob:
        if (const auto* b = std::get_if<Bytes>(&value))
            save<std::uint32_t>(p, static_cast<std::uint32_t>(std::min<std::size_t>(b->size(), UINT32_MAX)));
        else save<std::uint32_t>(p, static_cast<std::uint32_t>(clampTo(asInt(), 0, UINT32_MAX)));
        break;
    default: break;
    }
}

// Returns -1, 0 or 1. Values of different alternatives compare numerically when both are int64 or
// double, so 2 and 2.0 are equal; otherwise the alternatives' positions in Value decide.
int compareValues(const Value& a, const Value& b, bool caseInsensitive)
{
    if (a.index() != b.index()) {
        // Numbers compare as numbers whatever their storage class.
        auto number = [](const Value& v) {
            if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
            if (const auto* d = std::get_if<double>(&v)) return *d;
            return std::numeric_limits<double>::quiet_NaN();
        };
        double x = number(a), y = number(b);
        if (!std::isnan(x) && !std::isnan(y)) return x < y ? -1 : (x > y ? 1 : 0);
        return a.index() < b.index() ? -1 : 1;
    }
    if (const auto* i = std::get_if<std::int64_t>(&a)) {
        std::int64_t j = std::get<std::int64_t>(b);
        return *i < j ? -1 : (*i > j ? 1 : 0);
    }
    if (const auto* d = std::get_if<double>(&a)) {
        double e = std::get<double>(b);
        return *d < e ? -1 : (*d > e ? 1 : 0);
    }
    if (const auto* s = std::get_if<std::string>(&a)) {
        const std::string& t = std::get<std::string>(b);
        // Case-sensitive text compares bytes through std::string::compare.
        if (!caseInsensitive) return s->compare(t) < 0 ? -1 : (s->compare(t) > 0 ? 1 : 0);
        // Case-insensitive text folds only ASCII A-Z; when one text is a prefix of the other, the
        // shorter sorts first.
        std::size_t n = std::min(s->size(), t.size());
        for (std::size_t k = 0; k < n; ++k) {
            auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; };
            int x = lower(static_cast<unsigned char>((*s)[k])), y = lower(static_cast<unsigned char>(t[k]));
            if (x != y) return x < y ? -1 : 1;
        }
        return s->size() < t.size() ? -1 : (s->size() > t.size() ? 1 : 0);
    }
    // Anything else is read as Bytes and compared as unsigned bytes, with the shorter one first on
    // a common prefix.
    const Bytes& x = std::get<Bytes>(a);
    const Bytes& y = std::get<Bytes>(b);
    int c = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
    if (c != 0) return c < 0 ? -1 : 1;
    return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
}

// Maps each field type to an SQL column declaration; every type except Float and TimeStamp is NOT
// NULL.
std::string columnDeclaration(const FieldInfo& field)
{
    switch (field.type) {
    case dbi::fldString: return field.column + " TEXT NOT NULL";
    case dbi::fldFloat:
    case dbi::fldTimeStamp: return field.column + " REAL";  // absent stands for NaN
    case dbi::fldBytes:
    case dbi::fldBlob: return field.column + " BLOB NOT NULL";
    default: return field.column + " INTEGER NOT NULL";
    }
}

// Gives the SQL literal for a field's empty value, matching emptyValue for the same type.
std::string emptyLiteral(const FieldInfo& field)
{
    switch (field.type) {
    case dbi::fldString: return "''";
    case dbi::fldFloat:
    case dbi::fldTimeStamp: return "0.0";
    case dbi::fldBytes: return "zeroblob(" + std::to_string(field.size) + ")";
    case dbi::fldBlob: return "x''";
    default: return "0";
    }
}

// position is 0-based into the index's key fields; case-insensitive indexes add COLLATE NOCASE to
// string keys only, and other types ignore the flag.
std::string indexColumn(const Schema& schema, const IndexInfo& index, std::size_t position)
{
    const FieldInfo& field = schema.fields[index.fields[position] - 1u];
    if (index.caseInsensitive && field.isString()) return field.column + " COLLATE NOCASE";
    return field.column;
}

} // namespace dbengine
