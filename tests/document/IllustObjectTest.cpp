// The illustration object: its record (no picture, a picture written, a picture by index),
// pictures shared between objects, the stored transparency, the creator and the re-fit rule.

#include "SheetFixtures.h"
#include "ShapeTestUtil.h"

#include "ImageFixtures.h"

#include "document/objects/DrawIllust.h"
#include "document/objects/DrawingContext.h"
#include "document/objects/DrawIllustPlugins.h"
#include "document/objects/SharedImageList.h"
#include "document/operations/DrawIllustCreator.h"
#include "document/sheet/CardObject.h"
#include "foundation/Stream.h"
#include "graphics/Illust.h"

#include <gtest/gtest.h>

namespace {

// Left 100, Top 200, Right 1100, Bottom 700.
const char* const kRect = "00 00  00 00  00 00 00 00 64 00 00 00 00 00 C8 00 00 00  00 00 00 00 4C 04 00 00 00 00 BC 02 00 00";

// With -1 the GIF has no transparent colour, with 0 palette entry 0 is transparent. This decides
// the TransparentBack that SetImage gives an object.
QByteArray GifBytes(int transparentIndex = -1) { return EncodeGif(Indexed(QuadrantImage(), 4), transparentIndex); }

// Each call makes a new TIllust. Pictures are shared by object and not by content, so two calls
// with equal bytes give two entries in a shared list.
std::shared_ptr<TIllust> Picture(const QByteArray& bytes) {
    auto illust = std::make_shared<TIllust>(CreateGraphicFromBytes(bytes));
    return illust;
}

// Spells the length field of a picture record, lowest byte first: 1000 is 3E8 in hexadecimal and
// becomes E8 03 00 00.
QByteArray Le32(int v) { return Bytes({v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, (v >> 24) & 0xFF}); }

// The rectangle has to stay the one spelled out in kRect, because the tests compare whole records.
// SetImage also sets TransparentBack from the picture, so a test that wants another value has to
// set it afterwards. A null image gives an object without a picture.
std::unique_ptr<TDrawIllust> Illust(std::shared_ptr<TIllust> image) {
    auto object = std::make_unique<TDrawIllust>();
    object->RectProperty().Rect = TCoordRect(100, 200, 1100, 700);
    object->IllustProperty().SetImage(std::move(image));
    return object;
}

// Writes the objects one after the other with one shared list, as a document section does.
QByteArray SaveSection(const std::vector<const TDrawObject*>& objects, TSharedImageList& shared) {
    // The order of the objects matters: the first one holding a picture writes it in full and adds
    // it to the list, later ones write its index. The list belongs to the caller, so a second call
    // with the same list goes on with the numbering.
    QByteArray bytes;
    BinaryWriter w(&bytes);
    for (const TDrawObject* o : objects) o->SaveToStream(w, shared);
    return bytes;
}

}  // namespace

using IllustObjects = SheetTest;

TEST_F(IllustObjects, TheKindStandsAtNumberFiveWithItsProperties) {
    // This number is also the first word of the records below, 05 00, so a class at another place
    // in the registry would no longer match them.
    EXPECT_EQ(Registry.ClassAt(5), &TDrawIllust::Class());
    EXPECT_EQ(Registry.NameOf(TDrawIllust::Class()), QStringLiteral(u"画像"));
    TDrawIllust o;
    ASSERT_EQ(o.PropertyCount(), 3);
    EXPECT_EQ(o.PropertyAt(2)->PublishedName(), QStringLiteral("IllustProperty"));
    EXPECT_FALSE(o.PropertyAt(2)->IsStyleProperty());
    EXPECT_TRUE(o.IllustProperty().KeepAspect) << "new objects keep the proportions";
    EXPECT_FALSE(o.IllustProperty().TransparentBack);
    // Without a picture the size is 0 × 0 and not an error.
    EXPECT_EQ(o.GetImageSize(), QSize(0, 0));
    EXPECT_STREQ(o.GetModifierClass(), "TImageModifier");
}

TEST_F(IllustObjects, RecordsOfNoPictureAPictureWrittenAndAPictureByIndex) {
    // No picture: the flags word alone, bit 0 (and bit 3 for the kept proportions).
    auto empty = Illust(nullptr);
    EXPECT_EQ(ToHex(SaveObjectBytes(*empty)), ToHex(HexBytes({"05 00  00 00  00 00", kRect, "09 00"})));
    empty->IllustProperty().KeepAspect = false;
    empty->IllustProperty().TransparentBack = true;
    // Bit 2 holds the transparency and is written even when there is no picture: 1 + 4 = 05, where
    // the kept proportions above gave 1 + 8 = 09.
    EXPECT_EQ(ToHex(SaveObjectBytes(*empty)), ToHex(HexBytes({"05 00  00 00  00 00", kRect, "05 00"})));

    // A picture written in full: flags, then type 5 (GIF), version 0, length and the file's bytes.
    const QByteArray gif = GifBytes();
    auto first = Illust(Picture(gif));
    EXPECT_FALSE(first->IllustProperty().TransparentBack) << "a GIF without a transparent colour";
    // The clone holds the same picture object, not a copy of it, which is what lets the second
    // record be a mere index.
    auto second = CloneObject(*first);
    TSharedImageList shared;
    const QByteArray section = SaveSection({first.get(), second.get()}, shared);
    const QByteArray written = HexBytes({"05 00  00 00  00 00", kRect, "08 00  05 00  00 00"}) + Le32(gif.size()) + gif;
    // The copy shares the picture: flags with bit 1 and the index 0.
    const QByteArray byIndex = HexBytes({"05 00  00 00  00 00", kRect, "0A 00  00 00"});
    EXPECT_EQ(ToHex(section), ToHex(written + byIndex));
    ASSERT_EQ(shared.Count(), 1);

    // A third object with a picture of its own takes index 1; a fourth sharing it refers to 1.
    auto third = Illust(Picture(gif));
    // Set before the cloning, so that the fourth object carries the flag too.
    third->IllustProperty().TransparentBack = true;
    auto fourth = CloneObject(*third);
    const QByteArray more = SaveSection({third.get(), fourth.get()}, shared);
    // The last 42 bytes are the fourth record alone: 6 of head, 32 of rectangle, then the flags
    // and the index as two words. The flags add up to 2 for the index, 4 for the transparency and
    // 8 for the kept proportions, which is 0E.
    EXPECT_EQ(ToHex(more.right(6 + 32 + 4)), ToHex(HexBytes({"05 00  00 00  00 00", kRect, "0E 00  01 00"})));
    EXPECT_EQ(shared.Count(), 2);
}

TEST_F(IllustObjects, CopiesShareOnePictureAfterReadingADocument) {
    auto sheet = MakeSheet(RepeatedPaper(1, 2), true);
    auto original = Illust(Picture(EncodeWith(QuadrantImage(), "JPG")));
    original->IllustProperty().KeepAspect = false;
    std::vector<std::unique_ptr<TDrawObject>> objects;
    // Both clones have to be taken before the original is moved into the second card, after which
    // the pointer is null.
    objects.push_back(CloneObject(*original));
    objects.push_back(CloneObject(*original));
    sheet->FrontCards().Items(0).AddObjects(std::move(objects));
    sheet->FrontCards().Items(1).AddObject(std::move(original));  // another card of the same file

    const QString path = Path(QStringLiteral("shared.vmd"));
    ASSERT_TRUE(sheet->SaveToFile(path));
    // Encoding the same image again must give the same bytes, so counting them in the file counts
    // the stored pictures.
    const QByteArray jpeg = EncodeWith(QuadrantImage(), "JPG");
    EXPECT_EQ(ReadFile(path).count(jpeg), 1) << "the picture is stored once";

    auto back = TSheetObject::LoadFromFile(path);
    ASSERT_TRUE(back);
    const auto& a = back->FrontCards().Items(0).Objects();
    ASSERT_EQ(a.Count(), 2);
    auto* one = dynamic_cast<TDrawIllust*>(a.Items(0));
    auto* two = dynamic_cast<TDrawIllust*>(a.Items(1));
    auto* three = dynamic_cast<TDrawIllust*>(back->FrontCards().Items(1).Objects().Items(0));
    ASSERT_TRUE(one && two && three);
    ASSERT_TRUE(one->IllustProperty().Image);
    // These compare pointers: the three objects hold one TIllust after loading. The third lies on
    // another card, so the numbering of the pictures has to run on across the cards.
    EXPECT_EQ(one->IllustProperty().Image, two->IllustProperty().Image);
    EXPECT_EQ(one->IllustProperty().Image, three->IllustProperty().Image);
    // The flags stay with each object although the picture is shared. False differs from the
    // default of a new object, so it must have come from the file.
    EXPECT_FALSE(three->IllustProperty().KeepAspect);
    EXPECT_EQ(one->IllustProperty().Image->Data(), jpeg) << "JPEG bytes unchanged";
    EXPECT_EQ(one->GetImageSize(), QSize(64, 48));
}

TEST_F(IllustObjects, TheStoredTransparencyComesBackWhateverThePictureSuggests) {
    TEmfBuilder emf(20, 10);
    emf.Brush(qRgb(255, 0, 0));
    const QByteArray metafile = emf.Finish();
    struct Case {
        const char* name;
        QByteArray bytes;
        bool canTransparent;
    } cases[] = {{"transparent GIF", GifBytes(0), true}, {"EMF", metafile, true}, {"opaque GIF", GifBytes(), false}};
    for (const Case& c : cases) {
        for (bool stored : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << " stored " << stored);
            auto object = Illust(Picture(c.bytes));
            EXPECT_EQ(object->IllustProperty().TransparentBack, c.canTransparent) << "a new picture sets the default";
            object->IllustProperty().TransparentBack = stored;
            // Giving an object a new picture sets the flag from that picture, so reading must let
            // the stored flag have the last word. The cases where the two disagree show it: false
            // for the transparent GIF and the EMF, true for the opaque GIF.
            auto back = ReadObjectBytes(SaveObjectBytes(*object));
            auto* illust = dynamic_cast<TDrawIllust*>(back.get());
            ASSERT_TRUE(illust);
            EXPECT_EQ(illust->IllustProperty().TransparentBack, stored);
            EXPECT_EQ(SaveObjectBytes(*illust), SaveObjectBytes(*object));
        }
    }
}

TEST_F(IllustObjects, AssigningAnotherPictureResetsTransparencyTheSameOneDoesNot) {
    auto transparent = Picture(GifBytes(0));
    TIllustProperty p;
    p.SetImage(transparent);
    EXPECT_TRUE(p.TransparentBack);
    // Set against the picture's own default, so that a reset by the next call would show.
    p.TransparentBack = false;
    p.SetImage(transparent);
    EXPECT_FALSE(p.TransparentBack) << "the same picture again keeps the choice";
    p.SetImage(Picture(GifBytes()));
    EXPECT_FALSE(p.TransparentBack);
    p.SetImage(Picture(GifBytes(0)));
    EXPECT_TRUE(p.TransparentBack);
    // Taking the picture away clears the flag, which the line before had just turned on.
    p.SetImage(nullptr);
    EXPECT_FALSE(p.TransparentBack);
}

TEST_F(IllustObjects, AnIndexBeyondThePicturesReadSoFarIsAMalformedFile) {
    // The first object refers to index 0 before any picture was read; then index 1 after one.
    const QByteArray gif = GifBytes();
    const QByteArray head = HexBytes({"05 00  00 00  00 00", kRect});
    for (const QByteArray& record : {head + HexBytes("0A 00 00 00"),
                                     head + HexBytes("08 00 05 00 00 00") + Le32(gif.size()) + gif + head +
                                         HexBytes("0A 00 01 00")}) {
        // The reader and the list start afresh for each record, since the indices count the
        // pictures read with that list.
        BinaryReader r(record);
        TSharedImageList shared;
        try {
            // The short record throws here, its flags 0A asking for an index while the list is
            // empty. In the longer one this call succeeds and adds a picture, and the second call
            // throws because index 1 is one past the end.
            ReadObject(r, shared);
            ReadObject(r, shared);
            ADD_FAILURE() << "read";
        } catch (const EDataFileException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral(u"データファイルが不正です"));
        }
    }
    // Index 0 after one picture is fine.
    const QByteArray good = head + HexBytes("08 00 05 00 00 00") + Le32(gif.size()) + gif + head + HexBytes("0A 00 00 00");
    BinaryReader r(good);
    TSharedImageList shared;
    auto a = ReadObject(r, shared);
    auto b = ReadObject(r, shared);
    EXPECT_EQ(static_cast<TDrawIllust&>(*a).IllustProperty().Image, static_cast<TDrawIllust&>(*b).IllustProperty().Image);
    // An index record ends right after its index word; anything left over would mean that the
    // reader and the format disagree on its length.
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(IllustObjects, ASectionHoldsAtMost65535Pictures) {
    auto object = Illust(Picture(GifBytes()));
    // An index is a 16-bit word. With 65534 pictures in the list the object's own still goes in,
    // at index 65534; with 65535 the list is full and saving throws.
    for (int filled : {TIllustProperty::kMaxSharedImages - 1, TIllustProperty::kMaxSharedImages}) {
        SCOPED_TRACE(filled);
        TSharedImageList shared;
        // The fillers are empty pictures, each an object of its own, because here only their
        // places in the list count.
        for (int i = 0; i < filled; ++i) shared.Add(std::make_shared<TIllust>());
        QByteArray bytes;
        BinaryWriter w(&bytes);
        if (filled < TIllustProperty::kMaxSharedImages) {
            object->SaveToStream(w, shared);
            EXPECT_EQ(shared.Count(), 65535);
            // The copy refers to the last index a word holds here.
            QByteArray again;
            BinaryWriter w2(&again);
            object->SaveToStream(w2, shared);
            // Index 65534 is FFFE in hexadecimal and is stored as FE FF. The flags 0A are 2 for
            // the index and 8 for the kept proportions.
            EXPECT_EQ(ToHex(again.right(4)), ToHex(HexBytes("0A 00 FE FF")));
        } else {
            try {
                object->SaveToStream(w, shared);
                ADD_FAILURE() << "written";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), TIllustProperty::TooManyImagesMessage());
            }
            EXPECT_EQ(shared.Count(), 65535) << "nothing added";
        }
    }
}

TEST_F(IllustObjects, APictureFileIsLoadedAndAssigned) {
    TDrawIllust o;
    const QString path = WriteFile(QStringLiteral("a.gif"), GifBytes(0));
    o.LoadImageFromFile(path);
    ASSERT_TRUE(o.IllustProperty().Image);
    EXPECT_EQ(o.GetImageSize(), QSize(64, 48));
    EXPECT_TRUE(o.IllustProperty().TransparentBack) << "follows the picture";
    // The picture keeps the bytes of the file as they were, and does not encode them again.
    EXPECT_EQ(o.IllustProperty().Image->Data(), GifBytes(0));
    // Holds the picture object itself, so the last check asks for the very same one and not for an
    // equal one. The new picture must therefore be loaded in full before it replaces the old.
    const auto before = o.IllustProperty().Image;
    EXPECT_THROW(o.LoadImageFromFile(Path(QStringLiteral("missing.gif"))), Exception);
    EXPECT_EQ(o.IllustProperty().Image, before) << "a failed load keeps the picture";
}

TEST_F(IllustObjects, PrintOnHandsThePictureWithItsTransparencyOrNothing) {
    auto object = Illust(nullptr);
    TDrawingContext context;
    // This output keeps the elements it is given, so the test can look at what would be drawn. An
    // object with a rectangle but no picture must hand over nothing at all.
    TKeepingOutput none;
    object->PrintOn(none, {10, 20}, context);
    EXPECT_TRUE(none.Elements.empty());

    object->IllustProperty().SetImage(Picture(GifBytes(0)));
    for (bool transparent : {true, false}) {
        // Has to follow SetImage, which would set the flag from the picture again.
        object->IllustProperty().TransparentBack = transparent;
        TKeepingOutput out;
        object->PrintOn(out, {10, 20}, context);
        auto* element = out.Only<TRefGraphicElement>();
        ASSERT_TRUE(element);
        // The element shares the object's picture and does not copy it.
        EXPECT_EQ(element->image.get(), object->IllustProperty().Image.get());
        EXPECT_EQ(element->option, transparent ? 1 : 0);
        // The box is the rectangle divided by 100 plus the offset: left 100 ÷ 100 + 10 = 11, top
        // 200 ÷ 100 + 20 = 22, right 1100 ÷ 100 + 10 = 21, bottom 700 ÷ 100 + 20 = 27.
        EXPECT_FLOAT_EQ(element->box.Left, 11.0f);
        EXPECT_FLOAT_EQ(element->box.Top, 22.0f);
        EXPECT_FLOAT_EQ(element->box.Right, 21.0f);
        EXPECT_FLOAT_EQ(element->box.Bottom, 27.0f);
    }
}

namespace {

// Returns whatever Answer holds, an empty one meaning that no picture was chosen, and counts the
// calls in Asked, so that a test can tell whether the creator gave up before or after asking.
class TFixedSelector : public IIllustSelector {
public:
    std::optional<TIllustSelection> Answer;
    int Asked = 0;
    std::optional<TIllustSelection> SelectIllust() override {
        ++Asked;
        return Answer;
    }
};

}  // namespace

TEST_F(IllustObjects, TheCreatorAsksForAPictureAndFitsTheDragToIt) {
    using RectShapeCreation::TDragPoint;
    const TDragPoint start{{0, 0}, {1000, 1000}}, end{{100, 100}, {5000, 3000}};  // 40 × 20 mm
    TFixedSelector selector;

    EXPECT_EQ(IllustCreation::CreateObject(start, end, Prompt, nullptr), nullptr) << "no selector: nothing";
    EXPECT_EQ(IllustCreation::CreateObject(start, end, Prompt, &selector), nullptr) << "no answer: nothing";
    EXPECT_EQ(selector.Asked, 1);
    // Only the first point of the pair differs from end, 9 in place of 100, and the drag is
    // refused although its card coordinates are the same. The size check thus goes by the first
    // points, and it comes before the selector is asked.
    EXPECT_EQ(IllustCreation::CreateObject(start, {{9, 100}, {5000, 3000}}, Prompt, &selector), nullptr);
    EXPECT_EQ(selector.Asked, 1) << "a small drag asks nothing";
    EXPECT_EQ(Prompt.Messages().last(), QStringLiteral(u"オブジェクトの範囲が小さすぎます。"));

    // A 64 × 48 picture kept in proportion: 40 × 20 mm shrinks to 26.67 × 20 about its centre.
    selector.Answer = TIllustSelection{Picture(GifBytes(0)), true};
    auto kept = IllustCreation::CreateObject(start, end, Prompt, &selector);
    ASSERT_TRUE(kept);
    // The height of 2000 limits the picture, so the width becomes 2000 × 64 ÷ 48 = 2666.7, rounded
    // to 2667. Of the 1333 cut off, half rounded down goes to the left: 1000 + 666 = 1666, and
    // 1666 + 2667 = 4333.
    EXPECT_EQ(kept->RectProperty().Rect, TCoordRect(1666, 1000, 4333, 3000));
    EXPECT_TRUE(kept->IllustProperty().KeepAspect);
    EXPECT_TRUE(kept->IllustProperty().TransparentBack) << "follows the picture";
    EXPECT_EQ(kept->IllustProperty().Image, selector.Answer->Image);

    // With this off the rectangle of the drag is taken unchanged, and the choice is passed on to
    // the object.
    selector.Answer->KeepAspect = false;
    auto free = IllustCreation::CreateObject(start, end, Prompt, &selector);
    ASSERT_TRUE(free);
    EXPECT_EQ(free->RectProperty().Rect, TCoordRect(1000, 1000, 5000, 3000));
    EXPECT_FALSE(free->IllustProperty().KeepAspect);
}

TEST(IllustRefit, TheRectangleTakesThePicturesProportionsAndItsArea) {
    struct Case {
        const char* what;
        TCoordRect rect;
        // The card's width and height, then the picture's. Of the picture only the proportion
        // counts.
        int32_t cw, ch, iw, ih;
        std::optional<TCoordRect> expected;
    } cases[] = {
        // 40 × 10 mm, a square picture, a 90 × 50 mm card: a 20 × 20 mm square where the rectangle was.
        {"square picture", TCoordRect(1000, 1000, 5000, 2000), 9000, 5000, 100, 100, TCoordRect(2000, 500, 4000, 2500)},
        // A wide picture: the largest is the card's width (90 × 45 mm), a quarter of its area.
        {"wide picture", TCoordRect(1000, 1000, 4000, 4375), 9000, 5000, 200, 100, TCoordRect(250, 1562, 4750, 3812)},
        // Larger than the largest rectangle: the largest, pushed inside the card.
        {"larger than the card", TCoordRect(0, 0, 9000, 5000), 9000, 5000, 100, 200, TCoordRect(3250, 0, 5750, 5000)},
        // Near the right edge: √(250000 × 3) = 866 wide, centred, then pushed inside.
        {"pushed left", TCoordRect(8500, 4500, 9000, 5000), 9000, 5000, 300, 100, TCoordRect(8134, 4606, 9000, 4894)},
        // Beyond 32 bits in the products: a card of 20 km and a picture of 2 × 10^9 pixels.
        {"64-bit products", TCoordRect(0, 0, 2000000000, 1000000000), 2000000000, 1000000000, 2000000000, 1000000000,
         TCoordRect(0, 0, 2000000000, 1000000000)},
        // Nothing to compute: the rectangle stays.
        {"picture of width 0", TCoordRect(1000, 1000, 5000, 2000), 9000, 5000, 0, 100, std::nullopt},
        {"picture of height 0", TCoordRect(1000, 1000, 5000, 2000), 9000, 5000, 100, 0, std::nullopt},
        {"empty rectangle", TCoordRect(1000, 1000, 1000, 2000), 9000, 5000, 100, 100, std::nullopt},
        {"no card", TCoordRect(1000, 1000, 5000, 2000), 0, 5000, 100, 100, std::nullopt},
        {"picture too thin for the card", TCoordRect(1000, 1000, 5000, 2000), 9000, 5000, 1, 1000000000, std::nullopt},
    };
    // The new width is the root of the area times iw ÷ ih, at most that of the largest such
    // rectangle on the card. In the case pushed left the area is 500 × 500, the width 866 and the
    // height 288. Centred on 8750 it would run from 8317 to 9183, 183 beyond the card's 9000, so
    // it moves to 8134..9000. The picture too thin for the card would be 5000 ÷ 1000000000 wide,
    // which leaves no width, hence no result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = IllustCreation::RefitRect(c.rect, c.cw, c.ch, c.iw, c.ih);
        // The assertion ends the test on a mismatch, so the expected value below surely exists
        // where a result does.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.expected);
        }
    }
}
