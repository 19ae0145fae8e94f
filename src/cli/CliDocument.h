#pragma once
// What the commands that open documents share: the paper kinds and draw-object kinds the tool
// can read, and loading a document with its failures reported on the console.

#include <QString>

#include <memory>

class TPaperType;
class TSheetObject;

// Registers the paper kinds and the draw-object kinds once, and installs the program's sheet and
// card classes. Only the kinds built so far have
// a class; the other kind numbers keep their names and are refused in files.
void RegisterCliDocumentKinds();

// The document, or none after its failure was written to standard error. A document with merge
// data is activated (its records opened; a failure is written to standard error and the document
// still opens) and its item count is the number of records; with activate false it is left
// closed (the caller changes its data first).
std::unique_ptr<TSheetObject> LoadCliDocument(const QString& fileName, bool activate = true);

// "repeated", "free" or "single" (another kind: its class name), as the commands print it.
QString PaperKindName(const TPaperType& paper);
