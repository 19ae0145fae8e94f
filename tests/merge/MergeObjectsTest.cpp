// The merge objects: their records (golden bytes, round trips, malformed mode), the value each
// kind draws for the record of the drawing context, the placeholders on the screen and nothing
// on paper without a value, and merge images from BLOB fields (fitted, broken data skipped).

#include "merge/PutinInfo.h"
#include "merge/YubinDictionary.h"
#include "merge/objects/DrawPutin.h"
#include "merge/objects/DrawPutinPlugins.h"
#include "merge/objects/PutinCreator.h"
#include "merge/ui/PutinSelectDlg.h"

#include "document/barcode/BarcodeEncoder.h"
#include "document/barcode/BarcodeGraphicsElement.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/InvalidElement.h"
#include "document/objects/SharedImageList.h"
#include "foundation/Codec.h"
#include "foundation/Stream.h"
#include "graphics/DrawChar.h"
#include "graphics/GraphicsOpe.h"

#include "common/LabelSheet.h"
#include "common/MergeTestData.h"
#include "common/ScriptedPrompt.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <shapefil.h>

#include <gtest/gtest.h>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the expected
// records only group the bytes for reading.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// A registry holding the program's kinds with the merge kinds, installed while it lives.
class TMergeRegistry {
public:
    // Install hands back the registry that was active before, which is kept for the destructor.
    // The new registry is put in place first and filled afterwards.
    TMergeRegistry() {
        InstallMergeObjectKinds();
        m_previous = TDrawObjManager::Install(&Registry);
        RegisterDrawObjKinds(Registry);
    }
    // Puts back the registry found at construction. Because each instance restores its own
    // predecessor, nested instances have to end in reverse order of their creation.
    ~TMergeRegistry() { TDrawObjManager::Install(m_previous); }
    TDrawObjManager Registry;

private:
    TDrawObjManager* m_previous;
};

// Each call starts with a new shared image list, so nothing carries over from one save to the next
// and two results can be compared byte by byte.
QByteArray Save(const TDrawObject& object) {
    QByteArray bytes;
    BinaryWriter w(&bytes);
    TSharedImageList shared;
    object.SaveToStream(w, shared);
    return bytes;
}

// Also checks that the reader used up the whole record: in a stream of several objects, bytes left
// over would shift the start of the next one. The check does not stop the test, and the caller has
// to test the result for null.
std::unique_ptr<TDrawObject> Read(const QByteArray& bytes) {
    BinaryReader r(bytes);
    TSharedImageList shared;
    auto object = ReadObject(r, shared);
    EXPECT_EQ(r.Remaining(), 0);
    return object;
}

// Keeps what objects hand over, as the screen (isPrinting false) or a printer.
class TCollectingOutput : public IGraphicsOutput {
public:
    explicit TCollectingOutput(bool printing) : printing(printing) {}
    bool isPrinting() const override { return printing; }
    // Takes ownership and keeps the drawing order. Clip areas are ignored below, so an element is
    // recorded even where clipping would hide it.
    void addElement(std::unique_ptr<TGraphicsElement> element) override { Elements.push_back(std::move(element)); }
    void pushClipArea(const TFloatRect&) override {}
    void popClipArea() override {}

    // Picks the elements by dynamic_cast, so classes derived from T count too. The pointers are
    // borrowed from Elements and end with this output.
    template <class T>
    std::vector<T*> Of() const {
        std::vector<T*> found;
        for (const auto& e : Elements)
            if (auto* t = dynamic_cast<T*>(e.get())) found.push_back(t);
        return found;
    }
    // The placeholder texts drawn.
    QStringList Placeholders() const {
        QStringList texts;
        for (auto* e : Of<TInvalidElement>()) texts << e->text;
        return texts;
    }
    // Appends the lines of every text element to one flat list. The boundaries between elements
    // are lost, so a test that expects a single element has to count them separately.
    QStringList TextLines() const {
        QStringList lines;
        for (auto* e : Of<TDrawCharElement>()) lines << e->drawing->Lines;
        return lines;
    }

    bool printing;
    std::vector<std::unique_ptr<TGraphicsElement>> Elements;
};

// The fatal assertion needs a void function and leaves only this function; the calling test goes
// on with the failure recorded. The QFile destructor closes the file, so the bytes are written out
// before a reader opens it.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Three addresses (CP932); 備考 is a memo of two lines in the first record.
const QString kAddresses = QStringLiteral(
    u"番号,名前,郵便番号,住所1,住所2,商品\r\n"
    u"1,山田太郎,100-0013,東京都千代田区霞が関,１丁目２番３号,ABC-123\r\n"
    u"2,佐藤花子,530-0001,大阪府大阪市北区梅田,１丁目,X9\r\n"
    u"3,中山一郎,060-0001,北海道札幌市中央区北一条西,２丁目,\r\n");

// Opening succeeds when the message stays empty. A failure is recorded, but the information object
// is returned all the same.
std::unique_ptr<TPutinInfo> OpenInfo(TDatabaseKind kind, const QString& folder, const QString& table) {
    auto info = TextTableInfo(folder, table, kind);
    QString message;
    info->Open(message);
    EXPECT_EQ(message, QString());
    return info;
}

class MergeObjectsTest : public ::testing::Test {
protected:
    // The file has to exist before the information is opened, and the context gets a plain pointer
    // to the opened information. A wrong record count is a fatal failure here, which keeps the
    // test body from running on bad data.
    void SetUp() override {
        WriteFile(QDir(dir.path()).filePath(QStringLiteral("A.csv")), cp932::Encode(kAddresses));
        info = OpenInfo(TDatabaseKind::Text, dir.path(), QStringLiteral("A.csv"));
        ASSERT_EQ(info->RecordCount(), 3);
        context.AddExtension(std::make_unique<TPutinContext>(info.get()));
    }
    // Coordinates are in hundredths of a millimetre: the default rectangle runs from 10 to 60 mm
    // across and from 10 to 30 mm down.
    template <class T>
    std::unique_ptr<T> Make(const TCoordRect& rect = TCoordRect(1000, 1000, 6000, 3000)) {
        auto object = std::make_unique<T>();
        object->RectProperty().Rect = rect;
        return object;
    }
    // The member order matters. Members are destroyed in reverse, so the context goes before the
    // information it points to, and the folder is removed only after the information on its file
    // is gone.
    QTemporaryDir dir;
    TMergeRegistry registry;
    std::unique_ptr<TPutinInfo> info;
    TDrawingContext context;
};

// ---- records ----

TEST_F(MergeObjectsTest, RecordsGoldenBytesAndRoundTrips) {
    // The merge image's whole record: kind 11, version, flags, rectangle, the picture property
    // (no picture, keep proportions), the merge property in field mode.
    auto image = Make<TDrawPutinIllust>(TCoordRect(100, 200, 5100, 5200));
    image->PutinProperty().fieldName = QStringLiteral(u"写真");
    // Numbers are stored low byte first, so the right edge 5100 (0x13EC) reads ec130000. The field
    // name is a four-byte length followed by CP932 text; the length counts bytes, not characters,
    // which gives 4 for the two characters of 写真. Comparing spaced hex text makes a difference
    // readable in the failure message.
    EXPECT_EQ(Save(*image).toHex(' '), Hex("0b00 0000 0000"
                                           "0000 0000 0000 0000 64000000 0000 c8000000 0000 0000 ec130000 0000 50140000"
                                           "0900"
                                           "00000000 04000000 8eca905e")
                                           .toHex(' '));

    // The merge property in macro mode: Integer 1, Word count, each line (empty lines kept).
    auto text = Make<TDrawPutin>();
    text->PutinProperty().useMacro = true;
    text->PutinProperty().macro = {QStringLiteral(u"FLD(\"名前\")+\"様\""), QString(), QStringLiteral("\"\"")};
    const QByteArray textBytes = Save(*text);
    // The first line has ten single-byte and three double-byte characters, 16 bytes in all, hence
    // the length 10000000. The empty second line is stored as a bare zero length, so the count of
    // 3 still matches the lines that follow.
    const QByteArray macroTail = Hex("01000000 0300"
                                     "10000000 464c4428 22 96bc 914f 22 29 2b 22 976c 22"
                                     "00000000"
                                     "02000000 2222");
    // Only the start and the end are compared. The text object's own properties lie between them
    // and can change without touching this check.
    EXPECT_TRUE(textBytes.startsWith(Hex("0800 0000"))) << textBytes.left(4).toHex().toStdString();
    EXPECT_TRUE(textBytes.endsWith(macroTail)) << textBytes.right(macroTail.size()).toHex(' ').toStdString();

    // The merge barcode: kind 10, the barcode's records, then the merge property in field mode.
    auto barcode = Make<TDrawPutinBarCode>();
    barcode->BarCodeProperty().Symbology = bsCustomer;
    barcode->PutinProperty().fieldName = QStringLiteral("JPC");
    const QByteArray barcodeBytes = Save(*barcode);
    EXPECT_TRUE(barcodeBytes.startsWith(Hex("0a00 0000")));
    EXPECT_TRUE(barcodeBytes.endsWith(Hex("00000000 03000000 4a5043")));

    // Every kind reads back to an object of its class with the same record.
    for (const TDrawObject* object : std::initializer_list<const TDrawObject*>{image.get(), text.get(), barcode.get()}) {
        // Saving the object again and comparing bytes covers every stored property without a
        // comparison operator for each class. The null check is fatal because the next lines
        // dereference the result.
        const QByteArray bytes = Save(*object);
        auto back = Read(bytes);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(&back->GetClass(), &object->GetClass());
        EXPECT_EQ(Save(*back), bytes) << object->GetClass().ClassName;
    }
    // Compares the decoded lines themselves, so the empty line in the middle must come back as a
    // line of its own.
    auto back = Read(textBytes);
    EXPECT_EQ(static_cast<TDrawPutin&>(*back).PutinProperty().macro, text->PutinProperty().macro);
    EXPECT_EQ(DrawObjManager().NameOf(TDrawPutinBarCode::Class()), QStringLiteral(u"差込バーコード"));
}

TEST_F(MergeObjectsTest, MalformedMergePropertyIsRefused) {
    auto text = Make<TDrawPutin>();
    text->PutinProperty().fieldName = QStringLiteral(u"名前");
    const QByteArray good = Save(*text);
    // The merge property ends the record, so its start is found by counting back: 4 bytes of name
    // (two double-byte characters), 4 of length and 4 of mode. The assertion confirms the position
    // before the cases patch the bytes there.
    const int modeAt = good.size() - 4 - 4 - 4;  // Integer mode, Integer length, "名前"
    ASSERT_EQ(good.mid(modeAt, 4), Hex("00000000"));
    // Everything before the merge property stays intact, so a refusal can only come from the
    // property itself. Cutting one byte leaves 3 of the 4 announced name bytes, the length
    // ffffff7f announces 2147483647 bytes with none following, and the count ffff announces 65535
    // macro lines with none following.
    struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"mode 2", good.left(modeAt) + Hex("02000000") + good.mid(modeAt + 4)},
        {"mode -1", good.left(modeAt) + Hex("ffffffff") + good.mid(modeAt + 4)},
        {"cut in the name", good.left(good.size() - 1)},
        {"name length beyond the data", good.left(modeAt + 4) + Hex("ffffff7f")},
        {"macro count beyond the data", good.left(modeAt) + Hex("01000000 ffff")},
    };
    for (const auto& c : cases) {
        BinaryReader r(c.bytes);
        TSharedImageList shared;
        EXPECT_THROW(ReadObject(r, shared), Exception) << c.what;
    }
}

// ---- drawing ----

// Without a usable record every kind shows its placeholder on the screen and prints nothing;
// the shared information is never moved by such a paint.
TEST_F(MergeObjectsTest, PlaceholdersOnScreenNothingOnPaper) {
    auto field = Make<TDrawPutin>();
    field->PutinProperty().fieldName = QStringLiteral(u"名前");
    auto macro = Make<TDrawPutin>();
    macro->PutinProperty().useMacro = true;
    macro->PutinProperty().macro = {QStringLiteral(u"FLD(\"名前\")")};
    auto badMacro = Make<TDrawPutin>();
    badMacro->PutinProperty().useMacro = true;
    // The closing bracket is left out on purpose, so evaluating the macro fails even on a valid
    // record.
    badMacro->PutinProperty().macro = {QStringLiteral(u"LT(\"abc\"")};
    auto missing = Make<TDrawPutin>();
    missing->PutinProperty().fieldName = QStringLiteral(u"無い項目");
    auto barcode = Make<TDrawPutinBarCode>();
    barcode->PutinProperty().fieldName = QStringLiteral(u"商品");
    auto image = Make<TDrawPutinIllust>();
    image->PutinProperty().fieldName = QStringLiteral(u"名前");

    // Two different ways of having no data: this context has no merge extension at all, while the
    // next one has the extension with a null information pointer.
    TDrawingContext noMerge;
    TDrawingContext noInfo;
    noInfo.AddExtension(std::make_unique<TPutinContext>(nullptr));
    // The table holds three records, 0 to 2, so 3 is the first number out of range. In field mode
    // a text's placeholder is the field name, even when no such field exists; macros, barcodes and
    // images each show a fixed text.
    struct {
        const char* what;
        TDrawObject* object;
        const TDrawingContext* context;
        int32_t record;
        QString placeholder;
    } cases[] = {
        {"sheet without merge data", field.get(), &noMerge, 0, QStringLiteral(u"名前")},
        {"merge context without information", macro.get(), &noInfo, 0, QStringLiteral(u"マクロ定義")},
        {"record at the count", field.get(), &context, 3, QStringLiteral(u"名前")},
        {"record far beyond", macro.get(), &context, 2000000000, QStringLiteral(u"マクロ定義")},
        {"negative record", field.get(), &context, -1, QStringLiteral(u"名前")},
        {"macro error", badMacro.get(), &context, 0, QStringLiteral(u"マクロ定義")},
        {"no such field", missing.get(), &context, 0, QStringLiteral(u"無い項目")},
        {"barcode beyond the records", barcode.get(), &context, 7, QStringLiteral(u"差込ﾊﾞｰｺｰﾄﾞ")},
        {"image from a text field", image.get(), &context, 0, QStringLiteral(u"差込画像")},
    };
    for (const auto& c : cases) {
        // Parks the shared information on record 1 as a marker. When the requested record is out
        // of range, the check at the end of the loop expects it still there; a valid record may
        // move it and is not checked.
        info->SetDataIndex(1);
        // The table keeps const pointers, but the contexts themselves are not const objects, so
        // writing through the cast is well defined.
        const_cast<TDrawingContext*>(c.context)->RecordNumber = c.record;
        TCollectingOutput screen(false), paper(true);
        c.object->PrintOn(screen, TFloatPoint{0, 0}, *c.context);
        c.object->PrintOn(paper, TFloatPoint{0, 0}, *c.context);
        EXPECT_EQ(screen.Placeholders(), QStringList{c.placeholder}) << c.what;
        EXPECT_TRUE(screen.TextLines().isEmpty()) << c.what;
        EXPECT_TRUE(paper.Placeholders().isEmpty() && paper.TextLines().isEmpty()) << c.what;
        EXPECT_TRUE(paper.Of<TBarcodeGraphicsElement>().empty() && paper.Of<TRefGraphicElement>().empty()) << c.what;
        if (c.record < 0 || c.record >= 3) EXPECT_EQ(info->DataIndex(), 1) << c.what;
    }
}

TEST_F(MergeObjectsTest, TextShowsTheRecordsValueInTheTextArea) {
    auto name = Make<TDrawPutin>(TCoordRect(1000, 500, 6000, 2500));
    name->PutinProperty().useMacro = true;
    // The & operator starts a new line: the value comes out as two lines, the name and then the
    // title, not as one joined text.
    name->PutinProperty().macro = {QStringLiteral(u"FLD(\"名前\") & \"　様\"")};
    // Four different margins, so that exchanged sides would show up in the text area.
    name->MarginProperty().Left.Value = 100;
    name->MarginProperty().Top.Value = 200;
    name->MarginProperty().Right.Value = 300;
    name->MarginProperty().Bottom.Value = 400;
    name->CharProperty().Vertical = true;
    auto address = Make<TDrawPutin>();
    address->PutinProperty().useMacro = true;
    // The two macro lines form one expression, with the & that opens the second line joining it to
    // the first.
    address->PutinProperty().macro = {QStringLiteral(u"FLD(\"住所1\")"), QStringLiteral(u"& FLD(\"住所2\")")};

    const QString names[] = {QStringLiteral(u"山田太郎"), QStringLiteral(u"佐藤花子"), QStringLiteral(u"中山一郎")};
    // The records are visited out of order, so the value has to follow the context's record number
    // and cannot come from simply stepping forward.
    for (int32_t record : {2, 0, 1}) {
        context.RecordNumber = record;
        TCollectingOutput paper(true);
        name->PrintOn(paper, TFloatPoint{5, 7}, context);
        ASSERT_EQ(paper.Of<TDrawCharElement>().size(), 1u);
        EXPECT_EQ(paper.TextLines(), (QStringList{names[record], QStringLiteral(u"　様")}));
        // In millimetres the rectangle is 10, 5, 60, 25. The card offset (5, 7) moves it to 15,
        // 12, 65, 32, and the margins of 1, 2, 3 and 4 mm leave 16, 14, 62, 28.
        const TDrawCharElement& e = *paper.Of<TDrawCharElement>().front();
        // The object's rectangle moved by the card offset, less the margins; the object's own
        // character settings.
        EXPECT_FLOAT_EQ(e.textArea.Left, 16.0f);
        EXPECT_FLOAT_EQ(e.textArea.Top, 14.0f);
        EXPECT_FLOAT_EQ(e.textArea.Right, 62.0f);
        EXPECT_FLOAT_EQ(e.textArea.Bottom, 28.0f);
        EXPECT_TRUE(e.drawing->Vertical);
    }
    context.RecordNumber = 0;
    TCollectingOutput screen(false);
    address->PrintOn(screen, TFloatPoint{0, 0}, context);
    EXPECT_EQ(screen.TextLines(), (QStringList{QStringLiteral(u"東京都千代田区霞が関"), QStringLiteral(u"１丁目２番３号")}));
    EXPECT_TRUE(screen.Placeholders().isEmpty());
}

TEST_F(MergeObjectsTest, BarcodeDrawsTheFirstLineOfTheValue) {
    TYubinDictionary dictionary;
    ASSERT_TRUE(dictionary.IsOpen());
    // The dictionary is installed for all merge information and is a local of this test, so the
    // former pointer is kept and put back at the end.
    TYubinDictionary* before = TPutinInfo::SetPostalDictionary(&dictionary);
    auto customer = Make<TDrawPutinBarCode>();
    customer->BarCodeProperty().Symbology = bsCustomer;
    customer->PutinProperty().useMacro = true;
    customer->PutinProperty().macro = {QStringLiteral(u"FLD(\"住所1\") + FLD(\"住所2\") | JPC(FLD(\"郵便番号\"))")};
    auto code39 = Make<TDrawPutinBarCode>();
    code39->BarCodeProperty().Symbology = bsCode39;
    code39->PutinProperty().fieldName = QStringLiteral(u"商品");

    // For the first record the customer barcode's data is the postal code 100-0013 without its
    // hyphen, 1000013, followed by the numbers of １丁目２番３号 as 1-2-3.
    struct {
        TDrawPutinBarCode* object;
        int32_t record;
        QString data;
    } cases[] = {
        {customer.get(), 0, QStringLiteral("10000131-2-3")},
        {code39.get(), 0, QStringLiteral("ABC-123")},
        {code39.get(), 1, QStringLiteral("X9")},
        {code39.get(), 2, QString()},  // an empty field: a value with no data, nothing on paper
    };
    for (const auto& c : cases) {
        context.RecordNumber = c.record;
        TCollectingOutput paper(true);
        c.object->PrintOn(paper, TFloatPoint{0, 0}, context);
        // One barcode element is expected even for the empty field: an empty value still counts as
        // a value, so it takes the barcode path and not the placeholder path.
        ASSERT_EQ(paper.Of<TBarcodeGraphicsElement>().size(), 1u) << c.data.toStdString();
        const TBarcodeGraphicsElement& e = *paper.Of<TBarcodeGraphicsElement>().front();
        EXPECT_EQ(e.Data, c.data);
        EXPECT_EQ(e.Symbology, c.object->BarCodeProperty().Symbology);
        EXPECT_TRUE(paper.Placeholders().isEmpty());
    }
    TPutinInfo::SetPostalDictionary(before);
}

// ---- merge images ----

QByteArray Picture(int width, int height, const char* format) {
    // Encodes a plain picture in memory; the format name picks the encoder, so the same helper
    // gives both BMP and JPEG data for the memo field.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray Sjis(const QString& s) { return cp932::Encode(s); }

// Appends the number low byte first whatever the machine's byte order: 300 (0x12C) becomes 2c 01
// 00 00.
void Put32(QByteArray& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A dBase table 名前 (text) and 写真 (binary memo) with shapelib; an empty picture is a blank
// memo reference.
void WritePictureTable(const QString& dbfPath, const QString& dbtPath, const std::vector<std::pair<QString, QByteArray>>& rows) {
    DBFHandle h = DBFCreateEx(QFile::encodeName(dbfPath).constData(), "LDID/19");
    ASSERT_NE(h, nullptr);
    // The call returns the new field's index, or -1 on failure, so anything from 0 up is a
    // success. The widths 20 and 10 fix the layout of the raw records written below.
    ASSERT_GE(DBFAddNativeFieldType(h, Sjis(QStringLiteral(u"名前")).constData(), 'C', 20, 0), 0);
    ASSERT_GE(DBFAddNativeFieldType(h, Sjis(QStringLiteral(u"写真")).constData(), 'B', 10, 0), 0);
    // The memo file starts with a header block of 512 bytes, so the first picture goes into block
    // 1.
    QByteArray dbt(512, '\0');
    dbt[21] = 0x02;  // blocks of 512
    int r = 0;
    for (const auto& [name, picture] : rows) {
        // A raw record is one deletion mark (a space for a live record) and the two fields, 1 + 20
        // + 10 = 31 bytes. The name is encoded before it is padded or cut, because the field width
        // counts bytes and not characters.
        QByteArray tuple = " " + Sjis(name).leftJustified(20, ' ', true);
        if (picture.isEmpty()) {
            tuple += QByteArray(10, ' ');
        } else {
            // The block number is taken before the picture is appended. The division is exact
            // because the memo data is kept at a multiple of 512 bytes.
            const int block = static_cast<int>(dbt.size() / 512);
            QByteArray b("\xFF\xFF\x08\x00", 4);
            // The stored length includes the 8 bytes of the block's own header: the 40-byte broken
            // picture is recorded as 48.
            Put32(b, static_cast<uint32_t>(picture.size() + 8));
            b += picture;
            // Rounds up to whole blocks so that the next picture starts on a block boundary: 48
            // bytes become 512, and 513 would become 1024.
            b.resize(((b.size() + 511) / 512) * 512, '\0');
            dbt += b;
            // The memo reference is the block number as text, right-aligned in the ten-character
            // field.
            tuple += QByteArray::number(block).rightJustified(10, ' ');
        }
        DBFWriteTuple(h, r++, tuple.data());
    }
    DBFClose(h);
    WriteFile(dbtPath, dbt);
}

TEST(MergeImage, PictureFromTheRecordFittedBrokenDataSkipped) {
    // This test has no fixture, so it installs the kinds, builds the table and sets up the context
    // by itself.
    TMergeRegistry registry;
    QTemporaryDir dir;
    const QDir d(dir.path());
    // The broken picture is a JPEG cut after its first 40 bytes; the second record has none.
    WritePictureTable(d.filePath(QStringLiteral(u"写真帳.dbf")), d.filePath(QStringLiteral(u"写真帳.DBT")),
                      {{QStringLiteral(u"横長"), Picture(200, 100, "BMP")},
                       {QStringLiteral(u"無し"), QByteArray()},
                       {QStringLiteral(u"壊れ"), Picture(80, 60, "JPEG").left(40)},
                       {QStringLiteral(u"縦長"), Picture(50, 100, "JPEG")}});
    auto info = OpenInfo(TDatabaseKind::DBase, dir.path(), QStringLiteral(u"写真帳.dbf"));
    ASSERT_EQ(info->RecordCount(), 4);
    TDrawingContext context;
    context.AddExtension(std::make_unique<TPutinContext>(info.get()));

    TDrawPutinIllust image;
    image.RectProperty().Rect = TCoordRect(0, 0, 5000, 5000);
    image.PutinProperty().fieldName = QStringLiteral(u"写真");
    image.IllustProperty().TransparentBack = true;
    // In the first case the scaled picture leaves 25 mm of height unused; half of it, 12.5, is
    // added to the top offset 20 to give 32.5. Without keeping the proportions, the picture fills
    // the whole rectangle. The records without a usable picture come after drawn ones, so a
    // picture left over from an earlier record would be noticed.
    struct {
        int32_t record;
        bool keepAspect;
        bool drawn;
        TFloatRect box;  // with the card offset (10, 20) mm
    } cases[] = {
        {0, true, true, {10, 32.5f, 60, 57.5f}},  // 200 × 100 in 50 × 50 mm: 50 × 25, centred vertically
        {0, false, true, {10, 20, 60, 70}},
        {3, true, true, {22.5f, 20, 47.5f, 70}},  // 50 × 100: 25 × 50, centred horizontally
        {1, true, false, {}},
        {2, true, false, {}},
    };
    for (const auto& c : cases) {
        image.IllustProperty().KeepAspect = c.keepAspect;
        context.RecordNumber = c.record;
        TCollectingOutput paper(true), screen(false);
        // A picture that cannot be decoded must not break off the printing of the sheet: the
        // object is left out without an exception.
        EXPECT_NO_THROW(image.PrintOn(paper, TFloatPoint{10, 20}, context));
        image.PrintOn(screen, TFloatPoint{10, 20}, context);
        const auto pictures = paper.Of<TRefGraphicElement>();
        ASSERT_EQ(pictures.size(), c.drawn ? 1u : 0u) << c.record;
        EXPECT_EQ(paper.Elements.size(), pictures.size()) << "nothing else on paper";
        // Leaves the round before front() is called on an empty list, which would be undefined.
        if (!c.drawn) {
            EXPECT_EQ(screen.Placeholders(), QStringList{QStringLiteral(u"差込画像")});
            continue;
        }
        EXPECT_TRUE(screen.Placeholders().isEmpty());
        const TFloatRect& box = pictures.front()->box;
        EXPECT_FLOAT_EQ(box.Left, c.box.Left) << c.record;
        EXPECT_FLOAT_EQ(box.Top, c.box.Top) << c.record;
        EXPECT_FLOAT_EQ(box.Right, c.box.Right) << c.record;
        EXPECT_FLOAT_EQ(box.Bottom, c.box.Bottom) << c.record;
        EXPECT_EQ(pictures.front()->option, 1);
    }
    // Macro mode gives no picture.
    image.PutinProperty().useMacro = true;
    // Record 0 was drawn in field mode above, so the empty paper here comes from the mode alone.
    context.RecordNumber = 0;
    TCollectingOutput paper(true);
    image.PrintOn(paper, TFloatPoint{0, 0}, context);
    EXPECT_TRUE(paper.Elements.empty());
}

}  // namespace

// ---- the merge tool and the property check ----

namespace creator_tests {

// The merge item dialog as a test double: answers a prepared object (none: cancelled).
class TScriptedEasyClick : public IFilterEasyClick {
public:
    // Moving the answer out leaves it null, so a prepared object serves one call and the next call
    // acts like a cancelled dialog. Asked and SeenInfo record whether the dialog was reached and
    // with which information.
    std::unique_ptr<TDrawRectShape> NewPutinObject(TPutinInfo* info) override {
        Asked = true;
        SeenInfo = info;
        return std::move(Answer);
    }
    bool EditPutinOptions(TPutinProperty&, TPutinInfo*) override { return false; }
    std::unique_ptr<TDrawRectShape> Answer;
    bool Asked = false;
    TPutinInfo* SeenInfo = nullptr;
};

TEST(MergeTool, CreatesWhatTheMergeItemDialogChoosesOnTheDraggedRectangle) {
    TMergeRegistry registry;
    TScriptedPrompt prompt;
    std::unique_ptr<TSheetObject> sheet = NewLabelSheet();
    TCardObject& card = sheet->FrontCards().Items(0);
    using RectShapeCreation::TDragPoint;
    // Each drag point pairs two positions, and the rectangle of the created object comes from the
    // second. The drag from s to tooSmall is taller than the accepted one but only 5 wide against
    // 50 (500 against 5000), so its width is what makes it too small.
    const TDragPoint s{QPoint(10, 10), QPoint(1000, 500)}, e{QPoint(60, 40), QPoint(6000, 2500)};
    const TDragPoint tooSmall{QPoint(15, 45), QPoint(1500, 4500)};

    // No merge item service: a merge text in field mode, its field asked for by the property dialog.
    TDrawRectShape* made = RectShapeCreation::CreatePutinObject(card, s, e, prompt);
    // The cast yields null both for no object and for an object of another class, so one check
    // covers both.
    ASSERT_NE(dynamic_cast<TDrawPutin*>(made), nullptr);
    EXPECT_EQ(made->RectProperty().Rect, TCoordRect(1000, 500, 6000, 2500));

    TScriptedEasyClick service;
    // The service is a local object, so the previous pointer is kept and restored before the test
    // ends.
    IFilterEasyClick* previous = TDrawPutinPlugins::Instance().SetEasyClick(&service);
    auto barcode = std::make_unique<TDrawPutinBarCode>();
    barcode->PutinProperty().useMacro = true;
    barcode->PutinProperty().macro = {QStringLiteral(u"FLD(\"住所\") | JPC(\"\")")};
    service.Answer = std::move(barcode);
    // The drag runs from the lower right to the upper left, yet the rectangle must be the same as
    // before: the corners are put in order.
    made = RectShapeCreation::CreatePutinObject(card, e, s, prompt);
    ASSERT_NE(dynamic_cast<TDrawPutinBarCode*>(made), nullptr);
    EXPECT_EQ(made->RectProperty().Rect, TCoordRect(1000, 500, 6000, 2500));
    EXPECT_EQ(card.Objects().Count(), 2);
    EXPECT_EQ(service.SeenInfo, nullptr) << "the sheet has no merge data";
    // Cancelled, or a drag too small (the dialog is not even asked): nothing, one message.
    service.Asked = false;
    // No new answer was prepared after the barcode was taken, so the service returns null, which
    // stands for a cancelled dialog.
    EXPECT_EQ(RectShapeCreation::CreatePutinObject(card, s, e, prompt), nullptr);
    EXPECT_TRUE(service.Asked);
    service.Asked = false;
    EXPECT_EQ(RectShapeCreation::CreatePutinObject(card, s, tooSmall, prompt), nullptr);
    EXPECT_FALSE(service.Asked);
    // The list covers the whole test: only the drag that was too small gave a message, and
    // cancelling stayed silent.
    EXPECT_EQ(prompt.Messages(), QStringList{RectShapeCreation::TooSmallMessage()});
    EXPECT_EQ(card.Objects().Count(), 2);
    card.History().Undo();
    EXPECT_EQ(card.Objects().Count(), 1) << "each creation is one undoable step";
    TDrawPutinPlugins::Instance().SetEasyClick(previous);
    // With the previous state restored no service is installed, and asking for one throws. This
    // holds only if other tests also put back what they install.
    EXPECT_THROW(TDrawPutinPlugins::Instance().EasyClick(), Exception);
}

}  // namespace creator_tests

TEST_F(MergeObjectsTest, PropertyCheckBeforeTheDialogApplies) {
    struct {
        bool useMacro;
        QString field;
        QStringList macro;
        QString message;
    } cases[] = {
        {false, QStringLiteral(u"名前"), {}, QString()},
        {false, QString(), {}, QStringLiteral(u"フィールドを選択してください")},
        {true, QString(), {QStringLiteral(u"FLD(\"名前\") + \" 様\"")}, QString()},
        {true, QString(), {QStringLiteral(u"FLD(\"無い\")")}, QStringLiteral(u"1行目: 「無い」というフィールドがないかデータがありません")},
        {true, QString(), {QString(), QStringLiteral(u"\"a\" +")}, QStringLiteral(u"3行目: +の後に項目がありません")},
    };
    for (const auto& c : cases) {
        TPutinProperty p;
        p.useMacro = c.useMacro;
        p.fieldName = c.field;
        p.macro = c.macro;
        EXPECT_EQ(CheckPutinProperty(p, info.get()), c.message) << c.macro.join(u'/').toStdString();
    }
    // Without open data the fields are empty values, not errors.
    TPutinProperty p;
    p.useMacro = true;
    p.macro = {QStringLiteral(u"FLD(\"無い\")")};
    // The same macro was refused while the data was open. With closed information, or none at all,
    // field names cannot be checked, so it passes.
    info->Close();
    EXPECT_EQ(CheckPutinProperty(p, info.get()), QString());
    EXPECT_EQ(CheckPutinProperty(p, nullptr), QString());
}

// The merge item dialog behind the merge tool and the option button.
TEST_F(MergeObjectsTest, MergeItemDialogServesTheToolAndTheOptionButton) {
    TPutinSelectEasyClick service;
    // The dialog call blocks until the dialog closes, so the reply has to be queued beforehand;
    // the zero timer fires once the dialog's own event loop runs. The action is captured by copy
    // because it runs after this helper has returned.
    auto answer = [](std::function<void(TPutinSelectDlg&)> act) {
        QTimer::singleShot(0, [act] {
            auto* dlg = qobject_cast<TPutinSelectDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            act(*dlg);
        });
    };
    // A field chosen: a merge text in field mode showing it.
    answer([](TPutinSelectDlg& dlg) {
        dlg.Logic().SetMode(TPutinItemSelection::mdField);
        // The index is looked up by name, so the test does not depend on the order in which the
        // dialog lists the fields.
        dlg.Logic().SetFieldIndex(static_cast<int>(dlg.Logic().Fields().indexOf(QStringLiteral(u"住所1"))));
        dlg.accept();
    });
    std::unique_ptr<TDrawRectShape> made = service.NewPutinObject(info.get());
    // The cast only gives a typed view; made remains the owner of the object.
    auto* text = dynamic_cast<TDrawPutin*>(made.get());
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->PutinProperty().useMacro);
    EXPECT_EQ(text->PutinProperty().fieldName, QStringLiteral(u"住所1"));
    // Cancelled: nothing made, and the options of a property stay as they were.
    answer([](TPutinSelectDlg& dlg) { dlg.reject(); });
    EXPECT_EQ(service.NewPutinObject(info.get()), nullptr);
    // Starts from a property that already has a field, so a cancelled dialog that cleared or
    // replaced it would be noticed.
    TPutinProperty property;
    property.fieldName = QStringLiteral(u"名前");
    answer([](TPutinSelectDlg& dlg) { dlg.reject(); });
    EXPECT_FALSE(service.EditPutinOptions(property, info.get()));
    EXPECT_FALSE(property.useMacro);
    EXPECT_EQ(property.fieldName, QStringLiteral(u"名前"));
}
