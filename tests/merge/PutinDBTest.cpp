// Opening databases by kind (engine order, joined failures, locations), the password loop,
// descriptor streams, aliases, and the native type table with the Access value mapping.

#include "merge/AccessTable.h"
#include "merge/NativeTypes.h"
#include "merge/PutinDB.h"

#include "foundation/Environ.h"
#include "foundation/Stream.h"

#include "common/ScriptedPrompt.h"
#include "common/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// Turns the outcome into text, so that a call which does not throw fails the comparison with a
// readable value instead of ending the test.
QString messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(no exception)");
}

TEST(OpenDatabase, FailuresOfEveryEngineAreJoined) {
    QTemporaryDir dir;
    TScriptedPrompt prompt;
    const uint8_t paradox = static_cast<uint8_t>(TDatabaseKind::Paradox);
    // An empty folder holds no tables. The general line comes first and the engine's own reason
    // follows after a carriage return.
    EXPECT_EQ(messageOf([&] { OpenDatabase(paradox, dir.path()); }),
              QStringLiteral(u"データベースをオープンできません\rデータベース内にテーブルが一つもありません"));
    // A second engine is tried after the first, and its message follows on its own line.
    struct TRefusing : TBDENativeDatabase {
        std::unique_ptr<IDbConnection> Connect() override { throw EPutinDBException(QStringLiteral(u"二番目も失敗")); }
    };
    // The list holds factories, one for each engine to try. Their order decides the order of the
    // attempts and so of the reasons in the joined message.
    EXPECT_EQ(messageOf([&] {
                  OpenDatabase(paradox, dir.path(), {[] { return std::make_unique<TBDENativeDatabase>(); }, [] { return std::make_unique<TRefusing>(); }});
              }),
              QStringLiteral(u"データベースをオープンできません\rデータベース内にテーブルが一つもありません\r二番目も失敗"));

    // Locations: files for Access and spreadsheets, folders for the table kinds.
    QFile file(dir.filePath(QStringLiteral("a.xlsx")));
    // An existing but empty file, used twice: as a location that is not a folder, and at the end
    // as a workbook that cannot be read.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString missing = dir.filePath(QStringLiteral("missing"));
    struct TCase {
        TDatabaseKind Kind;
        QString Location, Message;
    };
    // Each kind is given the wrong sort of location: a path that does not exist, a file where a
    // folder is needed, a folder where a file is needed. An unsupported kind and an undefined data
    // source follow, with reasons of their own.
    const TCase cases[] = {
        {TDatabaseKind::Paradox, missing, missing + QStringLiteral(u"は存在しません")},
        {TDatabaseKind::DBase, file.fileName(), file.fileName() + QStringLiteral(u"はディレクトリではありません")},
        {TDatabaseKind::Access, dir.path(), dir.path() + QStringLiteral(u"はディレクトリです")},
        {TDatabaseKind::Excel, missing, missing + QStringLiteral(u"は存在しません")},
        {TDatabaseKind::Btrieve, dir.path(), QStringLiteral(u"サポートされていないDBです")},
        {TDatabaseKind::OdbcDataSource, QStringLiteral("dsn"), QStringLiteral(u"ﾃﾞｰﾀｿｰｽ「dsn」は定義されていません")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(messageOf([&] { OpenDatabase(static_cast<uint8_t>(c.Kind), c.Location); }),
                  QStringLiteral(u"データベースをオープンできません\r") + c.Message)
            << static_cast<int>(c.Kind);
    // An empty spreadsheet file is not a workbook; the message names the file.
    EXPECT_TRUE(messageOf([&] { OpenDatabase(static_cast<uint8_t>(TDatabaseKind::Excel), file.fileName()); }).contains(QStringLiteral("a.xlsx")));
}

TEST(OpenDatabase, FolderListingsIgnoreTheCaseOfExtensions) {
    QTemporaryDir dir;
    // Only the last extension counts, so d.dbf.bak is left out along with c.txt.
    for (const char* name : {"b.DbF", "A.dbf", "c.txt", "d.dbf.bak"}) {
        QFile f(QDir(dir.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto db = std::make_unique<TBDENativeDatabase>();
    db->kind = static_cast<uint8_t>(TDatabaseKind::DBase);
    db->location = dir.path();
    db->Open();
    // The names keep the case they have on disk but are sorted without regard to it, so A.dbf
    // comes before b.DbF. Opening succeeds although the files are empty, because the listing goes
    // by name.
    EXPECT_EQ(db->Tables(), (QStringList{QStringLiteral("A.dbf"), QStringLiteral("b.DbF")}));
    // The empty files are not tables: reading one says so.
    EXPECT_THROW(db->Connection().OpenTable(QStringLiteral("a.DBF")), EDBEngineError);
}

// Connects only with user "u" and password "p"; otherwise asks for a password.
class TLockedDatabase : public TBDENativeDatabase {
public:
    // Counts the calls of Connect, including the first one made without credentials.
    int Attempts = 0;

protected:
    std::unique_ptr<IDbConnection> Connect() override {
        ++Attempts;
        if (userName == QLatin1String("u") && password == QLatin1String("p")) {
            // With the right credentials a real connection to the text folder is returned, so the
            // database object becomes active as it would with any engine.
            TConnectParams c;
            c.Kind = TDatabaseKind::Text;
            c.Location = location;
            return OpenDbConnection(c);
        }
        // The password code in the error list is what marks this failure as one that a password
        // can solve; the message text alone says nothing of the kind.
        throw EDBEngineError(QStringLiteral("locked"), {{kPasswordRequiredCode, QStringLiteral("Invalid password")}});
    }
};

// Stands in for the dialog: it installs itself as the global prompt and puts the previous one back
// at its end. It fills in the credentials even when it reports a cancel, so a caller that ignored
// the result would open the database and fail the test.
class TFakePasswordDlg : public IPasswordPrompt {
public:
    TFakePasswordDlg(QString user, QString pass, bool ok) : m_user(std::move(user)), m_pass(std::move(pass)), m_ok(ok) { m_old = SetPasswordPrompt(this); }
    ~TFakePasswordDlg() override { SetPasswordPrompt(m_old); }
    bool AskPassword(const QString& location, QString& userName, QString& password) override {
        Locations << location;
        userName = m_user;
        password = m_pass;
        return m_ok;
    }
    // One entry for each question, so comparing the whole list checks both the number of questions
    // and the location shown.
    QStringList Locations;

private:
    QString m_user, m_pass;
    bool m_ok;
    IPasswordPrompt* m_old;
};

// Follows the loop inside Open: connect, ask once if a password is required, connect again with
// the answer.
TEST(OpenDatabase, PasswordLoopAsksOnce) {
    QTemporaryDir dir;
    QFile f(QDir(dir.path()).filePath(QStringLiteral("t.csv")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a\r\n1\r\n");
    f.close();
    struct TCase {
        const char* What;
        QString User, Pass;
        bool Confirm;
        bool Opens;
        int Attempts;
    };
    // Two attempts mean the first without credentials and one with the answer. After a cancel, or
    // with both fields empty, there is nothing new to try and the count stays at 1.
    const TCase cases[] = {
        {"right password", QStringLiteral("u"), QStringLiteral("p"), true, true, 2},
        {"wrong password: reported, no second prompt", QStringLiteral("u"), QStringLiteral("x"), true, false, 2},
        {"cancelled", QStringLiteral("u"), QStringLiteral("p"), false, false, 1},
        {"both fields empty", QString(), QString(), true, false, 1},
    };
    for (const auto& c : cases) {
        // Created anew for each case, so the previous prompt is back in place before the next case
        // begins.
        TFakePasswordDlg dlg(c.User, c.Pass, c.Confirm);
        TLockedDatabase db;
        db.kind = static_cast<uint8_t>(TDatabaseKind::Text);
        db.location = dir.path();
        bool opened = true;
        try {
            db.Open();
        } catch (const EDBEngineError& e) {
            opened = false;
            // Whatever ended the loop, the caller gets the engine's own error and not one about
            // the prompt.
            EXPECT_EQ(e.Message(), QStringLiteral("locked"));
        }
        EXPECT_EQ(opened, c.Opens) << c.What;
        EXPECT_EQ(db.Attempts, c.Attempts) << c.What;
        EXPECT_EQ(dlg.Locations, QStringList{dir.path()}) << c.What;
        EXPECT_EQ(db.GetActive(), c.Opens);
    }
    // A user name already given: no prompt at all.
    TFakePasswordDlg dlg(QStringLiteral("u"), QStringLiteral("p"), true);
    // The prompt would give the right credentials here, so a question asked by mistake would open
    // the database and the expected exception would be missing.
    TLockedDatabase db;
    db.location = dir.path();
    db.userName = QStringLiteral("someone");
    EXPECT_THROW(db.Open(), EDBEngineError);
    EXPECT_TRUE(dlg.Locations.isEmpty());
}

// Each stream is loaded, compared field by field and saved again. The bytes must come back
// identical, so a value that loading or saving dropped would show as a difference.
TEST(Descriptor, StreamsOfEveryEngine) {
    struct TCase {
        const char* Hex;
        uint16_t Engine;
        QString EngineName;
    };
    const TCase cases[] = {
        {"0000 0000 0200 07000000 433A5C44415441 00000000", peNative, QStringLiteral(u"BDEネイティブ")},
        {"0100 0000 0000 07000000 433A5C44415441 00000000 03000000 445256", peOdbc, QStringLiteral(u"ODBC経由")},
        {"0200 0000 0500 07000000 433A5C44415441 00000000", peAlias, QString()},
        {"0400 0000 0300 07000000 433A5C44415441 00000000", peCom, QStringLiteral(u"DAOネイティブ")},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = HexBytes(c.Hex);
        BinaryReader r(bytes);
        auto db = ClassLoadFromStream(r);
        // Engines store different amounts of data; the ODBC stream is longer than the others.
        // Bytes left over here would mean that the class read too little and that whatever follows
        // in a file would be misread.
        EXPECT_TRUE(r.AtEnd()) << c.Hex;
        EXPECT_EQ(db->EngineCode(), c.Engine);
        EXPECT_EQ(db->EngineName(), c.EngineName);
        EXPECT_EQ(db->location, QStringLiteral("C:\\DATA"));
        QByteArray out;
        BinaryWriter w(&out);
        db->SaveToStream(w);
        EXPECT_EQ(ToHex(out), ToHex(bytes)) << "saved back unchanged";
        // The copy is saved as well, so a member that Clone() forgets to carry over shows up here.
        EXPECT_EQ(ToHex([&] {
                      QByteArray b;
                      BinaryWriter cw(&b);
                      db->Clone()->SaveToStream(cw);
                      return b;
                  }()),
                  ToHex(bytes));
    }
    // The reader uses the low 7 bits of the engine word.
    BinaryReader high(HexBytes("8000 0000 0200 00000000 00000000"));
    // The low 7 bits of 0x80 are 0, which selects the native engine.
    EXPECT_EQ(ClassLoadFromStream(high)->EngineCode(), peNative);
    // An engine number without a class is refused. The message is compared letter for letter,
    // spelling included.
    BinaryReader bad(HexBytes("0500 0000 0200 00000000 00000000"));
    EXPECT_EQ(messageOf([&] { ClassLoadFromStream(bad); }), QStringLiteral("TPuinDatabase.ClassLoadFromStream"));
    // This stream ends one byte into the location, and loading must throw instead of returning a
    // shortened path.
    BinaryReader cut(HexBytes("0000 0000 0200 07000000 43"));
    EXPECT_THROW(ClassLoadFromStream(cut), Exception);
}

TEST(Descriptor, KindNamesAndAliases) {
    EXPECT_EQ(DatabaseKindName(0), QStringLiteral("ACCESS"));
    EXPECT_EQ(DatabaseKindName(5), QStringLiteral(u"BDEｴﾘｱｽ"));
    EXPECT_EQ(DatabaseKindName(9), QStringLiteral(u"BDEスキーマ"));
    // A number past the last kind gives an empty name, not an error.
    EXPECT_EQ(DatabaseKindName(10), QString());
    // ODBC looks a driver up by its exact name, so the blank before the closing bracket has to
    // stay.
    EXPECT_EQ(DatabaseKindOdbcDriver(1), QStringLiteral("Microsoft Paradox Driver (*.db )"));

    QTemporaryDir dir;
    TScriptedPrompt prompt;
    TEnviron store(dir.filePath(QStringLiteral("settings.ini")));
    // OpenDatabase is not handed a store, so the alias is looked up in the one installed here. The
    // private settings file keeps the test away from the user's own aliases.
    TEnviron* old = SetEnviron(&store);
    QFile f(QDir(dir.path()).filePath(QStringLiteral(u"住所.csv")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a\r\n1\r\n");
    f.close();
    SetDatabaseAlias(store, {QStringLiteral(u"住所録"), static_cast<uint8_t>(TDatabaseKind::Text), dir.path()});
    const uint8_t alias = static_cast<uint8_t>(TDatabaseKind::Alias);
    // The alias supplies both the kind and the folder, so the result lists the CSV file just as a
    // text database opened directly would.
    auto db = OpenDatabase(alias, QStringLiteral(u"住所録"));
    EXPECT_EQ(db->Tables(), QStringList{QStringLiteral(u"住所.csv")});
    EXPECT_EQ(DatabaseAliases(store).size(), 1);
    RemoveDatabaseAlias(store, QStringLiteral(u"住所録"));
    // The same call fails once the alias is removed, so aliases are looked up at each opening.
    EXPECT_EQ(messageOf([&] { OpenDatabase(alias, QStringLiteral(u"住所録")); }),
              QStringLiteral(u"データベースをオープンできません\rエイリアス「住所録」は定義されていません"));
    // The store is a local object, so the former one must be back before it goes out of scope.
    SetEnviron(old);
}

TEST(NativeTypes, OneTableForEveryFormat) {
    // No native code is listed twice for a format, and the categories are the expected ones.
    std::set<std::pair<int, int>> seen;
    // insert() reports false for a pair already present. The format is part of the key, so two
    // formats may use the same native code.
    for (const auto& t : NativeFieldTypes()) EXPECT_TRUE(seen.insert({static_cast<int>(t.Format), t.Native}).second) << t.Name;
    struct TCase {
        TNativeFormat Format;
        int Native;
        uint8_t Type;
    };
    // A code that has no category of its own, as 'X' for dBASE, must give ftUnknown.
    const TCase cases[] = {
        {TNativeFormat::Access, 0x01, ftBoolean},   {TNativeFormat::Access, 0x04, ftInteger}, {TNativeFormat::Access, 0x05, ftCurrency},
        {TNativeFormat::Access, 0x08, ftDateTime},  {TNativeFormat::Access, 0x0B, ftBlob},    {TNativeFormat::Access, 0x0C, ftMemo},
        {TNativeFormat::Paradox, 0x02, ftDate},     {TNativeFormat::Paradox, 0x14, ftTime},   {TNativeFormat::Paradox, 0x10, ftGraphic},
        {TNativeFormat::Paradox, 0x16, ftAutoInc},  {TNativeFormat::DBase, 'M', ftMemo},      {TNativeFormat::DBase, 'G', ftDBaseOle},
        {TNativeFormat::DBase, 'Y', ftCurrency},    {TNativeFormat::DBase, 'X', ftUnknown},   {TNativeFormat::Spreadsheet, 'T', ftDateTime},
    };
    for (const auto& c : cases) EXPECT_EQ(NativeFieldType(c.Format, c.Native), c.Type) << c.Native;
}

TEST(NativeTypes, AccessValuesAsLibmdbBindsThem) {
    // No tool here writes .mdb files: the reader's mapping of libmdb's bound texts is checked.
    struct TCase {
        int Type;
        QByteArray Bound;
        QString Display;
    };
    // Currency is shown in whole yen, so 1234.5600 is rounded to ¥1,235. A time of midnight is
    // left out, so 2024-01-05 00:00:00 shows the date alone, while 23:59:59 is shown in full.
    const TCase cases[] = {
        {0x01, "1", QStringLiteral("True")},
        {0x01, "0", QStringLiteral("False")},
        {0x02, "255", QStringLiteral("255")},
        {0x03, "-32768", QStringLiteral("-32768")},
        {0x04, "-5", QStringLiteral("-5")},
        {0x05, "1234.5600", QStringLiteral(u"¥1,235")},
        {0x06, "0.5", QStringLiteral("0.5")},
        {0x07, "-170.25", QStringLiteral("-170.25")},
        {0x08, "1999-12-31 23:59:59", QStringLiteral("99/12/31 23:59:59")},
        {0x08, "2024-01-05 00:00:00", QStringLiteral("24/01/05")},
        {0x0A, QStringLiteral(u"髙橋").toUtf8(), QStringLiteral(u"髙橋")},
        {0x0C, QStringLiteral(u"一行目\r\n二行目").toUtf8(), QStringLiteral(u"一行目\r\n二行目")},
        {0x10, "12.345", QStringLiteral("12.345")},
        {0x04, "", QString()},
    };
    for (const auto& c : cases) {
        // Two steps are checked together: the bound text becomes a typed value, and the field type
        // looked up for the same native code decides how it is displayed.
        const QVariant v = AccessValue(c.Type, c.Bound);
        EXPECT_EQ(FieldDisplayText(v, NativeFieldType(TNativeFormat::Access, c.Type)), c.Display) << c.Bound.toStdString();
    }
    EXPECT_FALSE(AccessValue(0x04, "").isValid()) << "an empty number is NULL";
    // A date that cannot be parsed becomes NULL too, and not some default date.
    EXPECT_FALSE(AccessValue(0x08, "garbage").isValid());
    // Bytes that are not an Access file are refused with a message naming the file.
    EXPECT_EQ(messageOf([] { ReadAccessTables(QByteArray(8192, 'x'), QStringLiteral("a.mdb")); }),
              QStringLiteral(u"「a.mdb」はAccessのデータベースではないか、壊れています"));
}

// The numeric driver byte and the textual name must agree: 0x13 is 19, so it and LDID/19 both give
// 932. Blanks and line ends around a name are ignored, as is a word such as ANSI before the
// number.
TEST(NativeTypes, CodePages) {
    EXPECT_EQ(DBaseLanguageDriverCodePage(0x13), 932);
    EXPECT_EQ(DBaseLanguageDriverCodePage(0x57), 1252);
    EXPECT_EQ(CodePageFromName(QStringLiteral("LDID/19")), 932);
    EXPECT_EQ(CodePageFromName(QStringLiteral(" UTF-8\r\n")), 65001);
    EXPECT_EQ(CodePageFromName(QStringLiteral("1252")), 1252);
    EXPECT_EQ(CodePageFromName(QStringLiteral("ANSI 1251")), 1251);
    int bad = 0;
    EXPECT_EQ(DecodeCodePage("caf\xE9", 1252, &bad), QStringLiteral(u"café"));
    EXPECT_EQ(bad, 0);
    // These two bytes are あ in code page 932, so code page 0 falls back to Japanese here.
    EXPECT_EQ(DecodeCodePage("\x82\xA0", 0, &bad), QStringLiteral(u"あ"));
    // 0x82 opens a two-byte character in code page 932. With nothing after it, it counts as one
    // undecodable place.
    DecodeCodePage("\x82", 932, &bad);
    EXPECT_EQ(bad, 1);
}

}  // namespace

namespace {

TEST(Spreadsheets, ADamagedXlsEndsAsAMessageNotACrash) {
    // Cut anywhere (nothing, the header only, half the sectors), an .xls ends as a message
    // naming the file, whichever reader meets it (ours, or freexl in its child process for
    // what is no compound file).
    QFile good(QStringLiteral(MB_TEST_SOURCE_DIR "/fixtures/conformance.xls"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    QTemporaryDir dir;
    // The header of a compound file takes 512 bytes, so a cut at 600 keeps it whole and leaves
    // only 88 bytes of the sectors it refers to.
    for (const qsizetype cut : {qsizetype{0}, qsizetype{600}, bytes.size() / 2}) {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("bad%1.xls").arg(cut));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.left(cut));
        f.close();
        // The cut is part of the file name, so each round opens a file of its own, and finding
        // "bad" in the message shows that the file is named.
        EXPECT_TRUE(messageOf([&] { OpenDatabase(static_cast<uint8_t>(TDatabaseKind::Excel), path); }).contains(QStringLiteral("bad")))
            << cut;
    }
}

}  // namespace
