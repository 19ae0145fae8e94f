/*
 * Copies a property without knowing its class, and finds a published field's table position by its
 * exact, case-sensitive name.
 */
#include "document/properties/ObjProperty.h"

std::unique_ptr<TObjProperty> TObjProperty::Clone() const {
    // Creating from the object's own class lets Assign's class check pass.
    auto copy = GetClass().Create();
    copy->Assign(*this);
    return copy;
}

int GetFieldNumber(const TObjProperty& property, const QString& fieldName) {
    const auto fields = property.GetClass().Fields;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fieldName == QLatin1String(fields[i].Name)) return static_cast<int>(i);
    throw EObjPropertyException(QStringLiteral("TObjProperty.GetFieldNumber"));
}
