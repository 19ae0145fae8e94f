#pragma once
// The rules of the database choice ("差込データベース選択"): the kinds offered, each with its ODBC
// driver, engine driver and open-dialog filter; a kind with a filter names a file, one without
// names a folder; OK opens the database and keeps the dialog open when that fails.

#include "merge/PutinDB.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class IUserPrompt;

struct TDBDefinition {
    uint8_t kind;
    QString odbcDriver;
    QString engineDriver;  // "MSACCESS", "STANDARD" or none
    QString filter;        // "description|patterns|…" as stored; empty: the kind names a folder
};

// ACCESS, PARADOX, DBASE, TEXT, EXCEL.
const std::vector<TDBDefinition>& DBDefinitions();

// A filter "desc|*.A;*.B|desc2|*.*" in Qt's form: "desc (*.A *.a *.B *.b);;desc2 (*)". Patterns
// also match in lower case (file names here are case-sensitive); "*.*" is every file.
QString QtFileFilter(const QString& filter);

class TPutinDBChoice {
public:
    using TOpener = std::function<std::unique_ptr<TPutinDatabase>(uint8_t kind, const QString& path)>;
    // opener: OpenDatabase when none.
    explicit TPutinDBChoice(IUserPrompt& prompt, TOpener opener = {});

    QStringList KindNames() const;
    int KindIndex() const { return m_kindIndex; }
    void SetKindIndex(int index);
    const TDBDefinition& Definition() const;

    bool NamesFile() const { return !Definition().filter.isEmpty(); }
    // "データベースファイル" or "データベースディレクトリ".
    QString PathLabel() const;
    // The file dialog's filter in Qt's form (file kinds).
    QString FileFilter() const { return QtFileFilter(Definition().filter); }
    // The folder chooser's title: the kind's name and "ﾃﾞｨﾚｸﾄﾘ".
    QString FolderTitle() const;

    QString path;
    bool OkEnabled() const { return !path.isEmpty(); }
    // Opens the database; a failure is shown and answers false.
    bool Ok();
    std::unique_ptr<TPutinDatabase> TakeDatabase() { return std::move(m_database); }

private:
    IUserPrompt& m_prompt;
    TOpener m_opener;
    int m_kindIndex = 0;
    std::unique_ptr<TPutinDatabase> m_database;
};
