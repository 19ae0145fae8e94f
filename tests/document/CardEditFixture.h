#pragma once
// A card of a real sheet for the edit-operation tests, with an observer that records every
// notification, naming objects by their labels.

#include "SheetFixtures.h"

#include "common/TestUtil.h"
#include "document/sheet/CardObject.h"
#include "document/operations/CardOperations.h"
#include "document/objects/DrawGroup.h"

#include <QStringList>

class TRecordingObserver : public ICardObserver {
public:
    explicit TRecordingObserver(TCardObject& card) : m_card(card) { card.AddObserver(this); }
    ~TRecordingObserver() override { m_card.RemoveObserver(this); }

    void CardChanged() override { m_log << QStringLiteral("card"); }
    void ObjectChanged(TDrawObject& o) override { m_log << QStringLiteral("chg:") + Name(&o); }
    void ObjectListChanging() override {
        m_log << QStringLiteral("list");
        ListAtChanging = Order(m_card);
    }
    void ObjectInserted(TDrawObject& o) override { m_log << QStringLiteral("ins:") + Name(&o); }
    void GeometryChanged() override { m_log << QStringLiteral("geo"); }
    void ContentChanged() override { m_log << QStringLiteral("content"); }

    // The notifications since the last call, separated by spaces.
    QString Take() {
        const QString text = m_log.join(QLatin1Char(' '));
        m_log.clear();
        return text;
    }
    // The card's objects as their observer saw them when told that the list would change.
    QString ListAtChanging;

    // The labels of the card's objects from the top; a group shows as "G(members)".
    static QString Order(const TCardObject& card) {
        QStringList names;
        for (TDrawObject* o : card.Objects()) names << Name(o);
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

private:
    TCardObject& m_card;
    QStringList m_log;
};

// The one card of a new shared-face sheet, observed.
struct TObservedCard {
    TObservedCard() : Sheet(MakeSheet(RepeatedPaper(1, 1), false)), Card(Sheet->FrontCards().Items(0)), Log(Card) {}

    // A shape with that label and rectangle, appended at the bottom of the card.
    TTestShape* Put(const QString& label, int32_t left = 0, int32_t top = 0, int32_t right = 100, int32_t bottom = 100) {
        auto shape = MakeShape(left, top, right, bottom);
        shape->Label = label;
        TTestShape* raw = shape.get();
        Card.Objects().Add(std::move(shape));
        raw->SetCard(&Card);
        Log.Take();
        return raw;
    }
    QString Order() const { return TRecordingObserver::Order(Card); }

    std::unique_ptr<TSheetObject> Sheet;
    TCardObject& Card;
    TRecordingObserver Log;
};
