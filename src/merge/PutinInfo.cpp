/*
 * Turns a merge document's database and query into numbered positions that labels are drawn from.
 * TPutinInfo::Open connects, validates the query, runs it and builds a selection in which a record
 * takes as many positions as its count field says. A caller sets the data index to a position, and
 * the field readers translate it to a record and move the dataset there before reading. The postal
 * lookups go through small caches that are emptied whenever the data is opened or closed. At the
 * end, the sheet extension activates the data and the drawing context picks the position to draw.
 */
#include "merge/PutinInfo.h"

#include "foundation/Exceptions.h"
#include "foundation/Stream.h"
#include "foundation/UserPrompt.h"
#include "merge/Yubin7.h"
#include "merge/YubinDictionary.h"

#include <algorithm>

// ---- selection ----

void TPutinRecordSelection::Add(int32_t record, int64_t uses) {
    // m_entries and m_totals grow together, the second holding running sums: adding record 0
    // twice, record 1 zero times and record 2 three times gives the totals 2 and 5. Records
    // without uses get no entry.
    if (uses <= 0) return;
    const int64_t total = Count();
    // Saturate instead of overflowing: no run of labels comes near 2^63 positions.
    const int64_t next = uses > INT64_MAX - total ? INT64_MAX : total + uses;
    m_entries.emplace_back(record, next - total);
    m_totals.push_back(next);
}

void TPutinRecordSelection::Clear() {
    m_entries.clear();
    m_totals.clear();
}

int32_t TPutinRecordSelection::Item(int64_t index) const {
    if (index < 0 || index >= Count()) throw EListError();
    // The first total greater than the index marks the entry. With totals 2 and 5, positions 0 and
    // 1 fall in the first entry and 2 to 4 in the second.
    const auto it = std::upper_bound(m_totals.begin(), m_totals.end(), index);
    return m_entries[static_cast<size_t>(it - m_totals.begin())].first;
}

// ---- postal cache ----

QString TYubinCache::Lookup(const QString& key1, const QString& key2,
                            const std::function<QString(const QString&, const QString&)>& compute) {
    for (auto it = m_slots.begin(); it != m_slots.end(); ++it) {
        if (it->Key1 == key1 && it->Key2 == key2) {
            // Slots are kept with the most recently used in front; the rotation moves the hit
            // there and shifts those before it back by one.
            std::rotate(m_slots.begin(), it, it + 1);
            return m_slots.front().Value;
        }
    }
    // The value is computed before any slot changes, so an exception from compute leaves the cache
    // as it was. Empty results are cached as well.
    TYubinSlot slot{key1, key2, compute(key1, key2)};
    // The last slot is the one unused for longest, so it makes room when the cache is full.
    if (m_slots.size() >= size_t{kCapacity}) m_slots.pop_back();
    m_slots.insert(m_slots.begin(), std::move(slot));
    return m_slots.front().Value;
}

// ---- merge information ----

namespace {

// When set, takes precedence over the installed dictionary; it is not owned here.
TYubinDictionary* g_dictionary = nullptr;

TYubinDictionary* postalDictionary() {
    if (g_dictionary) return g_dictionary;
    static std::unique_ptr<TYubinDictionary> installed;
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a failed load is not repeated on every lookup.
        tried = true;
        try {
            installed = std::make_unique<TYubinDictionary>();
        } catch (const std::exception&) {
            // No dictionary: the lookups give empty results.
        }
    }
    return installed.get();
}

// These values are written to documents: the first word tells which query class to create, the
// second which optional strings follow the query. Both must keep their numbers.
enum : uint16_t { kSqlEasy = 0, kSqlDirect = 1 };
enum : uint16_t { kHasCountField = 0x1, kHasLinkField = 0x2 };

}  // namespace

TYubinDictionary* TPutinInfo::SetPostalDictionary(TYubinDictionary* dictionary) {
    return std::exchange(g_dictionary, dictionary);
}

TPutinInfo::~TPutinInfo() {
    try {
        Close();
    } catch (...) {
        // Destructors never raise; closing an engine connection has nothing left to report.
    }
}

std::unique_ptr<TPutinInfo> TPutinInfo::Clone() const {
    // Copies settings, not open data: the clone has no dataset or selection until its own Open.
    auto copy = std::make_unique<TPutinInfo>();
    if (database) copy->database = database->Clone();
    if (sql) copy->sql = sql->Clone();
    copy->countField = countField;
    copy->linkField = linkField;
    return copy;
}

void TPutinInfo::SaveToStream(BinaryWriter& w) const {
    // Checked before the first write, so an incomplete setting leaves nothing half-written in the
    // stream.
    if (!database || !sql) throw EPutinInfoException(QStringLiteral("TPutinInfo.SaveToStream"));
    w.WriteWord(dynamic_cast<const TDirectSQL*>(sql.get()) ? kSqlDirect : kSqlEasy);
    // A count field alone gives 1, a link field alone 2, both 3. LoadFromStream reads the strings
    // in the same order, count before link.
    w.WriteWord((countField.isEmpty() ? 0 : kHasCountField) | (linkField.isEmpty() ? 0 : kHasLinkField));
    database->SaveToStream(w);
    sql->SaveToStream(w);
    if (!countField.isEmpty()) w.WriteString(countField);
    if (!linkField.isEmpty()) w.WriteString(linkField);
}

void TPutinInfo::LoadFromStream(BinaryReader& r) {
    const uint16_t kind = r.ReadWord();
    const uint16_t flags = r.ReadWord();
    std::unique_ptr<TSQLSetting> s;
    if (kind == kSqlEasy) s = std::make_unique<TEasySQL>();
    else if (kind == kSqlDirect) s = std::make_unique<TDirectSQL>();
    else throw EDataFileException();
    auto db = ClassLoadFromStream(r);
    s->LoadFromStream(r);
    QString count = (flags & kHasCountField) ? r.ReadString() : QString();
    QString link = (flags & kHasLinkField) ? r.ReadString() : QString();
    // Replace the settings only once the whole record has been read.
    Close();
    database = std::move(db);
    sql = std::move(s);
    countField = std::move(count);
    linkField = std::move(link);
}

void TPutinInfo::Open(QString& message) {
    // Failures to connect, validate or read come back in message with the database closed;
    // exceptions are left for missing settings or an inconsistent state. The data index stays -1
    // until everything has succeeded.
    message.clear();
    m_dataIndex = -1;
    if (!database || !sql) throw EPutinInfoException(QStringLiteral("TPutinInfo.Open"));
    if (database->GetActive()) {
        // Opened before: the records are read again (the data may have changed).
        if (!m_dataset) throw EPutinInfoException(QStringLiteral("Programing Error"));
        m_dataset.reset();
        m_selection.reset();
    } else {
        try {
            database->SetActive(true);
        } catch (const Exception& e) {
            message = e.Message();
            return;
        }
    }
    QString invalid;
    try {
        sql->Validate(*database, false, invalid);
    } catch (const Exception& e) {
        invalid = e.Message();
    }
    if (!invalid.isEmpty()) {
        // The query settings' own messages already end with the request; it is asked once.
        const QString again = QStringLiteral(u"\r再設定してください");
        message = invalid.endsWith(again) ? invalid : invalid + again;
        // An active database must have a dataset, or the next Open would stop at the check above;
        // that is why each failure path closes the connection.
        database->SetActive(false);
        return;
    }
    try {
        m_dataset = sql->OpenDataset(*database, false);
        if (!m_dataset) throw EPutinInfoException(QStringLiteral("Programing Error"));
        TBusyScope busy;
        auto selection = std::make_unique<TPutinRecordSelection>();
        const int countIndex = countField.isEmpty() ? -1 : m_dataset->FindField(countField);
        m_dataset->First();
        for (int32_t n = 0; !m_dataset->Eof(); ++n) {
            // Without a count field each record is used once. If the field is missing from the
            // result or its value is not a number, the record gets 0 uses and drops out, as does a
            // negative count.
            int64_t uses = 1;
            if (!countField.isEmpty()) {
                bool ok = false;
                uses = countIndex < 0 ? 0 : m_dataset->Value(countIndex).toLongLong(&ok);
                if (!ok) uses = 0;
            }
            // Link keys are matched against a label database that this program does not keep,
            // so with a link field every record passes as it is.
            selection->Add(n, uses);
            m_dataset->Next();
            // Leaves before the increment could overflow the record number.
            if (n == INT32_MAX) break;
        }
        // Returns to record 0 so that the m_cursor set below agrees with the dataset's real
        // position.
        m_dataset->First();
        m_selection = std::move(selection);
    } catch (const Exception& e) {
        message = e.Message();
        m_dataset.reset();
        m_selection.reset();
        database->SetActive(false);
        return;
    }
    m_cursor = 0;
    m_dataIndex = RecordCount() >= 1 ? 0 : -1;
    m_zip7Cache.Clear();
    m_customerCodeCache.Clear();
}

void TPutinInfo::Close() {
    m_dataIndex = -1;
    if (!database || !database->GetActive()) return;
    // The dataset was opened on this connection, so it is released before the connection closes.
    m_dataset.reset();
    m_selection.reset();
    m_printSelection.reset();
    m_zip7Cache.Clear();
    m_customerCodeCache.Clear();
    database->SetActive(false);
}

const TPutinRecordSelection* TPutinInfo::activeSelection() const {
    // While printing, a print selection replaces the normal one if it exists, so the count and the
    // meaning of an index can change with the printing flag.
    if (printing && m_printSelection) return m_printSelection.get();
    return m_selection.get();
}

int64_t TPutinInfo::RecordCount() const {
    const auto* s = activeSelection();
    return s ? s->Count() : 0;
}

void TPutinInfo::SetDataIndex(int64_t index) {
    const int64_t count = RecordCount();
    // With 3 positions, 0 to 2 are accepted. Index 0 is also allowed when there are none;
    // CurrentRecord then answers -1.
    if (!((index >= 0 && index < count) || (index == 0 && count == 0)))
        throw EPutinInfoException(QStringLiteral("SetDataIndex"));
    m_dataIndex = index;
}

int32_t TPutinInfo::CurrentRecord() const {
    const auto* s = activeSelection();
    // The index is checked again because the active selection may have changed since it was set.
    if (!m_dataset || !s || m_dataIndex < 0 || m_dataIndex >= s->Count()) return -1;
    return s->Item(m_dataIndex);
}

bool TPutinInfo::moveToCurrent() {
    const int32_t record = CurrentRecord();
    if (record < 0) return false;
    // The dataset moves relative to where it stands: from record 4 to record 7 is a move of 3. The
    // 64-bit subtraction cannot overflow.
    const int64_t distance = int64_t(record) - m_cursor;
    if (distance == 0) return true;
    const int moved = m_dataset->MoveBy(static_cast<int>(distance));
    if (moved == distance) {
        m_cursor = record;
        return true;
    }
    // A move that fell short is undone, so m_cursor still tells the true position.
    m_dataset->MoveBy(-moved);
    return false;
}

int TPutinInfo::fieldOfCurrent(const QString& field) {
    // Reading a field moves the dataset as a side effect. The result is -1 both without a current
    // record and for an unknown field.
    if (!moveToCurrent()) return -1;
    return m_dataset->FindField(field);
}

bool TPutinInfo::GetFieldText(const QString& field, QStringList& lines) {
    // lines holds at least one string on every return, even a false one, so callers may read the
    // first line unchecked.
    lines = QStringList{QString()};
    const int index = fieldOfCurrent(field);
    if (index < 0) return false;
    if (FieldCategory(m_dataset->Field(index).Type) == fcMemo) lines = m_dataset->MemoLines(index);
    else lines = QStringList{m_dataset->DisplayText(index)};
    if (lines.isEmpty()) lines = QStringList{QString()};
    return true;
}

QByteArray TPutinInfo::GetFieldBlob(const QString& field) {
    const int index = fieldOfCurrent(field);
    return index < 0 ? QByteArray() : m_dataset->Blob(index);
}

QString TPutinInfo::GetLinkValue() {
    if (linkField.isEmpty()) throw EPutinInfoException(QStringLiteral("GetLinkValue"));
    QStringList lines;
    // The result can be ignored: on failure lines holds one empty string, and the link value is
    // empty.
    GetFieldText(linkField, lines);
    return lines.join(QLatin1Char('\n'));
}

QString TPutinInfo::LookupZip7(const QString& address, const QString& code) {
    // Without a dictionary the result is empty, and it stays cached until the data is opened or
    // closed.
    return m_zip7Cache.Lookup(address, code, [](const QString& a, const QString& c) {
        TYubinDictionary* dict = postalDictionary();
        return dict ? TYubin7(*dict).FindZip7(a, c) : QString();
    });
}

QString TPutinInfo::LookupCustomerCode(const QString& address, const QString& code) {
    // Needs a cache of its own, since the same address and code give a different value here than
    // in LookupZip7.
    return m_customerCodeCache.Lookup(address, code, [](const QString& a, const QString& c) {
        TYubinDictionary* dict = postalDictionary();
        return dict ? TYubin7(*dict).CustomerBarcodeData(a, c) : QString();
    });
}

// ---- extensions ----

TSheetPutinExt::TSheetPutinExt(const TSheetPutinExt& other)
    : TExtensionImpl(other), linkMode(other.linkMode), m_info(other.m_info ? other.m_info->Clone() : nullptr) {}

int64_t TSheetPutinExt::RecordCount() const { return m_info ? m_info->RecordCount() : kNoMergeRecordCount; }

void TSheetPutinExt::SetActive(bool active) {
    if (!m_info) return;
    try {
        if (active) {
            TBusyScope busy;
            QString message;
            // On data that is already open this reads the records again. The message is dropped;
            // the catch below covers what Open throws.
            m_info->Open(message);
        } else {
            m_info->Close();
        }
    } catch (const std::exception&) {
        // Activation happens when a window changes; the data stays closed and merge objects
        // show their placeholders. The merge dialogs open the data themselves and report.
    }
}

TPutinInfo* TPutinContext::InfoForRecord(const TDrawingContext& context) {
    const auto* ext = context.FindExtension<TPutinContext>();
    if (!ext || !ext->info) return nullptr;
    TPutinInfo* info = ext->info;
    // An out-of-range number gives nullptr here, before SetDataIndex could throw.
    if (context.RecordNumber < 0 || context.RecordNumber >= info->RecordCount()) return nullptr;
    // Moves the index of the shared info, so the returned object reads this record only until the
    // next call for another one.
    info->SetDataIndex(context.RecordNumber);
    return info;
}
