#pragma once
// Small builders shared by the paper tests.

#include "paper/PaperDef.h"

#include <QByteArray>
#include <QString>

#include <memory>

std::unique_ptr<TFixedPaperType> MakeFixed(const QString& name, const QString& group, int32_t width, int32_t height,
                                           TCoordPoint margin, TCoordPoint gap, TCoordPoint label, int rows, int columns);
std::unique_ptr<TFreePaperType> MakeFree(const QString& name, const QString& group, int32_t width, int32_t height,
                                         std::initializer_list<TLabelType> labels);
std::unique_ptr<TOnePaperType> MakeOne(const QString& name, const QString& group, int32_t width, int32_t height,
                                       TCoordRect printArea);

// Text encoded as CP932.
QByteArray Sjis(const QString& text);
// Reads bytes with the program's header ("VDR-PP", 100); the header is handed back.
std::unique_ptr<TPaperList> LoadBytes(const QByteArray& bytes, TPaperHeader* headerOut = nullptr);
// The message of the exception that f throws, or "<no exception>".
template <class F>
QString ErrorOf(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}
