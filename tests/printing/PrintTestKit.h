#pragma once
// What the pipeline tests share: a prompt and a document that write into the recording
// printer's log, so that questions, job boundaries and pages read as one sequence; and a
// page of coloured boxes to compare strategies on raster pages.

#include "foundation/UserPrompt.h"
#include "graphics/GraphicsOpe.h"
#include "printing/PrintDocument.h"

#include <QColor>
#include <QImage>
#include <QStringList>

#include <deque>
#include <memory>

// Logs "?<question>" ("\r" shown as "|") and answers from a script (default answer when empty).
class TLogPrompt : public IUserPrompt {
public:
    explicit TLogPrompt(QStringList& log) : m_log(log) {}
    std::deque<TPromptAnswer> Answers;
    QStringList Errors;

    void Error(const QString& m) override { Errors << m; m_log << QStringLiteral("error ") + m; }
    void Warning(const QString& m) override { m_log << QStringLiteral("warning ") + m; }
    void Information(const QString& m) override { m_log << QStringLiteral("info ") + m; }
    TPromptAnswer YesNo(const QString& m, TPromptAnswer d) override { return ask(m, d); }
    TPromptAnswer YesNoCancel(const QString& m, TPromptAnswer d) override { return ask(m, d); }
    TPromptAnswer YesAllNoAllCancel(const QString& m, TPromptAnswer d) override { return ask(m, d); }
    TPromptAnswer OkCancel(const QString& m, TPromptAnswer d) override { return ask(m, d); }

private:
    TPromptAnswer ask(QString m, TPromptAnswer d) {
        m.replace(QLatin1Char('\r'), QLatin1Char('|'));
        m_log << QLatin1Char('?') + m;
        if (Answers.empty()) return d;
        const TPromptAnswer a = Answers.front();
        Answers.pop_front();
        return a;
    }
    QStringList& m_log;
};

// A box filled with one colour (painted straight onto the canvas, no outline).
class TFillElement : public TRectGraphicsElement {
public:
    TFillElement(const TFloatRect& box, QColor color) : TRectGraphicsElement(box), color(color) {}
    void drawOn(IGraphicsContext& context) override;
    bool PlaysOnAnyThread() const override { return true; }
    QColor color;
};

// A recording of the given boxes.
std::shared_ptr<TGraphicsRecorder> BoxesPage(std::initializer_list<std::pair<TFloatRect, QColor>> boxes);

// Pages of a job: GetPage logs "F<page>" or "B<page>" (from 1) and answers the front or back
// recording; FailAt (page from 1) makes GetPage throw Exception(FailMessage) there.
class TLogDocument : public TSimplePrintDocument {
public:
    TLogDocument(TPrintingInfo& info, int pages, QStringList& log);
    std::shared_ptr<IGraphicsPlayback> GetPage(int side) override;

    std::shared_ptr<IGraphicsPlayback> Front, Back;
    int FailAt = 0;
    QString FailMessage;

private:
    QStringList& m_log;
};

// The bounding box of the pixels of one colour (an empty rectangle when there is none).
QRect ColourBox(const QImage& image, QColor color);
// Pixels that differ between two images of one size (-1 when the sizes differ).
int64_t DifferentPixels(const QImage& a, const QImage& b);
