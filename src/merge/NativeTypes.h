#pragma once
// The field types of every file format, mapped onto the engine's type codes in one table, and
// the code pages those files declare.

#include "merge/DBEngine.h"

#include <QByteArrayView>

#include <vector>

enum class TNativeFormat { Access, Paradox, DBase, Spreadsheet, Odbc };

struct TNativeFieldType {
    TNativeFormat Format;
    int Native;        // the format's own code (dBase: the type letter)
    uint8_t Type;      // the engine's type code
    const char* Name;  // the format's name for it
};

// Every native type that a reader knows, in one table.
const std::vector<TNativeFieldType>& NativeFieldTypes();
// The engine's type code of a native type; ftUnknown when the table does not list it.
uint8_t NativeFieldType(TNativeFormat format, int native);

// Text in a Windows/DOS code page (932, 1252, 437 …; 0 means 932). Bytes that are not
// characters become U+FFFD and are counted in *bad.
QString DecodeCodePage(QByteArrayView bytes, int codePage, int* bad);
// The code page of a dBase language driver id (the header byte at 29); 0 when unknown.
int DBaseLanguageDriverCodePage(int ldid);
// The code page named by a .cpg file or by shapelib's "LDID/n" text; 0 when unknown.
int CodePageFromName(const QString& name);
