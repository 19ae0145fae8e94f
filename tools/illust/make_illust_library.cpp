// Draws the supplied picture collections (our own drawings): seasonal greetings into Illust/,
// office marks and arrows into Mark/, frames and greeting words into Eye/, as 24-bit BMP files
// on white (white is the pictures' transparent colour).
//
//   make_illust_library OUTPUT_FOLDER

#include "graphics/BmpCodec.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Each picture is a named drawing routine: a list is built first, then the main routine runs each
// entry on a fresh white square image and writes the result into that entry's folder under the
// output folder. The small helpers for text, arrows, blossoms, seals and stamps are shared by the
// entries and set the pen and brush they need on the painter they are given. Every coordinate is
// written for a 160-pixel square with its centre at (80, 80), so changing this constant alone
// would crop the drawings or leave them off centre. The run stops at the first file that cannot be
// written, leaving the earlier ones in place.
constexpr int kSize = 160;

// The two names are borrowed pointers, so they must outlive the list; the entries use string
// literals. The folder is read as Latin-1 and the name as UTF-8, so a folder name has to stay
// ASCII. Two entries with the same folder and name would write the same file, the later one
// winning.
struct Picture {
    const char* folder;
    const char* name;
    std::function<void(QPainter&)> draw;
};

// The size is in pixels, not points, so the text keeps its proportion to the picture whatever the
// screen resolution. Gothic is bold and Mincho is regular. Where a family is not installed Qt
// substitutes another, and the shapes change.
QFont Font(int px, bool mincho = false) {
    QFont f(mincho ? QStringLiteral("IPAMincho") : QStringLiteral("IPAGothic"));
    f.setPixelSize(px);
    f.setBold(!mincho);
    return f;
}

// Centres the text both ways in r; a line feed in s starts a new line. The painter keeps this font
// and pen afterwards, so a caller that draws lines next must set its own pen.
void Text(QPainter& p, const QRectF& r, const QString& s, int px, const QColor& c, bool mincho = false) {
    p.setFont(Font(px, mincho));
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, s);
}

// Angles turn clockwise on the picture because y grows downwards.
QPolygonF Arrow(double angleDeg) {
    // A thick arrow pointing right, turned about the centre.
    QPolygonF a({{20, 62}, {95, 62}, {95, 35}, {142, 80}, {95, 125}, {95, 98}, {20, 98}});
    // Qt applies the last call first: the centre moves to the origin, the shape turns, and it
    // moves back. With 90 degrees the tip (142, 80) becomes (62, 0), then (0, 62), then (80, 142),
    // which points down.
    QTransform t;
    t.translate(80, 80).rotate(angleDeg).translate(-80, -80);
    return t.map(a);
}

// Five overlapping petals, the first straight up, then one every 72 degrees. A petal's centre lies
// 0.9 r out and its radius is 0.75 r, so the flower reaches 1.65 r from c: 33 pixels for r = 20.
// The yellow centre comes last because it has to cover the inner ends of the petals.
void Blossom(QPainter& p, QPointF c, double r, const QColor& petal) {
    p.setPen(Qt::NoPen);
    p.setBrush(petal);
    for (int i = 0; i < 5; ++i) {
        const double a = (i * 72 - 90) * M_PI / 180;
        p.drawEllipse(QPointF(c.x() + r * 0.9 * std::cos(a), c.y() + r * 0.9 * std::sin(a)), r * 0.75, r * 0.75);
    }
    p.setBrush(QColor(250, 220, 80));
    p.drawEllipse(c, r * 0.4, r * 0.4);
}

// Two rings around one large character. The empty brush matters, since a brush left by earlier
// drawing would fill the rings.
void Seal(QPainter& p, const QString& kanji, const QColor& c) {
    p.setPen(QPen(c, 6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(80, 80), 68, 68);
    p.setPen(QPen(c, 2));
    p.drawEllipse(QPointF(80, 80), 58, 58);
    Text(p, QRectF(0, 0, 160, 160), kanji, 78, c, true);
}

// px must suit the word's length: two characters at 52 pixels take about 104 of the frame's 136.
void Stamp(QPainter& p, const QString& word, const QColor& c, int px) {
    p.setPen(QPen(c, 7));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(12, 40, 136, 80), 8, 8);
    Text(p, QRectF(12, 40, 136, 80), word, px, c);
}

// The routines run after this function has returned, so whatever they take from a loop is captured
// by value; a reference to a local would dangle.
std::vector<Picture> Pictures() {
    std::vector<Picture> list;
    // Seasonal greetings.
    list.push_back({"Illust", "梅", [](QPainter& p) {
                        // Branches first, so that the blossoms cover their ends.
                        p.setPen(QPen(QColor(90, 60, 40), 8, Qt::SolidLine, Qt::RoundCap));
                        p.drawLine(20, 150, 70, 90);
                        p.drawLine(70, 90, 140, 40);
                        p.drawLine(70, 90, 60, 40);
                        Blossom(p, {60, 40}, 18, QColor(230, 90, 130));
                        Blossom(p, {118, 56}, 20, QColor(240, 120, 160));
                        Blossom(p, {95, 112}, 16, QColor(230, 90, 130));
                    }});
    list.push_back({"Illust", "松", [](QPainter& p) {
                        p.setPen(Qt::NoPen);
                        p.setBrush(QColor(110, 70, 40));
                        p.drawRect(72, 100, 16, 50);
                        p.setBrush(QColor(30, 120, 60));
                        for (int i = 0; i < 3; ++i) {
                            // w is half the width. The tiers are 40 high but only 28 apart, so
                            // they overlap by 12, and the last spans x 4 to 156 and covers the top
                            // of the trunk.
                            const double y = 20 + i * 28, w = 40 + i * 18;
                            p.drawEllipse(QRectF(80 - w, y, 2 * w, 40));
                        }
                    }});
    list.push_back({"Illust", "富士山", [](QPainter& p) {
                        p.setPen(Qt::NoPen);
                        p.setBrush(QColor(60, 100, 180));
                        p.drawPolygon(QPolygonF({{5, 140}, {62, 40}, {98, 40}, {155, 140}}));
                        p.setBrush(Qt::white);
                        QPainterPath snow;
                        // The cap's lower corners lie on the slopes: at y = 65 a quarter of the
                        // height is passed, giving x = 62 - 57 / 4, about 48, on the left and
                        // about 112 on the right.
                        snow.moveTo(62, 40);
                        snow.lineTo(98, 40);
                        snow.lineTo(112, 65);
                        snow.quadTo(100, 72, 92, 62);
                        snow.quadTo(82, 75, 72, 62);
                        snow.quadTo(60, 72, 48, 65);
                        snow.closeSubpath();
                        p.drawPath(snow);
                        // The cap is pure white like the background, so without this outline its
                        // top edge would not show.
                        p.setPen(QPen(QColor(60, 100, 180), 2));
                        p.setBrush(Qt::NoBrush);
                        p.drawPath(snow);
                    }});
    list.push_back({"Illust", "日の出", [](QPainter& p) {
                        p.setPen(QPen(QColor(240, 150, 40), 5));
                        // Nine rays, 22.5 degrees apart, from left over the top to right; angles
                        // from pi to 2 pi lie above the centre as y grows downwards. For i = 4 the
                        // ray runs from (80, 55) to (80, 35).
                        for (int i = 0; i <= 8; ++i) {
                            const double a = M_PI + i * M_PI / 8;
                            p.drawLine(QPointF(80 + 55 * std::cos(a), 110 + 55 * std::sin(a)),
                                       QPointF(80 + 75 * std::cos(a), 110 + 75 * std::sin(a)));
                        }
                        p.setPen(Qt::NoPen);
                        p.setBrush(QColor(220, 30, 30));
                        // drawPie counts in sixteenths of a degree, anticlockwise from the right,
                        // so this is the upper half disc, its flat side on the horizon at y = 110.
                        p.drawPie(QRectF(35, 65, 90, 90), 0, 180 * 16);
                        p.setBrush(QColor(40, 90, 170));
                        p.drawRect(5, 110, 150, 8);
                        p.drawRect(25, 126, 110, 6);
                        p.drawRect(45, 140, 70, 5);
                    }});
    list.push_back({"Illust", "門松", [](QPainter& p) {
                        p.setPen(QPen(QColor(20, 100, 40), 2));
                        p.setBrush(QColor(60, 160, 70));
                        for (int i = 0; i < 3; ++i) {
                            // The stems stand at x = 52, 72 and 92, the middle one 18 higher. Each
                            // is cut aslant, and its foot at 110 disappears behind the tub drawn
                            // afterwards from 105.
                            const double x = 52 + i * 20, top = 20 + (i == 1 ? 0 : 18);
                            p.drawPolygon(QPolygonF({{x, top + 12}, {x + 18, top}, {x + 18, 110}, {x, 110}}));
                        }
                        p.setBrush(QColor(190, 150, 90));
                        p.setPen(QPen(QColor(120, 80, 40), 2));
                        p.drawRect(40, 105, 80, 45);
                        p.drawLine(40, 118, 120, 118);
                        p.drawLine(40, 136, 120, 136);
                    }});
    list.push_back({"Illust", "鏡餅", [](QPainter& p) {
                        p.setPen(QPen(QColor(150, 150, 150), 2));
                        // Slightly off white, so the rice cakes do not take on the transparent
                        // colour.
                        p.setBrush(QColor(250, 250, 245));
                        p.drawEllipse(QRectF(25, 80, 110, 50));
                        p.drawEllipse(QRectF(40, 55, 80, 40));
                        p.setBrush(QColor(250, 170, 30));
                        p.setPen(Qt::NoPen);
                        p.drawEllipse(QRectF(66, 30, 28, 28));
                        p.setBrush(QColor(200, 40, 40));
                        p.drawRect(20, 130, 120, 14);
                    }});
    const char* eto[] = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
    // Must stay in step with eto, entry by entry. The two-digit number makes a sort by file name
    // follow the zodiac order.
    const char* etoNames[] = {"干支_01子", "干支_02丑", "干支_03寅", "干支_04卯", "干支_05辰", "干支_06巳",
                              "干支_07午", "干支_08未", "干支_09申", "干支_10酉", "干支_11戌", "干支_12亥"};
    for (int i = 0; i < 12; ++i) {
        const QString k = QString::fromUtf8(eto[i]);
        list.push_back({"Illust", etoNames[i], [k](QPainter& p) { Seal(p, k, QColor(200, 30, 40)); }});
    }
    // Office marks.
    list.push_back({"Mark", "〒", [](QPainter& p) { Text(p, QRectF(0, 0, 160, 160), QStringLiteral(u"〒"), 130, QColor(220, 30, 30)); }});
    list.push_back({"Mark", "電話", [](QPainter& p) { Text(p, QRectF(0, 0, 160, 160), QStringLiteral(u"☎"), 120, Qt::black); }});
    list.push_back({"Mark", "重要", [](QPainter& p) { Stamp(p, QStringLiteral(u"重要"), QColor(210, 20, 20), 52); }});
    list.push_back({"Mark", "至急", [](QPainter& p) { Stamp(p, QStringLiteral(u"至急"), QColor(210, 20, 20), 52); }});
    list.push_back({"Mark", "親展", [](QPainter& p) { Stamp(p, QStringLiteral(u"親展"), QColor(30, 60, 160), 52); }});
    list.push_back({"Mark", "済", [](QPainter& p) {
                        p.setPen(QPen(QColor(210, 20, 20), 7));
                        p.setBrush(Qt::NoBrush);
                        p.drawEllipse(QPointF(80, 80), 62, 62);
                        Text(p, QRectF(0, 0, 160, 160), QStringLiteral(u"済"), 80, QColor(210, 20, 20));
                    }});
    const struct { const char* name; double angle; } arrows[] = {
        {"矢印_右", 0}, {"矢印_下", 90}, {"矢印_左", 180}, {"矢印_上", 270}};
    for (const auto& a : arrows) {
        // Copied out of the local table for the capture.
        const double angle = a.angle;
        list.push_back({"Mark", a.name, [angle](QPainter& p) {
                            p.setPen(QPen(QColor(20, 60, 140), 3));
                            p.setBrush(QColor(60, 120, 210));
                            p.drawPolygon(Arrow(angle));
                        }});
    }
    // Frames and greeting words.
    list.push_back({"Eye", "枠_一重", [](QPainter& p) {
                        p.setPen(QPen(QColor(40, 40, 40), 6));
                        p.setBrush(Qt::NoBrush);
                        p.drawRect(12, 12, 136, 136);
                    }});
    list.push_back({"Eye", "枠_二重", [](QPainter& p) {
                        p.setBrush(Qt::NoBrush);
                        p.setPen(QPen(QColor(30, 60, 140), 6));
                        p.drawRect(10, 10, 140, 140);
                        p.setPen(QPen(QColor(30, 60, 140), 2));
                        p.drawRect(22, 22, 116, 116);
                    }});
    list.push_back({"Eye", "枠_角丸", [](QPainter& p) {
                        p.setPen(QPen(QColor(30, 130, 70), 6));
                        p.setBrush(Qt::NoBrush);
                        p.drawRoundedRect(QRectF(12, 12, 136, 136), 24, 24);
                    }});
    list.push_back({"Eye", "枠_点線", [](QPainter& p) {
                        p.setPen(QPen(QColor(200, 90, 30), 5, Qt::DotLine, Qt::RoundCap));
                        p.setBrush(Qt::NoBrush);
                        p.drawRect(12, 12, 136, 136);
                    }});
    list.push_back({"Eye", "枠_梅", [](QPainter& p) {
                        p.setPen(QPen(QColor(230, 90, 130), 3));
                        p.setBrush(Qt::NoBrush);
                        p.drawRect(20, 20, 120, 120);
                        // With r = 12 a blossom reaches 19.8 pixels, which just fits the 20-pixel
                        // margin around the frame; a larger one would be cut at the top.
                        for (QPointF c : {QPointF(20, 20), QPointF(140, 20), QPointF(20, 140), QPointF(140, 140)})
                            Blossom(p, c, 12, QColor(230, 90, 130));
                    }});
    list.push_back({"Eye", "謹賀新年", [](QPainter& p) {
                        Text(p, QRectF(0, 0, 160, 80), QStringLiteral(u"謹賀"), 60, QColor(200, 30, 40), true);
                        Text(p, QRectF(0, 80, 160, 80), QStringLiteral(u"新年"), 60, QColor(200, 30, 40), true);
                    }});
    list.push_back({"Eye", "賀正", [](QPainter& p) {
                        p.setPen(Qt::NoPen);
                        p.setBrush(QColor(200, 30, 40));
                        p.drawRect(40, 8, 80, 144);
                        // The characters are pure white on the red panel, the same colour as the
                        // background; each takes one 72-pixel half of the panel.
                        Text(p, QRectF(40, 8, 80, 72), QStringLiteral(u"賀"), 62, Qt::white, true);
                        Text(p, QRectF(40, 80, 80, 72), QStringLiteral(u"正"), 62, Qt::white, true);
                    }});
    list.push_back({"Eye", "寿", [](QPainter& p) { Seal(p, QStringLiteral(u"寿"), QColor(200, 150, 20)); }});
    list.push_back({"Eye", "暑中見舞い", [](QPainter& p) {
                        p.setPen(Qt::NoPen);
                        p.setBrush(QColor(80, 170, 230));
                        for (int i = 0; i < 3; ++i) p.drawEllipse(QRectF(20 + i * 40, 110, 40, 16));
                        Text(p, QRectF(0, 10, 160, 90), QStringLiteral(u"暑中\n見舞"), 40, QColor(20, 80, 160), true);
                    }});
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    // Needed before any text is drawn, as fonts depend on it. It also takes Qt's own options, such
    // as -platform, out of argc, so the check below counts only what is left.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        fprintf(stderr, "usage: make_illust_library OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    int count = 0;
    for (const Picture& pic : Pictures()) {
        QImage image(kSize, kSize, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, and the drawings leave much of the area untouched.
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is encoded, so all drawing is
            // finished by then.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            pic.draw(p);
        }
        const QString folder = out + QLatin1Char('/') + QString::fromLatin1(pic.folder);
        // Succeeds when the folder already exists; if it cannot be made, opening the file below
        // fails and ends the run.
        QDir().mkpath(folder);
        QFile file(folder + QLatin1Char('/') + QString::fromUtf8(pic.name) + QStringLiteral(".bmp"));
        if (!file.open(QIODevice::WriteOnly) || file.write(WriteBmp(image, 24)) < 0) {
            fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        ++count;
    }
    printf("%d pictures\n", count);
    return 0;
}
