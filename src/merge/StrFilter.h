#pragma once
// The merge macro language: a macro says which text a merge object prints for the current
// record. A value is a list of lines; "|" feeds a value into the next chain, "+" joins two
// values line by line, "&" appends one to the other; strings, numbers and the functions FLD,
// LT, RT, XLD, REP, ZEN, CAT, EXT, ZIP7 and JPC make values.
//
// TStrFilter parses and evaluates in one pass (no syntax tree): an error behind an operator
// is found only when evaluation gets there. Every error is an EStrFilterException whose
// message starts with the line number ("3行目: …").

#include "foundation/Exceptions.h"

#include <QString>
#include <QStringList>

MB_DECLARE_EXCEPTION(EStrFilterException, Exception)

// What a macro reads from the merge information: the current record's fields and the postal
// lookups (through their caches).
class IStrFilterInfo {
public:
    virtual ~IStrFilterInfo() = default;
    // The lines of the field in the current record (a memo field gives several); false when
    // the field does not exist or there is no current record.
    virtual bool GetFieldLines(const QString& name, QStringList& lines) = 0;
    virtual QString LookupZip7(const QString& address, const QString& code) = 0;
    virtual QString LookupCustomerCode(const QString& address, const QString& code) = 0;
};

class TStrFilter {
public:
    // Deepest nesting of parentheses and function arguments: a macro from a received document
    // cannot exhaust the stack.
    static constexpr int kMaxDepth = 100;

    // Runs the macro (its lines joined, each followed by a line feed) on an empty input.
    // info may be null: FLD, ZIP7 and JPC then give empty values.
    static void Evaluate(IStrFilterInfo* info, const QStringList& macro, QStringList& result);

private:
    TStrFilter(IStrFilterInfo* info, QString text) : info(info), text(std::move(text)) {}

    QStringList run();
    QStringList pipeline(const QStringList& input);
    QStringList chain(const QStringList& input);
    QStringList item(const QStringList& input);
    QStringList string();
    QStringList number();
    QStringList call(const QStringList& input);
    QStringList textArguments(const QStringList& input);
    int integerArgument();
    void expectClose();

    void skipWhite();
    bool atEnd() const { return cur >= text.size(); }
    QChar peek() const { return atEnd() ? QChar() : text.at(cur); }
    [[noreturn]] void fail(const QString& message) const;

    IStrFilterInfo* info;
    QString text;
    qsizetype cur = 0;  // read position in text
    int line = 1;       // current line of the macro, from 1
    int depth = 0;
};
