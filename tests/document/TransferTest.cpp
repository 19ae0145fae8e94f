// Clipboard transfer without a clipboard: the identity header and the object stream byte for
// byte, the refusals of foreign data, the in-process shortcut, the offer order, flavour lookup,
// text splitting and the lazily rendered pictures.

#include "TestKinds.h"
#include "common/ScriptedPrompt.h"
#include "common/TestUtil.h"

#include "document/objects/DrawCharacter.h"
#include "document/objects/DrawIllust.h"
#include "document/objects/DrawRectangle.h"
#include "document/transfer/OleTransferManager.h"
#include "foundation/Codec.h"
#include "graphics/HyperGraphic.h"
#include "graphics/Illust.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QImage>
#include <QMimeData>

namespace {

const char* const kCF = "application/x-vdr-cf";
const char* const kCD = "application/x-vdr-cd";

// Left 100, Top 200, Right 1100, Bottom 700 (see ObjectRecordTest).
const char* const kRect1 =
    "00 00  00 00  00 00 00 00 64 00 00 00 00 00 C8 00 00 00  00 00 00 00 4C 04 00 00 00 00 BC 02 00 00";
// Left 0, Top 0, Right 2540, Bottom 1270.
const char* const kRect3 =
    "00 00  00 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00  00 00 00 00 EC 09 00 00 00 00 F6 04 00 00";

// 96 pixels to 25.40 mm on both axes.
TCoordSystem ScreenSystem() {
    TCoordSystem s;
    s.LogicalWidth = s.LogicalHeight = 2540;
    s.DeviceWidth = s.DeviceHeight = 96;
    return s;
}

// A shape that gives flavours of its own when it is sent alone (as an image object does).
class TOwnFlavorShape : public TTestShape {
public:
    static const TDrawObjectClass& Class() {
        static const TDrawObjectClass cls{"TOwnFlavorShape", &ConstructDrawObject<TOwnFlavorShape>};
        return cls;
    }
    const TDrawObjectClass& GetClass() const override { return Class(); }
    void AddFlavors(std::vector<const TDataFlavor*>& flavors) const override {
        flavors.insert(flavors.end(), Own.begin(), Own.end());
    }
    QVariant GetFlavorData(const TDataFlavor& flavor) const override {
        if (flavor.Format() == u"image/png") return QImage(3, 2, QImage::Format_RGB32);
        return QByteArray("own:" + flavor.Format().toLatin1());
    }
    static inline std::vector<const TDataFlavor*> Own;
};

class Transfer : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        Manager.RegisterProgramFlavors(&TDrawIllust::Class(), TDrawCharacter::Class());
        m_previous = TOleTransferManager::Install(&Manager);
    }
    void TearDown() override {
        TOleTransferManager::Install(m_previous);
        RegistryTest::TearDown();
    }
    TTransferResult Convert(const QMimeData& data) const { return Manager.ConvertOrThrow(data, Manager.FormatFlavor()); }
    QString ConvertError(const QMimeData& data) const {
        try {
            Convert(data);
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("(no error)");
    }
    static QByteArray StreamOf(const std::vector<std::unique_ptr<TDrawObject>>& objects) {
        TDrawObjList list;
        for (const auto& o : objects) list.Add(o.get());
        return WriteObjectStream(list);
    }

    TOleTransferManager Manager{QStringLiteral("VDR-CF"), QStringLiteral("VDR-CD"), QStringLiteral(u"モリバンテラ２")};

private:
    TOleTransferManager* m_previous = nullptr;
};

// The smallest GIF: 1 × 1, its one colour transparent.
const char* const kGif =
    "47 49 46 38 39 61 01 00 01 00 80 00 00 FF FF FF 00 00 00 21 F9 04 01 00 00 00 00 2C 00 00 00 00 01 00 01 00 00 02 02 44 01 00 3B";

std::unique_ptr<TDrawIllust> MakeIllust(std::shared_ptr<TIllust> image, const TCoordRect& rect) {
    auto illust = std::make_unique<TDrawIllust>();
    illust->RectProperty().Rect = rect;
    illust->IllustProperty().SetImage(std::move(image));
    return illust;
}

QMimeData* Foreign(std::initializer_list<std::pair<const char*, QByteArray>> formats) {
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : formats) data->setData(QString::fromLatin1(format), bytes);
    return data;
}

}  // namespace

TEST_F(Transfer, IdentityHeaderIsSixteenLittleEndianBytes) {
    TIdentityHeader h;
    h.Identity = 0x12345678;
    h.Time = 46000.5;
    const QByteArray golden = HexBytes("64 00  00 00  78 56 34 12  00 00 00 00 10 76 E6 40");
    EXPECT_EQ(ToHex(h.ToBytes()), ToHex(golden));
    const TIdentityHeader read = TIdentityHeader::FromBytes(golden + QByteArray("rest"));
    EXPECT_TRUE(read.SameAs(h));
    EXPECT_EQ(read.Version, 100);
    try {
        TIdentityHeader::FromBytes(golden.first(15));
        FAIL() << "a short header was accepted";
    } catch (const ETransferException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral(u"データが異常です"));
    }
    // A new send-data object carries version 100, reserved 0, distinct identities and the time.
    auto shape = MakeShape(100, 200, 1100, 700);
    auto a = Manager.NewSendData({shape.get()}, ScreenSystem());
    auto b = Manager.NewSendData({shape.get()}, ScreenSystem());
    EXPECT_EQ(a->Header().Version, 100);
    EXPECT_EQ(a->Header().Reserved, 0);
    EXPECT_NE(a->Header().Identity, b->Header().Identity);
    EXPECT_GT(a->Header().Time, 45000.0);  // after 2023
    EXPECT_EQ(a->data(kCF), a->Header().ToBytes());
}

TEST_F(Transfer, ObjectStreamIsCountThenRecords) {
    auto a = MakeShape(100, 200, 1100, 700);
    a->FlagProperty().Locked = true;
    auto b = MakeShape(0, 0, 2540, 1270);
    const QByteArray golden = HexBytes({"02 00",                          //
                                        "0C 00  00 00  01 00", kRect1,   //
                                        "0C 00  00 00  00 00", kRect3});
    EXPECT_EQ(ToHex(WriteObjectStream({a.get(), b.get()})), ToHex(golden));
    // The send-data object offers the same bytes, of its own copies.
    auto send = Manager.NewSendData({a.get(), b.get()}, ScreenSystem());
    EXPECT_EQ(ToHex(send->data(kCD)), ToHex(golden));

    const auto read = ReadObjectStream(golden);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(StreamOf(read), golden);
}

TEST_F(Transfer, AnImageSharedByTwoObjectsIsWrittenOnceAndSharedAgainOnReading) {
    auto image = std::make_shared<TIllust>(CreateGraphicFromBytes(HexBytes(kGif)));
    auto a = MakeIllust(image, TCoordRect(100, 200, 1100, 700));
    auto b = MakeIllust(image, TCoordRect(0, 0, 2540, 1270));
    // kind 5, version, flags; rectangle; picture flags (transparent 04 | keep aspect 08), then
    // the picture (type 5 GIF, version, length 43, bytes) or, the second time, flag 02 and index 0.
    const QByteArray golden = HexBytes({"02 00",                                                   //
                                        "05 00  00 00  00 00", kRect1, "0C 00  05 00 00 00 2B 00 00 00", kGif,  //
                                        "05 00  00 00  00 00", kRect3, "0E 00  00 00"});
    auto send = Manager.NewSendData({a.get(), b.get()}, ScreenSystem());
    EXPECT_EQ(ToHex(send->data(kCD)), ToHex(golden));

    const auto read = ReadObjectStream(golden);
    ASSERT_EQ(read.size(), 2u);
    auto* ra = dynamic_cast<TDrawIllust*>(read[0].get());
    auto* rb = dynamic_cast<TDrawIllust*>(read[1].get());
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra->IllustProperty().Image, rb->IllustProperty().Image) << "one picture again";
    EXPECT_EQ(StreamOf(read), golden);
    // An index to a picture not written before is refused.
    const QByteArray dangling = HexBytes({"01 00  05 00  00 00  00 00", kRect1, "0E 00  00 00"});
    EXPECT_THROW(ReadObjectStream(dangling), ETransferException);
}

TEST_F(Transfer, ForeignStreamFaultsAreRefusedAsBadData) {
    const QByteArray shape = HexBytes({"0C 00  00 00  00 00", kRect1});
    // A group nested deeper than any document holds: kind 0, version, flags, group version, 1 member.
    QByteArray deep;
    for (int i = 0; i < 200; ++i) deep += HexBytes("00 00  00 00  00 00  00 00  01 00");
    deep += shape;
    struct Case {
        const char* What;
        QByteArray Bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"count beyond the bytes", HexBytes("FF FF  0C 00 00 00")},
        {"record cut short", HexBytes("01 00") + shape.first(shape.size() - 1)},
        {"second record missing", HexBytes("02 00") + shape},
        {"unknown kind", HexBytes({"01 00  63 00  00 00  00 00", kRect1})},
        {"reserved kind", HexBytes({"01 00  06 00  00 00  00 00", kRect1})},
        {"group member count beyond the bytes", HexBytes("01 00  00 00  00 00  00 00  00 00  FF FF") + shape},
        {"nesting too deep", HexBytes("01 00") + deep},
    };
    const int live = TTestShape::Live;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        try {
            ReadObjectStream(c.Bytes);
            ADD_FAILURE() << "accepted";
        } catch (const ETransferException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral(u"データが異常です"));
        }
    }
    EXPECT_EQ(TTestShape::Live, live) << "nothing half-read is kept";
}

TEST_F(Transfer, ForeignHeaderVersionAndReservedFieldDecideWhetherTheStreamIsRead) {
    auto shape = MakeShape(100, 200, 1100, 700);
    const QByteArray stream = WriteObjectStream({shape.get()});
    auto header = [](uint16_t version, uint16_t reserved) {
        TIdentityHeader h;
        h.Version = version;
        h.Reserved = reserved;
        h.Identity = 7;
        h.Time = 1.0;
        return h.ToBytes();
    };
    struct Case {
        const char* What;
        QMimeData* Data;
        const char16_t* Message;  // none: read
    };
    const Case cases[] = {
        {"version 100", Foreign({{kCF, header(100, 0)}, {kCD, stream}}), nullptr},
        {"older version", Foreign({{kCF, header(99, 0)}, {kCD, stream}}), nullptr},
        {"newer version", Foreign({{kCF, header(101, 0)}, {kCD, stream}}), u"データのバージョンが違います"},
        {"reserved field set", Foreign({{kCF, header(100, 1)}, {kCD, stream}}), u"データのバージョンが違います"},
        {"short header", Foreign({{kCF, header(100, 0).first(15)}, {kCD, stream}}), u"データが異常です"},
        {"empty header", Foreign({{kCF, QByteArray()}, {kCD, stream}}), u"データを取得できません"},
        {"no header", Foreign({{kCD, stream}}), u"データを取得できません"},
        {"no stream", Foreign({{kCF, header(100, 0)}}), u"データを取得できません"},
        {"corrupt stream", Foreign({{kCF, header(100, 0)}, {kCD, stream.first(10)}}), u"データが異常です"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::unique_ptr<QMimeData> data(c.Data);
        if (c.Message) {
            EXPECT_EQ(ConvertError(*data), QString::fromUtf16(c.Message));
        } else {
            const TTransferResult result = Convert(*data);
            EXPECT_TRUE(result.IsObjectList);
            EXPECT_EQ(StreamOf(result.Objects), stream);
        }
    }
}

TEST_F(Transfer, OwnIdentityTakesTheLiveObjectsAndNeverReadsTheStream) {
    auto a = MakeShape(100, 200, 1100, 700);
    auto b = MakeShape(0, 0, 2540, 1270);
    b->FlagProperty().NoPrint = true;
    auto send = Manager.NewSendData({a.get(), b.get()}, ScreenSystem());
    const QByteArray expected = WriteObjectStream({a.get(), b.get()});
    // The header of a live send-data object with a stream that could not be read.
    std::unique_ptr<QMimeData> data(Foreign({{kCF, send->Header().ToBytes()}, {kCD, QByteArray("\xFF\xFF junk")}}));
    TTransferResult result = Convert(*data);
    ASSERT_EQ(result.Objects.size(), 2u);
    EXPECT_TRUE(result.IsObjectList);
    EXPECT_EQ(StreamOf(result.Objects), expected);
    EXPECT_NE(result.Objects[0].get(), send->Objects().Items(0)) << "fresh copies, not the sent objects";
    // Any field different: not ours, so the stream is read (and refused).
    TIdentityHeader other = send->Header();
    other.Time += 1e-9;
    std::unique_ptr<QMimeData> near(Foreign({{kCF, other.ToBytes()}, {kCD, QByteArray("\xFF\xFF junk")}}));
    EXPECT_EQ(ConvertError(*near), QStringLiteral(u"データが異常です"));
    // Once the send-data object is gone, the same data is foreign.
    send.reset();
    EXPECT_TRUE(Manager.LiveObjects().empty());
    EXPECT_EQ(ConvertError(*data), QStringLiteral(u"データが異常です"));
    // Through the prompt the message is shown and nothing is made.
    TScriptedPrompt prompt;
    EXPECT_TRUE(Manager.Convert(*data, Manager.FormatFlavor(), prompt).IsEmpty());
    EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral(u"データが異常です")});
}

TEST_F(Transfer, OfferOrderDependsOnWhetherOneObjectGivesFlavoursOfItsOwn) {
    const QString cf = kCF, cd = kCD, svg = QStringLiteral("image/svg+xml"), png = QStringLiteral("image/png");
    const QString emf = QStringLiteral("image/x-emf");
    TOwnFlavorShape::Own = {&Manager.EnhMetafileFlavor(), &Manager.BitmapFlavor()};
    auto image = std::make_unique<TOwnFlavorShape>();
    image->RectProperty().Rect = TCoordRect(0, 0, 2540, 1270);
    auto shape = MakeShape(100, 200, 1100, 700);
    auto transparent = MakeIllust(std::make_shared<TIllust>(CreateGraphicFromBytes(HexBytes(kGif))), TCoordRect(0, 0, 500, 500));
    QImage pixels(4, 3, QImage::Format_RGB32);
    pixels.fill(Qt::green);
    auto opaque = MakeIllust(TIllust::FromImage(pixels), TCoordRect(0, 0, 500, 500));
    struct Case {
        const char* What;
        TDrawObjList Objects;
        QStringList Formats;
    };
    const Case cases[] = {
        {"one transparent picture: its bitmap, then its vector picture", {transparent.get()}, {cf, cd, png, svg}},
        {"one opaque picture: its bitmap, then the rendered vector picture", {opaque.get()}, {cf, cd, png, svg}},
        {"two pictures: rendered only", {opaque.get(), transparent.get()}, {cf, cd, svg, png}},
        {"one object with flavours of its own", {image.get()}, {cf, cd, emf, png, svg}},
        {"one object without", {shape.get()}, {cf, cd, svg, png}},
        {"several objects", {image.get(), shape.get()}, {cf, cd, svg, png}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        auto send = Manager.NewSendData(c.Objects, ScreenSystem());
        EXPECT_EQ(send->formats(), c.Formats);
    }
    // The object renders its own flavours; the pictures it does not give are the rendered ones.
    auto send = Manager.NewSendData({image.get()}, ScreenSystem());
    EXPECT_EQ(send->data(emf), QByteArray("own:image/x-emf"));
    EXPECT_EQ(QImage::fromData(send->data(png)).size(), QSize(3, 2)) << "the object's own bitmap";
    EXPECT_EQ(send->OfferedFlavors()[2].Source, send->Objects().Items(0));
    TOwnFlavorShape::Own.clear();
    // A picture gives its own pixels at its own size; its vector flavour comes from itself
    // only when it can be transparent.
    auto single = Manager.NewSendData({opaque.get()}, ScreenSystem());
    EXPECT_EQ(QImage::fromData(single->data(png)).size(), QSize(4, 3));
    EXPECT_EQ(single->OfferedFlavors()[3].Source, nullptr) << "the vector picture is rendered from the objects";
    auto own = Manager.NewSendData({transparent.get()}, ScreenSystem());
    EXPECT_EQ(own->OfferedFlavors()[3].Source, own->Objects().Items(0));
    EXPECT_TRUE(own->data(svg).contains("<svg"));
}

TEST_F(Transfer, PicturesAreRenderedOnlyWhenAskedForAndFromTheObjects) {
    auto red = std::make_unique<TDrawRectangle>();
    red->RectProperty().Rect = TCoordRect(0, 0, 2540, 1270);
    red->FillProperty().BrushStyle = TBrushStyle::Solid;
    red->FillProperty().Color = TColor(0x0000FF);
    auto blue = std::make_unique<TDrawRectangle>();
    blue->RectProperty().Rect = TCoordRect(2540, 1270, 5080, 2540);
    blue->FillProperty().BrushStyle = TBrushStyle::Solid;
    blue->FillProperty().Color = TColor(0xFF0000);
    auto send = Manager.NewSendData({red.get(), blue.get()}, ScreenSystem());

    const QImage bitmap = QImage::fromData(send->data(QStringLiteral("image/png")), "PNG");
    ASSERT_EQ(bitmap.size(), QSize(192, 96)) << "the union of the device boxes";
    EXPECT_EQ(QColor(bitmap.pixel(20, 20)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(bitmap.pixel(170, 80)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(bitmap.pixel(170, 20)), QColor(255, 255, 255)) << "filled white";

    const QByteArray svg = send->data(QStringLiteral("image/svg+xml"));
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).constData();
    EXPECT_TRUE(svg.contains("#ff0000") && svg.contains("#0000ff")) << "both fills drawn as vector shapes";
    // Formats not offered, and the same type with another charset, give nothing.
    EXPECT_TRUE(send->data(QStringLiteral("text/plain")).isEmpty());
    EXPECT_TRUE(send->data(QStringLiteral("image/jpeg")).isEmpty());
}

TEST_F(Transfer, FindFlavorTakesTheDataObjectsOrderThenTheFirstRegisteredFlavour) {
    TOleTransferManager manager{QStringLiteral("VDR-CF"), QStringLiteral("VDR-CD"), QStringLiteral(u"モリバンテラ２")};
    manager.RegisterFlavor(manager.BitmapFlavor(), &TTestShape::Class());
    manager.RegisterFlavor(manager.TextFlavor(), &TDrawCharacter::Class());
    // A second flavour of the same format registered later never wins.
    TTextFlavor laterText;
    manager.RegisterFlavor(laterText, &TTestShape::Class());
    struct Case {
        QStringList Formats;
        const TDataFlavor* Expected;
    };
    const Case cases[] = {
        {{QStringLiteral("image/png"), QStringLiteral("text/plain")}, &manager.BitmapFlavor()},
        {{QStringLiteral("text/plain"), QStringLiteral("image/png")}, &manager.TextFlavor()},
        {{QStringLiteral("text/html"), QStringLiteral("text/plain;charset=Shift_JIS")}, &manager.TextFlavor()},
        {{QStringLiteral("text/plain;charset=iso-2022-jp")}, nullptr},
        {{QStringLiteral("image/jpeg"), QString::fromLatin1(kCD)}, nullptr},
        {{QString::fromLatin1(kCD), QString::fromLatin1(kCF), QStringLiteral("text/plain")}, &manager.FormatFlavor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Formats.join(u' ').toStdString());
        QMimeData data;
        for (const QString& f : c.Formats) data.setData(f, "x");
        EXPECT_EQ(manager.FindFlavor(data), c.Expected);
        EXPECT_EQ(manager.CanAccept(&data), c.Expected != nullptr);
    }
    // Paste special lists named flavours only, each once, in the data object's order.
    QMimeData data;
    for (const char* f : {kCD, "text/plain;charset=utf-8", "image/png", kCF, "text/plain"}) data.setData(f, "x");
    const std::vector<const TDataFlavor*> expected{&manager.TextFlavor(), &manager.BitmapFlavor(), &manager.FormatFlavor()};
    EXPECT_EQ(manager.PasteSpecialCandidates(data), expected);
}

TEST_F(Transfer, TextLinesEndAtCrLfCrOrLfAndNothingAfterALoneCrIsLost) {
    struct Case {
        const char* Text;
        QStringList Lines;
    };
    const Case cases[] = {
        {"", {}},
        {"abc", {"abc"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"x\r\n\r\n", {"x", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(SplitPastedText(QString::fromLatin1(c.Text)), c.Lines);
    }
    EXPECT_EQ(JoinCopiedText({QStringLiteral(u"日本"), QString(), QStringLiteral("x")}), QStringLiteral(u"日本\n\nx\n"));
}

TEST_F(Transfer, PastedTextBecomesATextObjectFromUtf8OrCp932) {
    const QString text = QStringLiteral(u"株式会社モリ\r\n〒100-0001\r東京都千代田区");
    const QStringList lines{QStringLiteral(u"株式会社モリ"), QStringLiteral(u"〒100-0001"), QStringLiteral(u"東京都千代田区")};
    struct Case {
        const char* Format;
        QByteArray Bytes;
    };
    const Case cases[] = {
        {"text/plain", text.toUtf8()},
        {"text/plain;charset=utf-8", QByteArray("\xEF\xBB\xBF") + text.toUtf8() + QByteArray(1, '\0')},
        {"text/plain;charset=Shift_JIS", cp932::Encode(text)},
        {"text/plain; charset=\"windows-31j\"", cp932::Encode(text)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        QMimeData data;
        data.setData(QString::fromLatin1(c.Format), c.Bytes);
        TScriptedPrompt prompt;
        TTransferResult result = Manager.GetDropObject(data, prompt);
        EXPECT_TRUE(prompt.Log().empty());
        ASSERT_EQ(result.Objects.size(), 1u);
        EXPECT_FALSE(result.IsObjectList);
        auto* character = dynamic_cast<TDrawCharacter*>(result.Objects[0].get());
        ASSERT_NE(character, nullptr);
        EXPECT_EQ(character->Lines(), lines);
    }
    // A flavour without a registered class, and picture bytes that are no picture.
    QMimeData picture;
    picture.setData(QStringLiteral("image/png"), "x");
    TScriptedPrompt prompt;
    EXPECT_TRUE(Manager.Convert(picture, Manager.DataFlavor(), prompt).IsEmpty());
    EXPECT_TRUE(Manager.GetDropObject(picture, prompt).IsEmpty());
    EXPECT_EQ(prompt.Messages(), (QStringList{QStringLiteral("flavorToDrawObjectClass"), QStringLiteral(u"データが異常です")}));
    // Text the data object does not hold.
    EXPECT_THROW(Manager.TextFlavor().LoadFromDataObject(picture), ETransferException);
}

TEST_F(Transfer, FlavoursRefuseRequestsForOtherFormatsOrIntoGivenMemory) {
    const TDataFlavor& text = Manager.TextFlavor();
    const QVariant lines = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(text.SaveToStgMedium(lines, QStringLiteral("text/plain"), false), QByteArray("a\nb\n"));
    for (auto [format, here] : {std::pair{"image/png", false}, std::pair{"text/plain", true}}) {
        try {
            text.SaveToStgMedium(lines, QString::fromLatin1(format), here);
            ADD_FAILURE() << format;
        } catch (const ETransferException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("TDataFlavor.checkFormatEtc"));
        }
    }
}

TEST_F(Transfer, PastedPicturesBecomeIllustrationsOfTheirOwnPixelSize) {
    QImage pixels(7, 5, QImage::Format_RGB32);
    pixels.fill(QColor(10, 200, 30));
    auto encode = [&](const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        pixels.save(&buffer, format);
        return bytes;
    };
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='7' height='5'><rect width='7' height='5' fill='#0ac81e'/></svg>";
    struct Case {
        const char* Format;
        QByteArray Bytes;
        TImageType Type;
    };
    const Case cases[] = {
        {"image/png", encode("PNG"), TImageType::Bmp},
        {"image/bmp", encode("BMP"), TImageType::Bmp},
        {"image/jpeg", encode("JPEG"), TImageType::Jpeg},
        {"image/svg+xml", svg, TImageType::Bmp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        QMimeData data;
        data.setData(QStringLiteral("text/html"), "<img>");
        data.setData(QString::fromLatin1(c.Format), c.Bytes);
        TScriptedPrompt prompt;
        TTransferResult result = Manager.GetDropObject(data, prompt);
        EXPECT_TRUE(prompt.Log().empty()) << prompt.Messages().join(u' ').toStdString();
        ASSERT_EQ(result.Objects.size(), 1u);
        auto* illust = dynamic_cast<TDrawIllust*>(result.Objects[0].get());
        ASSERT_TRUE(illust && illust->IllustProperty().Image);
        EXPECT_EQ(illust->GetImageSize(), QSize(7, 5));
        EXPECT_EQ(illust->IllustProperty().Image->ImageType(), c.Type);
        const QImage back = illust->IllustProperty().Image->ToImage();
        EXPECT_LE(std::abs(qGreen(back.pixel(3, 2)) - 200), 8);
    }
}

TEST_F(Transfer, ACopiedPictureFileIsPastedAsItsPictureAndOnlyARegularFileIsOpened) {
    const QString folder = QDir::temp().filePath(QStringLiteral("mb-transfer-%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(folder);
    const QString gif = folder + QStringLiteral(u"/写真 1.gif");
    {
        QFile file(gif);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(HexBytes(kGif));
    }
    const QString fifo = folder + QStringLiteral("/pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    auto uriList = [](const QString& path) {
        return "# copied\r\n" + QUrl::fromLocalFile(path).toEncoded() + "\r\nhttps://example.com/x.png\r\n";
    };
    EXPECT_EQ(TFileUrlFlavor::FirstLocalFile(uriList(gif)), gif);
    EXPECT_EQ(TFileUrlFlavor::FirstLocalFile("https://example.com/x.png\n"), QString());

    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), uriList(gif));
    TScriptedPrompt prompt;
    TTransferResult result = Manager.GetDropObject(data, prompt);
    ASSERT_EQ(result.Objects.size(), 1u);
    auto* illust = dynamic_cast<TDrawIllust*>(result.Objects[0].get());
    ASSERT_TRUE(illust && illust->IllustProperty().Image);
    EXPECT_EQ(illust->IllustProperty().Image->ImageType(), TImageType::Gif);

    // A FIFO is refused at once (the test would hang if it were opened).
    data.setData(QStringLiteral("text/uri-list"), uriList(fifo));
    EXPECT_TRUE(Manager.GetDropObject(data, prompt).IsEmpty());
    ASSERT_EQ(prompt.Messages().size(), 1);
    EXPECT_TRUE(prompt.Messages()[0].startsWith(fifo + QStringLiteral(u"\rファイルを開けません\r"))) << prompt.Messages()[0].toStdString();
    QDir(folder).removeRecursively();
}
