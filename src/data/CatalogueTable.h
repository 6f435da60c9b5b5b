#pragma once
// CCatalogueTable: what the stored table classes have in common. Every table
// of the job folders, the libraries, the data root and the report directory
// has one class derived from it that names its file, its field layout and its
// primary index (or none), and adds its own conversion from older layouts.
//
// Layouts are arrays of CDbFieldSpec in file order; field numbers count from
// 0. A primary index is unique, maintained, ascending and case-sensitive on
// the listed leading fields.
//
// Upgrades convert a table in place. The rules every class keeps:
//  - The stored fields must be leading fields of the current layout (the same
//    names, ignoring case, and types). A table that is not refuses the upgrade
//    and is left as it is.
//  - Every stored field is kept with its data, whatever older layout the
//    version text suggests (an older field is never dropped); a kept field whose
//    size differs is changed to the layout's size; the missing fields are added
//    at the end, empty in every row.
//  - A table that already has the whole layout is only read, never written, so
//    its file stays byte for byte as it was.
//  - The restructure and the row fixes after it run on a working copy of the
//    file, which takes the table's place only when every step succeeded. A
//    failing row, a crash or a full disk therefore leaves the old table, and
//    the upgrade can simply be run again.

#include "data/DbTable.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

class CCatalogueTable : public CDbTable {
public:
    // The session's working directory set to the table's directory, then the
    // file opened shared.
    bool Open() override;
    // An empty table with the layout and the primary index, replacing any file
    // of that name.
    bool Create() override;

    std::span<const CDbFieldSpec> GetLayout() const { return m_layout; }

protected:
    // `indexName` null: the table has no index (rows stay in the order they
    // were appended).
    CCatalogueTable(const char* fileName, std::span<const CDbFieldSpec> layout, const char* indexName,
                    std::initializer_list<std::uint16_t> keyFields);

    // The stored table's field descriptors. False when the file cannot be
    // opened, or when its fields are not leading fields of the layout. The
    // table is closed afterwards.
    bool ReadStoredLayout(std::vector<DbiFieldDesc>& stored);
    // True when the stored fields lack part of the layout or differ in size.
    bool NeedsRestructure(const std::vector<DbiFieldDesc>& stored) const;
    // Brings the stored table (closed) to the layout: stored fields kept,
    // sizes changed, missing fields added.
    bool RestructureToLayout(const std::vector<DbiFieldDesc>& stored);

    // Runs `steps` on a working copy of the table file (the table's file name
    // points at the copy meanwhile) and moves the copy into the file's place
    // when they succeed. False, and the file untouched, otherwise.
    bool ConvertOnCopy(const std::function<bool()>& steps);

    // The usual upgrade: when the stored layout needs it, restructure and then
    // `fixRows` (may be empty), both on a working copy. True and nothing
    // written when the table already has the layout.
    bool UpgradeLayout(const std::function<bool()>& fixRows = {});

    // Opens the table and hands every row, in key order, to `fix`, which reads
    // and puts fields of the current row and sets `changed` when the row is to
    // be written back. False at the first row `fix` refuses or that cannot be
    // written; the table is closed afterwards.
    bool ForEachRow(const std::function<bool(bool& changed)>& fix);

    // The same for a PATCH TYPE held as text (the report tables): a text that
    // is a number is an old code, converted as above and written back as the
    // new code's number; any other text is a patch type's name, kept, with
    // TINT TYPE -1 (not known).
    bool ConvertPatchTypeTextRows(int patchTypeField, int tintTypeField);

    // The upgrade of the tables whose newest field is TINT TYPE (their last):
    // from "1.00", "2.00" or "2.10", unless the stored table has it already,
    // the restructure and then `fixRows`, on a working copy.
    bool UpgradeAddingTintType(const std::string& version, const std::function<bool()>& fixRows);

    // Every row's old PATCH TYPE code (an integer field) becomes the current
    // code, and TINT TYPE the tint (ConvertOldPatchType). A code no older
    // layout wrote fails the pass.
    bool ConvertPatchTypeRows(int patchTypeField, int tintTypeField);

    // The detail hook of the tables whose elements are made afresh for each
    // read (a new ink, limit, limit set); writing needs the element.
    bool PrepareFreshDetail(CDbRecordArray& array, int index, int mode);

private:
    std::span<const CDbFieldSpec> m_layout;
    const char* m_indexName;
    std::vector<std::uint16_t> m_keyFields;
};

// True when `version` is one of the layouts before 2.52 that stored the tint
// inside the patch type code: "1.00", "2.00" and "2.10".
bool IsVersionBeforeTintType(const std::string& version);
