/*
 * Moves card objects to and from the system clipboard and decides at exit whether the data may
 * outlive the program. Copying puts the selection in card order and hands it to the transfer
 * manager, whose send-data object then belongs to the clipboard. Pasting runs the other way: the
 * manager converts the clipboard data into a result, and PlacePasted positions it and gives its
 * objects to the card. The functions keep no state of their own; the shared parts are the Qt
 * clipboard and the transfer manager. InitializeClipboardTransfer has to run first, since it sets
 * the format names and registers the receiving flavours.
 */
#include "editor/ClipboardTransfer.h"

#include "document/objects/DrawCharacter.h"
#include "document/objects/DrawIllust.h"
#include "document/objects/DrawRectShape.h"
#include "document/sheet/CardObject.h"
#include "editor/PasteFormatDlg.h"
#include "foundation/UserPrompt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cmath>

#ifdef MB_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

// Null while no application object exists, so callers test the result before they use it.
QClipboard* Clipboard() { return qGuiApp ? QGuiApplication::clipboard() : nullptr; }

const QMimeData* ClipboardData() {
    QClipboard* clipboard = Clipboard();
    return clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

// Pulls a position back so that [pos, pos + size) ends inside [0, extent); negative becomes 0.
int32_t PullInside(int64_t pos, int64_t size, int64_t extent) {
    // The order of the two tests matters. With extent 100, position 90 and size 30 give 70; size
    // 120 gives -20 here, which the next test turns into 0, so an oversized item starts at the
    // edge.
    if (pos + size > extent) pos = extent - size;
    if (pos < 0) pos = 0;
    return static_cast<int32_t>(pos);
}

}  // namespace

void InitializeClipboardTransfer(const QString& productName) {
    // The names are set on the class, the flavours on the shared manager that the other functions
    // take as their default argument.
    TOleTransferManager::SetPrivateFormatNames(QStringLiteral("VDR-CF"), QStringLiteral("VDR-CD"), productName);
    OleTransferManager().RegisterProgramFlavors(&TDrawIllust::Class(), TDrawCharacter::Class());
}

bool CanPaste(const TOleTransferManager& manager) { return manager.CanAccept(ClipboardData()); }

TTransferResult Paste(IUserPrompt& prompt, const TOleTransferManager& manager) {
    const QMimeData* data = ClipboardData();
    if (!data) return {};
    return manager.GetDropObject(*data, prompt);
}

TTransferResult PasteSpecial(QWidget* parent, IUserPrompt& prompt, const TOleTransferManager& manager) {
    if (!CanPaste(manager)) return {};
    const QMimeData* data = ClipboardData();
    TPasteSpecialDlg dialog(manager.PasteSpecialCandidates(*data), parent);
    // Selected is tested as well as the dialog code, because it is dereferenced below.
    if (dialog.exec() != QDialog::Accepted || !dialog.Selected()) return {};
    // The clipboard may have changed while the dialog was open.
    data = ClipboardData();
    // The data pointer from before the dialog must not be used again. The chosen format is
    // converted from whatever the clipboard holds now.
    if (!data) return {};
    return manager.Convert(*data, *dialog.Selected(), prompt);
}

void SendToClipboard(const TDrawObjList& objects, const TCoordSystem& system, TOleTransferManager& manager) {
    QClipboard* clipboard = Clipboard();
    // Paste answers an empty result without a clipboard, but sending raises. CutSelection depends
    // on this: the exception keeps it from deleting objects that were never copied.
    if (!clipboard) throw ETransferException(QStringLiteral("TOleTransferManager.SendToClipboard"));
    // The clipboard owns the send-data object from here on.
    clipboard->setMimeData(manager.NewSendData(objects, system).release(), QClipboard::Clipboard);
}

bool ClipboardManagerAvailable() {
#ifdef MB_HAVE_XCB
    // Null when Qt runs on another platform plugin than X11, such as Wayland.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return false;
    xcb_connection_t* connection = x11->connection();
    static const char name[] = "CLIPBOARD_MANAGER";
    // The argument 1 asks only for an existing atom, so the query creates nothing on the server.
    // The length leaves out the terminating zero, which gives 17 characters. Replies are allocated
    // by xcb and released with free.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom) return false;
    const xcb_atom_t selection = atom->atom;
    free(atom);
    // No client has ever named the selection, so nothing can own it.
    if (selection == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner) return false;
    const bool present = owner->owner != XCB_NONE;
    free(owner);
    return present;
#else
    return false;
#endif
}

QString KeepClipboardQuestion(const QString& productName) {
    return QStringLiteral(u"ﾃﾞｰﾀがｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰされています。\r") + productName +
           QStringLiteral(u"を終了した後に、他のｱﾌﾟﾘｹｰｼｮﾝでこのﾃﾞｰﾀを利用しますか?");
}

bool ConfirmClipboardOnExit(IUserPrompt& prompt, bool managerAvailable, const TOleTransferManager& manager) {
    if (!managerAvailable) return true;
    QClipboard* clipboard = Clipboard();
    if (!clipboard) return true;
    for (const TSendDataObject* live : manager.LiveObjects()) {
        // Qt returns the very object passed to setMimeData while this program owns the clipboard,
        // so comparing addresses tells whether the content is still ours.
        if (clipboard->mimeData(QClipboard::Clipboard) != live) continue;
        // The clipboard may change hands while the question is open. The No branch therefore
        // compares again and clears only our own data, not what another program has put there
        // meanwhile.
        const TPromptAnswer answer = prompt.YesNoCancel(KeepClipboardQuestion(manager.ProductName()), TPromptAnswer::Yes);
        if (answer == TPromptAnswer::Cancel) return false;
        // Yes: Qt hands every format to the clipboard manager when the application ends.
        if (answer == TPromptAnswer::No && clipboard->mimeData(QClipboard::Clipboard) == live)
            clipboard->clear(QClipboard::Clipboard);
        // At most one object can be the clipboard's. Leaving here also keeps the loop from going
        // on after clear, which may have deleted live.
        break;
    }
    return true;
}

// ---- card entry points

void CopySelection(const TCardObject& card, const TDrawObjList& selection, const TCoordSystem& system) {
    if (selection.IsEmpty()) throw ECardEditorException(QStringLiteral("TCardEditor.SendToClipBoard"));
    // In card order, whatever order the selection was made in.
    TDrawObjList ordered;
    // Walking the card instead of the selection gives the order: on a card with A, B, C, the
    // selection C, A is copied as A, C.
    for (TDrawObject* object : card.Objects())
        if (selection.Contains(object)) ordered.Add(object);
    // Reached when the selection holds only objects that are not on this card.
    if (ordered.IsEmpty()) throw ECardEditorException(QStringLiteral("TCardEditor.SendToClipBoard"));
    SendToClipboard(ordered, system);
}

void CutSelection(TCardObject& card, const TDrawObjList& selection, const TCoordSystem& system) {
    // Copying comes first, so an exception from it leaves the card unchanged.
    CopySelection(card, selection, system);
    card.DeleteObjects(selection);
}

TDrawObjList PlacePasted(TCardObject& card, TTransferResult result, QPoint point, QSize visible) {
    if (result.IsEmpty()) return {};
    int32_t width = 0, height = 0;
    card.GetDrawingSize(width, height);
    TDrawObjList placed;
    if (result.IsObjectList) {
        TCoordRect r;
        // placed keeps plain pointers, collected before the owning list is moved to the card;
        // moving the list leaves the objects where they are.
        for (const auto& object : result.Objects) placed.Add(object.get());
        placed.GetCoordBox(r);
        // 64-bit arithmetic, since the difference of two 32-bit coordinates can overflow 32 bits.
        const int64_t w = int64_t(r.Right().Value) - r.Left().Value, h = int64_t(r.Bottom().Value) - r.Top().Value;
        const int32_t left = PullInside(int64_t(point.x()) - w / 2, w, width);
        const int32_t top = PullInside(int64_t(point.y()) - h / 2, h, height);
        // One common offset keeps the arrangement. A box from 500 to 900 pasted at x = 1000 starts
        // at 800, so each object moves by 300; on a card 1100 wide it is pulled back to 700 and
        // moves by 200.
        for (TDrawObject* object : placed) object->MoveBy(left - r.Left().Value, top - r.Top().Value);
        card.AddObjects(std::move(result.Objects));
        return placed;
    }
    // The size is tested before front(), which is undefined on an empty list. Any other kind of
    // object leaves shape null and raises before the card is touched.
    auto* shape = result.Objects.size() == 1 ? dynamic_cast<TDrawRectShape*>(result.Objects.front().get()) : nullptr;
    if (!shape) throw ECardEditorException(QStringLiteral("PasteSpcial"));
    int64_t w = int64_t(visible.width()) * 2 / 3, h = int64_t(visible.height()) * 2 / 3;
    QSize natural;
    if (shape->GetNaturalSize(natural) && natural.width() > 0 && natural.height() > 0) {
        // Compares the two aspect ratios by cross-multiplying and shrinks the side that is too
        // long. A visible area of 3000 x 1500 gives a 2000 x 1000 frame; a natural size of 400 x
        // 400 then makes it 1000 x 1000, and 800 x 200 makes it 2000 x 500.
        if (w * natural.height() > h * natural.width())
            w = std::llround(double(h) * natural.width() / natural.height());
        else
            h = std::llround(double(w) * natural.height() / natural.width());
    }
    const int32_t left = PullInside(int64_t(point.x()) - w / 2, w, width);
    const int32_t top = PullInside(int64_t(point.y()) - h / 2, h, height);
    shape->RectProperty().Rect = TCoordRect{left, top, static_cast<int32_t>(left + w), static_cast<int32_t>(top + h)};
    placed.Add(shape);
    card.AddObjects(std::move(result.Objects));
    return placed;
}

TDrawObjList PasteOnCard(TCardObject& card, QPoint point, QSize visible, IUserPrompt& prompt) {
    return PlacePasted(card, Paste(prompt), point, visible);
}

TDrawObjList PasteSpecialOnCard(TCardObject& card, QPoint point, QSize visible, QWidget* parent, IUserPrompt& prompt) {
    return PlacePasted(card, PasteSpecial(parent, prompt), point, visible);
}
