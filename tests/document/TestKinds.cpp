/*
 * Supplies the draw-object kinds and the registry that the document tests run on. Each kind is
 * described by a static class object whose address identifies it, and the fixture appends two of
 * them to the program's kinds before it initializes the registry. Set-up replaces the installed
 * registry and tear-down puts the former one back, so the two must stay paired. The byte helpers
 * pass an object through its record with a new image list per call.
 */
#include "TestKinds.h"

#include "document/objects/DrawObjKinds.h"
#include "document/objects/SharedImageList.h"
#include "foundation/Stream.h"

const TPropertyClass& TTestStyleProperty::Class() {
    static const TPropertyField fields[] = {
        property_fields::Value<&TTestStyleProperty::Color>("Color"),
        property_fields::Value<&TTestStyleProperty::Scale>("Scale"),
        property_fields::Value<&TTestStyleProperty::Name>("Name"),
    };
    static const TPropertyClass cls{"TTestStyleProperty", true, &property_fields::Make<TTestStyleProperty>, fields};
    return cls;
}

void TTestStyleProperty::LoadFromStream(BinaryReader& r, TSharedImageList&) {
    ReadVersion(r);
    // Scale and Name are not in the record, so reading leaves them as they were.
    Color = static_cast<uint32_t>(r.ReadInteger());
}

void TTestStyleProperty::SaveToStream(BinaryWriter& w, TSharedImageList&) const {
    w.WriteVersion();
    w.WriteInteger(static_cast<int32_t>(Color));
}

const TDrawObjectClass& TTestShape::Class() {
    static const TDrawObjectClass cls{"TTestShape", &ConstructDrawObject<TTestShape>};
    return cls;
}

const TDrawObjectClass& TTestStyled::Class() {
    static const TDrawObjectClass cls{"TTestStyled", &ConstructDrawObject<TTestStyled>};
    return cls;
}

const TDrawObjectClass& TTestUnregistered::Class() {
    static const TDrawObjectClass cls{"TTestUnregistered", &ConstructDrawObject<TTestUnregistered>};
    return cls;
}

void RegistryTest::SetUp() {
    m_previous = TDrawObjManager::Install(&Registry);
    TDrawObjKinds kinds = ProgramDrawObjKinds();
    // Classes and names are appended in the same order; the test kinds get the numbers 12 and 13
    // from their place at the end.
    kinds.Classes.push_back(&TTestShape::Class());
    kinds.Classes.push_back(&TTestStyled::Class());
    kinds.Names << QStringLiteral("TestShape") << QStringLiteral("TestStyled");
    Registry.Initialize(kinds.Classes, kinds.Names);
    // Both counts are taken after Initialize, so shapes made while the registry is filled are not
    // charged to the test.
    TTestShape::Constructed = 0;
    m_liveAtStart = TTestShape::Live;
}

void RegistryTest::TearDown() {
    TDrawObjManager::Install(m_previous);
    // This runs before the fixture's members are destroyed, so a fixture that keeps shapes in a
    // member must release them in its own TearDown first.
    EXPECT_EQ(TTestShape::Live, m_liveAtStart) << "every shape made by the test was freed";
}

std::unique_ptr<TTestShape> MakeShape(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    auto shape = std::make_unique<TTestShape>();
    shape->RectProperty().Rect = TCoordRect(left, top, right, bottom);
    return shape;
}

QByteArray SaveObjectBytes(const TDrawObject& object) {
    QByteArray bytes;
    BinaryWriter w(&bytes);
    TSharedImageList shared;
    object.SaveToStream(w, shared);
    return bytes;
}

std::unique_ptr<TDrawObject> ReadObjectBytes(const QByteArray& bytes, int64_t* left) {
    BinaryReader r(bytes);
    TSharedImageList shared;
    auto object = ReadObject(r, shared);
    if (left)
        *left = r.Remaining();
    else
        EXPECT_TRUE(r.AtEnd()) << "the record was not read to its end";
    return object;
}
