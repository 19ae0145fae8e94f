// moribantera-cli query: runs one SELECT on a text table or CSV file (or a folder of them) and
// prints the result as TSV in UTF-8, for trying merge sources by hand.

#include "cli/CliCommand.h"
#include "merge/DBEngine.h"

#include <QFileInfo>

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

int runQuery(const QStringList& args) {
    TParams params;
    bool fieldsOnly = false, tablesOnly = false;
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--param")) {
            if (i + 1 >= args.size()) throw TCliUsageError{QStringLiteral("--param needs NAME=VALUE")};
            const QString p = args[++i];
            const qsizetype eq = p.indexOf(QLatin1Char('='));
            if (eq <= 0) throw TCliUsageError{QStringLiteral("--param needs NAME=VALUE")};
            params.push_back({p.left(eq), ftString, p.mid(eq + 1)});
        } else if (a == QLatin1String("--fields")) {
            fieldsOnly = true;
        } else if (a == QLatin1String("--tables")) {
            tablesOnly = true;
        } else {
            rest << a;
        }
    }
    if (rest.size() != (tablesOnly ? 1 : 2)) throw TCliUsageError{};

    const QFileInfo source(rest[0]);
    TConnectParams connect;
    connect.Kind = TDatabaseKind::Text;
    connect.Location = source.isFile() ? source.absolutePath() : rest[0];
    auto db = OpenDbConnection(connect);
    if (tablesOnly) {
        for (const QString& t : db->TableNames()) CliOut(cell(t) + QLatin1Char('\n'));
        return 0;
    }
    auto ds = db->OpenQuery({rest[1]}, params);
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

}  // namespace

MB_CLI_COMMAND("query", "[--param NAME=VALUE]... [--fields] FILE.csv|FOLDER \"SELECT ...\" | --tables FOLDER", runQuery);
