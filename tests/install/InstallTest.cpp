// The program as a user gets it: installed with `cmake --install` into a temporary root, or
// from the Debian package that cpack makes, unpacked with dpkg -x. The installed tool lists the
// installed catalogues and renders a document, so a file missing from the install fails here;
// the desktop entry, the AppStream data and the document type are checked with the tools that
// read them.

#include "common/LabelSheet.h"
#include "common/TestUtil.h"
#include "document/objects/DrawCharacter.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/sheet/CardObject.h"
#include "document/sheet/SheetManager.h"
#include "document/sheet/SheetObject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSlow = 300000;

// Every file the install must hold, below the prefix.
const char* const kInstalledFiles[] = {
    "bin/moribantera",
    "bin/moribantera-cli",
    "share/moribantera/PAPER0.PPR",
    "share/moribantera/PAPER1.PPR",
    "share/applications/org.moribantera.Moribantera.desktop",
    "share/icons/hicolor/scalable/apps/org.moribantera.Moribantera.svg",
    "share/icons/hicolor/scalable/mimetypes/application-x-moribantera-document.svg",
    "share/mime/packages/org.moribantera.Moribantera.xml",
    "share/metainfo/org.moribantera.Moribantera.metainfo.xml",
    "share/man/man1/moribantera.1.gz",
    "share/man/man1/moribantera-cli.1.gz",
    "share/moribantera/help/index.html",
    "share/moribantera/help/topics.html",
    "share/moribantera/help/style.css",
};

constexpr TColor kRed = RGBColor(230, 0, 0);
constexpr TColor kBlue = RGBColor(0, 0, 230);

// Environment for an installed program: nothing of the build tree on the search paths.
QProcessEnvironment InstalledEnv(const QString& usr) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PATH"_s, usr + u"/bin:/usr/bin:/bin"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.remove(u"LD_LIBRARY_PATH"_s);
    return env;
}

class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        RegisterPaperKinds();
        static const bool kinds = (RegisterDrawObjKinds(DrawObjManager()), true);
        (void)kinds;
    }

    // A document of two 90 × 50 mm labels on A4, the first red with a name in it, the second blue.
    QString WriteDocument(const QString& name) {
        auto sheet = SheetManager().NewSheet();
        sheet->SetPaper(LabelPaper({u"A4 ラベル"_s, u"試験 2面"_s, TCoordPoint(21000, 29700), TCoordPoint(1500, 2000),
                                    TCoordPoint(0, 1000), TCoordPoint(9000, 5000), 2, 1}),
                        true, false, false);
        TCardObject& first = sheet->FrontCards().Items(0);
        first.BackImage().SetColor(kRed);
        sheet->FrontCards().Items(1).BackImage().SetColor(kBlue);
        auto text = std::make_unique<TDrawCharacter>();
        text->RectProperty().Rect = TCoordRect(1000, 1000, 8000, 4000);
        text->StrListProperty().Lines = {u"山田 太郎 様"_s};
        text->CharProperty().FixedFrame = true;
        TDrawObject* raw = text.get();
        first.Objects().Add(std::move(text));
        raw->SetCard(&first);
        const QString path = Dir.filePath(name);
        EXPECT_TRUE(sheet->SaveAs(path));
        return path;
    }

    // The installed tree below usr: every file present, the tool's version, the catalogues
    // listed and a document rendered with the installed files.
    void CheckInstalledTree(const QString& usr) {
        for (const char* f : kInstalledFiles) {
            const QFileInfo info(usr + u'/' + QLatin1String(f));
            EXPECT_TRUE(info.isFile() && info.size() > 0) << f;
        }
        const QProcessEnvironment env = InstalledEnv(usr);
        const QString cli = usr + u"/bin/moribantera-cli"_s;
        TProgramRun r = RunProgram(cli, {u"--version"_s}, env);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, u"moribantera-cli " MB_VERSION "\n"_s);
        r = RunProgram(usr + u"/bin/moribantera"_s, {u"--version"_s}, env);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, u"moribantera " MB_VERSION "\n"_s);

        for (const char* catalogue : {"PAPER0.PPR", "PAPER1.PPR"}) {
            r = RunProgram(cli, {u"papers"_s, usr + u"/share/moribantera/"_s + QLatin1String(catalogue)}, env);
            EXPECT_EQ(r.code, 0) << catalogue << ' ' << r.err.toStdString();
            const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
            EXPECT_GT(lines.size(), 0) << catalogue;
            for (const QString& line : lines) EXPECT_EQ(line.count(u'\t'), 4) << line.toStdString();
        }

        const QString doc = WriteDocument(u"labels.vmd"_s);
        const QString png = Dir.filePath(u"labels.png"_s);
        r = RunProgram(cli, {u"render"_s, doc, png, u"--dpi"_s, u"100"_s}, env, kSlow);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QImage image(png);
        ASSERT_FALSE(image.isNull());
        // A4 at 100 dpi; the labels from (15, 20) and (15, 80) mm, 90 × 50 mm.
        EXPECT_NEAR(image.width(), 827, 1);
        auto at = [&](double xMm, double yMm) { return image.pixel(int(xMm * 100 / 25.4), int(yMm * 100 / 25.4)); };
        EXPECT_EQ(at(17, 22), qRgb(230, 0, 0));
        EXPECT_EQ(at(17, 82), qRgb(0, 0, 230));
        EXPECT_EQ(at(5, 5), qRgb(255, 255, 255));
        // The name is drawn in black on the red label (the fonts come from the system).
        int ink = 0;
        for (int y = int(30 * 100 / 25.4); y < int(60 * 100 / 25.4); ++y)
            for (int x = int(25 * 100 / 25.4); x < int(95 * 100 / 25.4); ++x)
                if (qGray(image.pixel(x, y)) < 60) ++ink;
        EXPECT_GT(ink, 200);
    }

    TProgramRun Run(const QString& program, const QStringList& args, int timeoutMs = kSlow) {
        return RunProgram(program, args, timeoutMs);
    }

    QTemporaryDir Dir;
};

TEST_F(Installed, CmakeInstallTreeRuns) {
    const QString root = Dir.filePath(u"root"_s);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DESTDIR"_s, root);
    const TProgramRun r = RunProgram(QStringLiteral(MB_CMAKE), {u"--install"_s, QStringLiteral(MB_BUILD_DIR), u"--prefix"_s, u"/usr"_s}, env, kSlow);
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    CheckInstalledTree(root + u"/usr"_s);

    // What reads the desktop files accepts them.
    const QString share = root + u"/usr/share"_s;
    TProgramRun v = Run(u"desktop-file-validate"_s, {share + u"/applications/org.moribantera.Moribantera.desktop"_s});
    EXPECT_EQ(v.code, 0) << v.out.toStdString() << v.err.toStdString();
    EXPECT_EQ(v.out, QString());
    // The menu entry starts the installed program with the files the file manager gives, for
    // the document type that is installed, with an icon that is there.
    QSettings entry(share + u"/applications/org.moribantera.Moribantera.desktop"_s, QSettings::IniFormat);
    entry.beginGroup(u"Desktop Entry"_s);
    EXPECT_EQ(entry.value(u"Exec"_s).toString(), u"moribantera %F"_s);
    EXPECT_TRUE(QFileInfo(root + u"/usr/bin/moribantera"_s).isExecutable());
    EXPECT_TRUE(QFileInfo(share + u"/icons/hicolor/scalable/apps/"_s + entry.value(u"Icon"_s).toString() + u".svg"_s).isFile());
    QFile mime(share + u"/mime/packages/org.moribantera.Moribantera.xml"_s);
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    const QString types = QString::fromUtf8(mime.readAll());
    for (const QString& type : entry.value(u"MimeType"_s).toString().split(u';', Qt::SkipEmptyParts))
        EXPECT_TRUE(types.contains(u"type=\""_s + type + u'"')) << type.toStdString();
    EXPECT_TRUE(types.contains(u"value=\"VDR-DT\""_s));
    // Every page of the guide is installed with the pages it links to.
    const QDir guide(share + u"/moribantera/help"_s);
    for (const QString& page : guide.entryList({u"*.html"_s}, QDir::Files)) {
        QFile f(guide.filePath(page));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(html.contains(u"<html lang=\"ja\">"_s)) << page.toStdString();
        for (auto it = QRegularExpression(u"href=\"([^\"#]+)"_s).globalMatch(html); it.hasNext();)
            EXPECT_TRUE(QFileInfo(guide.filePath(it.next().captured(1))).isFile()) << page.toStdString();
    }
    EXPECT_GE(guide.entryList({u"*.html"_s}, QDir::Files).size(), 8);
    v = Run(u"appstreamcli"_s, {u"validate"_s, u"--no-net"_s, share + u"/metainfo/org.moribantera.Moribantera.metainfo.xml"_s});
    EXPECT_EQ(v.code, 0) << v.out.toStdString() << v.err.toStdString();

    // The manual page describes every command the tool's --help lists.
    v = Run(u"gzip"_s, {u"-dc"_s, share + u"/man/man1/moribantera-cli.1.gz"_s});
    ASSERT_EQ(v.code, 0);
    const QString man = v.out;
    const TProgramRun help = RunProgram(root + u"/usr/bin/moribantera-cli"_s, {u"--help"_s}, InstalledEnv(root + u"/usr"_s));
    EXPECT_EQ(help.code, 0);
    const QStringList lines = help.err.split(u'\n', Qt::SkipEmptyParts);
    int commands = 0;
    for (const QString& line : lines) {
        // "  name ARGS": one command (the usage lines name the tool itself).
        const QString name = line.trimmed().section(u' ', 0, 0);
        if (!line.startsWith(u"  "_s) || name == u"moribantera-cli"_s) continue;
        ++commands;
        EXPECT_TRUE(man.contains(QRegularExpression(u"^\\.BI \"%1 "_s.arg(QRegularExpression::escape(name)), QRegularExpression::MultilineOption)))
            << "moribantera-cli.1 does not describe " << name.toStdString();
    }
    EXPECT_GT(commands, 5);
}

TEST_F(Installed, DebianPackageUnpackedRuns) {
    const QString out = Dir.filePath(u"package"_s);
    TProgramRun r = Run(QStringLiteral(MB_CPACK), {u"-G"_s, u"DEB"_s, u"--config"_s, QStringLiteral(MB_BUILD_DIR "/CPackConfig.cmake"), u"-B"_s, out});
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    const QStringList debs = QDir(out).entryList({u"moribantera_*.deb"_s}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << QDir(out).entryList().join(u' ').toStdString();
    const QString deb = out + u'/' + debs.first();

    // Its dependencies are those of the libraries the programs link, plus the fonts.
    r = Run(u"dpkg-deb"_s, {u"-f"_s, deb, u"Package"_s, u"Version"_s, u"Depends"_s});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(u"Package: moribantera\n"_s)) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(u"Version: " MB_VERSION ""_s)) << r.out.toStdString();
    for (const char* dep : {"libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "fonts-ipafont-gothic"})
        EXPECT_TRUE(r.out.contains(QRegularExpression(u"[ ,]%1( |,|$)"_s.arg(QLatin1String(dep)), QRegularExpression::MultilineOption)))
            << dep << " missing from " << r.out.toStdString();

    const QString root = Dir.filePath(u"root"_s);
    r = Run(u"dpkg-deb"_s, {u"-x"_s, deb, root});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    CheckInstalledTree(root + u"/usr"_s);
}

TEST_F(Installed, DocumentTypeFoundByContentAndName) {
    // The installed type in a private shared-mime-info database (as a user's XDG data home).
    const QString home = Dir.filePath(u"xdg"_s);
    ASSERT_TRUE(QDir().mkpath(home + u"/mime/packages"_s));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MB_SOURCE_DIR "/data/desktop/org.moribantera.Moribantera.xml"),
                            home + u"/mime/packages/org.moribantera.Moribantera.xml"_s));
    TProgramRun r = Run(u"update-mime-database"_s, {home + u"/mime"_s});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    const QString doc = WriteDocument(u"labels.vmd"_s);
    const QString noName = Dir.filePath(u"no-extension"_s);
    ASSERT_TRUE(QFile::copy(doc, noName));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"XDG_CURRENT_DESKTOP"_s);
    env.insert(u"XDG_DATA_DIRS"_s, u"/usr/share"_s);
    auto query = [&](const QString& dataHome, const QString& file) {
        env.insert(u"XDG_DATA_HOME"_s, dataHome);
        const TProgramRun q = RunProgram(u"xdg-mime"_s, {u"query"_s, u"filetype"_s, file}, env, kSlow);
        EXPECT_EQ(q.code, 0) << q.err.toStdString();
        return q.out.trimmed();
    };
    EXPECT_EQ(query(home, doc), u"application/x-moribantera-document"_s);
    EXPECT_EQ(query(home, noName), u"application/x-moribantera-document"_s);
    // Without our type the same files are not recognised.
    EXPECT_NE(query(Dir.filePath(u"empty"_s), doc), u"application/x-moribantera-document"_s);
}

}  // namespace
