// The object registry: kinds and names, templates for new objects, copies, and finding
// properties and fields by name.

#include "TestKinds.h"

#include "document/properties/RectProperty.h"

#include <gtest/gtest.h>

// Checks the table that ties object classes to kind numbers and names, and what is built on it.
// The position of a class in the list given to Initialize is its kind number, and for each class
// the registry holds a default object and a separate template. Creating through the class takes
// styles from the template, while cloning and assigning copy from a given source by matching
// properties. Most tests use the fixture's ready registry; the first one makes its own so that it
// can see the state before initialisation.
TEST(DrawObjManager, KindsNamesAndInitialisationOnce) {
    TDrawObjManager registry;
    EXPECT_FALSE(registry.Initialized());
    // Before Initialize these lookups give null and do not throw.
    EXPECT_EQ(registry.DefaultObject(TDrawGroup::Class()), nullptr);
    EXPECT_EQ(registry.TemplateObject(TDrawGroup::Class()), nullptr);

    // The null in the middle keeps number 1 occupied, so the shape after it gets 2. Its name is
    // still needed, since classes and names are matched by position.
    registry.Initialize({&TDrawGroup::Class(), nullptr, &TTestShape::Class()},
                        {QStringLiteral(u"グループ"), QStringLiteral("OLE"), QStringLiteral(u"四角形")});
    EXPECT_TRUE(registry.Initialized());
    EXPECT_EQ(registry.IndexOfClass(TTestShape::Class()), 2);
    EXPECT_EQ(registry.ClassAt(0), &TDrawGroup::Class());
    EXPECT_EQ(registry.ClassAt(1), nullptr) << "a reserved number has no class";
    // Asking by number answers null outside 0 to 2, while asking by class throws for a class that
    // is not listed.
    EXPECT_EQ(registry.ClassAt(3), nullptr);
    EXPECT_EQ(registry.ClassAt(-1), nullptr);
    EXPECT_EQ(registry.NameOf(TDrawGroup::Class()), QStringLiteral(u"グループ"));
    EXPECT_EQ(registry.NameAt(1), QStringLiteral("OLE"));
    ASSERT_NE(registry.DefaultObject(TTestShape::Class()), nullptr);
    EXPECT_NE(registry.DefaultObject(TTestShape::Class()), registry.TemplateObject(TTestShape::Class()));
    EXPECT_EQ(&registry.TemplateObject(TTestShape::Class())->GetClass(), &TTestShape::Class());

    // The plus sign turns each lambda into a plain function pointer; without it the two would have
    // different types and could not share one list.
    for (auto call : {+[](TDrawObjManager& m) { m.IndexOfClass(TTestStyled::Class()); },
                      +[](TDrawObjManager& m) { m.NameOf(TTestStyled::Class()); }}) {
        try {
            call(registry);
            ADD_FAILURE() << "an unregistered class was accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral(u"認識できないオブジェクトです"));
        }
    }
    try {
        registry.Initialize({}, {});
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Double Initialization"));
    }
    // The refused second call leaves the table as it was; the reserved number counts as an entry.
    EXPECT_EQ(registry.Count(), 3);

    TDrawObjManager mismatched;
    // One class with no name: the two lists must be of equal length.
    EXPECT_THROW(mismatched.Initialize({&TDrawGroup::Class()}, {}), Exception);
}

using RegistryKinds = RegistryTest;

// The template is given a new style and also flags and a rectangle, and only the style may reach
// the new object. Otherwise locking or placing the template would make each new object locked or
// put it at the template's place.
TEST_F(RegistryKinds, NewObjectsTakeOnlyStylePropertiesFromTheTemplate) {
    auto* tmpl = dynamic_cast<TTestStyled*>(Registry.TemplateObject(TTestStyled::Class()));
    ASSERT_NE(tmpl, nullptr);
    EXPECT_EQ(tmpl->Style().Color, 0xFFFFFFu) << "the template starts as the default";
    tmpl->Style().Color = 0x0000FF;
    tmpl->Style().Name = QStringLiteral(u"見出し");
    tmpl->FlagProperty().Locked = true;
    tmpl->FlagProperty().NoPrint = true;
    tmpl->RectProperty().Rect = TCoordRect(1, 2, 3, 4);

    auto created = TTestStyled::Class().Create();
    auto* s = dynamic_cast<TTestStyled*>(created.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Style().Color, 0x0000FFu);
    EXPECT_EQ(s->Style().Name, QStringLiteral(u"見出し"));
    EXPECT_FALSE(s->FlagProperty().Locked);
    EXPECT_FALSE(s->FlagProperty().NoPrint);
    EXPECT_EQ(s->RectProperty().Rect, TCoordRect());

    // The default is a second object, so changing the template leaves a record of the built-in
    // styles.
    auto* dflt = dynamic_cast<TTestStyled*>(Registry.DefaultObject(TTestStyled::Class()));
    EXPECT_EQ(dflt->Style().Color, 0xFFFFFFu) << "the default keeps the built-in styles";

    // A plain construction knows nothing of the template.
    TTestStyled plain;
    EXPECT_EQ(plain.Style().Color, 0xFFFFFFu);
}

TEST_F(RegistryKinds, CloneCopiesEverythingIncludingLockedAndNoPrint) {
    auto* tmpl = dynamic_cast<TTestStyled*>(Registry.TemplateObject(TTestStyled::Class()));
    // The template gets a colour other than the source's, so a clone that kept the styles it was
    // created with would be caught.
    tmpl->Style().Color = 0x0000FF;

    TTestStyled source;
    source.FlagProperty().Locked = true;
    source.FlagProperty().NoPrint = true;
    source.RectProperty().Rect = TCoordRect(10, 20, 30, 40);
    source.Style().Color = 0x00FF00;
    source.Style().Scale = 2.5;
    auto copy = CloneObject(source);
    auto* c = dynamic_cast<TTestStyled*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->FlagProperty().Locked);
    EXPECT_TRUE(c->FlagProperty().NoPrint);
    EXPECT_EQ(c->RectProperty().Rect, TCoordRect(10, 20, 30, 40));
    EXPECT_EQ(c->Style().Color, 0x00FF00u) << "the source's style, not the template's";
    EXPECT_EQ(c->Style().Scale, 2.5);
    // The copy must own its style property; a shared one would let a change to the copy alter the
    // source.
    EXPECT_NE(&c->Style(), &source.Style());

    // A group is copied with copies of its members.
    TDrawGroup group;
    group.Items().Add(MakeShape(0, 0, 100, 100));
    group.Items().Items(0)->FlagProperty().Locked = true;
    group.Items().Add(std::make_unique<TTestStyled>());
    auto groupCopy = CloneObject(group);
    // The cast to a reference throws if the copy is not a group, so no null check is needed.
    auto& members = dynamic_cast<TDrawGroup&>(*groupCopy).Items();
    ASSERT_EQ(members.Count(), 2);
    EXPECT_NE(members.Items(0), group.Items().Items(0));
    EXPECT_EQ(&members.Items(0)->GetClass(), &TTestShape::Class());
    EXPECT_EQ(&members.Items(1)->GetClass(), &TTestStyled::Class());
    EXPECT_TRUE(members.Items(0)->FlagProperty().Locked);
    TCoordRect box;
    members.Items(0)->GetCoordBox(box);
    EXPECT_EQ(box, TCoordRect(0, 0, 100, 100));

    // Assigning a group frees its old members.
    auto other = std::make_unique<TDrawGroup>();
    other->Items().Add(MakeShape(5, 5, 6, 6));
    other->Assign(group, false);
    // The single old member is replaced and not added to, so the count is 2 and not 3.
    EXPECT_EQ(other->Items().Count(), 2);
    EXPECT_THROW(other->Assign(source, false), EDrawObjectException) << "a group copies only from a group";
}

// The target decides what is copied: each of its properties is looked up in the source. A plain
// shape can take from a styled one, whose extra style is ignored, but the other way round the
// style finds no partner and the call throws.
TEST_F(RegistryKinds, AssignMatchesPropertiesByNameAndNeedsEachOne) {
    TTestStyled styled;
    styled.RectProperty().Rect = TCoordRect(1, 1, 2, 2);
    TTestShape shape;
    shape.Assign(styled, false);
    EXPECT_EQ(shape.RectProperty().Rect, TCoordRect(1, 1, 2, 2)) << "every property of the target is found in the source";

    try {
        styled.Assign(shape, true);
        ADD_FAILURE() << "the style property is missing in the source";
    } catch (const EDrawObjectException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TDrawObject.Assign"));
    }
}

TEST_F(RegistryKinds, PropertiesAndFieldsAreFoundByName) {
    TTestStyled styled;
    EXPECT_EQ(styled.PropertyCount(), 3);
    EXPECT_EQ(styled.PropertyAt(0)->PublishedName(), QStringLiteral("FlagProperty"));
    EXPECT_EQ(styled.PropertyAt(1)->PublishedName(), QStringLiteral("RectProperty"));
    EXPECT_EQ(styled.PropertyAt(2)->PublishedName(), QStringLiteral("TestStyleProperty"));
    // The lookup takes the class name and drops its first letter before comparing, so
    // TRectProperty matches the published RectProperty, while passing RectProperty would look for
    // ectProperty.
    EXPECT_EQ(FindProperty(styled, QStringLiteral("TRectProperty")), &styled.RectProperty());
    // A missing property gives null, unlike a missing field, for which GetFieldNumber throws.
    EXPECT_EQ(FindProperty(styled, QStringLiteral("TFillProperty")), nullptr);
    EXPECT_EQ(FindProperty(styled, QStringLiteral("RectProperty")), nullptr) << "the first letter is dropped";
    EXPECT_FALSE(styled.FlagProperty().IsStyleProperty());
    EXPECT_FALSE(styled.RectProperty().IsStyleProperty());
    EXPECT_TRUE(styled.Style().IsStyleProperty());

    // One field copied through the table, as the lock operation does.
    TFlagProperty locked;
    locked.Locked = true;
    locked.NoPrint = true;
    TFlagProperty& target = styled.FlagProperty();
    const int field = GetFieldNumber(target, QStringLiteral("Locked"));
    EXPECT_EQ(field, 0);
    const TPropertyField& f = target.GetClass().Fields[static_cast<size_t>(field)];
    EXPECT_EQ(f.Kind, TFieldKind::Ordinal);
    // Only the Locked field moves from one property to the other; NoPrint is set in the source as
    // well and must stay false in the target.
    f.Set(target, f.Get(locked));
    EXPECT_TRUE(target.Locked);
    EXPECT_FALSE(target.NoPrint);
    EXPECT_EQ(GetFieldNumber(target, QStringLiteral("NoPrint")), 1);
    try {
        GetFieldNumber(target, QStringLiteral("Hidden"));
        ADD_FAILURE();
    } catch (const EObjPropertyException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TObjProperty.GetFieldNumber"));
    }

    const auto styleFields = TTestStyleProperty::Class().Fields;
    EXPECT_EQ(styleFields[0].Kind, TFieldKind::Ordinal);
    EXPECT_EQ(styleFields[1].Kind, TFieldKind::Float);
    EXPECT_EQ(styleFields[2].Kind, TFieldKind::String);
    EXPECT_EQ(TRectProperty::Class().Fields[0].Kind, TFieldKind::Object) << "a rectangle is not copied field by field";
    // An Object field has no setter, so code that copies through the table must look at Kind or
    // Set before it calls.
    EXPECT_EQ(TRectProperty::Class().Fields[0].Set, nullptr);

    // Clone and Assign of properties.
    auto clone = styled.RectProperty().Clone();
    EXPECT_EQ(&clone->GetClass(), &TRectProperty::Class());
    // A property accepts values only from one of a matching class; flags cannot be assigned to a
    // rectangle.
    EXPECT_THROW(styled.RectProperty().Assign(locked), EObjPropertyException);
}

namespace {
// Keeps bare pointers in the order of the calls and owns nothing, so the edited objects must
// outlive any look at the list.
struct TRecordingDelegate : IPropertyDelegate {
    void EditObjectProperties(TDrawObject& object) override { Edited.push_back(&object); }
    std::vector<TDrawObject*> Edited;
};
}  // namespace

TEST_F(RegistryKinds, PropertyEditingGoesToTheDelegateExceptForGroups) {
    TTestShape shape;
    TDrawGroup group;
    EditObjectProperties(shape);  // no delegate: nothing happens
    auto delegate = std::make_shared<TRecordingDelegate>();
    // The test keeps its own shared pointer so that it can read the recorded list afterwards.
    Registry.SetPropertyDelegate(delegate);
    EditObjectProperties(group);
    EditObjectProperties(shape);
    // The group was offered first, yet the list holds just the shape: the call for a group ends
    // before it reaches the delegate.
    EXPECT_EQ(delegate->Edited, (std::vector<TDrawObject*>{&shape}));
}
