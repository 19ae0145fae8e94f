#pragma once
// The object registry: maps each kind of draw object to a number (its kind in the file) and a
// Japanese name, and keeps one default and one template object of each kind. New objects take
// their style properties from their kind's template.
//
// The object record (document file, label library, clipboard; little-endian):
//   Word  kind (the class's index in the registry)
//   Word  0 (version)
//   ...   one record per property, in stored order
// and for groups only:
//   Word  0 (group version)
//   Word  n (member count, at least 1)
//   ...   n complete object records, in list order
// Every reader and writer of one file section shares one TSharedImageList.

#include "document/objects/DrawObject.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class BinaryReader;
class TSharedImageList;

// The editor's property-dialog service.
class IPropertyDelegate {
public:
    virtual ~IPropertyDelegate() = default;
    virtual void EditObjectProperties(TDrawObject& object) = 0;
};

class TDrawObjManager {
public:
    TDrawObjManager();
    TDrawObjManager(const TDrawObjManager&) = delete;
    TDrawObjManager& operator=(const TDrawObjManager&) = delete;
    ~TDrawObjManager();

    // The registry in use: the program's own (created on first use, destroyed at exit) unless
    // another one has been installed.
    static TDrawObjManager& Instance();
    // Installs a registry in place of the program's own (not owned); none puts the program's
    // own back. Answers the previously installed one.
    static TDrawObjManager* Install(TDrawObjManager* manager);

    // Registers the kinds: classes[i] is kind i, named names[i]; a null class reserves the number
    // (nothing is stored under it). Creates the default and template object of each class and
    // copies the default's style properties into the template. May be called once; a second
    // call raises "Double Initialization".
    void Initialize(const std::vector<const TDrawObjectClass*>& classes, const QStringList& names);
    bool Initialized() const { return m_initialized; }

    int Count() const { return static_cast<int>(m_classes.size()); }
    // The kind of a class; an unregistered class raises "認識できないオブジェクトです".
    int IndexOfClass(const TDrawObjectClass& cls) const;
    // The class of a kind, or none (a reserved number, or outside the registry).
    const TDrawObjectClass* ClassAt(int kind) const;
    // The Japanese name of a class ("グループ"); an unregistered class raises as IndexOfClass.
    QString NameOf(const TDrawObjectClass& cls) const;
    QString NameAt(int kind) const;
    // The kind's default and template objects; none before Initialize.
    TDrawObject* DefaultObject(const TDrawObjectClass& cls) const;
    TDrawObject* TemplateObject(const TDrawObjectClass& cls) const;

    void SetPropertyDelegate(std::shared_ptr<IPropertyDelegate> delegate) { m_propertyDelegate = std::move(delegate); }
    IPropertyDelegate* PropertyDelegate() const { return m_propertyDelegate.get(); }

    // A new object of the class that has taken the style properties of its kind's template.
    std::unique_ptr<TDrawObject> NewObject(const TDrawObjectClass& cls) const;

private:
    int FindClass(const TDrawObjectClass& cls) const;

    bool m_initialized = false;
    std::vector<const TDrawObjectClass*> m_classes;
    QStringList m_names;
    std::vector<std::unique_ptr<TDrawObject>> m_defaults;
    std::vector<std::unique_ptr<TDrawObject>> m_templates;
    std::shared_ptr<IPropertyDelegate> m_propertyDelegate;
};

// The registry in use (TDrawObjManager::Instance).
TDrawObjManager& DrawObjManager();

// Reads one object record: the kind, then the object. A kind outside the registry or without a
// class raises EDataFileException before anything is created; when loading fails the new object
// is freed and the exception passes on. A number from 1 names the object's place in its list for
// the reader's notes ("オブジェクト 2（文字）").
std::unique_ptr<TDrawObject> ReadObject(BinaryReader& r, TSharedImageList& shared, int number = 0);
// A new object of the same class with all the properties (and members) of object.
std::unique_ptr<TDrawObject> CloneObject(const TDrawObject& object);
// Asks the registry's property delegate to edit the object, when the object allows it.
void EditObjectProperties(TDrawObject& object);
// The object's property published under className without its first letter
// ("TFlagProperty" finds FlagProperty), or none.
TObjProperty* FindProperty(const TDrawObject& object, const QString& className);
