#pragma once
// The platform clipboard side of the transfer: copy, cut and paste of a card's objects, paste
// special, and the question at exit. The card editor calls the card entry points below with its
// card, its selection and its coordinate system.

#include "document/transfer/OleTransferManager.h"

#include <QPoint>
#include <QSize>

class IUserPrompt;
class QClipboard;
class QWidget;
class TCardObject;

MB_DECLARE_EXCEPTION(ECardEditorException, Exception)

// Sets the private format names ("VDR-CF", "VDR-CD") and the product name, then registers the
// program's receiving flavours (pictures → illustrations, text → text objects). Once at start.
void InitializeClipboardTransfer(const QString& productName);

// Whether the clipboard holds something the manager can paste.
bool CanPaste(const TOleTransferManager& manager = OleTransferManager());
// The clipboard's content converted by the first matching flavour; failures are shown.
TTransferResult Paste(IUserPrompt& prompt, const TOleTransferManager& manager = OleTransferManager());
// Shows the paste-special dialog over the clipboard's formats that have a display name (only
// when CanPaste); OK converts the chosen one.
TTransferResult PasteSpecial(QWidget* parent, IUserPrompt& prompt, const TOleTransferManager& manager = OleTransferManager());
// Puts a new send-data object over copies of the objects on the clipboard.
void SendToClipboard(const TDrawObjList& objects, const TCoordSystem& system,
                     TOleTransferManager& manager = OleTransferManager());

// Whether a clipboard manager can take the clipboard over when the program ends (X11: the
// CLIPBOARD_MANAGER selection has an owner). Elsewhere the data ends with the program.
bool ClipboardManagerAvailable();
// Asked when the program is closed. When one of our send-data objects is the clipboard's and a
// clipboard manager can keep it, asks whether the data is to stay: Cancel answers false (the
// program stays open), Yes lets the clipboard manager take every format over at exit, No
// empties the clipboard. Without a manager nothing is asked and the data goes with the program.
bool ConfirmClipboardOnExit(IUserPrompt& prompt, bool managerAvailable,
                            const TOleTransferManager& manager = OleTransferManager());
QString KeepClipboardQuestion(const QString& productName);

// ---- card entry points

// Copies of the selected objects, in card order, onto the clipboard. An empty selection raises
// "TCardEditor.SendToClipBoard".
void CopySelection(const TCardObject& card, const TDrawObjList& selection, const TCoordSystem& system);
// Copy, then the card deletes the selection (one undoable step).
void CutSelection(TCardObject& card, const TDrawObjList& selection, const TCoordSystem& system);

// Places pasted objects on the card (one undoable add) and answers them. point: the target
// point in hundredths of a millimetre (the centre of the visible area); visible: the size of
// the visible part of the card in the same unit. A list is centred on the point as a whole; a
// single rectangle-shaped object is sized to two thirds of the visible area (keeping a natural
// aspect); anything else raises "PasteSpcial".
TDrawObjList PlacePasted(TCardObject& card, TTransferResult result, QPoint point, QSize visible);
// Paste or paste special on the card at the point; nothing when the clipboard gives nothing.
TDrawObjList PasteOnCard(TCardObject& card, QPoint point, QSize visible, IUserPrompt& prompt);
TDrawObjList PasteSpecialOnCard(TCardObject& card, QPoint point, QSize visible, QWidget* parent, IUserPrompt& prompt);
