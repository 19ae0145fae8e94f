#pragma once
// Draw-object kinds and a card for the document tests: a rectangle-shaped kind with only the
// flag and rectangle properties, one that adds a style property, and a registry that holds the
// program's kinds at their numbers and these two after them.

#include "document/objects/DrawGroup.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawRectShape.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

// A style property: new objects take it from the template.
class TTestStyleProperty : public TPropertyImpl<TTestStyleProperty> {
public:
    uint32_t Color = 0xFFFFFF;
    double Scale = 1.0;
    QString Name;

    static const TPropertyClass& Class();
    // Record: Word 0, Integer Color.
    void LoadFromStream(BinaryReader& r, TSharedImageList& shared) override;
    void SaveToStream(BinaryWriter& w, TSharedImageList& shared) const override;
};

// Flag and rectangle only; counts its instances. Prints as the placeholder with its label.
class TTestShape : public TDrawRectShape {
public:
    TTestShape() { ++Live, ++Constructed; }
    ~TTestShape() override { --Live; }
    static const TDrawObjectClass& Class();
    const TDrawObjectClass& GetClass() const override { return Class(); }
    void PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext&) override {
        DrawInvalid(output, offset, Label);
    }
    QString Label;
    static inline int Live = 0;
    static inline int Constructed = 0;
};

// Flag, rectangle and the style property.
class TTestStyled : public TDrawRectShape {
public:
    TTestStyled() : m_style(AddProperty<TTestStyleProperty>()) {}
    TTestStyleProperty& Style() const { return m_style; }
    static const TDrawObjectClass& Class();
    const TDrawObjectClass& GetClass() const override { return Class(); }

private:
    TTestStyleProperty& m_style;
};

// A kind the registry does not know.
class TTestUnregistered : public TDrawRectShape {
public:
    static const TDrawObjectClass& Class();
    const TDrawObjectClass& GetClass() const override { return Class(); }
};

// Kinds: the program's twelve (0 to 11, 6 reserved), then 12 TTestShape and 13 TTestStyled, so
// that the test kinds never stand in for a real one.
inline constexpr int kShapeKind = 12;
inline constexpr int kStyledKind = 13;
inline constexpr int kReservedKind = 6;

// Installs a fresh registry with the kinds above for each test.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TDrawObjManager Registry;

private:
    TDrawObjManager* m_previous = nullptr;
    int m_liveAtStart = 0;
};

// A card that records which objects it was told about.
class TTestCard : public IDrawObjectCard {
public:
    TTestCard(int32_t width = 9100, int32_t height = 5500) : Width(width), Height(height) {}
    void ObjectChanged(TDrawObject& object) override { Changed.push_back(&object); }
    void GetDrawingSize(int32_t& width, int32_t& height) const override {
        width = Width;
        height = Height;
    }
    int32_t Width, Height;
    std::vector<TDrawObject*> Changed;
};

// A new TTestShape with that rectangle (hundredths of a millimetre).
std::unique_ptr<TTestShape> MakeShape(int32_t left, int32_t top, int32_t right, int32_t bottom);

// An object's record as written (with its own shared image list), and read back: with left
// given it receives the bytes not read; without, the whole record must have been read.
QByteArray SaveObjectBytes(const TDrawObject& object);
std::unique_ptr<TDrawObject> ReadObjectBytes(const QByteArray& bytes, int64_t* left = nullptr);
