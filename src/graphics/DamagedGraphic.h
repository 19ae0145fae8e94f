#pragma once
// TDamagedGraphic: a picture read from a document whose stored length was intact but whose data
// does not decode. It keeps the stored bytes (and the stored type word) so that saving writes
// the picture back exactly as it was read, and draws as a red cross over its box.

#include "foundation/Geometry.h"
#include "graphics/HyperGraphic.h"

class TCanvas;

// The placeholder of something that cannot be drawn: a red one-pixel outline with its two
// diagonals (the right and bottom one pixel inside, as GDI rectangles are).
void DrawRedCross(TCanvas& canvas, const TRect& r);

class TDamagedGraphic : public THyperGraphic {
public:
    // data: the picture's bytes as stored; storedType: the type word stored before them;
    // reason: the message the decoder gave.
    TDamagedGraphic(QByteArray data, uint16_t storedType, QString reason);

    // The type the bytes' signature names (Unsupported when none).
    TImageType ImageType() const override { return DetectImageType(m_data); }
    uint16_t StoredType() const { return m_storedType; }
    const QString& Reason() const { return m_reason; }
    // A damaged picture has no size of its own.
    int Width() const override { return 0; }
    int Height() const override { return 0; }
    bool CanTransparent() const override { return false; }
    uint32_t TransparentColor() const override { return 0x00FFFFFF; }
    void SetTransparentColor(uint32_t) override {}

    // The red cross over request.Dest, clipped to the visible part and the clip region.
    void Draw(QPainter& painter, const TImageDrawRequest& request) override;
    QByteArray SaveData() const override { return m_data; }
    std::unique_ptr<THyperGraphic> Clone() const override;

private:
    QByteArray m_data;
    uint16_t m_storedType;
    QString m_reason;
};
