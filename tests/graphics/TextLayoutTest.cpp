// The text layout with a fixed measurer: full-width characters one em wide, half-width ones half
// an em, the em being |height|; a width w stretches by w ÷ (em ÷ 2). The device scale is
// 25.3999 pixels per inch, one pixel per millimetre, so device offsets read as millimetres.

#include <gtest/gtest.h>

#include "graphics/CharClass.h"
#include "graphics/DrawChar.h"

#include <cmath>
#include <limits>

namespace {

class TFixedMeasurer : public ITextMeasurer {
public:
    void Advances(const TTextFont& font, QStringView text, std::vector<double>& out) override {
        const double em = std::fabs(font.Height);
        const double stretch = font.Width != 0 ? std::fabs(font.Width) / (em / 2) : 1.0;
        for (QChar c : text) {
            if (c == QChar(0x200B)) {  // zero width space
                out.push_back(0);
                continue;
            }
            out.push_back((IsFullWidthChar(c) ? 1.0 : 0.5) * em * stretch);
        }
    }
};

constexpr float kOnePixelPerMm = 25.3999f;

// A frame whose text area lies at device (100, 200), w × h millimetres; clipped to the area.
TTextFrame Frame(float w, float h) {
    TTextFrame f;
    f.TextArea = {100, 200, 100 + w, 200 + h};
    f.Area = {100, 200, int(100 + w), int(200 + h)};
    f.Clip = f.Area;
    f.Scale = {kOnePixelPerMm, kOnePixelPerMm};
    return f;
}

TCharDrawing Drawing(QStringList lines, float height = -4) {
    TCharDrawing d;
    d.FontName = QStringLiteral(u"ＭＳ ゴシック");
    d.CharHeight = height;
    d.Lines = std::move(lines);
    return d;
}

TTextLayout Layout(const TCharDrawing& d, const TTextFrame& f) {
    TFixedMeasurer m;
    return LayoutCharDrawing(d, f, m);
}

std::vector<QPoint> Origins(const TTextLayout& l) {
    std::vector<QPoint> v;
    for (const TTextRun& r : l.Runs) v.push_back(r.Origin);
    return v;
}

// The characters of each placed line, lines told apart by their across-line origin (y for
// rotation 0).
QStringList LinesOf(const TTextLayout& l) {
    QStringList lines;
    int y = std::numeric_limits<int>::min();
    for (const TTextRun& r : l.Runs) {
        if (r.Origin.y() != y) {
            lines << QString();
            y = r.Origin.y();
        }
        for (int i = 0; i < r.Count; ++i) lines.last() += QChar(r.Chars[i]);
    }
    return lines;
}

}  // namespace

TEST(TextLayout, AlignmentPlacesFromMeasuredRest) {
    struct Case {
        TCharShift shift;
        float interval;
        std::vector<int> x;
    } cases[] = {
        {csLeft, 0, {100, 104, 108}},
        {csCenter, 0, {114, 118, 122}},  // (40 − 12) ÷ 2
        {csRight, 0, {128, 132, 136}},
        {csLeft, 1, {100, 105, 110}},
        {csRight, 1, {126, 131, 136}},
    };
    for (const Case& c : cases) {
        TCharDrawing d = Drawing({QStringLiteral(u"あいう")});
        d.CharShift = c.shift;
        d.CharInterval = c.interval;
        const TTextLayout l = Layout(d, Frame(40, 20));
        ASSERT_TRUE(l.Visible);
        ASSERT_EQ(l.Runs.size(), 3u) << c.shift;
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(l.Runs[i].Origin, QPoint(c.x[i], 200)) << "shift " << c.shift << " interval " << c.interval << " char " << i;
        }
    }
}

TEST(TextLayout, LinesStepByHeightAndInterval) {
    TCharDrawing d = Drawing({QStringLiteral("ab"), QString(), QStringLiteral(u"あ")});
    d.LineInterval = 1.5f;
    const TTextLayout l = Layout(d, Frame(40, 30));
    ASSERT_EQ(l.Runs.size(), 3u);
    EXPECT_EQ(l.Runs[0].Origin, QPoint(100, 200));
    EXPECT_EQ(l.Runs[1].Origin, QPoint(102, 200));
    // The empty line takes its place: the third line is 2 × 5.5 mm down (trunc(11 + 0.5)).
    EXPECT_EQ(l.Runs[2].Origin, QPoint(100, 211));
}

TEST(TextLayout, EvenDistribution) {
    TCharDrawing d = Drawing({QStringLiteral(u"あいう"), QStringLiteral(u"あ"), QString(), QStringLiteral("ab")});
    d.CharShift = csInterval;
    d.Underline = true;
    const TTextLayout l = Layout(d, Frame(40, 30));
    ASSERT_EQ(l.Runs.size(), 6u);
    // Gap (40 − 12) ÷ 2 = 14: the last character ends at the right edge.
    EXPECT_EQ(l.Runs[0].Origin.x(), 100);
    EXPECT_EQ(l.Runs[1].Origin.x(), 118);
    EXPECT_EQ(l.Runs[2].Origin.x(), 136);
    // One character is centred.
    EXPECT_EQ(l.Runs[3].Origin, QPoint(118, 204));
    // Two half-width characters: the second ends at the edge.
    EXPECT_EQ(l.Runs[4].Origin, QPoint(100, 212));
    EXPECT_EQ(l.Runs[5].Origin, QPoint(138, 212));
    // Underlines: the full width for the spread lines, the one character's own width, and
    // nothing for the empty line.
    ASSERT_EQ(l.Underlines.size(), 3u);
    EXPECT_EQ(l.Underlines[0].Origin, QPoint(100, 200));
    EXPECT_EQ(l.Underlines[0].Length, 40);
    EXPECT_EQ(l.Underlines[1].Origin, QPoint(118, 204));
    EXPECT_EQ(l.Underlines[1].Length, 4);
    EXPECT_EQ(l.Underlines[2].Origin, QPoint(100, 212));
    EXPECT_EQ(l.Underlines[2].Length, 40);
}

TEST(TextLayout, EmptyLineWithUnderlineDrawsNothing) {
    for (TCharShift shift : {csLeft, csCenter, csRight, csInterval}) {
        TCharDrawing d = Drawing({QString(), QStringLiteral("x")});
        d.CharShift = shift;
        d.Underline = true;
        const TTextLayout l = Layout(d, Frame(40, 30));
        ASSERT_EQ(l.Underlines.size(), 1u) << shift;
        EXPECT_EQ(l.Underlines[0].Origin.y(), 204) << shift;
    }
}

TEST(TextLayout, WrapKeepsProhibitedCharactersOffLineStarts) {
    struct Case {
        const char16_t* text;
        float width;
        QStringList lines;
    } cases[] = {
        // Three characters fit; "、" would start the next line, so "う" goes along with it.
        {u"あいう、えお", 12, {QStringLiteral(u"あい"), QStringLiteral(u"う、え"), QStringLiteral(u"お")}},
        // Only one character fits: the punctuation stays with it.
        {u"あ、いう", 5, {QStringLiteral(u"あ、"), QStringLiteral(u"い"), QStringLiteral(u"う")}},
        {u"あい。う", 8, {QStringLiteral(u"あ"), QStringLiteral(u"い。"), QStringLiteral(u"う")}},
        {u"ab,cd", 4, {QStringLiteral("a"), QStringLiteral("b,"), QStringLiteral("cd")}},
        // Not even one character fits: one per line.
        {u"あいう", 3, {QStringLiteral(u"あ"), QStringLiteral(u"い"), QStringLiteral(u"う")}},
        // Spacing counts: two characters and one interval of 1 mm need 9 mm.
        {u"あいう", 8.5f, {QStringLiteral(u"あ"), QStringLiteral(u"い"), QStringLiteral(u"う")}},
    };
    for (const Case& c : cases) {
        TCharDrawing d = Drawing({QString::fromUtf16(c.text)});
        d.WrapMode = true;
        if (c.width == 8.5f) d.CharInterval = 1;
        const TTextLayout l = Layout(d, Frame(c.width, 40));
        EXPECT_EQ(LinesOf(l), c.lines) << QString::fromUtf16(c.text).toStdString() << " in " << c.width;
    }
}

TEST(TextLayout, WrappedPiecesFillTheWidthEvenWhenLeftAligned) {
    TCharDrawing d = Drawing({QStringLiteral(u"あいうえおか")});
    d.WrapMode = true;
    d.CharShift = csLeft;
    const TTextLayout l = Layout(d, Frame(18, 40));  // four characters (16 mm) fit
    ASSERT_EQ(LinesOf(l), (QStringList{QStringLiteral(u"あいうえ"), QStringLiteral(u"おか")}));
    // The first piece is spread: gap (18 − 16) ÷ 3, the last character ends at 18.
    EXPECT_EQ(l.Runs[3].Origin.x(), 100 + 14);
    EXPECT_EQ(l.Runs[0].Origin.x(), 100);
    // The last piece keeps its alignment.
    EXPECT_EQ(l.Runs[4].Origin.x(), 100);
    EXPECT_EQ(l.Runs[5].Origin.x(), 104);
}

TEST(TextLayout, RotationPlacesFromTheTurnedCorner) {
    // Two lines of two characters in a 40 × 20 area at (100, 200).
    struct Case {
        int rotation;
        std::vector<QPoint> origins;
    } cases[] = {
        {0, {{100, 200}, {104, 200}, {100, 204}, {104, 204}}},
        // Runs downwards from the top right; the next line lies to the left.
        {1, {{140, 200}, {140, 204}, {136, 200}, {136, 204}}},
        // Upside down from the bottom right, running to the left; the first line at the bottom.
        {2, {{140, 220}, {136, 220}, {140, 216}, {136, 216}}},
        // Runs upwards from the bottom left; the next line lies to the right.
        {3, {{100, 220}, {100, 216}, {104, 220}, {104, 216}}},
    };
    for (const Case& c : cases) {
        TCharDrawing d = Drawing({QStringLiteral(u"あい"), QStringLiteral(u"うえ")});
        d.Rotation = c.rotation;
        const TTextLayout l = Layout(d, Frame(40, 20));
        EXPECT_EQ(l.Rotation, c.rotation);
        EXPECT_EQ(Origins(l), c.origins) << "rotation " << c.rotation;
    }
    // Alignment works along the turned line: right alignment in rotation 1 ends at the bottom.
    TCharDrawing d = Drawing({QStringLiteral(u"あい")});
    d.Rotation = 1;
    d.CharShift = csRight;
    EXPECT_EQ(Origins(Layout(d, Frame(40, 20))), (std::vector<QPoint>{{140, 212}, {140, 216}}));
}

TEST(TextLayout, VerticalWritingTurnsLinesAndUsesVerticalForms) {
    TCharDrawing d = Drawing({QStringLiteral(u"１－２")});
    d.Vertical = true;
    TTextLayout l = Layout(d, Frame(20, 40));
    EXPECT_EQ(l.Rotation, 1);
    EXPECT_TRUE(l.Font.VerticalForms);
    EXPECT_EQ(l.Font.Family, QStringLiteral(u"ＭＳ ゴシック"));
    ASSERT_EQ(l.Runs.size(), 3u);
    // The full-width hyphen-minus is drawn as the hyphen; full-width digits one by one.
    EXPECT_EQ(l.Runs[0].Chars[0], u'１');
    EXPECT_EQ(l.Runs[1].Chars[0], u'\u2010');
    EXPECT_EQ(l.Runs[2].Origin, QPoint(120, 208));

    // An "@" name swaps the other way: vertical writing without vertical forms, and horizontal
    // writing with them.
    d.FontName = QStringLiteral(u"@ＭＳ 明朝");
    l = Layout(d, Frame(20, 40));
    EXPECT_FALSE(l.Font.VerticalForms);
    EXPECT_EQ(l.Font.Family, QStringLiteral(u"ＭＳ 明朝"));
    d.Vertical = false;
    l = Layout(d, Frame(20, 40));
    EXPECT_TRUE(l.Font.VerticalForms);
    EXPECT_EQ(l.Rotation, 0);
    EXPECT_EQ(l.Runs[1].Chars[0], u'－');

    // Rotation 3 in vertical writing becomes rotation 0.
    d.Vertical = true;
    d.Rotation = 3;
    EXPECT_EQ(Layout(d, Frame(20, 40)).Rotation, 0);
}

TEST(TextLayout, TwoDigitRunsStandUprightInVerticalLines) {
    struct Case {
        const char16_t* text;
        std::vector<int> counts;  // characters per run
    } cases[] = {
        {u"第12回", {1, 2, 1}},
        {u"12月", {2, 1}},
        {u"第12", {1, 2}},
        {u"第123回", {1, 1, 1, 1, 1}},
        {u"1", {1}},
        {u"１２月", {1, 1, 1}},
        {u"1a23", {1, 1, 2}},
    };
    for (const Case& c : cases) {
        TCharDrawing d = Drawing({QString::fromUtf16(c.text)});
        d.Vertical = true;
        const TTextLayout l = Layout(d, Frame(20, 40));
        std::vector<int> counts;
        for (const TTextRun& r : l.Runs) counts.push_back(r.Count);
        EXPECT_EQ(counts, c.counts) << QString::fromUtf16(c.text).toStdString();
    }
    // The pair takes one full-width place: the character after it starts one em further.
    TCharDrawing d = Drawing({QStringLiteral(u"第12回")});
    d.Vertical = true;
    const TTextLayout l = Layout(d, Frame(20, 40));
    EXPECT_EQ(Origins(l), (std::vector<QPoint>{{120, 200}, {120, 204}, {120, 208}}));
    // Horizontal text never pairs digits.
    d.Vertical = false;
    EXPECT_EQ(Layout(d, Frame(20, 40)).Runs.size(), 4u);
}

TEST(TextLayout, NothingToDraw) {
    EXPECT_FALSE(Layout(Drawing({QString(), QString()}), Frame(40, 20)).Visible);
    EXPECT_FALSE(Layout(Drawing({}), Frame(40, 20)).Visible);
    // Below two device units of height or width.
    EXPECT_FALSE(Layout(Drawing({QStringLiteral("a")}, -1.4f), Frame(40, 20)).Visible);
    TCharDrawing d = Drawing({QStringLiteral("a")});
    d.CharWidth = 1.4f;
    EXPECT_FALSE(Layout(d, Frame(40, 20)).Visible);
    // An area without width.
    TTextFrame f = Frame(40, 20);
    f.Area.Right = f.Area.Left;
    EXPECT_FALSE(Layout(Drawing({QStringLiteral("a")}), f).Visible);
}

TEST(TextLayout, LinesBeyondTheClipAreNotPlaced) {
    QStringList lines;
    for (int i = 0; i < 10000; ++i) lines << QStringLiteral(u"あいう");
    const TTextLayout l = Layout(Drawing(lines), Frame(40, 20));
    // Lines start every 4 mm in a 20 mm clip: y = 0 … 20.
    EXPECT_EQ(l.Runs.size(), 6u * 3u);
}

TEST(TextLayout, FitToFrameFillsTheWidest) {
    TCharDrawing d = Drawing({QStringLiteral(u"あいう")});
    d.FixedFrame = true;
    TTextLayout l = Layout(d, Frame(30, 10));
    ASSERT_TRUE(l.Visible);
    // Height 10: each character is 2 × width wide, three of them fill 30 with width 5.
    EXPECT_FLOAT_EQ(float(l.Font.Height), 10);
    EXPECT_NEAR(l.Font.Width, 5, 1e-4);
    EXPECT_EQ(Origins(l), (std::vector<QPoint>{{100, 200}, {110, 200}, {120, 200}}));

    // Three lines spread over the height; the shorter lines keep the widest line's size.
    d.Lines = {QStringLiteral(u"あい"), QStringLiteral(u"あいうえ"), QStringLiteral(u"あ")};
    d.CharShift = csRight;
    l = Layout(d, Frame(40, 30));
    EXPECT_FLOAT_EQ(float(l.Font.Height), 10);
    EXPECT_NEAR(l.Font.Width, 5, 1e-4);
    EXPECT_EQ(Origins(l), (std::vector<QPoint>{{120, 200}, {130, 200}, {100, 210}, {110, 210}, {120, 210}, {130, 210},
                                               {130, 220}}));
    // A line interval takes from the height: (30 − 2 × 3) ÷ 3 = 8, lines at 0, 11, 22.
    d.LineInterval = 3;
    l = Layout(d, Frame(40, 30));
    EXPECT_FLOAT_EQ(float(l.Font.Height), 8);
    EXPECT_EQ(LinesOf(l).size(), 3);
    EXPECT_EQ(l.Runs.back().Origin.y(), 222);
}

TEST(TextLayout, FitToFrameWithForcedRatio) {
    TCharDrawing d = Drawing({QStringLiteral(u"あい")});
    d.FixedFrame = true;
    d.ForceRatio = true;
    // The fitted width 10 would be wider than half the height: it is held at 5 and the line
    // spread over the width.
    TTextLayout l = Layout(d, Frame(40, 10));
    EXPECT_NEAR(l.Font.Width, 5, 1e-4);
    EXPECT_EQ(Origins(l), (std::vector<QPoint>{{100, 200}, {130, 200}}));
    // Two lines: the widest spreads over the width, the other gets spacing in proportion,
    // (10 × 40 ÷ 20 − 10) ÷ 1 = 10, held below the widest line's gap (40 − 20) ÷ 1 = 20.
    d.Lines = {QStringLiteral("ab"), QStringLiteral(u"あい")};
    l = Layout(d, Frame(40, 20));
    EXPECT_NEAR(l.Font.Width, 5, 1e-4);
    EXPECT_EQ(Origins(l), (std::vector<QPoint>{{100, 200}, {115, 200}, {100, 210}, {130, 210}}));
}

TEST(TextLayout, FitToFrameEnds) {
    // Characters without width: the search ends without drawing.
    TCharDrawing d = Drawing({QStringLiteral(u"\u200B\u200B")});
    d.FixedFrame = true;
    EXPECT_FALSE(Layout(d, Frame(30, 10)).Visible);
    // Spacing alone wider than the frame.
    d.Lines = {QStringLiteral(u"あいう")};
    d.CharInterval = 16;
    EXPECT_FALSE(Layout(d, Frame(30, 10)).Visible);
    // Spacing exactly the width leaves no width for the characters.
    d.CharInterval = 15;
    EXPECT_FALSE(Layout(d, Frame(30, 10)).Visible);
    // A line interval larger than the frame leaves no height: nothing is drawn.
    d.CharInterval = 0;
    d.Lines = {QStringLiteral(u"あ"), QStringLiteral(u"い")};
    d.LineInterval = 12;
    EXPECT_FALSE(Layout(d, Frame(30, 10)).Visible);
    // One line ignores the line interval.
    d.Lines = {QStringLiteral(u"あ")};
    EXPECT_TRUE(Layout(d, Frame(30, 10)).Visible);
}

TEST(TextLayout, FitToFrameDistributes) {
    TCharDrawing d = Drawing({QStringLiteral(u"あいう"), QStringLiteral(u"あ")});
    d.FixedFrame = true;
    d.CharShift = csInterval;
    const TTextLayout l = Layout(d, Frame(30, 20));
    EXPECT_EQ(Origins(l), (std::vector<QPoint>{{100, 200}, {110, 200}, {120, 200}, {110, 210}}));
    // No upright pairs in fit mode.
    d.Vertical = true;
    d.Lines = {QStringLiteral(u"第12回")};
    for (const TTextRun& r : Layout(d, Frame(30, 20)).Runs) EXPECT_EQ(r.Count, 1);
}

TEST(TextLayout, WidthComesFromTheMillimetreArea) {
    // The device area is one pixel narrower than the millimetre area: lines still break at the
    // millimetre width, as on every other resolution.
    TCharDrawing d = Drawing({QStringLiteral(u"あいう")});
    d.WrapMode = true;
    TTextFrame f = Frame(12, 20);
    f.Area.Right -= 1;
    EXPECT_EQ(LinesOf(Layout(d, f)), (QStringList{QStringLiteral(u"あいう")}));
}

TEST(CharClass, FullWidthFollowsCp932) {
    struct Case {
        char16_t c;
        bool full;
    } cases[] = {
        {u'A', false}, {u'1', false}, {u'\uFF71', false} /* ｱ */, {u'\u00A5', false} /* ¥ → 0x5C */,
        {u'あ', true}, {u'漢', true}, {u'１', true}, {u'\u3000', true}, {u'\uFF5E', true} /* ～ */,
        {u'\u2010', true}, {u'\u00B1', true} /* ± */, {u'\u00E9', false} /* é: no CP932 form */,
        {u'\u4E02', true} /* 丂: not in CP932, CJK */,
    };
    for (const Case& c : cases) EXPECT_EQ(IsFullWidthChar(c.c), c.full) << std::hex << int(c.c);
    // What a document holds, of characters that share a form.
    EXPECT_TRUE(IsCp932Native(u'\uFF5E'));
    EXPECT_TRUE(IsCp932Native(u'\u2015'));
    EXPECT_TRUE(IsCp932Native(u'\uFFE5'));
    EXPECT_FALSE(IsCp932Native(u'\u00A5'));
    EXPECT_FALSE(IsCp932Native(u'\u2F65'));
}
