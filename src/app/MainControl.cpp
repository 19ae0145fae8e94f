/*
 * Keeps the list of open sheets, one of them current, and carries out opening, saving and closing
 * on it. Names from dialogs, drops and command lines all end in OpenFile, which hands each loaded
 * sheet to AddSheet; that sorts the list by title and makes the sheet current. The window is
 * reached only through the view interface, which is told what to show and when to update its
 * commands. Whatever discards sheets first runs ConfirmCloseAll, and the view is moved off a sheet
 * before that sheet is freed.
 */
#include "app/MainControl.h"

#include "document/sheet/SheetObject.h"
#include "foundation/FileUtils.h"
#include "foundation/Stream.h"
#include "foundation/UserPrompt.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace {

const QString kExt = QStringLiteral("VMD");

// The identity of a file: its canonical path when it exists (links and "." resolved), else
// its clean absolute path. Compared case-sensitively (Linux file names).
QString FileIdentity(const QString& fileName) {
    // An empty name has an empty identity, which FindOpenFile treats as matching nothing.
    if (fileName.isEmpty()) return {};
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool IsLinkName(const QString& fileName) { return QFileInfo(fileName).isSymLink(); }

}  // namespace

// ---- drops and the command line

TDropClass ClassifyDrop(const QString& fileName, bool onCardEditor) {
    QString name = fileName;
    // Outside the card editor the name goes to the document test as given: no link is resolved and
    // no folder accepted for its contents.
    if (!onCardEditor) {
        return {TSheetObject::IsDocumentFile(name) ? TDropKind::Document : TDropKind::NotHere, name};
    }
    if (IsLinkName(name)) {
        try {
            name = ResolveShortcut(name);
        } catch (const std::exception&) {
            return {TDropKind::BrokenLink, fileName};
        }
    }
    const QFileInfo info(name);
    // Existence comes first because QFileInfo gives size 0 for a missing file, which would
    // otherwise be reported as Empty.
    if (!info.exists()) return {TDropKind::Missing, name};
    if (info.isDir()) return {TDropKind::Folder, name};
    // Tested before the size, so a zero-length file that passes as a document is still Document,
    // not Empty.
    if (TSheetObject::IsDocumentFile(name)) return {TDropKind::Document, name};
    if (info.size() == 0) return {TDropKind::Empty, name};
    return {TDropKind::Foreign, name};
}

// The block is a flag, the byte count of the names, then each name ended by a zero byte and one
// more zero to close the list. Files "a" and "bc" give 6 name bytes; no files give the single
// closing zero. A name must not be empty, as it would read as the end of the list.
QByteArray EncodeCommandLine(const QStringList& files, bool started) {
    QByteArray names;
    for (const QString& f : files) {
        names += f.toUtf8();
        names += '\0';
    }
    names += '\0';
    QByteArray block;
    BinaryWriter w(&block);
    w.WriteInteger(started ? 1 : 0);
    w.WriteInteger(static_cast<int32_t>(names.size()));
    w.WriteBytes(names);
    return block;
}

// The reverse of EncodeCommandLine. The outputs are assigned only after the whole block has
// passed, so on false the caller's values are unchanged.
bool DecodeCommandLine(const QByteArray& block, QStringList& files, bool& started) {
    if (block.size() < 8 || block.size() > kMaxCommandLineBytes) return false;
    try {
        BinaryReader r(block);
        const int32_t flag = r.ReadInteger();
        const int32_t n = r.ReadInteger();
        // The 8 bytes are the two integers; the count must cover exactly what follows them, and at
        // least the closing zero.
        if (n < 1 || n != block.size() - 8) return false;
        const QByteArray names = r.ReadBytes(n);
        // With a zero as last byte, indexOf below finds an end for every start, so it cannot
        // answer -1.
        if (!names.endsWith('\0')) return false;
        QStringList out;
        qsizetype start = 0;
        while (start < names.size()) {
            const qsizetype end = names.indexOf('\0', start);
            if (end == start) break;  // the closing empty string
            out << QString::fromUtf8(names.mid(start, end - start));
            start = end + 1;
        }
        // For "a" and "bc" start moves 0, 2, 5 and stops at the closing zero, 5 = 6 - 1. A list
        // with only "a" and its own zero leaves start at 2 where 1 is needed, and is refused.
        if (start != names.size() - 1) return false;  // bytes after the closing empty string
        files = out;
        started = flag != 0;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Arguments beginning with "--" are dropped until a bare "--"; after it everything is a file. So
// "--x", "a", "--", "--b" gives "a" and "--b". The first argument is not skipped, so the program
// name must not be in the list.
QStringList FileArguments(const QStringList& arguments) {
    QStringList files;
    bool options = true;
    for (const QString& a : arguments) {
        if (options && a == QStringLiteral("--")) {
            options = false;
            continue;
        }
        if (options && a.startsWith(QStringLiteral("--"))) continue;
        files << a;
    }
    return files;
}

QString MousePositionText(int mode, int x, int y) {
    // Takes hundredths of a millimetre: 123456 becomes 1,234.56 and -5 becomes -0.05. The sign is
    // added separately because -5 / 100 is 0 and would lose it; widening before the negation keeps
    // the smallest int in range.
    const auto mm = [](int v) {
        // two decimals with thousands separators, decimal point "." whatever the locale
        const qint64 a = v < 0 ? -qint64(v) : qint64(v);
        QString whole = QString::number(a / 100);
        // Commas go in from the right, so an insertion does not shift the places still to come:
        // 1234567 becomes 1234,567, then 1,234,567.
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
        return (v < 0 ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') +
               QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
    };
    switch (mode) {
    case 1: return mm(x) + QStringLiteral(" mm");
    case 2: return mm(y) + QStringLiteral(" mm");
    case 3: return mm(x) + QStringLiteral(", ") + mm(y) + QStringLiteral(" mm");
    default: return {};
    }
}

// ---- the control

TSheetSlot::TSheetSlot() = default;
// Defined here, where the sheet type is complete, as the owning pointer needs for deleting it.
TSheetSlot::~TSheetSlot() = default;
// Without a replacement no sheet is made, and NewDocument then leaves the open ones as they are.
std::unique_ptr<TSheetObject> TOpenSheetList::NewSheet() { return nullptr; }

TMainControl::TMainControl(IMainControlView& view) : m_view(view) {
    SetOpenSheets(std::make_unique<TOpenSheetList>());
    SetAppMessage(std::make_unique<TAppMessage>());
    SetWindowProcedure(std::make_unique<TWindowProcedure>());
    SetSystemState(std::make_unique<TSystemState>());
}

// Sheets go first, without a call to the view, while the extensions are still attached; then each
// extension loses its owner pointer before the members are destroyed.
TMainControl::~TMainControl() {
    m_current = nullptr;
    m_slots.clear();
    for (TMainExtension* e : std::initializer_list<TMainExtension*>{m_openSheets.get(), m_appMessage.get(), m_windowProcedure.get(), m_systemState.get()})
        if (e) e->SetOwner(nullptr);
}

template <class T>
static void Replace(std::unique_ptr<T>& slot, std::unique_ptr<T> e, TMainControl* owner) {
    // The old extension is detached before the assignment destroys it, so it does not hold the
    // owner during its destruction.
    if (slot) slot->SetOwner(nullptr);
    slot = std::move(e);
    if (slot) slot->SetOwner(owner);
}

void TMainControl::SetOpenSheets(std::unique_ptr<TOpenSheetList> e) { Replace(m_openSheets, std::move(e), this); }
void TMainControl::SetAppMessage(std::unique_ptr<TAppMessage> e) { Replace(m_appMessage, std::move(e), this); }
void TMainControl::SetWindowProcedure(std::unique_ptr<TWindowProcedure> e) { Replace(m_windowProcedure, std::move(e), this); }
void TMainControl::SetSystemState(std::unique_ptr<TSystemState> e) { Replace(m_systemState, std::move(e), this); }

// Slots always hold a sheet, since AddSheet refuses null, so asking for null answers null;
// SetCurrentSheet relies on this when nothing is current.
TSheetSlot* TMainControl::slotOf(const TSheetObject* sheet) const {
    for (const auto& s : m_slots)
        if (s->sheet.get() == sheet) return s.get();
    return nullptr;
}

void TMainControl::sortSlots() {
    // Only the owning pointers move, so sheet and slot addresses held elsewhere stay valid. Equal
    // titles keep their order.
    std::stable_sort(m_slots.begin(), m_slots.end(), [](const auto& a, const auto& b) {
        return QString::compare(a->sheet->GetTitle(), b->sheet->GetTitle(), Qt::CaseInsensitive) < 0;
    });
}

TSheetObject* TMainControl::AddSheet(std::unique_ptr<TSheetObject> sheet) {
    if (!sheet) return nullptr;
    auto slot = std::make_unique<TSheetSlot>();
    slot->sheet = std::move(sheet);
    TSheetObject* s = slot->sheet.get();
    m_slots.push_back(std::move(slot));
    // Sorted before the sheet becomes current, so the view finds the list in order when it is
    // called.
    sortSlots();
    SetCurrentSheet(s);
    return s;
}

void TMainControl::SetCurrentSheet(TSheetObject* sheet) {
    TSheetSlot* next = nullptr;
    if (sheet) {
        next = slotOf(sheet);
        // Thrown before anything has changed, so the former sheet stays current.
        if (!next) throw std::logic_error("TMainControl.SetCurrentSheet");
    }
    // Null is not cut short: the view is told to show nothing even when nothing was current.
    if (m_current == sheet && sheet) return;
    if (TSheetSlot* old = slotOf(m_current)) {
        old->inCardEditor = m_inCardEditor;
        // Must be asked before ShowSheet, while the view still shows the old sheet; the slot
        // brings this card back on return.
        old->cardIndex = m_view.EditedCardIndex();
        old->sheet->SetActive(false);
    }
    m_current = sheet;
    if (next) {
        next->sheet->SetActive(true);
        const int cards = next->sheet->FrontCards().Count();
        // Cards may have gone since the index was stored: 4 with 3 cards left becomes 0. A sheet
        // with no cards also gets 0.
        if (next->cardIndex < 0 || next->cardIndex >= cards) next->cardIndex = 0;
        m_inCardEditor = next->inCardEditor;
        m_view.ShowSheet(sheet, m_inCardEditor, next->cardIndex);
    } else {
        m_inCardEditor = false;
        m_view.ShowSheet(nullptr, false, 0);
    }
    m_view.UpdateCommands();
}

TSheetObject* TMainControl::FindOpenFile(const QString& fileName) const {
    const QString id = FileIdentity(fileName);
    if (id.isEmpty()) return nullptr;
    for (const auto& s : m_slots)
        if (!s->sheet->FileName.isEmpty() && FileIdentity(s->sheet->FileName) == id) return s->sheet.get();
    return nullptr;
}

// 0 is no sheet, 1 the card editor, 2 the sheet view; SetEditorState accepts only 1 and 2.
int TMainControl::GetEditorState() const {
    if (!m_current) return 0;
    return m_inCardEditor ? 1 : 2;
}

void TMainControl::SetEditorState(int state) {
    if (state < 1 || state > 2 || !m_current) throw std::logic_error("TMainControl.SetEditorState");
    const bool card = state == 1;
    if (card != m_inCardEditor) {
        m_inCardEditor = card;
        // The slot is kept in step, so the sheet comes back in the same view.
        slotOf(m_current)->inCardEditor = card;
        m_view.ShowSheet(m_current, card, m_view.EditedCardIndex());
    }
    m_view.UpdateCommands();
}

bool TMainControl::OpenFile(const QString& fileName) {
    QString name = fileName;
    if (IsLinkName(name)) {
        try {
            name = ResolveShortcut(name);
        } catch (const std::exception&) {
            // the name is used unchanged
        }
    }
    const QFileInfo info(name);
    if (info.isDir()) {
        bool any = false;
        const QStringList entries = QDir(name).entryList({QStringLiteral("*.") + kExt, QStringLiteral("*.") + kExt.toLower()},
                                                         QDir::Files, QDir::Name);
        // OpenFile stands left of the "or" so that it runs for every entry even after one
        // succeeded. The answer is true when at least one opened, and the last opened is current.
        for (const QString& e : entries) any = OpenFile(QDir(name).filePath(e)) || any;
        return any;
    }
    if (FindOpenFile(name)) {
        UserPrompt().Error(name + QStringLiteral(u" は既にオープンされています"));
        return false;
    }
    std::unique_ptr<TSheetObject> sheet = TSheetObject::LoadFromFile(name);  // failures shown by the loader
    if (!sheet) return false;
    AddSheet(std::move(sheet));
    return true;
}

bool TMainControl::SaveSheet(TSheetObject& sheet) {
    if (sheet.FileName.isEmpty()) {
        // Made current first, so the window shows the sheet whose name is being asked for.
        SetCurrentSheet(&sheet);
        return SaveAsDialog(sheet);
    }
    const bool ok = sheet.Save();
    m_view.UpdateCommands();
    return ok;
}

bool TMainControl::SaveAsDialog(TSheetObject& sheet) {
    const QString name = m_view.AskSaveFileName(DocumentFolder, sheet.FileName);
    if (name.isEmpty()) return false;
    return SaveSheetAs(sheet, name);
}

bool TMainControl::SaveSheetAs(TSheetObject& sheet, const QString& fileName) {
    QString name = fileName;
    // Completed before the checks, so they test the name really written: "card" becomes
    // "card.VMD", while "card.txt" stays.
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".") + kExt;
    // Saving onto the sheet's own file, even through another path to it, skips both the open-file
    // check and the overwrite question.
    const bool same = !sheet.FileName.isEmpty() && FileIdentity(sheet.FileName) == FileIdentity(name);
    if (!same) {
        TSheetObject* other = FindOpenFile(name);
        if (other && other != &sheet) {
            UserPrompt().Error(name + QStringLiteral(u"はオープン中のファイルです\n別のファイルの書き込みはできません"));
            return false;
        }
        if (QFileInfo::exists(name) &&
            UserPrompt().YesNo(QStringLiteral(u"既存のファイルに上書きして良いのですね？"), TPromptAnswer::No) != TPromptAnswer::Yes)
            return false;
    }
    const bool ok = sheet.SaveAs(name);
    sortSlots();
    m_view.UpdateCommands();
    return ok;
}

// True means the caller may discard the sheets; nothing is freed here. A cancel stops the caller,
// but sheets already saved stay saved.
bool TMainControl::ConfirmCloseAll() {
    // Collected beforehand because saving re-sorts the slots, which would upset a walk over them.
    std::vector<TSheetObject*> modified;
    for (const auto& s : m_slots)
        if (s->sheet->IsModified()) modified.push_back(s->sheet.get());
    bool saveAll = false;
    for (size_t i = 0; i < modified.size(); ++i) {
        TSheetObject* sheet = modified[i];
        if (m_current != sheet) SetCurrentSheet(sheet);
        // The "all" answers are offered while at least two sheets remain: with three modified, the
        // first two questions have them and the last does not.
        const size_t remaining = modified.size() - i;
        bool asking = !saveAll;
        for (;;) {
            if (!asking) {
                // Cancelling the file name dialog also counts as a failed save and leads back to
                // the question.
                if (SaveSheet(*sheet)) break;
                asking = true;  // a failed save asks again
            }
            const QString question = sheet->GetTitle() + QStringLiteral(u"のデータが変更されています\n保存しますか");
            const TPromptAnswer a = remaining >= 2
                ? UserPrompt().YesAllNoAllCancel(question, TPromptAnswer::Cancel)
                : UserPrompt().YesNoCancel(question, TPromptAnswer::Cancel);
            if (a == TPromptAnswer::Cancel) return false;
            if (a == TPromptAnswer::NoToAll) return true;
            if (a == TPromptAnswer::No) break;
            // Stays set after a failure: if the second of three fails and is answered No, the
            // third is still saved unasked.
            if (a == TPromptAnswer::YesToAll) saveAll = true;
            asking = false;  // Yes or Yes to all: save (and ask again when it fails)
        }
    }
    return true;
}

// Drops the other sheets without a question, modified or not, so ConfirmCloseAll must have run.
// The kept sheet becomes current first, so the view holds none that is freed.
void TMainControl::closeOthers(TSheetObject* keep) {
    if (m_current != keep) SetCurrentSheet(keep);
    std::erase_if(m_slots, [keep](const auto& s) { return s->sheet.get() != keep; });
    m_view.UpdateCommands();
}

void TMainControl::freeAll() {
    SetCurrentSheet(nullptr);  // the view lets go of the sheet before it is freed
    m_slots.clear();
    m_view.UpdateCommands();
}

void TMainControl::NewDocument() {
    if (!ConfirmCloseAll()) return;
    TSheetObject* added = AddSheet(m_openSheets->NewSheet());
    if (!added) return;
    closeOthers(added);
}

void TMainControl::OpenDocument() {
    // Asked before loading, so a cancelled dialog or failed load leaves the old sheets open; they
    // go only once a new one is current.
    if (!ConfirmCloseAll()) return;
    const QString name = m_view.AskOpenFileName(DocumentFolder);
    if (name.isEmpty()) return;
    if (!OpenFile(name)) return;
    closeOthers(m_current);
}

void TMainControl::OpenDocumentAdd() {
    const QString name = m_view.AskOpenFileName(DocumentFolder);
    if (!name.isEmpty() && OpenFile(name)) m_view.UpdateCommands();
}

bool TMainControl::Save() { return m_current && SaveSheet(*m_current); }
bool TMainControl::SaveAs() { return m_current && SaveAsDialog(*m_current); }

bool TMainControl::CloseAll() {
    if (!ConfirmCloseAll()) return false;
    freeAll();
    return true;
}

bool TMainControl::CloseQuery(const std::function<bool()>& clipboardCheck) {
    if (!ConfirmCloseAll()) return false;
    // Runs before the sheets are freed, so a refusal leaves them open. An empty function counts as
    // agreement.
    if (clipboardCheck && !clipboardCheck()) return false;
    freeAll();
    return true;
}

QString TMainControl::GetDocumentTitle() const {
    if (!m_current) return QStringLiteral(u"なし");
    if (m_current->FileName.isEmpty()) return QStringLiteral(u"無題");
    // Only the last suffix is cut: "a.b.VMD" shows as "a.b".
    return QFileInfo(m_current->FileName).completeBaseName();
}

void TMainControl::DropFiles(const QStringList& files, QPoint point, bool onCardEditor) {
    m_view.BringToFront();
    // Each file is handled by itself; one that fails is reported and the rest go on.
    for (const QString& f : files) {
        const TDropClass c = ClassifyDrop(f, onCardEditor);
        switch (c.kind) {
        case TDropKind::Document:
        case TDropKind::Folder: OpenFile(c.fileName); break;
        case TDropKind::Foreign: m_appMessage->DropForeignFile(c.fileName, point); break;
        case TDropKind::Missing: UserPrompt().Error(c.fileName + QStringLiteral(u"は存在しません")); break;
        case TDropKind::Empty: UserPrompt().Error(c.fileName + QStringLiteral(u"は空です")); break;
        case TDropKind::BrokenLink: UserPrompt().Error(QStringLiteral(u"ショートカットを解決できません")); break;
        case TDropKind::NotHere: UserPrompt().Error(QStringLiteral(u"ここではデータファイル以外のドロップはできません")); break;
        }
    }
    m_view.UpdateCommands();
}

// With files the answer is true even when none could be opened. StartDialog decides the answer
// only on a first start with no files and no open sheet.
bool TMainControl::ProcessCommandLine(const QStringList& files, bool started) {
    m_view.BringToFront();
    if (!files.isEmpty()) {
        for (const QString& f : files) OpenFile(f);
        m_view.UpdateCommands();
        return true;
    }
    if (started && m_slots.empty()) return m_windowProcedure->StartDialog();
    return true;
}
