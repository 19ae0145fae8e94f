/*
 * Keeps the table of draw-object kinds and creates, reads and copies objects through it.
 * Initialize fills four parallel vectors indexed by kind, and the lookups find a class's kind by
 * its address and use that index in the others. ReadObject and CloneObject go through the class's
 * Create, which comes back to NewObject here for the template's styles. Code reaches the registry
 * through DrawObjManager(), so an installed registry takes effect for all of these at once.
 */
#include "document/objects/DrawObjManager.h"

#include <optional>

#include "foundation/Stream.h"

namespace {

TDrawObjManager* g_installed = nullptr;

QString UnknownObjectMessage() { return QStringLiteral(u"認識できないオブジェクトです"); }

}  // namespace

TDrawObjManager::TDrawObjManager() = default;

TDrawObjManager::~TDrawObjManager() = default;

TDrawObjManager& TDrawObjManager::Instance() {
    // The installed registry is tested first, so the program's own is not even constructed while
    // another stands in for it.
    if (g_installed) return *g_installed;
    static TDrawObjManager program;
    return program;
}

TDrawObjManager* TDrawObjManager::Install(TDrawObjManager* manager) {
    // The old pointer is handed back so that a caller can reinstall it afterwards, which lets
    // replacements nest.
    TDrawObjManager* previous = g_installed;
    g_installed = manager;
    return previous;
}

TDrawObjManager& DrawObjManager() { return TDrawObjManager::Instance(); }

void TDrawObjManager::Initialize(const std::vector<const TDrawObjectClass*>& classes, const QStringList& names) {
    if (m_initialized) throw Exception(QStringLiteral("Double Initialization"));
    // A kind is stored as a 16-bit word, so at most 65536 kinds (0 to 65535) can be told apart in
    // a file.
    if (classes.size() != static_cast<size_t>(names.size()) || classes.size() > 0x10000)
        throw Exception(QStringLiteral("TDrawObjManager.Initialize"));
    m_classes = classes;
    m_names = names;
    // If constructing an object throws, the registry stays uninitialised and may be called again;
    // clearing keeps leftovers of the failed attempt from shifting the indexes.
    m_defaults.clear();
    m_templates.clear();
    for (const TDrawObjectClass* cls : m_classes) {
        if (!cls) {
            // Empty entries keep the vectors in step, so that index i means kind i in each of
            // them.
            m_defaults.emplace_back();
            m_templates.emplace_back();
            continue;
        }
        // Plain constructions: the registry is not initialised yet, so they copy from nothing.
        m_defaults.push_back(cls->Construct());
        m_templates.push_back(cls->Construct());
        m_templates.back()->Assign(*m_defaults.back(), true);
    }
    // Set last: until here TemplateObject answers none, so it cannot index into a half-filled
    // vector while objects are still being constructed.
    m_initialized = true;
}

// Compares addresses, so a class counts as registered only through its own class object; reserved
// null entries never match.
int TDrawObjManager::FindClass(const TDrawObjectClass& cls) const {
    for (size_t i = 0; i < m_classes.size(); ++i)
        if (m_classes[i] == &cls) return static_cast<int>(i);
    return -1;
}

int TDrawObjManager::IndexOfClass(const TDrawObjectClass& cls) const {
    const int kind = FindClass(cls);
    if (kind < 0) throw Exception(UnknownObjectMessage());
    return kind;
}

const TDrawObjectClass* TDrawObjManager::ClassAt(int kind) const {
    if (kind < 0 || kind >= Count()) return nullptr;
    return m_classes[static_cast<size_t>(kind)];
}

QString TDrawObjManager::NameOf(const TDrawObjectClass& cls) const { return NameAt(IndexOfClass(cls)); }

QString TDrawObjManager::NameAt(int kind) const {
    if (kind < 0 || kind >= Count()) return {};
    return m_names.at(kind);
}

TDrawObject* TDrawObjManager::DefaultObject(const TDrawObjectClass& cls) const {
    const int kind = FindClass(cls);
    return kind < 0 || !m_initialized ? nullptr : m_defaults[static_cast<size_t>(kind)].get();
}

TDrawObject* TDrawObjManager::TemplateObject(const TDrawObjectClass& cls) const {
    const int kind = FindClass(cls);
    return kind < 0 || !m_initialized ? nullptr : m_templates[static_cast<size_t>(kind)].get();
}

std::unique_ptr<TDrawObject> TDrawObjManager::NewObject(const TDrawObjectClass& cls) const {
    auto object = cls.Construct();
    // Without a template (an unregistered class, or before Initialize) the object keeps the
    // defaults from its constructor.
    if (const TDrawObject* style = TemplateObject(cls)) object->Assign(*style, true);
    return object;
}

std::unique_ptr<TDrawObject> ReadObject(BinaryReader& r, TSharedImageList& shared, int number) {
    const uint16_t kind = r.ReadWord();
    const TDrawObjectClass* cls = DrawObjManager().ClassAt(kind);
    // A kind outside the registry, or a reserved number: a malformed file.
    if (!cls) throw EDataFileException();
    // Declared outside the condition so that the place lasts until the function returns and covers
    // the whole load.
    std::optional<TReadPlace> place;
    if (number > 0) place.emplace(r, QStringLiteral(u"オブジェクト %1（%2）").arg(number).arg(DrawObjManager().NameAt(kind)));
    auto object = cls->Create();
    object->LoadFromStream(r, shared);
    return object;
}

std::unique_ptr<TDrawObject> CloneObject(const TDrawObject& object) {
    auto copy = object.GetClass().Create();
    // A full copy, so the template styles that Create has just applied are overwritten by those of
    // the source.
    copy->Assign(object, false);
    return copy;
}

void EditObjectProperties(TDrawObject& object) {
    if (!object.CanEditProperties()) return;
    if (IPropertyDelegate* delegate = DrawObjManager().PropertyDelegate()) delegate->EditObjectProperties(object);
}

TObjProperty* FindProperty(const TDrawObject& object, const QString& className) {
    if (className.isEmpty()) return nullptr;
    return object.FindPublishedProperty(className.mid(1));
}
