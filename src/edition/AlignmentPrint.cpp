/*
 * Builds a one-page print from a sheet's label geometry. GetPage converts the labels to
 * millimetres and records a single element holding them; that element paints outlines, crosses and
 * scales when the page is played back. The constructor works on its own copy of the print
 * settings, so forcing one copy of one side leaves the sheet's settings alone.
 */
#include "edition/AlignmentPrint.h"

#include "document/sheet/PrintedSide.h"
#include "document/sheet/SheetObject.h"
#include "graphics/Canvas.h"
#include "paper/PaperDef.h"

#include <QPainter>

#include <vector>

namespace {

// The marks of one sheet, in millimetres on the printed face.
class TAlignmentMarks : public TRectGraphicsElement {
public:
    // The paper size becomes the element's box, starting at 0, so drawOn can read width and height
    // from Right and Bottom.
    TAlignmentMarks(QSizeF paper, std::vector<TFloatRect> labels)
        : TRectGraphicsElement(TFloatRect{0, 0, float(paper.width()), float(paper.height())}), m_labels(std::move(labels)) {}

    void drawOn(IGraphicsContext& context) override {
        QPainter& p = context.getCanvas().Painter();
        p.save();
        const float thin = 0.2f;  // mm
        QPen pen(Qt::black);
        // At 96 dpi, 0.2 mm is about 0.76 pixel; the lower bound keeps the pen at one device pixel
        // or more.
        pen.setWidthF(std::max(1, context.toDeviceWidth(thin)));
        // Qt's default square cap would lengthen each tick and arm by half the pen width at both
        // ends and blur the measurement.
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const auto pt = [&](float x, float y) { return QPointF(context.toDeviceX(x), context.toDeviceY(y)); };
        const auto line = [&](float x1, float y1, float x2, float y2) { p.drawLine(pt(x1, y1), pt(x2, y2)); };
        constexpr float kCross = 3;  // half a cross arm, mm
        for (const TFloatRect& r : m_labels) {
            p.drawRect(QRectF(pt(r.Left, r.Top), pt(r.Right, r.Bottom)));
            for (float x : {r.Left, r.Right})
                for (float y : {r.Top, r.Bottom}) {
                    // A corner at (10,20) gets arms from 7 to 13 across and from 17 to 23 down.
                    line(x - kCross, y, x + kCross, y);
                    line(x, y - kCross, x, y + kCross);
                }
        }
        // Scales from the paper's edge: a tick every millimetre, longer at 5 and 10, numbered
        // every 10 mm.
        QFont font(QStringLiteral("IPAGothic"));
        font.setPixelSize(std::max(1, context.toDeviceHeight(2.5f)));
        p.setFont(font);
        const float w = box.Right, h = box.Bottom;
        for (int mm = 0; mm <= int(w); ++mm) {
            // Tick 20 is 5 mm long, tick 15 is 3.5 mm and tick 7 is 2 mm.
            const float len = mm % 10 == 0 ? 5 : mm % 5 == 0 ? 3.5f : 2;
            line(float(mm), 0, float(mm), len);
            // Zero gets no number because both scales start in that corner. The text baseline lies
            // at 8 mm, below the longest tick.
            if (mm % 10 == 0 && mm > 0) p.drawText(pt(mm + 0.5f, 8), QString::number(mm));
        }
        for (int mm = 0; mm <= int(h); ++mm) {
            const float len = mm % 10 == 0 ? 5 : mm % 5 == 0 ? 3.5f : 2;
            line(0, float(mm), len, float(mm));
            if (mm % 10 == 0 && mm > 0) p.drawText(pt(5.5f, mm + 1), QString::number(mm));
        }
        p.restore();
    }

private:
    std::vector<TFloatRect> m_labels;
};

}  // namespace

TAlignmentPrintDocument::TAlignmentPrintDocument(const TSheetObject& sheet)
    : TSimplePrintDocument(m_info, PrintedPaperSize(sheet), 1), m_sheet(sheet) {
    m_info.Assign(sheet.PrintingInfo);
    // These overrides must follow Assign, which would otherwise put the sheet's own values back.
    m_info.copies = 1;
    m_info.sides = 1;
    m_info.collate = false;
    info = &m_info;
}

QString TAlignmentPrintDocument::Explanation() {
    return QStringLiteral(u"位置合わせ印刷は、ラベルの枠と四隅の十字、用紙の端からの目盛りを1枚に印刷します。"
                          u"ラベル用紙に重ねて枠のずれを目盛りで読み取り、右方向・下方向の調整に入力してください。");
}

std::shared_ptr<IGraphicsPlayback> TAlignmentPrintDocument::GetPage(int) {
    // The page is built once and its argument ignored, so label changes made after the first call
    // do not appear.
    if (m_page) return m_page;
    std::vector<TFloatRect> labels;
    const TPaperType& paper = *m_sheet.PaperType();
    for (int i = 0; i < paper.LabelCount(); ++i) {
        TLabelGeometry g;
        paper.GetLabelGeometry(i, m_sheet.Orientation(), g, 0, false);
        // The geometry is in hundredths of a millimetre: X 850 and width 8640 give edges at 8.5
        // and 94.9.
        labels.push_back(TFloatRect{g.X / 100.f, g.Y / 100.f, (g.X + g.Width) / 100.f, (g.Y + g.Height) / 100.f});
    }
    m_page = std::make_shared<TGraphicsRecorder>();
    m_page->addElement(std::make_unique<TAlignmentMarks>(paperSize, std::move(labels)));
    return m_page;
}
