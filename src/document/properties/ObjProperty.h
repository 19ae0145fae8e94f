#pragma once
// Property objects: the parts of which every draw object is composed.
//
// A small reflection of our own. Every property class describes itself with one static
// TPropertyClass: its class name (the published name is that name without the leading "T"),
// whether new objects take it from their kind's template, a constructor, and the table of its
// published fields. The edit operations copy single fields through that table; the draw object
// finds, copies and streams its properties by name.

#include "foundation/Exceptions.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <span>
#include <type_traits>

class BinaryReader;
class BinaryWriter;
class TObjProperty;
class TSharedImageList;

MB_DECLARE_EXCEPTION(EObjPropertyException, Exception)

// How a published field can be copied on its own: by value (ordinal, character, enumeration,
// set, floating-point and string fields) or not at all (fields that are objects themselves,
// such as a rectangle).
enum class TFieldKind { Ordinal, Float, String, Object };

struct TPropertyField {
    const char* Name;
    TFieldKind Kind;
    // Value access; none for Object fields.
    QVariant (*Get)(const TObjProperty& property);
    void (*Set)(TObjProperty& property, const QVariant& value);
};

struct TPropertyClass {
    const char* ClassName;  // "TFlagProperty"
    // True when new objects take this property from their kind's template (a style: outline,
    // filling, rounding, character, margin and arrow settings).
    bool IsStyleProperty;
    std::unique_ptr<TObjProperty> (*Create)();
    std::span<const TPropertyField> Fields;

    // The name under which draw objects publish the property: the class name without its "T".
    QString PublishedName() const { return QString::fromLatin1(ClassName + 1); }
};

class TObjProperty {
public:
    virtual ~TObjProperty() = default;

    virtual const TPropertyClass& GetClass() const = 0;
    bool IsStyleProperty() const { return GetClass().IsStyleProperty; }
    QString PublishedName() const { return GetClass().PublishedName(); }

    // Copies another property of the same class; another class raises EObjPropertyException
    // "<class>.Assign".
    virtual void Assign(const TObjProperty& source) = 0;
    // A new property of the same class with the same values.
    std::unique_ptr<TObjProperty> Clone() const;

    // Lets go of what the property holds for drawing (the image's cached rendering, say).
    virtual void ReleaseResources() {}
    virtual void LoadFromStream(BinaryReader& r, TSharedImageList& shared) = 0;
    virtual void SaveToStream(BinaryWriter& w, TSharedImageList& shared) const = 0;

protected:
    TObjProperty() = default;
    TObjProperty(const TObjProperty&) = default;
    TObjProperty& operator=(const TObjProperty&) = default;
};

// Implements GetClass and Assign (member-wise copy after a class check) for a property class
// that declares `static const TPropertyClass& Class();`:
//   class TFlagProperty : public TPropertyImpl<TFlagProperty> { ... };
template <class Self, class Base = TObjProperty>
class TPropertyImpl : public Base {
public:
    const TPropertyClass& GetClass() const override { return Self::Class(); }
    void Assign(const TObjProperty& source) override {
        const auto* same = dynamic_cast<const Self*>(&source);
        if (!same || &source.GetClass() != &Self::Class())
            throw EObjPropertyException(QString::fromLatin1(Self::Class().ClassName) + QStringLiteral(".Assign"));
        static_cast<Self&>(*this) = *same;
    }
};

// The index of the published field of that name; an absent name raises EObjPropertyException
// "TObjProperty.GetFieldNumber".
int GetFieldNumber(const TObjProperty& property, const QString& fieldName);

// Helpers for the field tables.
namespace property_fields {

template <class C, class T>
C ClassOfMember(T C::*);
template <class C, class T>
T TypeOfMember(T C::*);

template <auto Member>
QVariant GetMember(const TObjProperty& p) {
    using C = decltype(ClassOfMember(Member));
    return QVariant::fromValue(static_cast<const C&>(p).*Member);
}

template <auto Member>
void SetMember(TObjProperty& p, const QVariant& v) {
    using C = decltype(ClassOfMember(Member));
    using T = decltype(TypeOfMember(Member));
    static_cast<C&>(p).*Member = v.value<T>();
}

// A field copied by value: the kind follows from the member's type.
template <auto Member>
constexpr TPropertyField Value(const char* name) {
    using T = decltype(TypeOfMember(Member));
    constexpr TFieldKind kind = std::is_floating_point_v<T> ? TFieldKind::Float
                                : std::is_same_v<T, QString> ? TFieldKind::String
                                                             : TFieldKind::Ordinal;
    return {name, kind, &GetMember<Member>, &SetMember<Member>};
}

// A field that is an object of its own (copied only with the whole property).
constexpr TPropertyField Object(const char* name) { return {name, TFieldKind::Object, nullptr, nullptr}; }

template <class P>
std::unique_ptr<TObjProperty> Make() {
    return std::make_unique<P>();
}

}  // namespace property_fields

// Marks the properties that hold an object's geometry (the rectangle, a line's end points).
class TGeometryProperty : public TObjProperty {};
