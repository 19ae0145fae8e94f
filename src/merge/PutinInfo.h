#pragma once

// The merge information of a sheet: its database, its query, the count and link fields, and while
// the sheet is active the open records and the selection of records that labels show.

#include "document/objects/DrawingContext.h"
#include "document/sheet/CardObject.h"
#include "document/sheet/SheetObject.h"
#include "merge/PutinDB.h"
#include "merge/SQLSetting.h"
#include "merge/StrFilter.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TYubinDictionary;

// The records a run of labels shows: each entry is a record number and how many consecutive
// positions it occupies. Positions are found through the running totals, so a record used two
// thousand million times costs one entry; totals are 64-bit.
class TPutinRecordSelection {
public:
    // uses ≤ 0 adds nothing.
    void Add(int32_t record, int64_t uses);
    void Clear();
    // Number of positions (the sum of the uses).
    int64_t Count() const { return m_totals.empty() ? 0 : m_totals.back(); }
    int EntryCount() const { return static_cast<int>(m_entries.size()); }
    const std::pair<int32_t, int64_t>& Entry(int i) const { return m_entries[static_cast<size_t>(i)]; }
    // The record number at position index (0 ≤ index < Count(), else EListError).
    int32_t Item(int64_t index) const;

private:
    std::vector<std::pair<int32_t, int64_t>> m_entries;  // (record, uses)
    std::vector<int64_t> m_totals;                       // uses of entries 0..i
};

// The most recently used postal lookups, at most kCapacity, the most recent first.
class TYubinCache {
public:
    static constexpr int kCapacity = 100;
    struct TYubinSlot {
        QString Key1, Key2, Value;
    };
    // The value for the two keys: from a slot when one has both keys exactly (the slot moves to
    // the front), else compute(key1, key2), kept in a slot at the front (the least recently used
    // slot is dropped when all are taken).
    QString Lookup(const QString& key1, const QString& key2, const std::function<QString(const QString&, const QString&)>& compute);
    void Clear() { m_slots.clear(); }
    int Count() const { return static_cast<int>(m_slots.size()); }
    const TYubinSlot& Slot(int i) const { return m_slots[static_cast<size_t>(i)]; }

private:
    std::vector<TYubinSlot> m_slots;
};

class TPutinInfo : public IStrFilterInfo {
public:
    TPutinInfo() = default;
    ~TPutinInfo() override;
    TPutinInfo(const TPutinInfo&) = delete;
    TPutinInfo& operator=(const TPutinInfo&) = delete;

    std::unique_ptr<TPutinDatabase> database;
    std::unique_ptr<TSQLSetting> sql;
    QString countField;  // when set: how many times each record is used (≤ 0: not at all)
    QString linkField;   // the field whose value is a record's link key
    bool printing = false;  // true while a print page is recorded

    // A copy of the settings (database, query, fields), closed.
    std::unique_ptr<TPutinInfo> Clone() const;

    // SQL kind Word (0 TEasySQL, 1 TDirectSQL), flags Word (bit 0 count field, bit 1 link
    // field), the database descriptor, the query setting, the count and link field names.
    // Saving without database or query raises "TPutinInfo.SaveToStream".
    void SaveToStream(BinaryWriter& w) const;
    void LoadFromStream(BinaryReader& r);

    // Opens the database and the records and builds the selection. Database and query problems
    // are returned as the message (empty when it opened), never raised; the data then stays
    // closed. No database: "TPutinInfo.Open".
    void Open(QString& message);
    void Close();
    bool IsOpen() const { return m_dataset != nullptr; }

    // Positions of the print selection while printing with one, else of the full selection.
    int64_t RecordCount() const;
    // 0 ≤ index < RecordCount() (or 0 with no records), else "SetDataIndex".
    void SetDataIndex(int64_t index);
    int64_t DataIndex() const { return m_dataIndex; }
    // The record number the current position shows, or -1.
    int32_t CurrentRecord() const;

    // The text of a field of the current record: a memo as its lines, any other field as one
    // line of its display text. False (and one empty line) without a current record, when the
    // field does not exist, or when the record cannot be reached.
    bool GetFieldText(const QString& field, QStringList& lines);
    // The bytes of a binary field of the current record; empty when there are none.
    QByteArray GetFieldBlob(const QString& field);
    // The link field's text of the current record; without a link field "GetLinkValue".
    QString GetLinkValue();

    const TPutinRecordSelection* Selection() const { return m_selection.get(); }
    const TPutinRecordSelection* PrintSelection() const { return m_printSelection.get(); }
    void SetPrintSelection(std::unique_ptr<TPutinRecordSelection> selection) { m_printSelection = std::move(selection); }

    // IStrFilterInfo: fields of the current record and the cached postal lookups.
    bool GetFieldLines(const QString& name, QStringList& lines) override { return GetFieldText(name, lines); }
    QString LookupZip7(const QString& address, const QString& code) override;
    QString LookupCustomerCode(const QString& address, const QString& code) override;
    const TYubinCache& Zip7Cache() const { return m_zip7Cache; }
    const TYubinCache& CustomerCodeCache() const { return m_customerCodeCache; }

    // The dictionary the postal lookups use (not owned); nullptr: the installed dictionary,
    // opened on first use. Returns the previous one.
    static TYubinDictionary* SetPostalDictionary(TYubinDictionary* dictionary);

private:
    const TPutinRecordSelection* activeSelection() const;
    // Moves the cursor to the current record; false when it cannot be reached.
    bool moveToCurrent();
    int fieldOfCurrent(const QString& field);

    std::unique_ptr<IDataSet> m_dataset;
    int64_t m_dataIndex = -1;
    int32_t m_cursor = 0;
    std::unique_ptr<TPutinRecordSelection> m_selection;
    std::unique_ptr<TPutinRecordSelection> m_printSelection;
    TYubinCache m_zip7Cache;
    TYubinCache m_customerCodeCache;
};

// The merge extension of a sheet.
class TSheetPutinExt : public TExtensionImpl<TSheetPutinExt, TSheetExtension> {
public:
    static constexpr int64_t kNoMergeRecordCount = 2000000000;

    TSheetPutinExt() = default;
    TSheetPutinExt(const TSheetPutinExt& other);

    TPutinInfo* Info() const { return m_info.get(); }
    // Takes ownership; the old information is freed.
    void SetInfo(std::unique_ptr<TPutinInfo> info) { m_info = std::move(info); }
    // The information's record count, or kNoMergeRecordCount without merge information.
    int64_t RecordCount() const;
    // Active: opens the data (what went wrong is dropped: merge objects show their placeholders);
    // inactive: closes it. Never raises.
    void SetActive(bool active);
    // The link bookkeeping after a print job; there is no label database, so nothing to do.
    void AfterPrint() {}

    bool linkMode = false;  // sheet flag 0x100

private:
    std::unique_ptr<TPutinInfo> m_info;
};

class TCardPutinExt : public TExtensionImpl<TCardPutinExt, TCardExtension> {
public:
    QString linkTag;
};

// Carried by every drawing context of a merge sheet; the information is not owned.
class TPutinContext : public TExtensionImpl<TPutinContext, TContextExtension> {
public:
    explicit TPutinContext(TPutinInfo* info = nullptr) : info(info) {}
    TPutinInfo* info;

    // The merge information of a context, positioned on the context's record number (which
    // printing sets per label); nullptr when the context has none or the position is outside
    // the selection.
    static TPutinInfo* InfoForRecord(const TDrawingContext& context);
};
