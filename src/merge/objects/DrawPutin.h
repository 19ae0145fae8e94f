#pragma once
// The merge objects: a text (kind 8 "差込文字"), a barcode (kind 10 "差込バーコード") and an image
// (kind 11 "差込画像") whose content comes from the merge record the card is drawn for. Each is
// an ordinary object of its base kind plus a merge property (TPutinProperty).
//
// The value is looked up through the drawing context: its TPutinContext positions the sheet's
// merge information on the context's record number (never outside the records). Without a
// value an object shows a placeholder on the screen and prints nothing (the text's frame is
// drawn either way).

#include "document/objects/DrawBarCode.h"
#include "document/objects/DrawCharacter.h"
#include "document/objects/DrawImage.h"
#include "document/properties/IllustProperty.h"
#include "merge/objects/PutinProperty.h"

#include <QStringList>

#include <memory>

class TIllust;
class TPutinInfo;

namespace putin_objects {

// The merge information of the context positioned on its record, or none.
TPutinInfo* InfoFor(const TDrawingContext& context);
// The value of property for the context's record; false when there is none.
bool FindValue(const TPutinProperty& property, const TDrawingContext& context, QStringList& lines);

// The placeholders shown on the screen when there is no value.
QString MacroPlaceholder();    // "マクロ定義"
QString BarcodePlaceholder();  // "差込ﾊﾞｰｺｰﾄﾞ"
QString ImagePlaceholder();    // "差込画像"

// The box of an image of width × height fitted into box keeping its proportions, centred.
TFloatRect FitKeepingRatio(const TFloatRect& box, int width, int height);

}  // namespace putin_objects

class TDrawPutin : public TDrawCharacter_Template {
public:
    TDrawPutin();
    static const TDrawObjectClass& Class();
    const TDrawObjectClass& GetClass() const override { return Class(); }

    TPutinProperty& PutinProperty() const { return m_putinProperty; }

    // The frame; then the value's lines with the character settings in the text area, or
    // without a value on the screen the placeholder ("マクロ定義" in macro mode, else the field
    // name).
    void PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) override;

private:
    TPutinProperty& m_putinProperty;
};

class TDrawPutinBarCode : public TDrawBarCode {
public:
    TDrawPutinBarCode();
    static const TDrawObjectClass& Class();
    const TDrawObjectClass& GetClass() const override { return Class(); }

    TPutinProperty& PutinProperty() const { return m_putinProperty; }

    // The barcode of the value's first line and the outline; without a value the placeholder
    // "差込ﾊﾞｰｺｰﾄﾞ" on the screen, nothing on paper.
    void PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) override;

protected:
    // The first line of the value; empty without one.
    QString BarcodeData(const TDrawingContext& context) const override;

private:
    TPutinProperty& m_putinProperty;
};

class TDrawPutinIllust : public TDrawImage {
public:
    TDrawPutinIllust();
    static const TDrawObjectClass& Class();
    const TDrawObjectClass& GetClass() const override { return Class(); }

    TIllustProperty& IllustProperty() const { return m_illustProperty; }
    TPutinProperty& PutinProperty() const { return m_putinProperty; }

    bool KeepsProportions() const override { return m_illustProperty.KeepAspect; }
    // A merge image has no picture of its own: 0 × 0.
    QSize GetImageSize() const override { return {0, 0}; }

    // The picture of the record's field (none when the field is empty or does not decode). The
    // last bytes and their picture are kept, so repainting the same record decodes nothing.
    std::shared_ptr<TIllust> ImageFor(const TDrawingContext& context) const;
    // Lets go of the kept picture too.
    void ReleaseResources() override;
    // The picture in the rectangle (fitted and centred with keep-proportions, its transparent
    // colour transparent with the flag); without one the placeholder "差込画像" on the screen,
    // nothing on paper.
    void PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) override;

private:
    TIllustProperty& m_illustProperty;
    TPutinProperty& m_putinProperty;
    mutable QByteArray m_lastBlob;
    mutable std::shared_ptr<TIllust> m_lastImage;
};

// Provides the merge kinds to the object registry (ProvideDrawObjKind); the program and the
// command-line tool call it at start, before the registry is initialised. Calling it again
// does nothing.
void InstallMergeObjectKinds();
