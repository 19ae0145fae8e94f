// The binary paper definition file: byte-exact records, the signature and version rules and
// the refusal of damaged files.

#include "PaperTestUtil.h"

#include "foundation/Stream.h"

#include "common/TestUtil.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A repeated paper (marked System), a free paper in a second group and a single-sheet paper
// back in the first group: the file lists the papers group by group.
std::unique_ptr<TPaperList> sampleCatalogue() {
    auto list = std::make_unique<TPaperList>();
    // The last two arguments are rows, then columns, so 2, 3 means two rows of three labels. The
    // record stores them the other way round, as 03 00 02 00.
    auto a = MakeFixed(u"A"_s, u"用紙"_s, 21000, 29700, {500, 1000}, {200, 300}, {6500, 4000}, 2, 3);
    a->SearchName = u"S1"_s;
    a->System = true;
    list->AddPaper(std::move(a));
    list->AddPaper(MakeFree(u"B"_s, u"G2"_s, 10000, 14800, {TLabelType(100, 200, 3000, 4000)}));
    list->AddPaper(MakeOne(u"C"_s, u"用紙"_s, 21000, 29700, TCoordRect(300, 400, 20700, 29300)));
    return list;
}

// Numbers are stored low byte first: 08 52 00 00 is 0x5208, or 21000. A coordinate is a zero
// version Word and a four-byte value, and a point puts one more version Word before its two
// coordinates, 14 bytes in total. The kind word holds the kind in its lowest bits, 0x10 for System
// and 0x100 for the search name part, so paper A begins 10 01. String lengths count encoded bytes:
// the two characters of 用紙 take four in Shift-JIS.
const char* const kSampleHex =
    "56 44 52 2d 50 50  64 00  00 00  03 00"
    // A: kind 0 | System | SearchName, name, group, size, extension version, search name
    " 10 01 00 00  01 00 00 00 41  04 00 00 00 97 70 8e 86"
    " 00 00 00 00 08 52 00 00 00 00 04 74 00 00  01 00 00 00  02 00 00 00 53 31"
    // kind part: version, margin, gap, label size, columns 3, rows 2
    " 00 00"
    " 00 00 00 00 f4 01 00 00 00 00 e8 03 00 00"
    " 00 00 00 00 c8 00 00 00 00 00 2c 01 00 00"
    " 00 00 00 00 64 19 00 00 00 00 a0 0f 00 00"
    " 03 00 02 00"
    // C: kind 2, print area
    " 02 01 00 00  01 00 00 00 43  04 00 00 00 97 70 8e 86"
    " 00 00 00 00 08 52 00 00 00 00 04 74 00 00  01 00 00 00  00 00 00 00"
    " 00 00  00 00 00 00 00 00 2c 01 00 00 00 00 90 01 00 00 00 00 00 00 dc 50 00 00 00 00 74 72 00 00"
    // B: kind 1, one label
    " 01 01 00 00  01 00 00 00 42  02 00 00 00 47 32"
    " 00 00 00 00 10 27 00 00 00 00 d0 39 00 00  01 00 00 00  00 00 00 00"
    " 00 00  01 00"
    " 00 00  00 00 00 00 64 00 00 00 00 00 c8 00 00 00  00 00 00 00 b8 0b 00 00 00 00 a0 0f 00 00";

// The same file with only paper A: offsets of its fields for the damage table.
QByteArray onlyPaperA() {
    // Unlike the paper A of sampleCatalogue, this one has neither System nor a search name, so its
    // search name length is zero and the file takes 99 bytes. The offsets below hold only while
    // the name takes one byte and the group four; the label fields are reached from the end of the
    // file instead.
    TPaperList list;
    auto a = MakeFixed(u"A"_s, u"用紙"_s, 21000, 29700, {500, 1000}, {200, 300}, {6500, 4000}, 2, 3);
    list.AddPaper(std::move(a));
    return list.SaveToBytes(TPaperHeader::Standard());
}
// Six signature bytes and the version Word come before it; the paper count follows at 10.
constexpr int kOffsetReserved = 8;
// Start of the first record: 6 + 2 + 2 + 2 bytes of signature, version, reserved word and paper
// count.
constexpr int kOffsetKind = 12;
// From 12, the kind takes 4 bytes, the name 4 + 1 and the group 4 + 4, which gives 29. There the
// size begins with its own version Word, the width's version Word follows at 31 and the width
// value at 33.
constexpr int kOffsetWidth = 33;

// Overwrites two existing bytes, low byte first, so the length of the file and the offsets behind
// them stay valid.
void putWord(QByteArray& b, qsizetype at, uint16_t w) {
    b[at] = static_cast<char>(w & 0xFF);
    b[at + 1] = static_cast<char>(w >> 8);
}

}  // namespace

TEST(PaperBinary, WritesTheCatalogueByteExactGroupByGroup) {
    const QByteArray bytes = sampleCatalogue()->SaveToBytes(TPaperHeader::Standard());
    // Comparing whole files also pins the order of the records: C was added last but must precede
    // B, because its group was opened first.
    EXPECT_EQ(bytes, HexBytes(kSampleHex)) << ToHex(bytes).toStdString();
}

TEST(PaperBinary, ReadsBackEveryFieldAndTheHeader) {
    TPaperHeader h;
    auto back = LoadBytes(HexBytes(kSampleHex), &h);
    EXPECT_EQ(h.Signature, QByteArray("VDR-PP"));
    EXPECT_EQ(h.Version, 100);
    // The reference is built afresh and compared by place within a group, as B was added second
    // but is read last.
    auto want = sampleCatalogue();
    ASSERT_EQ(back->GroupCount(), 2);
    EXPECT_EQ(back->Groups(0).Name, u"用紙"_s);
    EXPECT_EQ(back->Groups(1).Name, u"G2"_s);
    ASSERT_EQ(back->Groups(0).Count(), 2);
    EXPECT_TRUE(back->Groups(0).Papers(0).SameAs(want->Groups(0).Papers(0)));
    EXPECT_TRUE(back->Groups(0).Papers(1).SameAs(want->Groups(0).Papers(1)));
    EXPECT_TRUE(back->Groups(1).Papers(0).SameAs(want->Groups(1).Papers(0)));
    EXPECT_TRUE(back->Groups(0).Papers(0).System);
    EXPECT_FALSE(back->Groups(0).Papers(1).System);
    EXPECT_TRUE(back->Groups(1).Papers(0).PerLabelDesign);
    EXPECT_EQ(back->DecodeErrors(), 0);
}

TEST(PaperBinary, RecordWithoutSearchNameBitHasNoSearchNamePart) {
    // A single-sheet record written by an older program: kind word 2, no extension part.
    const QByteArray rec = HexBytes(
        "02 00 00 00  01 00 00 00 43  00 00 00 00"
        " 00 00 00 00 10 27 00 00 00 00 10 27 00 00"
        " 00 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    // The bytes start at the kind word, since ReadPaperType takes a single record and no file
    // header.
    BinaryReader r(rec);
    auto p = TPaperType::ReadPaperType(r);
    // Reading a search name part that is not there would eat into the print area and run out of
    // bytes, so stopping exactly at the end shows that none was expected.
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(p->SearchName, QString());
    EXPECT_NE(dynamic_cast<TOnePaperType*>(p.get()), nullptr);
    EXPECT_EQ(p->Size, TCoordPoint(10000, 10000));
}

TEST(PaperBinary, SignatureAndVersionRules) {
    const QByteArray good = HexBytes(kSampleHex);
    // The header passed to the loader carries the expectation in and the header found out. After a
    // refusal it must still hold the expectation, so the failing rows give VDR-PP and 100 whatever
    // the file said. Version 0xFFFF would be -1 as a signed number and pass as older than 100.
    struct Case {
        const char* what;
        QByteArray expected;  // header signature the caller expects
        uint16_t expectedVersion;
        uint16_t fileVersion;
        const char* fileSignature;
        QString error;            // empty: reads
        int papers;               // papers read
        QByteArray signatureOut;  // header after the read
        uint16_t versionOut;
    } cases[] = {
        {"same version", "VDR-PP", 100, 100, "VDR-PP", {}, 3, "VDR-PP", 100},
        {"older version", "VDR-PP", 100, 99, "VDR-PP", {}, 3, "VDR-PP", 99},
        {"version 0", "VDR-PP", 100, 0, "VDR-PP", {}, 3, "VDR-PP", 0},
        {"newer version", "VDR-PP", 100, 101, "VDR-PP", u"用紙情報ファイルのバージョンが違います"_s, 0, "VDR-PP", 100},
        {"version compared unsigned", "VDR-PP", 100, 0xFFFF, "VDR-PP", u"用紙情報ファイルのバージョンが違います"_s, 0, "VDR-PP", 100},
        // Another signature: taken as the text form, where these bytes are no record, and a
        // file without a paper is refused.
        {"other signature", "VDR-PP", 100, 100, "VDR-DT", u"用紙の定義が1件も見つかりません"_s, 0, "VDR-PP", 100},
        // No expectation: any signature and version with a binary body is read.
        {"no expectation", "", 0, 555, "VDR-XX", {}, 3, "VDR-XX", 555},
    };
    for (const Case& c : cases) {
        QByteArray file = good;
        // Each signature in the table has six characters, so the version Word stays at offset 6.
        file.replace(0, 6, c.fileSignature);
        putWord(file, 6, c.fileVersion);
        TPaperList list;
        TPaperHeader h{c.expected, c.expectedVersion};
        const QString err = ErrorOf([&] { list.LoadFromBytes(file, h); });
        EXPECT_EQ(err, c.error.isEmpty() ? u"<no exception>"_s : c.error) << c.what;
        EXPECT_EQ(list.PaperCount(), c.papers) << c.what;
        EXPECT_EQ(h.Signature, c.signatureOut) << c.what;
        EXPECT_EQ(h.Version, c.versionOut) << c.what;
    }
}

TEST(PaperBinary, DamagedFilesAreErrorsAndAddNothing) {
    const QByteArray a = onlyPaperA();
    const QByteArray sample = HexBytes(kSampleHex);
    struct Case {
        const char* what;
        QByteArray bytes;
        QString error;
    };
    std::vector<Case> cases;
    // Each change works on its own copy of paper A, so no damage carries over into the next case.
    auto mutated = [&](const char* what, auto&& change, QString error) {
        QByteArray b = a;
        change(b);
        cases.push_back({what, b, std::move(error)});
    };
    // Cut anywhere inside the body (the header itself is read before the body).
    // Cut inside the body: at the count, where the count promises more than is left, and at
    // the last Word.
    cases.push_back({"truncated at the count", a.left(10), u"ストリーム読み込みエラー"_s});
    // The count itself can be read and says 1, but no byte follows, hence the structure error and
    // not the read error of the case before.
    cases.push_back({"truncated after the count", a.left(12), u"ファイル構造が異常です"_s});
    // The height value takes bytes 39 to 42, so a cut at 40 splits it.
    cases.push_back({"truncated inside the paper", a.left(40), u"ファイル構造が異常です"_s});
    cases.push_back({"truncated at the rows", a.left(a.size() - 1), u"ストリーム読み込みエラー"_s});
    // Paper B takes 71 bytes, of which 21 remain, so the cut falls inside its width. A and C are
    // complete by then, which makes this the case that shows whole papers being dropped along with
    // the damaged one.
    cases.push_back({"truncated after two of three papers", sample.left(sample.size() - 50), u"ストリーム読み込みエラー"_s});
    mutated("reserved word", [](QByteArray& b) { putWord(b, kOffsetReserved, 1); }, u"データファイルが不正です"_s);
    // Only the low byte changes, so the search name bit in the next byte stays set. The known
    // kinds are 0, 1 and 2.
    mutated("unknown kind", [](QByteArray& b) { b[kOffsetKind] = 3; }, u"リストのインデックスが範囲を超えています"_s);
    mutated("paper count beyond the data", [](QByteArray& b) { putWord(b, 10, 0xFFFF); }, u"ファイル構造が異常です"_s);
    // The name claims 127 bytes where 79 are left after its length.
    mutated("name length beyond the data", [](QByteArray& b) { b[16] = 0x7F; }, u"ファイル構造が異常です"_s);
    mutated("zero width", [](QByteArray& b) { b.replace(kOffsetWidth, 4, QByteArray(4, '\0')); },
            u"用紙「A」の用紙サイズが正しくありません"_s);
    mutated("negative width", [](QByteArray& b) { b.replace(kOffsetWidth, 4, HexBytes("ff ff ff ff")); },
            u"用紙「A」の用紙サイズが正しくありません"_s);
    // Columns are the last Word but one and rows the last, while the message gives rows first: 縦 2
    // × 横 0.
    mutated("no columns", [](QByteArray& b) { putWord(b, b.size() - 4, 0); },
            u"用紙「A」の面付け数（縦 2 × 横 0）が正しくありません"_s);
    mutated("no rows", [](QByteArray& b) { putWord(b, b.size() - 2, 0); },
            u"用紙「A」の面付け数（縦 0 × 横 3）が正しくありません"_s);
    // Each number fits its Word; it is the product, 90000 labels, that is refused.
    mutated("too many labels", [](QByteArray& b) { putWord(b, b.size() - 4, 300); putWord(b, b.size() - 2, 300); },
            u"用紙「A」の面付け数（縦 300 × 横 300）が多すぎます"_s);
    mutated("zero label height", [](QByteArray& b) { b.replace(b.size() - 8, 4, QByteArray(4, '\0')); },
            u"用紙「A」のラベルサイズが正しくありません"_s);
    mutated("version word of a point", [](QByteArray& b) { b[29] = 1; }, u"データファイルが不正です"_s);

    // A free paper whose label count claims more labels than the file holds.
    TPaperList freeList;
    freeList.AddPaper(MakeFree(u"F"_s, u"G"_s, 1000, 1000, {TLabelType(0, 0, 10, 10)}));
    QByteArray f = freeList.SaveToBytes(TPaperHeader::Standard());
    // One label takes 30 bytes, a version Word and two points of 14, and the count Word stands
    // right before it.
    const qsizetype countAt = f.size() - 30 - 2;
    putWord(f, countAt, 0xFFFF);
    cases.push_back({"label count beyond the data", f, u"ファイル構造が異常です"_s});
    QByteArray f0 = freeList.SaveToBytes(TPaperHeader::Standard());
    f0[f0.size() - 30] = 1;  // the label's own version word
    cases.push_back({"label version word", f0, u"データファイルが不正です"_s});
    QByteArray fs = freeList.SaveToBytes(TPaperHeader::Standard());
    // The last four bytes are the label's height. The message numbers labels from 1.
    fs.replace(fs.size() - 4, 4, QByteArray(4, '\0'));
    cases.push_back({"label without height", fs, u"用紙「F」のラベル 1 のサイズが正しくありません"_s});

    for (const Case& c : cases) {
        for (bool expect : {true, false}) {
            // The same with an expected header and without one: a file with our own signature
            // is never re-read as text.
            TPaperList list;
            // With a paper already in the list, a partial merge would show as a count other than
            // 1.
            list.AddPaper(MakeOne(u"old"_s, u"既存"_s, 100, 100, TCoordRect()));
            TPaperHeader h = expect ? TPaperHeader::Standard() : TPaperHeader{};
            // Catches a loader that stores the file's header in the caller's before the body has
            // been read.
            const TPaperHeader before = h;
            EXPECT_EQ(ErrorOf([&] { list.LoadFromBytes(c.bytes, h); }), c.error) << c.what << " expect=" << expect;
            EXPECT_EQ(list.PaperCount(), 1) << c.what << ": nothing of a failed read is kept";
            EXPECT_EQ(list.GroupCount(), 1) << c.what;
            EXPECT_EQ(h.Signature, before.Signature) << c.what;
            EXPECT_EQ(h.Version, before.Version) << c.what;
        }
    }
}

TEST(PaperBinary, HeaderTooShortForTheSignatureIsAnError) {
    TPaperList list;
    TPaperHeader h = TPaperHeader::Standard();
    // Five bytes, one short of the signature.
    EXPECT_EQ(ErrorOf([&] { list.LoadFromBytes(QByteArray("VDR-P"), h); }), u"ストリーム読み込みエラー"_s);
    EXPECT_EQ(ErrorOf([&] { list.LoadFromBytes(QByteArray(), h); }), u"ストリーム読み込みエラー"_s);
}

TEST(PaperBinary, LoadingAppendsToExistingGroups) {
    TPaperList list;
    // G2 exists before the load, so B joins it behind X and the group keeps index 0, although the
    // file lists 用紙 first. 用紙 is new here and goes to the end.
    list.AddPaper(MakeOne(u"X"_s, u"G2"_s, 100, 100, TCoordRect()));
    TPaperHeader h = TPaperHeader::Standard();
    list.LoadFromBytes(HexBytes(kSampleHex), h);
    ASSERT_EQ(list.GroupCount(), 2);
    EXPECT_EQ(list.Groups(0).Name, u"G2"_s);
    EXPECT_EQ(list.Groups(0).Count(), 2);
    EXPECT_EQ(list.Groups(0).Papers(1).Name, u"B"_s);
    EXPECT_EQ(list.Groups(1).Name, u"用紙"_s);
}

TEST(PaperBinary, WritingRefusesWhatItCannotStore) {
    // Cut down to a Word, 70000 columns would be stored as 4464 and 65536 papers as 0, so both
    // must be refused instead of written.
    struct Case {
        const char* what;
        std::function<void(TPaperList&)> fill;
        QString reason;
    } cases[] = {
        {"unencodable name",
         [](TPaperList& l) { l.AddPaper(MakeOne(u"名刺😀"_s, u"G"_s, 100, 100, TCoordRect())); },
         u"文字「😀」(U+1F600) は Shift-JIS で表せないため保存できません"_s},
        {"no rows",
         [](TPaperList& l) { l.AddPaper(MakeFixed(u"R"_s, u"G"_s, 100, 100, {}, {}, {10, 10}, 0, 1)); },
         u"用紙「R」の面付け数（縦 0 × 横 1）が正しくありません"_s},
        {"more labels than a Word holds",
         [](TPaperList& l) { l.AddPaper(MakeFixed(u"R"_s, u"G"_s, 100, 100, {}, {}, {10, 10}, 1, 70000)); },
         u"用紙「R」の面付け数（縦 1 × 横 70000）が多すぎます"_s},
        {"more papers than the count holds",
         [](TPaperList& l) {
             for (int i = 0; i < 0x10000; ++i) l.AddPaper(MakeOne(u"P"_s, u"G"_s, 100, 100, TCoordRect()));
         },
         u"用紙の数（65536）が多すぎます（65535 まで）"_s},
    };
    for (const Case& c : cases) {
        TPaperList list;
        c.fill(list);
        QByteArray device = "untouched";
        QBuffer buffer(&device);
        // Append puts anything written behind the existing text, so even a header sent out before
        // the checks had finished would change the buffer.
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
        try {
            list.SaveToStream(&buffer, TPaperHeader::Standard());
            // Reached only if saving did not throw.
            ADD_FAILURE() << c.what;
        } catch (const EWriteError& e) {
            EXPECT_EQ(e.Message(), u"用紙設定ファイルセーブ失敗\r"_s + c.reason) << c.what;
        }
        EXPECT_EQ(device, QByteArray("untouched")) << c.what;
    }
    // Exactly 65535 papers are fine.
    TPaperList full;
    // The largest count a Word holds, read back to show that neither side stops one short.
    for (int i = 0; i < 0xFFFF; ++i) full.AddPaper(MakeOne(u"P"_s, u"G"_s, 100, 100, TCoordRect()));
    EXPECT_EQ(LoadBytes(full.SaveToBytes(TPaperHeader::Standard()))->PaperCount(), 0xFFFF);
}
