#pragma once
// The program's kinds, the shape pages and the object settings dialog on the one card of a
// 90 × 50 mm label with a 1.5 mm bleed (a drawing area of 93 × 53 mm), for driving the pages the
// way a user does.

#include "common/ScriptedPrompt.h"
#include "controls/ColorBox.h"
#include "document/sheet/CardObject.h"
#include "document/objects/DrawEllipse.h"
#include "document/objects/DrawLine.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawRectangle.h"
#include "document/sheet/SheetObject.h"
#include "editor/PropEditDlg.h"
#include "foundation/ui/CoordEditor.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabBar>

#include <functional>
#include <memory>

class PageTest : public ::testing::Test {
protected:
    PageTest();
    ~PageTest() override;

    // A new object of the kind on the card (taking the registry's template, as created ones do).
    template <class T>
    T* Put() {
        auto object = DrawObjManager().NewObject(T::Class());
        T* raw = static_cast<T*>(object.get());
        PutObject(std::move(object));
        return raw;
    }
    void PutObject(std::unique_ptr<TDrawObject> object);

    TPropEditDlg& Dialog();
    // Runs the dialog on the object; script acts while it is up and must close it. Answers Edit's
    // answer.
    bool RunEdit(TDrawObject& object, const std::function<void(TPropEditDlg&)>& script);

    // The page of the current edit behind the tab with that caption (selecting the tab), or
    // none.
    QWidget* ShowPage(const char16_t* caption);
public:
    // A child of the widget by object name (the test fails when there is none).
    template <class T = QWidget>
    static T* Child(QWidget* w, const char* name) {
        T* c = w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // The edit box of the length editor in the host panel of that name.
    static QLineEdit* LengthEdit(QWidget* page, const char* host);
    // The text shown by a length editor, and whether it can be edited.
    static QString LengthText(QWidget* page, const char* host);
    static bool LengthEnabled(QWidget* page, const char* host);
    // Sends text as an input method commits it (Japanese text cannot go through key clicks).
    static void CommitText(QWidget* w, const QString& text);
    // Types text into a length editor and moves on with Tab (the editor takes it).
    static void TypeLength(QWidget* page, const char* host, const QString& text);
    // Chooses a colour of the program's palette, or "なし" when color is invalid, through the box's popup.
    static void PickColor(TColorBox* box, const QColor& color);
    static QColor PreviewPixel(TPropEditDlg& dlg, QPoint p);
protected:
    // The object's record, for comparing objects whole.
    static QByteArray Record(const TDrawObject& object);
    // The classes of the properties the last operation of the card's history changed ("FillProperty …"),
    // empty when it is not a change of properties.
    QStringList LastChangedProperties() const;

    TDrawObjManager Registry;
    TPropPanelRegistry Panels;
    TScriptedPrompt Prompt;
    std::unique_ptr<TSheetObject> Sheet;
    TCardObject* Card = nullptr;
    TCoordSystem System;  // 0.1 mm to the pixel

private:
    std::unique_ptr<TPropEditDlg> m_dialog;
    TDrawObjManager* m_previous = nullptr;
};
