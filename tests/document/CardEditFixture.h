#pragma once
// A card for the edit-operation tests: it owns objects and a history, and records every
// notification its observers would receive, naming objects by their labels.

#include "TestKinds.h"

#include "common/TestUtil.h"

#include "document/CardEdit.h"

#include <QStringList>

class TRecordingCard : public IEditableCard {
public:
    ~TRecordingCard() override {
        // The history first: operations may still refer to the card's objects.
        history.Clear();
        objects.Clear();
    }

    TOwnedDrawObjList& Objects() override { return objects; }
    TPerformer& History() override { return history; }
    void GetDrawingSize(int32_t& width, int32_t& height) const override {
        width = 9100;
        height = 5500;
    }
    void GetInnerOffset(int32_t& x, int32_t& y) const override { x = y = 0; }

    void ObjectChanged(TDrawObject& o) override { Log << QStringLiteral("chg:") + Name(&o); }
    void NotifyCardChanged() override { Log << QStringLiteral("card"); }
    void NotifyObjectListChanging() override {
        Log << QStringLiteral("list");
        ListAtChanging = Order();
    }
    void NotifyObjectInserted(TDrawObject& o) override { Log << QStringLiteral("ins:") + Name(&o); }
    void NotifyGeometryChanged() override { Log << QStringLiteral("geo"); }
    void NotifyContentChanged() override { Log << QStringLiteral("content"); }

    // A shape with that label and rectangle, appended at the bottom of the card.
    TTestShape* Put(const QString& label, int32_t left = 0, int32_t top = 0, int32_t right = 100, int32_t bottom = 100) {
        auto shape = MakeShape(left, top, right, bottom);
        shape->Label = label;
        TTestShape* raw = shape.get();
        objects.Add(std::move(shape));
        raw->SetCard(this);
        return raw;
    }
    // The labels of the card's objects from the top; a group shows as "G(members)".
    QString Order() const {
        QStringList names;
        for (TDrawObject* o : objects) names << Name(o);
        return names.join(QLatin1Char(' '));
    }
    static QString Name(const TDrawObject* o) {
        if (const auto* shape = dynamic_cast<const TTestShape*>(o)) return shape->Label;
        if (const auto* group = dynamic_cast<const TDrawGroup*>(o)) {
            QStringList members;
            for (TDrawObject* m : group->Items()) members << Name(m);
            return QStringLiteral("G(") + members.join(QLatin1Char(' ')) + QLatin1Char(')');
        }
        return QStringLiteral("?");
    }
    QString TakeLog() {
        const QString text = Log.join(QLatin1Char(' '));
        Log.clear();
        return text;
    }

    TOwnedDrawObjList objects;
    TPerformer history;
    QStringList Log;
    QString ListAtChanging;
};
