/*
 * Sets up and observes tests of sheets with merge data. SetUp installs the edition's sheet and
 * card classes and a drawing object registry that also knows the probe, and writes two CSV tables
 * that MakeCsvInfo can open. When a probe is printed it looks up the 名前 field for its record,
 * notes the text in ProbeLog and sends it on as an element, which TElementLog sorts from guides
 * and frames. The classes, registry and guide folder are global, so SetUp keeps the previous ones
 * and TearDown puts them back.
 */
#include "TVSheetFixtures.h"

#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawingContext.h"
#include "document/sheet/CardManager.h"
#include "document/sheet/SheetManager.h"
#include "foundation/Codec.h"
#include "graphics/Canvas.h"
#include "merge/PutinDB.h"
#include "merge/objects/DrawPutin.h"

#include "common/TestPaper.h"

#include <QDir>
#include <QFile>
#include <QPainter>

namespace {

// Carries the probe's text through the output.
class TProbeElement : public TColorElement {
public:
    TProbeElement(const TFloatRect& box, QString text) : TColorElement(box, RGBColor(40, 160, 40)), text(std::move(text)) {}
    QString text;
};

// writeTable takes one name per row, so a table can have at most these ten rows.
const QStringList kNames = {QStringLiteral(u"山田太郎"), QStringLiteral(u"佐藤花子"), QStringLiteral(u"中山一郎"),
                            QStringLiteral(u"鈴木次郎"), QStringLiteral(u"田中三郎"), QStringLiteral(u"高橋四郎"),
                            QStringLiteral(u"伊藤五郎"), QStringLiteral(u"渡辺六郎"), QStringLiteral(u"山本七子"),
                            QStringLiteral(u"小林八重")};

// Returns void because ASSERT_TRUE needs that; a failed open leaves only this function, and the
// caller goes on. Numbers start at 1, so the first data row is "1,山田太郎", and the text is written
// as CP932.
void writeTable(const QString& path, int rows) {
    QString text = QStringLiteral(u"番号,名前\r\n");
    for (int i = 0; i < rows; ++i) text += QStringLiteral("%1,%2\r\n").arg(i + 1).arg(kNames.at(i));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cp932::Encode(text));
}

}  // namespace

// A single static descriptor, so the pointer SetUp puts in the registry's class list stays valid
// for the whole run.
const TDrawObjectClass& TRecordProbe::Class() {
    static const TDrawObjectClass cls{"TRecordProbe", &ConstructDrawObject<TRecordProbe>};
    return cls;
}

void TRecordProbe::PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) {
    TFloatRect box = RectProperty().Rect.GetMillimeterRect();
    OffsetFloatRect(box, offset.X, offset.Y);
    // Stays "?" when the record has no merge data: record 3 then gives "3 ?". Several lines of a
    // field are joined with "/".
    QStringList lines{QStringLiteral("?")};
    if (TPutinInfo* info = TPutinContext::InfoForRecord(context)) info->GetFieldText(QStringLiteral(u"名前"), lines);
    const QString text = QString::number(context.RecordNumber) + QLatin1Char(' ') + lines.join(QLatin1Char('/'));
    ProbeLog << text;
    output.addElement(std::make_unique<TProbeElement>(box, text));
}

std::unique_ptr<TRecordProbe> MakeProbe() {
    auto probe = std::make_unique<TRecordProbe>();
    // Covers a whole 40 × 30 mm label of FourLabels.
    probe->RectProperty().Rect = TCoordRect(0, 0, 4000, 3000);
    return probe;
}

std::unique_ptr<TFixedPaperType> FourLabels() {
    // A 100 × 80 mm paper with 10 mm gaps: columns start at 5 and 55 mm, rows at 5 and 45 mm.
    return MakeRepeatedPaper({QStringLiteral(u"試験4面"), TCoordPoint(10000, 8000), TCoordPoint(500, 500), TCoordPoint(1000, 1000),
                              TCoordPoint(4000, 3000), 2, 2});
}

// The folder is the database and the CSV file a table in it. The fields are read while the
// database is open, before SetActive(false); the caller gets an info whose field list is filled
// but whose database is inactive.
std::unique_ptr<TPutinInfo> MakeCsvInfo(const QString& folder, const QString& table) {
    auto info = std::make_unique<TPutinInfo>();
    info->database = OpenDatabase(static_cast<uint8_t>(TDatabaseKind::Text), folder);
    auto sql = std::make_unique<TEasySQL>();
    sql->tableName = table;
    sql->ReadFields(*info->database);
    info->database->SetActive(false);
    info->sql = std::move(sql);
    return info;
}

// The element is destroyed on return, so only its text or kind is kept. Probe texts go to Names,
// everything else to Kinds.
void TElementLog::addElement(std::unique_ptr<TGraphicsElement> element) {
    if (auto* probe = dynamic_cast<TProbeElement*>(element.get())) Names << probe->text;
    else if (auto* ref = dynamic_cast<TRefGraphicElement*>(element.get())) Kinds << QStringLiteral("guide %1").arg(ref->option);
    else if (dynamic_cast<TCardFrameGraphicsElement*>(element.get())) Kinds << QStringLiteral("frame");
    else Kinds << QStringLiteral("other");
}

QImage PaintCard(TCardObject& card, const TDrawingContext& context) {
    TLabelGeometry g;
    card.GetGeometry(g);
    TCoordSystem system;
    system.LogicalWidth = g.Width;
    system.LogicalHeight = g.Height;
    // Four pixels per millimetre: 4000 hundredths × 4 / 100 = 160. Multiplying first keeps the
    // integer division from losing the fraction.
    system.DeviceWidth = g.Width * 4 / 100;
    system.DeviceHeight = g.Height * 4 / 100;
    QImage image(system.DeviceWidth, system.DeviceHeight, QImage::Format_RGB32);
    // A new QImage has undefined pixels.
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvas canvas(painter, false);
    const TRect area{0, 0, system.DeviceWidth, system.DeviceHeight};
    card.DrawBackground(system, canvas, false, TRect{0, 0, 0, 0}, area);
    card.DrawObjects(system, canvas, context, nullptr, area);
    return image;
}

void TVSheetTest::SetUp() {
    RegisterPaperKinds();
    // Must be read before InstallEditionClasses replaces them, or TearDown would put the edition's
    // classes back.
    m_sheetClass = SheetManager().SheetClass;
    m_cardClass = CardManager().CardClass;
    InstallEditionClasses();
    m_registry = TDrawObjManager::Install(&Registry);
    InstallMergeObjectKinds();
    TDrawObjKinds kinds = ProgramDrawObjKinds();
    // Class and name are appended together to keep the two lists in step.
    kinds.Classes.push_back(&TRecordProbe::Class());
    kinds.Names << QStringLiteral("RecordProbe");
    Registry.Initialize(kinds.Classes, kinds.Names);
    m_guideFolder = TTVSheetObject::SetGuideImageFolder(Dir.path());
    writeTable(QDir(Dir.path()).filePath(QStringLiteral("T.csv")), 6);
    writeTable(QDir(Dir.path()).filePath(QStringLiteral("Ten.csv")), 10);
    // The log is shared by all probes, so entries of an earlier test would otherwise be counted in
    // this one.
    ProbeLog.clear();
}

void TVSheetTest::TearDown() {
    TTVSheetObject::SetGuideImageFolder(m_guideFolder);
    TDrawObjManager::Install(m_registry);
    UseBaseClasses();
}

// Only reads the saved classes, so a call during a test does not disturb the one in TearDown.
void TVSheetTest::UseBaseClasses() {
    SheetManager().SheetClass = m_sheetClass;
    CardManager().CardClass = m_cardClass;
}
