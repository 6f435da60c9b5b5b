#pragma once
// Patch type codes of the layouts before 2.52 and their conversion.
//
// Older tables kept the tint percentage inside the patch type code (three tint
// codes for 75, 50 and 25 %) and numbered the types after them one higher than
// now. Since 2.52 the type and the tint are two fields, PATCH TYPE and TINT TYPE:
//
//   old code   0  1   2   3   4  5  6  7  8  9  10
//   new type   0  1   1   1   2  3  5  6  7  8   8
//   tint       0  75  50  25  0  0  0  0  0  0   0
//
// Old code 10 has no type of its own today (9 is not a type the patch factory
// makes); it becomes Unknown (8) so that the patch survives the conversion.

struct ConvertedPatchType {
    int patchType; // current patch type code, 0 Solid .. 8 Unknown
    int tintType;  // tint percentage, 0 for every type but Tint
};

// The current (type, tint) of an old patch type code; false for a code outside
// 0..10, which no older layout wrote.
bool ConvertOldPatchType(int oldCode, ConvertedPatchType& converted);
