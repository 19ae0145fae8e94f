// moribantera-cli query and fields: run one SELECT on any merge source (an Access file, a
// spreadsheet, a folder of Paradox, dBase or text tables, or one of their files) and print the
// result as TSV in UTF-8; list a table's fields with their type codes. For trying merge sources
// by hand.

#include "cli/CliCommand.h"
#include "merge/PutinDB.h"

namespace {

// One TSV cell: tabs, line breaks and backslashes written as \t, \n, \r and \\.
QString cell(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
            case '\\':
                out += QStringLiteral("\\\\");
                break;
            case '\t':
                out += QStringLiteral("\\t");
                break;
            case '\n':
                out += QStringLiteral("\\n");
                break;
            case '\r':
                out += QStringLiteral("\\r");
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Takes "--kind K" out of args and opens the source the first remaining argument names.
std::unique_ptr<TPutinDatabase> openSource(QStringList& args) {
    uint8_t kind = 0;
    bool kindGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i)
        if (args[i] == QLatin1String("--kind")) {
            if (i + 1 >= args.size() || !DatabaseKindFromWord(args[i + 1], kind))
                throw TCliUsageError{QStringLiteral("--kind needs access, paradox, dbase, foxpro, text, schema or excel")};
            kindGiven = true;
            args.remove(i, 2);
            break;
        }
    if (args.isEmpty()) throw TCliUsageError{};
    // --odbc SOURCE: a data source name or a connection string ("DRIVER={…};…").
    if (args[0] == QLatin1String("--odbc")) {
        if (args.size() < 2) throw TCliUsageError{QStringLiteral("--odbc needs a data source name or a connection string")};
        args.removeFirst();
        return OpenDatabase(static_cast<uint8_t>(TDatabaseKind::OdbcDataSource), args[0]);
    }
    uint8_t guessed = 0;
    QString location = args[0];
    if (!GuessDatabaseKind(args[0], guessed, location) && !kindGiven)
        throw TCliUsageError{QStringLiteral("%1: give --kind (the name does not say which kind of database it is)").arg(args[0])};
    return OpenDatabase(kindGiven ? kind : guessed, kindGiven && (kind == 0 || kind == 4) ? args[0] : location);
}

int runQuery(const QStringList& input) {
    TParams params;
    bool fieldsOnly = false, tablesOnly = false;
    QStringList rest;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QString& a = input[i];
        if (a == QLatin1String("--param")) {
            if (i + 1 >= input.size()) throw TCliUsageError{QStringLiteral("--param needs NAME=VALUE")};
            const QString p = input[++i];
            const qsizetype eq = p.indexOf(QLatin1Char('='));
            if (eq <= 0) throw TCliUsageError{QStringLiteral("--param needs NAME=VALUE")};
            params.push_back({p.left(eq), ftString, p.mid(eq + 1)});
        } else if (a == QLatin1String("--fields")) {
            fieldsOnly = true;
        } else if (a == QLatin1String("--tables")) {
            tablesOnly = true;
        } else if (a == QLatin1String("--kind") && i + 1 < input.size()) {
            rest << a << input[++i];
        } else {
            rest << a;
        }
    }
    auto db = openSource(rest);
    if (rest.size() != (tablesOnly ? 1 : 2)) throw TCliUsageError{};
    if (tablesOnly) {
        for (const QString& t : db->Tables()) CliOut(cell(t) + QLatin1Char('\n'));
        return 0;
    }
    auto ds = db->Connection().OpenQuery({rest[1]}, params);
    if (fieldsOnly) {
        for (int f = 0; f < ds->FieldCount(); ++f)
            CliOut(QStringLiteral("%1\t%2\t%3\n").arg(cell(ds->Field(f).Name)).arg(ds->Field(f).Type).arg(ds->Field(f).Size));
        return 0;
    }
    QStringList header;
    for (int f = 0; f < ds->FieldCount(); ++f) header << cell(ds->Field(f).Name);
    CliOut(header.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    for (ds->First(); !ds->Eof(); ds->Next()) {
        QStringList line;
        for (int f = 0; f < ds->FieldCount(); ++f) line << cell(ds->DisplayText(f));
        CliOut(line.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    }
    return 0;
}

// Lists the fields of a table (or of every table): table, field, type code, size.
int runFields(const QStringList& input) {
    QStringList rest = input;
    auto db = openSource(rest);
    if (rest.size() > 2) throw TCliUsageError{};
    const QStringList tables = rest.size() == 2 ? QStringList{rest[1]} : db->Tables();
    for (const QString& t : tables) {
        auto ds = db->Connection().OpenTable(t);
        for (int f = 0; f < ds->FieldCount(); ++f)
            CliOut(QStringLiteral("%1\t%2\t%3\t%4\n").arg(cell(t), cell(ds->Field(f).Name)).arg(ds->Field(f).Type).arg(ds->Field(f).Size));
    }
    return 0;
}

}  // namespace

MB_CLI_COMMAND("query",
               "[--kind KIND] [--param NAME=VALUE]... [--fields] SOURCE \"SELECT ...\" | [--kind KIND] --tables SOURCE  "
               "(SOURCE: .mdb, .xls/.xlsx/.ods, a .db/.dbf/.csv/.txt file or a folder of them, "
               "or --odbc DSN-or-\"DRIVER={…};…\")",
               runQuery);
MB_CLI_COMMAND("fields", "[--kind KIND] SOURCE [TABLE]  (each field: table, name, type code, size)", runFields);
