// Picture containers: detection, decoding, the stored form, caches and transparency.

#include "GraphicsTestUtil.h"
#include "ImageFixtures.h"
#include "common/TestUtil.h"

#include "foundation/Stream.h"
#include "graphics/BmpCodec.h"
#include "graphics/Canvas.h"
#include "graphics/HyperBitmap.h"
#include "graphics/HyperImage.h"
#include "graphics/Illust.h"
#include "graphics/ImageCache.h"
#include "graphics/OleImage.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

extern "C" {
#include <uwmf.h>
}

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The right and bottom edges are exclusive, as with the Windows RECT: Rect(0, 0, 64, 48) covers 64
// × 48 pixels, and the last one is (63, 47).
TRect Rect(int l, int t, int r, int b) { return {l, t, r, b}; }

// Draws the illustration into a w × h image filled with background.
QImage DrawIllust(TIllust& illust, int w, int h, bool transparent, QRgb background = qRgb(255, 255, 255),
                  TCanvasKind kind = TCanvasKind::Screen) {
    // RGB32 pixels read back with alpha 0xFF, so the tests can compare pixel() directly with
    // qRgb() values.
    QImage out(w, h, QImage::Format_RGB32);
    out.fill(background);
    QPainter p(&out);
    // The destination and the visible part are the same rectangle and there is no clip, so the
    // picture is stretched over the whole image. Partial painting has its own test,
    // OnlyTheVisiblePartAndTheClipArePainted.
    illust.Draw(p, Rect(0, 0, w, h), nullptr, transparent, Rect(0, 0, w, h), kind);
    p.end();
    return out;
}


// Detection goes by the leading bytes alone; none of these samples is a whole file. The near
// misses mark the limits: a TIFF needs its 2A on the side its byte order says (II with 00 2A
// fails), four zero bytes still pass as an icon, and a signature cut short, such as 42 or 00 00
// 01, matches nothing.
TEST(ImageDetectionTest, SignaturesGiveTheirTypeCodes) {
    struct Case {
        const char* hex;
        TImageType type;
    } cases[] = {
        {"D7 CD C6 9A 00 00", TImageType::PlaceableWmf},
        {"01 00 00 00 6C 00", TImageType::Emf},
        {"42 4D 00 00", TImageType::Bmp},
        {"00 00 01 00 01 00", TImageType::Icon},
        {"00 00 00 00", TImageType::Icon},
        {"00 00 02 00", TImageType::Unsupported},  // a cursor
        {"FF D8 FF E0", TImageType::Jpeg},
        {"47 49 46 38 39 61", TImageType::Gif},
        {"49 49 2A 00", TImageType::Tiff},
        {"4D 4D 00 2A", TImageType::Tiff},
        {"49 49 00 2A", TImageType::Unsupported},
        {"89 50 4E 47 0D 0A 1A 0A", TImageType::Unsupported},  // PNG
        {"42", TImageType::Unsupported},
        {"00 00 01", TImageType::Unsupported},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectImageType(HexBytes(c.hex)), c.type) << c.hex;
}

// An empty input has a message of its own, checked apart from the one for an unknown signature.
// PNG stands for the unknown kind: Qt could read it, but the signature table does not list it.
TEST(ImageDetectionTest, EmptyAndUnknownDataAreRefusedWithTheirMessages) {
    EXPECT_EQ(MessageOf([] { CreateGraphicFromBytes(QByteArray()); }), QStringLiteral(u"ファイルが空です"));
    const QByteArray png = EncodeWith(QuadrantImage(), "png");
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_EQ(MessageOf([&] { CreateGraphicFromBytes(png); }), QStringLiteral(u"サポートされていない画像形式です"));
    // An empty remainder of a stream.
    QByteArray bytes = HexBytes("01 02");
    BinaryReader r(bytes);
    // Reading the one word uses up both bytes, so the graphic is asked for at the end of a stream
    // that is not itself empty.
    r.ReadWord();
    EXPECT_EQ(MessageOf([&] { CreateGraphicFromStream(r); }), QStringLiteral(u"ファイルが空です"));
}

// Two messages that look alike are told apart here: サポートされていない means that no signature matched,
// サポートしていない that the kind was recognised but its data could not be decoded. Compare them with care
// when editing the tables.
TEST(ImageDecodingTest, TruncatedOrCorruptDataIsRefusedNotCrashed) {
    const QImage q = QuadrantImage();
    const QByteArray jpeg = EncodeWith(q, "jpeg", 90);
    const QByteArray gif = EncodeGif(Indexed(q, 256), -1);
    const QByteArray tiff = EncodeWith(q, "tiff");
    const QByteArray bmp = WriteBmp(q, 24);
    const QByteArray ico = EncodeWith(q.scaled(32, 32), "ico");
    QByteArray badJpeg = jpeg;
    // The first 200 bytes keep the signature and the last two keep the end marker, so the refusal
    // comes from the garbled middle and not from a missing start or end.
    for (int i = 200; i < badJpeg.size() - 2; i += 7) badJpeg[i] = '\xFF';
    // Every case keeps a known signature: the kind is known and its data does not decode.
    const QString undecodable = u"サポートしていない画像形式です"_s;
    // In "bmp huge" offsets 18 and 22 are the low bytes of the header's width and height, which
    // become 65535 × 32767: over 6 GB at 24 bits, from a file of a few kilobytes. In "ico entries
    // only" 22 bytes are the 6-byte icon header and one 16-byte directory entry, with no image
    // behind them.
    struct Case {
        const char* name;
        QByteArray data;
        QString message;
    } cases[] = {
        {"jpeg half", jpeg.left(jpeg.size() / 2), undecodable},
        {"jpeg header", jpeg.left(4), undecodable},
        {"jpeg markers garbled", badJpeg, undecodable},
        {"gif half", gif.left(gif.size() / 2), undecodable},
        {"tiff header", tiff.left(8), undecodable},
        {"tiff half", tiff.left(tiff.size() / 2), undecodable},
        {"bmp half", bmp.left(bmp.size() / 2), undecodable},
        {"bmp huge", [&] { QByteArray b = bmp; b[18] = '\xFF'; b[19] = '\xFF'; b[22] = '\xFF'; b[23] = '\x7F'; return b; }(), undecodable},
        {"ico entries only", ico.left(22), undecodable},
        // No signature of ours at all.
        {"png", EncodeWith(q, "png"), u"サポートされていない画像形式です"_s},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageOf([&] { CreateGraphicFromBytes(c.data); }), c.message) << c.name;
    // The intact files decode, so the cases above fail for their damage.
    for (const QByteArray& good : {jpeg, gif, tiff, bmp, ico}) EXPECT_NO_THROW(CreateGraphicFromBytes(good));
}

// A missing end marker costs no pixels and is tolerated; missing rows are not. The two cuts, of 2
// and of 40 bytes, lie on either side of that limit.
TEST(ImageDecodingTest, AJpegWithoutItsEndMarkerDecodesButACutScanDoesNot) {
    const QImage q = QuadrantImage();
    {
        const QByteArray jpeg = EncodeWith(q, "jpeg", 95);
        ASSERT_TRUE(jpeg.endsWith("\xFF\xD9"));
        const QByteArray noEnd = jpeg.left(jpeg.size() - 2);
        std::unique_ptr<THyperGraphic> g;
        ASSERT_NO_THROW(g = CreateGraphicFromBytes(noEnd)) << "every scanline is there, only the end marker is missing";
        const QImage shown = g->RenderImage(q.size());
        // One point in each quadrant, well away from the colour borders at x = 32 and y = 24,
        // where JPEG blurs neighbouring colours into each other.
        for (QPoint p : {QPoint(5, 5), QPoint(60, 5), QPoint(5, 44), QPoint(60, 44)})
            EXPECT_TRUE(Near(shown.pixel(p), q.pixel(p))) << p.x() << "," << p.y();
        EXPECT_EQ(g->SaveData(), noEnd) << "the bytes are kept as they came";
        // Cut a few bytes into the last scan's data: rows are missing, the picture is refused.
        EXPECT_EQ(MessageOf([&] { CreateGraphicFromBytes(jpeg.left(jpeg.size() - 40)); }), u"サポートしていない画像形式です"_s);
    }
}

// Takes each format the whole way: bytes to graphic, graphic to illustration, illustration to
// painted pixels. JPEG is given a tolerance of 24; the other formats must match exactly.
TEST(ImageDecodingTest, DecodedPixelsMatchTheSource) {
    const QImage q = QuadrantImage();
    struct Case {
        const char* name;
        QByteArray data;
        TImageType type;
        int tolerance;
    } cases[] = {
        {"jpeg", EncodeWith(q, "jpeg", 95), TImageType::Jpeg, 24},
        {"gif", EncodeGif(Indexed(q, 256), -1), TImageType::Gif, 0},
        {"tiff", EncodeWith(q, "tiff"), TImageType::Tiff, 0},
        {"bmp", WriteBmp(q, 24), TImageType::Bmp, 0},
    };
    for (const Case& c : cases) {
        auto illust = std::make_shared<TIllust>(CreateGraphicFromBytes(c.data));
        EXPECT_EQ(illust->ImageType(), c.type) << c.name;
        EXPECT_EQ(illust->Width(), 64) << c.name;
        EXPECT_EQ(illust->Height(), 48) << c.name;
        QImage out = DrawIllust(*illust, 64, 48, false);
        for (QPoint p : {QPoint(8, 8), QPoint(56, 8), QPoint(8, 40), QPoint(56, 40)})
            EXPECT_TRUE(Near(out.pixel(p), q.pixel(p), c.tolerance)) << c.name << " at " << p.x() << "," << p.y();
    }
}

// Transparent icon pixels are turned into white, and white then serves as the key colour. The red
// background tells the cases apart: (2, 2) lies outside the blue square and must show red, not
// white.
TEST(ImageDecodingTest, IconIsDrawnOnWhiteWhichIsItsTransparentColour) {
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    // The painter is a temporary and ends with this statement, so the icon is no longer being
    // painted on when it is encoded.
    QPainter(&icon).fillRect(8, 8, 16, 16, QColor(0, 0, 200));
    auto illust = std::make_shared<TIllust>(CreateGraphicFromBytes(EncodeWith(icon, "ico")));
    EXPECT_EQ(illust->ImageType(), TImageType::Icon);
    EXPECT_TRUE(illust->CanTransparent());
    EXPECT_EQ(illust->TransparentColor(), 0xFFFFFFu);
    QImage out = DrawIllust(*illust, 32, 32, true, qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(16, 16), qRgb(0, 0, 200));
}

// --- the stored form -----------------------------------------------------------------------

TEST(IllustStreamTest, JpegGifAndTiffKeepTheirFileBytesExactly) {
    const QImage q = QuadrantImage();
    struct Case {
        const char* name;
        QByteArray file;
        TImageType type;
    } cases[] = {
        {"jpeg", EncodeWith(q, "jpeg", 80), TImageType::Jpeg},
        {"gif", EncodeGif(Indexed(q, 256), 3), TImageType::Gif},
        {"tiff", EncodeWith(q, "tiff"), TImageType::Tiff},
    };
    for (const Case& c : cases) {
        TIllust illust(CreateGraphicFromBytes(c.file));
        QByteArray stream;
        {
            BinaryWriter w(&stream);
            illust.SaveToStream(w);
        }
        // The record's header takes 8 bytes: a type word, a version word and a 4-byte length,
        // little-endian. The file's own bytes follow unchanged, which matters for JPEG because
        // encoding it again would lose quality.
        ASSERT_EQ(stream.size(), 8 + c.file.size()) << c.name;
        EXPECT_EQ(static_cast<uint8_t>(stream[0]), static_cast<uint8_t>(c.type)) << c.name;
        EXPECT_EQ(stream.mid(1, 3), HexBytes("00 00 00")) << c.name;  // type high byte, version 0
        EXPECT_EQ(stream.mid(8), c.file) << c.name;
        // The reader must come to its end exactly, which shows that the stored length covers the
        // file with nothing left over.
        BinaryReader r(stream);
        auto back = TIllust::FromStream(r);
        EXPECT_EQ(back->Data(), c.file) << c.name;
        EXPECT_EQ(back->ImageType(), c.type) << c.name;
        EXPECT_TRUE(r.AtEnd());
    }
}

// Depths of 1, 4 and 8 bits are kept, while 16 and 32 bits are both stored as 24. Stored data is
// therefore already in its final form, and saving it again must give the same bytes.
TEST(IllustStreamTest, BitmapsAreStoredInTheirDepthOrAs24Bits) {
    const QImage q = QuadrantImage();
    struct Case {
        int sourceBits;
        QByteArray file;
        int storedBits;
    } cases[] = {
        {1, WriteBmp(Indexed(q.convertToFormat(QImage::Format_Mono), 2), 1), 1},
        {4, WriteBmp(Indexed(q, 16), 4), 4},
        {8, WriteBmp(Indexed(q, 256), 8), 8},
        {16, EncodeBmp16(q), 24},
        {24, WriteBmp(q, 24), 24},
        {32, EncodeBmp32(q), 24},
    };
    for (const Case& c : cases) {
        TBmpHeader source;
        ASSERT_TRUE(ReadBmpHeader(c.file, source)) << c.sourceBits;
        // Checks the fixture first: if an encoder wrote another depth, the case would pass or fail
        // for the wrong reason.
        ASSERT_EQ(source.BitCount, c.sourceBits);
        TIllust illust(CreateGraphicFromBytes(c.file));
        const QByteArray stored = illust.Data();
        TBmpHeader h;
        ASSERT_TRUE(ReadBmpHeader(stored, h)) << c.sourceBits;
        EXPECT_EQ(h.BitCount, c.storedBits) << c.sourceBits;
        // The pixels survive: the stored bitmap decodes to what the source decodes to.
        QImage a = ReadBmp(c.file).convertToFormat(QImage::Format_RGB32);
        // Both sides are brought to RGB32 because QImage's comparison would otherwise also depend
        // on the pixel format, which differs when 16 or 32 bits became 24.
        QImage b = ReadBmp(stored).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(a, b) << c.sourceBits;
        // Stored once more, nothing changes.
        EXPECT_EQ(TIllust(CreateGraphicFromBytes(stored)).Data(), stored) << c.sourceBits;
    }
}

// Pictures lie inside larger data files, so reading one must stop after its stored length. One
// byte too many or too few would shift the second picture, the number and the string behind it.
TEST(IllustStreamTest, ReadsExactlyItsOwnBytesAndLeavesTheFollowingRecords) {
    const QByteArray jpeg = EncodeWith(QuadrantImage(), "jpeg", 80);
    QByteArray stream;
    {
        BinaryWriter w(&stream);
        TIllust(CreateGraphicFromBytes(jpeg)).SaveToStream(w);
        // A second picture right behind it, then a plain record.
        TIllust(CreateGraphicFromBytes(WriteBmp(QuadrantImage(8, 8), 24))).SaveToStream(w);
        w.WriteInteger(12345);
        w.WriteString(QStringLiteral(u"後続"));
    }
    BinaryReader r(stream);
    auto first = TIllust::FromStream(r);
    auto second = TIllust::FromStream(r);
    EXPECT_EQ(first->Data(), jpeg);
    EXPECT_EQ(second->Width(), 8);
    EXPECT_EQ(r.ReadInteger(), 12345);
    EXPECT_EQ(r.ReadString(), QStringLiteral(u"後続"));
    EXPECT_TRUE(r.AtEnd());
}

// A damaged header is fatal, unlike damaged picture data: without a valid length the reader cannot
// tell where the next record starts.
TEST(IllustStreamTest, BadHeadersAreDataFileErrors) {
    const QByteArray jpeg = EncodeWith(QuadrantImage(), "jpeg", 80);
    QByteArray good;
    {
        BinaryWriter w(&good);
        TIllust(CreateGraphicFromBytes(jpeg)).SaveToStream(w);
    }
    QByteArray badVersion = good;
    // Byte 2 is the low byte of the version word, after the two bytes of the type.
    badVersion[2] = 1;
    QByteArray tooLong = good;
    tooLong[7] = 0x10;  // 256 MB more than the stream holds
    QByteArray negative = good;
    // Byte 7 is the highest byte of the little-endian length, so 0x80 sets the sign bit and the
    // length reads as negative. It gets the same message as a length past the end.
    negative[7] = '\x80';
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"version", badVersion, QStringLiteral(u"データファイルが不正です")},
        {"length past the end", tooLong, QStringLiteral(u"ファイル構造が異常です")},
        {"negative length", negative, QStringLiteral(u"ファイル構造が異常です")},
    };
    for (const Case& c : cases) {
        BinaryReader r(c.bytes);
        EXPECT_EQ(MessageOf([&] { TIllust::FromStream(r); }), c.message) << c.name;
    }
}

// When the header is sound but the picture does not decode, loading goes on: the illustration
// keeps the stored type and bytes, notes the reason and is saved back unchanged. One bad picture
// thus neither blocks the rest of a document nor gets lost when the document is saved.
TEST(IllustStreamTest, APictureThatDoesNotDecodeIsKeptAsADamagedOne) {
    const QByteArray jpeg = EncodeWith(QuadrantImage(), "jpeg", 80);
    struct Case {
        const char* name;
        // Kept apart from the data so that a case can store a type that does not fit its bytes:
        // the 77 must come back on saving, not a type detected anew.
        uint16_t storedType;
        QByteArray data;
        QString reason;
    } cases[] = {
        {"empty", 4, QByteArray(), u"ファイルが空です"_s},
        {"jpeg cut in half", 4, jpeg.left(jpeg.size() / 2), u"サポートしていない画像形式です"_s},
        {"unknown signature, wrong stored type", 77, EncodeWith(QuadrantImage(), "png"), u"サポートされていない画像形式です"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray record;
        {
            BinaryWriter w(&record);
            w.WriteWord(c.storedType);
            w.WriteVersion();
            w.WriteInteger(static_cast<int32_t>(c.data.size()));
            w.WriteBytes(c.data);
            w.WriteWord(0xBEEF);  // the next record
        }
        BinaryReader r(record);
        std::shared_ptr<TIllust> illust;
        {
            // Names the place being read while it is in scope. The reader's notes pick that name
            // up for the damaged picture, and it is still there after the scope has ended.
            TReadPlace place(r, u"背景"_s);
            ASSERT_NO_THROW(illust = TIllust::FromStream(r));
        }
        // The marker 0xBEEF is read correctly only if the damaged picture used up its stored
        // length, no matter how far the decoder got.
        EXPECT_EQ(r.ReadWord(), 0xBEEF) << "exactly the stored length was read";
        ASSERT_TRUE(illust->IsDamaged());
        EXPECT_EQ(illust->DamageReason(), c.reason);
        EXPECT_EQ(illust->Width(), 0);
        EXPECT_EQ(r.Notes().Places(TReadNotes::TKind::DamagedPicture), QStringList{u"背景"_s});

        QByteArray again;
        BinaryWriter w(&again);
        illust->SaveToStream(w);
        // The last two bytes of record are the 0xBEEF marker, which is not part of the picture, so
        // they are left out of the comparison.
        EXPECT_EQ(ToHex(again), ToHex(record.left(record.size() - 2))) << "written back with its stored type and bytes";

        // Drawn as a red cross over its box.
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The painter ends with this block, before the pixels are examined.
            QPainter painter(&image);
            TCanvas canvas(painter);
            // Right and bottom are exclusive, so the corners checked below are (10, 5), (49, 5),
            // (10, 34) and (49, 34). The points (30, 5) and (10, 20) lie on the top and left
            // edges, so the box has an outline as well as its diagonals. At x = 30 the diagonals
            // meet near y = 20, which leaves (30, 10) white.
            const TRect dest{10, 5, 50, 35};
            illust->DrawImage(canvas, dest, std::nullopt, 0, dest);
        }
        for (QPoint p : {QPoint(10, 5), QPoint(49, 34), QPoint(30, 5), QPoint(10, 20), QPoint(49, 5), QPoint(10, 34)})
            EXPECT_EQ(image.pixel(p) & 0xFFFFFF, 0xFF0000u) << p.x() << "," << p.y();
        EXPECT_EQ(image.pixel(30, 10) & 0xFFFFFF, 0xFFFFFFu) << "nothing but the cross is painted";
        EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    }
}

// The file holds the bare picture data without the 8-byte record header, so other programs can
// open it. A missing file and a missing folder raise different exceptions, one for opening and one
// for creating.
TEST(IllustFileTest, SavesItsDataToAFileAndLoadsItBack) {
    QTemporaryDir dir;
    const QByteArray gif = EncodeGif(Indexed(QuadrantImage(), 256), -1);
    TIllust illust(CreateGraphicFromBytes(gif));
    const QString path = dir.filePath(QStringLiteral(u"絵.gif"));
    illust.SaveDataToFile(path);
    auto back = TIllust::FromFile(path);
    EXPECT_EQ(back->Data(), gif);
    EXPECT_THROW(TIllust::FromFile(dir.filePath(QStringLiteral("missing.gif"))), EFOpenError);
    EXPECT_THROW(illust.SaveDataToFile(dir.filePath(QStringLiteral("no/such/folder/x.gif"))), EFCreateError);
}

// --- decoding on demand ----------------------------------------------------------------------

TEST(HyperImageTest, TheLastViewGoingFreesThePixelsAndTheNextDrawingDecodesAgain) {
    auto bitmap = THyperBitmap::LoadFromBytes(EncodeWith(QuadrantImage(), "jpeg", 90));
    const std::shared_ptr<THyperImage> image = bitmap->Image();
    // Loading already decodes once, which is how bad data is noticed at that moment and not at the
    // first drawing.
    EXPECT_EQ(image->DecodeCount(), 1);
    // The clone shares the image with the original but holds its cache on its own account. Both
    // must let go before the pixels are freed.
    auto copy = bitmap->Clone();

    QImage out(64, 48, QImage::Format_RGB32);
    QPainter p(&out);
    TImageDrawRequest req{Rect(0, 0, 64, 48), Rect(0, 0, 64, 48), nullptr, TCanvasKind::Screen};
    bitmap->Draw(p, req);
    copy->Draw(p, req);
    EXPECT_EQ(image->CacheCount(), 1);  // one cache per key, shared
    EXPECT_EQ(image->DecodeCount(), 1);

    bitmap->ReleaseCache();
    EXPECT_TRUE(image->IsDecoded());  // the copy still shows it
    // Clone returns the general graphic type, while ReleaseCache is called on THyperBitmap.
    static_cast<THyperBitmap*>(copy.get())->ReleaseCache();
    EXPECT_EQ(image->CacheCount(), 0);
    EXPECT_FALSE(image->IsDecoded());
    EXPECT_EQ(image->Width(), 64);  // the size is known while dormant

    out.fill(Qt::white);
    bitmap->Draw(p, req);
    p.end();
    // One decoding at loading and one for this drawing; the drawings between them used the shared
    // cache.
    EXPECT_EQ(image->DecodeCount(), 2);
    EXPECT_TRUE(Near(out.pixel(8, 8), qRgb(220, 0, 0)));
}

// The counterpart of the JPEG case: a bitmap keeps no source bytes, so there would be nothing to
// decode again from. Its pixels have to stay after the last cache has gone, and the count stays at
// 1.
TEST(HyperImageTest, BitmapPixelsStayWhenNoViewNeedsThem) {
    auto bitmap = THyperBitmap::LoadFromBytes(WriteBmp(QuadrantImage(), 24));
    QImage out(64, 48, QImage::Format_RGB32);
    QPainter p(&out);
    bitmap->Draw(p, {Rect(0, 0, 64, 48), Rect(0, 0, 64, 48), nullptr, TCanvasKind::Screen});
    p.end();
    bitmap->ReleaseCache();
    EXPECT_TRUE(bitmap->Image()->IsDecoded());
    EXPECT_TRUE(bitmap->Image()->SourceBytes().isEmpty());
    EXPECT_EQ(bitmap->Image()->DecodeCount(), 1);
}

// A cache belongs to one image and one key colour. The opaque key asked for twice gives the same
// cache, and another colour gives a second one.
TEST(HyperImageTest, CachesArePerKeyAndKnowTheirImage) {
    auto image = THyperImage::LoadFromBytes(EncodeGif(Indexed(QuadrantImage(), 256), 0));
    auto a = image->GetCache(kOpaqueKey);
    auto b = image->GetCache(kOpaqueKey);
    auto c = image->GetCache(0x0000FF);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(image->CacheCount(), 2);
    // An address that is none of this image's caches; it points at no cache object and serves just
    // to be refused.
    TImageCache* stranger = reinterpret_cast<TImageCache*>(&image);
    EXPECT_EQ(MessageOf([&] { image->CacheRemoved(stranger); }), QStringLiteral("THyperImage.CacheRemoved"));
    EXPECT_EQ(MessageOf([] { THyperBitmap(nullptr).SetPalette(); }), QStringLiteral("THyperBitmap.setPalette not supported"));
}

// --- transparency ---------------------------------------------------------------------------

// A GIF whose top-left quadrant (red) is the transparent colour.
std::shared_ptr<TIllust> TransparentGif() {
    QImage indexed = Indexed(QuadrantImage(), 256);
    // The palette order is up to Indexed, so the index of red is looked up at a pixel known to be
    // red.
    int redIndex = indexed.pixelIndex(8, 8);
    return std::make_shared<TIllust>(CreateGraphicFromBytes(EncodeGif(indexed, redIndex)));
}

// The picture is drawn at twice its size, which puts the quadrant borders at x = 64 and y = 48.
// Scaling must not mix the key colour into its neighbours, hence the exact comparisons. Both
// canvas kinds have to give the same result.
TEST(TransparencyTest, KeyColouredPixelsShowWhatLiesBeneathOnAnImage) {
    auto illust = TransparentGif();
    ASSERT_TRUE(illust->CanTransparent());
    EXPECT_EQ(illust->TransparentColor(), RgbToStoredColor(qRgb(220, 0, 0)));
    for (TCanvasKind kind : {TCanvasKind::Screen, TCanvasKind::Printer}) {
        QImage t = DrawIllust(*illust, 128, 96, true, qRgb(10, 20, 30), kind);
        EXPECT_EQ(t.pixel(16, 16), qRgb(10, 20, 30));  // the red quadrant let the background through
        EXPECT_EQ(t.pixel(112, 16), qRgb(0, 160, 0));
        EXPECT_EQ(t.pixel(16, 80), qRgb(230, 230, 0));
        QImage o = DrawIllust(*illust, 128, 96, false, qRgb(10, 20, 30), kind);
        EXPECT_EQ(o.pixel(16, 16), qRgb(220, 0, 0));
    }
    // A picture without a transparent colour ignores the request.
    TIllust jpeg(CreateGraphicFromBytes(EncodeWith(QuadrantImage(), "jpeg", 90)));
    EXPECT_FALSE(jpeg.CanTransparent());
    // Black lies beneath, so a red pixel shows that the picture was painted as opaque although
    // transparency was asked for.
    EXPECT_TRUE(Near(DrawIllust(jpeg, 64, 48, true, qRgb(0, 0, 0)).pixel(8, 8), qRgb(220, 0, 0)));
}

// Looks at the finished page as a PDF reader would show it, since transparency that works on an
// image may be lost on the way into a PDF. The test needs an external program and is skipped
// without it.
TEST(TransparencyTest, KeyColouredPixelsShowWhatLiesBeneathInAPdf) {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("t.pdf"));
    {
        // The painter and then the writer are destroyed at the end of this block. This completes
        // the file, which must happen before pdftoppm opens it.
        QPdfWriter writer(pdf);
        // At 72 dots per inch a unit is one point, and pdftoppm below also renders at 72. With no
        // margins, painting coordinates and pixels of the resulting page are therefore the same.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(200, 200), QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        QPainter p(&writer);
        p.fillRect(QRect(0, 0, 200, 200), QColor(0, 0, 255));
        auto illust = TransparentGif();
        TCanvas canvas(p);
        ASSERT_TRUE(canvas.IsPrinter());
        illust->DrawImage(canvas, Rect(20, 20, 180, 140), std::nullopt, 1, Rect(20, 20, 180, 140));
    }
    QProcess proc;
    // With -singlefile pdftoppm adds no page number to the name, so the result is t.png.
    proc.start(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-singlefile"), pdf,
                          dir.filePath(QStringLiteral("t"))});
    ASSERT_TRUE(proc.waitForFinished(30000));
    QImage page(dir.filePath(QStringLiteral("t.png")));
    ASSERT_FALSE(page.isNull());
    // The picture covers (20, 20) to (180, 140), so its quadrants meet at (100, 80). Page blue is
    // 255 and quadrant blue 220; a tolerance of 8 keeps these two apart.
    EXPECT_TRUE(Near(page.pixel(40, 40), qRgb(0, 0, 255), 8));      // the red quadrant: the blue page beneath
    EXPECT_TRUE(Near(page.pixel(160, 40), qRgb(0, 160, 0), 8));     // green quadrant
    EXPECT_TRUE(Near(page.pixel(160, 120), qRgb(0, 0, 220), 8));    // blue quadrant
    EXPECT_TRUE(Near(page.pixel(10, 10), qRgb(0, 0, 255), 8));      // outside the picture
}

// The first drawing is limited to the right half by its visible part, the second to the lower half
// by its clip. The top left quadrant is in neither and stays white; the other three take their
// colours from one drawing or both.
TEST(ImageDrawingTest, OnlyTheVisiblePartAndTheClipArePainted) {
    TIllust illust(CreateGraphicFromBytes(WriteBmp(QuadrantImage(), 24)));
    for (TCanvasKind kind : {TCanvasKind::Screen, TCanvasKind::Printer}) {
        QImage out(128, 96, QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter p(&out);
        illust.Draw(p, Rect(0, 0, 128, 96), nullptr, false, Rect(64, 0, 128, 96), kind);
        const QRegion clip(QRect(0, 48, 128, 48));
        illust.Draw(p, Rect(0, 0, 128, 96), &clip, false, Rect(0, 0, 128, 96), kind);
        p.end();
        EXPECT_EQ(out.pixel(10, 10), qRgb(255, 255, 255));  // neither visible nor clipped in
        EXPECT_EQ(out.pixel(100, 10), qRgb(0, 160, 0));
        EXPECT_EQ(out.pixel(10, 80), qRgb(230, 230, 0));
        EXPECT_EQ(out.pixel(100, 80), qRgb(0, 0, 220));
    }
}

// --- packed bitmaps and database fields ------------------------------------------------------

TEST(PackedDibTest, LoadDibReadsAClipboardBitmap) {
    const QImage q = Indexed(QuadrantImage(), 256);
    // A packed bitmap is a BMP file without its 14-byte file header, so it has no signature and
    // starts with the info header.
    const QByteArray packed = WriteBmp(q, 8).mid(14);
    int bits = 0;
    QImage img = LoadDIB(packed, &bits);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(img.convertToFormat(QImage::Format_RGB32), q.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(MessageOf([] { LoadDIB(QByteArray()); }), QStringLiteral("Could not get DIB memory"));
    // Thirty bytes end inside the info header, which takes 40, so not even the size and depth can
    // be read in full.
    EXPECT_EQ(MessageOf([&] { LoadDIB(packed.left(30)); }), QStringLiteral(u"サポートしていない画像形式です"));
}

// The length counts the closing zero byte: "PBrush" is written as 7 and seven bytes, an empty
// string as 1 and a single zero.
void PutString(QByteArray& b, const QByteArray& s) {
    BinaryWriter w(&b);
    w.WriteInteger(static_cast<int32_t>(s.size() + 1));
    w.WriteBytes(s + QByteArray(1, '\0'));
}

// An OLE field as a desktop database stores it: its header, then OLE 1 records.
QByteArray OleField(const QByteArray& ole1) {
    QByteArray header;
    BinaryWriter w(&header);
    w.WriteWord(0x1C15);
    w.WriteWord(22);  // header size
    w.WriteWord(2);   // embedded object
    w.WriteWord(0);
    w.WriteWord(0);
    w.WriteWord(0);
    w.WriteWord(0);
    w.WriteInteger(-1);
    w.WriteInteger(0);
    return header + ole1;
}

QByteArray Ole1Embedded(const QByteArray& className, const QByteArray& native) {
    QByteArray b;
    // Each writer is a temporary that appends to b and ends with its statement, so PutString and
    // append can add to the same array in between.
    BinaryWriter(&b).WriteInteger(0x0501);
    BinaryWriter(&b).WriteInteger(2);
    PutString(b, className);
    // The two empty strings take the places of the topic and item names, which OLE 1 has between
    // the class and the native data.
    PutString(b, "");
    PutString(b, "");
    BinaryWriter(&b).WriteInteger(static_cast<int32_t>(native.size()));
    b.append(native);
    return b;
}

TEST(OleImageTest, DatabaseFieldsGiveTheirPictures) {
    const QByteArray bmp = WriteBmp(QuadrantImage(), 24);
    // A paint object.
    auto pbrush = CreateGraphicFromBytes(OleField(Ole1Embedded("PBrush", bmp)));
    EXPECT_EQ(pbrush->ImageType(), TImageType::Bmp);
    EXPECT_EQ(pbrush->Width(), 64);
    // Another class first, then its METAFILEPICT presentation.
    TWmfBuilder wmf(1000, 500, 1000);
    wmf.Add(U_WMRSETWINDOWORG_set(point16_set(0, 0)));
    wmf.Add(U_WMRSETWINDOWEXT_set(point16_set(1000, 500)));
    wmf.Brush(qRgb(0, 0, 255));
    wmf.Add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(0, 0), point16_set(1000, 500))));
    // Drops the 22-byte placeable header, because a METAFILEPICT carries the bare metafile and
    // states the size itself.
    const QByteArray bits = wmf.Finish().mid(22);
    QByteArray pict;
    {
        BinaryWriter w(&pict);
        // Mapping mode 8 is MM_ANISOTROPIC, for which the two following extents give the size in
        // hundredths of a millimetre. 2540 is one inch, hence the width of 96 pixels expected
        // below.
        w.WriteWord(8);
        w.WriteWord(2540);  // 25.4 mm wide
        w.WriteWord(1270);
        w.WriteWord(0);
        w.WriteBytes(bits);
    }
    QByteArray presentation;
    {
        BinaryWriter w(&presentation);
        w.WriteInteger(0x0501);
        w.WriteInteger(5);
    }
    PutString(presentation, "METAFILEPICT");
    {
        BinaryWriter w(&presentation);
        w.WriteInteger(2540);
        w.WriteInteger(-1270);
        w.WriteInteger(static_cast<int32_t>(pict.size()));
        w.WriteBytes(pict);
    }
    // The native data cannot be shown as a picture, so the reader has to step over it by its
    // length and use the presentation behind it.
    auto meta = CreateGraphicFromBytes(OleField(Ole1Embedded("Word.Picture.8", "opaque native data") + presentation));
    EXPECT_EQ(meta->ImageType(), TImageType::PlaceableWmf);
    EXPECT_EQ(meta->Width(), 96);  // one inch at 96 pixels per inch
    EXPECT_EQ(meta->RenderImage(QSize(40, 20)).pixel(20, 10) & 0xFFFFFF, 0x0000FFu);
    // The bare OLE 1 stream is read the same way.
    EXPECT_EQ(CreateGraphicFromBytes(Ole1Embedded("PBrush", bmp))->Width(), 64);
}

// Lengths that do not fit the data must be noticed before they are used: native data that lost 100
// bytes, a header size of 32767 in a field of 6 bytes, and a class name of 2147483647 bytes, where
// adding to an offset can overflow 32 bits.
TEST(OleImageTest, BrokenFieldsAreUnsupported) {
    const QByteArray bmp = WriteBmp(QuadrantImage(), 24);
    QByteArray lengthTooLong = OleField(Ole1Embedded("PBrush", bmp));
    lengthTooLong.chop(100);
    QByteArray headerPastEnd = HexBytes("15 1C FF 7F 00 00");
    QByteArray classHuge = OleField(HexBytes("01 05 00 00 02 00 00 00 FF FF FF 7F"));
    for (const QByteArray& b : {lengthTooLong, headerPastEnd, classHuge}) {
        // The OLE reader itself reports failure by a null pointer; the general entry point answers
        // the same bytes with the message for an unknown kind.
        EXPECT_EQ(CreateGraphicFromOleData(b), nullptr);
        EXPECT_EQ(MessageOf([&] { CreateGraphicFromBytes(b); }), QStringLiteral(u"サポートされていない画像形式です"));
    }
}

}  // namespace
